#include "judging/judging.h"

// The judging core: a batch run and its answer check, the passes of a run, the run again of a
// starved one; the dialogue's pass is in interaction.cpp, the shared pieces in run_parts.cpp.
#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "base/files.h"
#include "judging/default_validator.h"
#include "judging/feedback.h"
#include "judging/run_parts.h"
#include "process.h"

namespace fs = std::filesystem;

namespace jury {

const std::vector<std::string>& judged_environment() {
  static const std::vector<std::string> env{"PATH=/usr/local/bin:/usr/bin:/bin", "LANG=C.UTF-8", "LC_ALL=C.UTF-8",
                                            "HOME=/tmp", "TMPDIR=/tmp"};
  return env;
}

double RunPolicy::wall_cut() const { return cut() + std::max(0.5, cut() / 5); }

RunPolicy policy_of(const Definition& def) {
  RunPolicy p;
  p.time_limit = def.time.seconds;
  p.time_limit_to_tle = def.time.time_limit_to_tle;
  p.memory_mib = def.memory_mib;
  p.stack_mib = def.stack_mib;
  p.output_mib = def.output_mib;
  return p;
}

std::string seconds_text(double s) { return fmt::format("{:g} s", s); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::optional<std::string> token_difference(std::string_view output, std::string_view answer) {
  return default_validator_difference(output, answer, {});
}

namespace {

// The answer check of a batch program's output: the default output validator with the test's
// options, or the problem's output validator in the protocol.
PassOutcome check_output(const Judge& judge, const fs::path& in, const fs::path& ans, std::string_view output,
                         const RunRequest& request, const Feedback* feedback) {
  PassOutcome out;
  Run& run = out.run;
  if (judge.output_validator.empty()) {
    std::string answer;
    try {
      answer = read_file(ans);
    } catch (const std::runtime_error&) {
      tool_failure(run, validator_name(judge), "cannot read the answer file " + ans.string(), "", "");
      return out;
    }
    DefaultValidatorOptions options;
    try {
      options = parse_default_validator_args(request.validator_args);
    } catch (const DefaultValidatorArgsError& e) {
      tool_failure(run, "default output validator", std::string("refuses its arguments: ") + e.what(), "", "");
      return out;
    }
    const auto d = default_validator_difference(output, answer, options);
    run.verdict = d ? Verdict::wrong_answer : Verdict::accepted;
    run.detail = d.value_or("");
    out.validator_code = d ? 43 : 42;
    return out;
  }
  const std::vector<std::string> argv = validator_argv(judge, in, ans, *feedback, request);
  ck::RunOptions o;
  o.timeout = std::chrono::seconds(60);
  o.env = judged_environment();
  const ck::RunResult v = ck::run(argv, output, o);
  run.message = feedback->message();
  run.judge_message = feedback->judge_message();
  run.counts = feedback->counts();
  if (!v.timed_out && v.status.exited && (v.status.code == 42 || v.status.code == 43)) {
    out.validator_code = v.status.code;
    run.verdict = v.status.code == 42 ? Verdict::accepted : Verdict::wrong_answer;
    run.detail = run.message;
    return out;
  }
  tool_failure(run, "output validator " + validator_name(judge),
               v.timed_out ? std::string("did not end within 60 s") : v.status.describe(), v.err, run.message);
  return out;
}

// A batch pass: the program on the pass's input `in` (the test's, or a later pass's nextpass.in),
// its output checked with the same input and the test's answer.
PassOutcome batch_pass(const Judge& judge, std::span<const std::string> program, const fs::path& in,
                       const fs::path& ans, const RunRequest& request, double wall, const Feedback* feedback) {
  const RunPolicy& p = judge.policy;
  ck::RunOptions o = program_options(p, request, wall, program);
  const std::size_t output_limit = static_cast<std::size_t>(p.output_mib) << 20;
  o.output_limit = output_limit + (std::size_t{1} << 16);  // stderr may add a little
  const double judge_delay_before = ck::thread_run_delay_seconds();
  ck::RunResult r;
  try {
    r = ck::run(program_argv(program, request), read_file(in), o);
  } catch (const ck::NoRoomToStart& e) {
    return {not_started(e), 0};
  }
  const double judge_delay_after = ck::thread_run_delay_seconds();
  Run run;
  run.cpu_seconds = r.status.cpu_seconds();
  run.wall_seconds = r.status.wall_seconds > 0 ? r.status.wall_seconds : r.wall_seconds;
  run.memory_kib = r.status.peak_rss_kib;
  run.stopped = r.timed_out || ended_by_cpu_limit(p, r.status);
  // What held the program up: its own wait for a CPU (every thread's at the stop: a program may
  // work on another thread than its main one), and ours (we feed its input).
  const double own = std::max(r.status.delay_seconds, r.stop_delay_seconds);
  run.held_seconds = own < 0 || judge_delay_before < 0 || judge_delay_after < 0
                         ? -1
                         : own + (judge_delay_after - judge_delay_before);
  if (request.keep_output) run.output = r.out;
  // The answer check's verdict and what the validator left, with the program's figures.
  const auto finish = [&](PassOutcome out) {
    Run& checked = out.run;
    std::swap(checked.cpu_seconds, run.cpu_seconds);
    std::swap(checked.wall_seconds, run.wall_seconds);
    std::swap(checked.memory_kib, run.memory_kib);
    std::swap(checked.held_seconds, run.held_seconds);
    checked.output = std::move(run.output);
    return out;
  };
  if (auto v = end_verdict(p, r.status, run.stopped, run.wall_seconds, r.err)) {
    std::tie(run.verdict, run.detail) = *v;
    return {run, 0};
  }
  if (r.output_limited || r.out.size() > output_limit) {
    run.verdict = Verdict::run_time_error;
    run.detail = fmt::format("output limit exceeded (more than {} MiB)", p.output_mib);
    return {run, 0};
  }
  return finish(check_output(judge, in, ans, r.out, request, feedback));
}

// A stopped run that did not have its CPU time was starved when what held it up (its wait for
// a CPU, and in a dialogue the interactor's work and the judge's relaying) could account for
// the rest of the wall-clock cut: its own idle time was under the cut's margin. A program that
// idles longer (it sleeps, or waits for input that never comes) is too slow on its first run.
bool starved(const Run& r, const RunPolicy& p) {
  if (!r.stopped || r.cpu_seconds >= p.cut()) return false;
  return r.held_seconds < 0 || r.cpu_seconds + r.held_seconds > p.cut();
}

}  // namespace

Run judge_output(const Judge& judge, const fs::path& in, const fs::path& ans, std::string_view output,
                 const RunRequest& request) {
  if (judge.interactive) throw std::runtime_error("judge_output: a dialogue has no output to judge on its own");
  std::optional<Feedback> feedback;
  if (!judge.output_validator.empty()) feedback.emplace(judge.scratch);
  PassOutcome out = check_output(judge, in, ans, output, request, feedback ? &*feedback : nullptr);
  if (feedback && out.validator_code != 0) {
    const Feedback::Score score = feedback->score();
    if (!score.fault.empty()) {
      tool_failure(out.run, "output validator " + validator_name(judge), score.fault, "", out.run.message);
    } else {
      out.run.score = score.score;
      out.run.score_multiplier = score.multiplier;
    }
    out.run.team_message = feedback->team_message();
  }
  return out.run;
}

Run judge_run(const Judge& judge, std::span<const std::string> program, const fs::path& in, const fs::path& ans,
              const RunRequest& request) {
  if (judge.interactive && judge.output_validator.empty())
    throw std::runtime_error("an interactive problem without an interactor");
  if (judge.multi_pass && judge.output_validator.empty())
    throw std::runtime_error("a multi-pass problem without an output validator");
  const RunPolicy& p = judge.policy;
  std::optional<Feedback> feedback;
  if (!judge.output_validator.empty()) feedback.emplace(judge.scratch);
  const Feedback* fb = feedback ? &*feedback : nullptr;
  const auto once = [&](const fs::path& input, double wall) {
    return judge.interactive ? dialogue_pass(judge, program, input, ans, request, wall, *fb)
                             : batch_pass(judge, program, input, ans, request, wall, fb);
  };
  const std::string tool = (judge.interactive ? "interactor " : "output validator ") + validator_name(judge);
  const int limit = judge.multi_pass ? std::max(1, judge.validation_passes) : 1;

  Run total;
  std::string transcript, output;
  // The pass's input: the test's, then each nextpass.in, removed once it has served.
  struct PassInput {
    const fs::path& test;
    fs::path now;
    void replace(const fs::path& next) {
      drop();
      now = next;
    }
    void drop() const {
      std::error_code ec;
      if (now != test) fs::remove(now, ec);
    }
    ~PassInput() { drop(); }
  } pass_input{in, in};
  const fs::path& input = pass_input.now;
  int validator_code = 0;  // the last pass's
  for (int pass = 1;; ++pass) {
    // A pass stopped by the clock without its CPU time runs again, once, with twice the room, when
    // it was starved; the feedback folder as it was before the pass.
    if (feedback && judge.multi_pass) feedback->save();
    double wall = p.wall_cut();
    PassOutcome out = once(input, wall);
    if (starved(out.run, p)) {
      const double held = out.run.held_seconds;
      if (feedback) {
        if (judge.multi_pass) feedback->restore();
        else for (const auto& e : fs::directory_iterator(feedback->dir())) fs::remove_all(e.path());
      }
      wall *= 2;
      out = once(input, wall);
      out.run.attempts = 2;
      if (out.run.verdict == Verdict::time_limit_exceeded)
        out.run.detail += held < 0 ? "; run twice: the kernel does not say how long it waited for a CPU"
                                   : fmt::format("; run twice: the first run was starved ({:.2f} s held up)", held);
    }
    Run& r = out.run;
    // The passes of a run: the largest CPU time (each pass has the limit), the whole wall time.
    r.cpu_seconds = std::max(r.cpu_seconds, total.cpu_seconds);
    r.memory_kib = std::max(r.memory_kib, total.memory_kib);
    r.wall_seconds += total.wall_seconds;
    r.attempts = std::max(r.attempts, total.attempts);
    r.passes = pass;
    if (request.transcript) {
      transcript += (pass > 1 ? "---\n" : "") + r.transcript;
      r.transcript = transcript;
    }
    if (request.keep_output) {
      output += r.output;
      r.output = output;
    }
    total = std::move(r);
    validator_code = out.validator_code;
    if (!feedback || validator_code == 0) break;  // no validator, or it failed or did not run
    if (feedback->has_nextpass()) {
      if (!judge.multi_pass) {
        tool_failure(total, tool, "wrote nextpass.in, but the problem is not multi-pass", "", total.message);
        return total;
      }
      if (out.validator_code != 42) {
        tool_failure(total, tool, fmt::format("wrote nextpass.in with exit status {} (another pass needs 42)",
                                              out.validator_code),
                     "", total.message);
        return total;
      }
      if (pass == limit) {
        tool_failure(total, tool, fmt::format("asks for pass {}, beyond the limit of {} passes", pass + 1, limit), "",
                     total.message);
        return total;
      }
      if (total.verdict == Verdict::accepted) {
        const fs::path next =
            feedback->dir().parent_path() / (feedback->dir().filename().string() + fmt::format(".pass{}.in", pass + 1));
        feedback->take_nextpass(next);
        pass_input.replace(next);
        continue;
      }
    }
    break;
  }
  if (feedback && validator_code != 0) {
    const Feedback::Score score = feedback->score();
    if (!score.fault.empty()) {
      tool_failure(total, tool, score.fault, "", total.message);
    } else {
      total.score = score.score;
      total.score_multiplier = score.multiplier;
    }
    total.team_message = feedback->team_message();
  }
  // A run that failed after its first pass says in which.
  if (total.passes > 1 && total.verdict != Verdict::accepted) total.detail = fmt::format("pass {}: {}", total.passes, total.detail);
  return total;
}

Timing time_runs(const Judge& judge, std::span<const std::string> program, const fs::path& in, const fs::path& ans,
                 int repeats, int cpu) {
  Timing t;
  RunRequest request;
  request.cpu = cpu;
  for (int k = 0; k < repeats; ++k) {
    const Run r = judge_run(judge, program, in, ans, request);
    if (r.verdict == Verdict::accepted) t.runs.push_back(r.cpu_seconds);
  }
  if (!t.runs.empty()) {
    t.median = median(t.runs);
    t.min = *std::min_element(t.runs.begin(), t.runs.end());
    t.max = *std::max_element(t.runs.begin(), t.runs.end());
  }
  return t;
}

std::optional<std::string> replay_interaction(const Judge& judge, const fs::path& in, const fs::path& ans,
                                              std::string_view interaction) {
  if (judge.output_validator.empty()) return "no interactor to replay the dialogue with";
  std::string program_lines, expected;
  std::size_t line_no = 0;
  for (std::size_t at = 0; at < interaction.size();) {
    std::size_t nl = interaction.find('\n', at);
    if (nl == std::string_view::npos) nl = interaction.size();
    const std::string_view line = interaction.substr(at, nl - at);
    at = nl + 1;
    ++line_no;
    if (line.starts_with('>')) {
      program_lines.append(line.substr(1)).push_back('\n');
    } else if (line.starts_with('<')) {
      expected.append(line.substr(1)).push_back('\n');
    } else {
      return fmt::format("line {}: neither \"<\" (the interactor) nor \">\" (the program)", line_no);
    }
  }
  const Feedback feedback(judge.scratch);
  std::vector<std::string> argv = judge.output_validator;
  argv.insert(argv.end(), {in.string(), ans.string(), feedback.arg()});
  ck::RunOptions o;
  o.timeout = std::chrono::seconds(60);
  o.env = judged_environment();
  const ck::RunResult r = ck::run(argv, program_lines, o);
  const std::string message = feedback.message();
  if (r.out != expected)
    return "the interactor's replies differ from the \"<\" lines (it wrote: \"" + last_line(r.out) + "\" last)";
  if (!r.status.exited || r.status.code != 42)
    return "the interactor does not accept the dialogue (" + r.status.describe() +
           (message.empty() ? "" : ": " + message) + ")";
  return std::nullopt;
}

}  // namespace jury
