/*
 * Turns a finished dialogue and the facts of its process into a Report, then prints that as text
 * or JSON. make_report() settles the verdict first, because the prime to name, the offending line
 * and the wording all depend on it. The sentence in detail is built last, from the fields already
 * filled in; to_text() and to_json() only format what the Report holds.
 */
#include "report.h"

#include <fmt/format.h>

#include <cmath>

namespace prime_judge {

namespace {

// Seconds in the JSON object: rounded to the millisecond, which is all a reader can use.
double millisecond_rounded(double v) { return std::round(v * 1000) / 1000; }

std::string plural(std::uint64_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// The bytes were escaped by make_report(), so only the quotes are added here; absent bytes give an
// empty pair.
std::string quoted(const Report& r) {
  std::string s(1, '"');
  s.append(r.bytes.value_or(""));
  s += '"';
  return s;
}

// Several optionals are read here unchecked, relying on make_report(): it sets line and bytes for
// exactly the three verdicts whose text quotes them. A new case that uses either must be added to
// its condition too.
std::string detail_for(const Report& r, const Dialogue& d, const RunFacts& f) {
  const std::string q = plural(r.queries, "query", "queries");
  const std::string tail = f.stderr_line.empty() ? "" : " (stderr: \"" + f.stderr_line + "\")";
  switch (r.verdict) {
    case Verdict::accepted:
      return "x = " + std::to_string(*r.x) + " found after " + q;
    case Verdict::wrong_answer:
      // The answer itself agrees with every reply, so naming x alone would not show why it is
      // wrong; the text says instead that another prime fits as well.
      if (r.primes_left && r.x && d.hidden().fits(*r.answer))
        return "the program answered " + std::to_string(*r.answer) + ", but " + std::to_string(*r.x) +
               " also fits every reply (after " + q + ")";
      return "the program answered " + std::to_string(*r.answer) + ", but x = " +
             (r.x ? std::to_string(*r.x) : std::string("?")) + " (after " + q + ")";
    case Verdict::query_limit_exceeded:
      // queries counts only those answered within the limit, so the refused one is the next: after
      // 10 answered, this is query 11.
      return "query " + std::to_string(r.queries + 1) + " (line " + std::to_string(*r.line) + ", " + quoted(r) +
             ") is over the limit of " + std::to_string(r.query_limit);
    case Verdict::malformed_line:
      return "line " + std::to_string(*r.line) + " " + quoted(r) + ": " + std::string(d.error()) + " (after " + q + ")";
    case Verdict::no_answer:
      return "the program ended after " + q + " without an answer line";
    case Verdict::output_after_answer:
      return "line " + std::to_string(*r.line) + " " + quoted(r) + " follows the answer " + std::to_string(*r.answer) +
             " (line " + std::to_string(*r.line - 1) + ")";
    case Verdict::time_limit_exceeded:
      // A right answer does not save a program that fails to end in time, so the text mentions
      // both.
      if (d.answered_right())
        return "the program answered " + std::to_string(*r.answer) + " after " + q + " but was still running after " +
               seconds_text(f.time_limit);
      return "still running after " + seconds_text(f.time_limit) + " (" + q + " answered)";
    case Verdict::memory_limit_exceeded:
      return "an allocation was refused under the limit of " + std::to_string(f.memory_limit_mib) + " MiB: " +
             r.status + " after " + q + tail;
    case Verdict::runtime_error:
      return r.status + " after " + q + tail;
    case Verdict::output_limit_exceeded:
      return "the program wrote more than " + std::to_string(d.settings().output_limit) + " bytes (after " + q + ")";
    case Verdict::replies_not_read:
      return "the program went on writing with more than " + std::to_string(d.unread_bound()) +
             " bytes of replies unread (after " + q + ")";
  }
  return {};
}

}  // namespace

// The choice is made before rounding: 9.9996 gives "10.000 s", while 12.34 gives "12.3 s".
std::string seconds_text(double s) { return s < 10 ? fmt::format("{:.3f} s", s) : fmt::format("{:.1f} s", s); }

Report make_report(const Dialogue& d, const RunFacts& f, std::string_view hidden_kind) {
  Report r;
  r.verdict = decide(d, f.end);
  r.answer = d.answer();
  // The answer is passed on only for verdicts that rest on it. After a time limit, for example,
  // nothing is passed even if the program had answered.
  r.x = d.hidden().name(r.verdict == Verdict::wrong_answer || r.verdict == Verdict::accepted ||
                                r.verdict == Verdict::output_after_answer
                            ? r.answer
                            : std::nullopt);
  r.queries = d.queries();
  r.asked = d.asked();
  r.cpu_seconds = f.status.cpu_seconds();
  r.wall_seconds = f.wall_seconds;
  r.memory_kib = f.status.peak_rss_kib;
  r.hidden = hidden_kind;
  r.query_limit = d.settings().query_limit;
  r.time_limit = f.time_limit;
  // For other verdicts both fields stay empty and become null in the JSON.
  if (r.verdict == Verdict::malformed_line || r.verdict == Verdict::output_after_answer ||
      r.verdict == Verdict::query_limit_exceeded) {
    r.line = d.line_number();
    r.bytes = escape(d.shown()) + (d.shown_truncated() ? "..." : "");
  }
  // After a kill by the judge, the exit status would tell of the judge's action rather than the
  // program's own behaviour.
  r.status = f.killed_by_judge ? "killed by the judge once the verdict was fixed" : f.status.describe();
  r.primes_left = d.hidden().candidates();
  r.detail = detail_for(r, d, f);
  return r;
}

std::string to_text(const Report& r) {
  return fmt::format("{}: {} [{}, cpu {}, {:.1f} MiB]", verdict_name(r.verdict), r.detail, seconds_text(r.wall_seconds),
                     seconds_text(r.cpu_seconds), static_cast<double>(r.memory_kib) / 1024.0);
}

nlohmann::ordered_json to_json_value(const Report& r) {
  // An empty optional becomes null, so its key is still present.
  auto opt = [](const auto& v) { return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr); };
  nlohmann::ordered_json j;
  j["verdict"] = verdict_name(r.verdict);
  j["x"] = opt(r.x);
  j["answer"] = opt(r.answer);
  j["queries"] = r.queries;
  j["cpu_seconds"] = millisecond_rounded(r.cpu_seconds);
  j["wall_seconds"] = millisecond_rounded(r.wall_seconds);
  j["memory_kib"] = r.memory_kib;
  j["hidden"] = r.hidden;
  // A limit of 0 is written as null, not as a number.
  j["query_limit"] = r.query_limit ? nlohmann::ordered_json(r.query_limit) : nlohmann::ordered_json(nullptr);
  j["time_limit"] = millisecond_rounded(r.time_limit);
  j["line"] = opt(r.line);
  j["bytes"] = opt(r.bytes);
  j["status"] = r.status;
  j["primes_left"] = opt(r.primes_left);
  j["detail"] = r.detail;
  return j;
}

// An indent of -1 selects the compact form, and line feeds inside strings are escaped, so the
// result stays on one line.
std::string one_line(const nlohmann::ordered_json& j) {
  // ASCII only, and bytes that are not UTF-8 (a program's stderr may hold any) replaced rather
  // than refused.
  return j.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
}

std::string to_json(const Report& r) { return one_line(to_json_value(r)); }

}  // namespace prime_judge
