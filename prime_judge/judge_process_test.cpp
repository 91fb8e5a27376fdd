// prime_judge on real programs: every verdict on a fixture that earns it, no deadlock whatever the
// program does with its pipes, the JSON line, the exit codes, the transcript, and the bytes of
// padded and non-default replies.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <thread>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "judge_testing.h"
#include "testing.h"

namespace {

using ck::testing::bin;
using prime_judge::testing::json_field;

// Keeps the raw run beside its first output line, so that a test can match the verdict or the JSON
// object by itself and still look at stderr, the status and the whole of stdout.
struct Judged {
  ck::RunResult run;
  std::string line;  // the first line of its stdout
};

// Takes the fixture's arguments by value because the fixture's path is put in front of them. The
// 60 s timeout lies far above the program's default limit of 10 s, so reaching it means that the
// judge itself is stuck.
Judged judge(const std::vector<std::string>& options, std::vector<std::string> fixture) {
  fixture.insert(fixture.begin(), bin("prime_judge_fixture"));
  Judged j{prime_judge::testing::run_judge(bin("prime_judge"), options, fixture, std::chrono::seconds(60)), {}};
  // Without a line feed find() gives npos, and substr() then takes the whole output, so an empty
  // or unfinished output needs no special case.
  j.line = j.run.out.substr(0, j.run.out.find('\n'));
  return j;
}

// The process id keeps test binaries that run side by side from sharing a file. Within one process
// the same name gives the same path, so each user removes its file when done.
std::string temp_file(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("prime_judge_test_" + std::to_string(::getpid()) + "_" + name))
      .string();
}

// Reads in binary mode so that reply bytes are compared as they were written. A file that cannot
// be opened gives an empty string, which then fails the caller's comparison.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One row of the verdict table: the judge's options, the fixture's arguments, and what must come
// out of the pair.
struct Case {
  const char* name;
  std::vector<std::string> options;
  std::vector<std::string> fixture;
  const char* verdict;
  int exit_code;
  const char* detail;  // part of the verdict line
};

// gtest finds this by argument-dependent lookup and prints the name of a failing case; without it
// the parameter would appear as a dump of its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class JudgeVerdicts : public ::testing::TestWithParam<Case> {};

TEST_P(JudgeVerdicts, EachMisbehaviourGetsItsVerdictAndExitCode) {
  const Case& c = GetParam();
  const Judged j = judge(c.options, c.fixture);
  EXPECT_FALSE(j.run.timed_out) << "the judge itself hung";
  // The exit code means something only after a normal exit, so a judge killed by a signal stops
  // the test here.
  ASSERT_TRUE(j.run.status.exited) << j.run.status.describe();
  EXPECT_EQ(j.run.status.code, c.exit_code) << j.line << j.run.err;
  // rfind() from position 0 matches only at the start of the line. The ": " ends the verdict, so a
  // longer verdict that merely begins with the same words does not pass.
  EXPECT_EQ(j.line.rfind(std::string(c.verdict) + ": ", 0), 0u) << j.line;
  EXPECT_NE(j.line.find(c.detail), std::string::npos) << j.line;
}

// The query numbers follow from the fixture's strategy: ten queries for the moduli 2 to 1024, then
// residues modulo 977 from 0 up. For x = 2 that is 10 + 3 = 13; for x = 19 the 21st query is "?
// 977 10", the first beyond a limit of 20. Replies take two bytes: 200000 unread ones are 400000
// bytes, within the 1048576 the judge holds, while 1000000 would be 2000000 bytes and must be
// stopped. A backslash and n inside an argument are two characters, not a line feed.
INSTANTIATE_TEST_SUITE_P(Fixtures, JudgeVerdicts, ::testing::Values(
    Case{"correct", {"--x", "999983"}, {"correct"}, "accepted", 0, "x = 999983 found after"},
    Case{"correct_small", {"--x", "2"}, {"correct"}, "accepted", 0, "x = 2 found after 13 queries"},
    Case{"wrong", {"--x", "19"}, {"wrong"}, "wrong answer", 1, "answered 4, but x = 19"},
    Case{"over_the_limit", {"--x", "19", "--queries", "20"}, {"correct"}, "query limit exceeded", 3,
         "query 21 (line 21, \"? 977 10\") is over the limit of 20"},
    Case{"malformed", {"--x", "19"}, {"write", "? 2 1\\n? 10 05\\n"}, "malformed line", 4,
         "line 2 \"? 10 05\\n\": leading zero in the residue"},
    Case{"malformed_and_waiting", {"--x", "19"}, {"write-wait", "hello"}, "malformed line", 4, "line 1 \"hello\""},
    Case{"unfinished_last_line", {"--x", "19"}, {"write", "? 2 1\\n! 19"}, "malformed line", 4,
         "the last line has no line feed"},
    Case{"exits_early", {"--x", "19"}, {"exit-early"}, "no answer", 5, "ended after 3 queries without an answer"},
    Case{"after_answer", {"--x", "19"}, {"after-answer"}, "output after answer", 6, "\"? 2 1\\n\" follows the answer"},
    Case{"never_flushes", {"--x", "19", "--time", "0.3"}, {"no-flush"}, "time limit exceeded", 7, "after 0.300 s"},
    Case{"sleeps", {"--x", "19", "--time", "0.3"}, {"sleep"}, "time limit exceeded", 7, "(1 query answered)"},
    Case{"answers_but_lingers", {"--x", "19", "--time", "0.3"}, {"linger", "19"}, "time limit exceeded", 7,
         "answered 19 after 0 queries but was still running after 0.300 s"},
    Case{"memory", {"--x", "19", "--memory", "64"}, {"memory"}, "memory limit exceeded", 8, "limit of 64 MiB"},
    Case{"crash_under_memory_limit", {"--x", "19", "--memory", "64"}, {"crash"}, "runtime error", 9, "SIGSEGV"},
    Case{"out_of_memory_status", {"--x", "19", "--memory", "64"}, {"exit", "3"}, "memory limit exceeded", 8,
         "exit status 3 after 1 query"},
    Case{"crash", {"--x", "19"}, {"crash"}, "runtime error", 9, "signal 11 (SIGSEGV) after 1 query"},
    Case{"exit_status", {"--x", "19"}, {"exit", "3"}, "runtime error", 9, "exit status 3 after 1 query"},
    Case{"floods_within_the_query_limit", {"--x", "19"}, {"flood"}, "query limit exceeded", 3, "query 1001"},
    Case{"floods_without_a_query_limit", {"--x", "19", "--queries", "0", "--output-limit", "1000000"}, {"flood"},
         "output limit exceeded", 10, "more than 1000000 bytes"},
    Case{"reads_late_within_the_bound", {"--x", "5", "--queries", "0"}, {"no-read", "200000", "5"}, "accepted", 0,
         "after 200000 queries"},
    Case{"never_reads", {"--x", "5", "--queries", "0"}, {"no-read", "1000000", "5"}, "replies not read", 12,
         "went on writing with more than 1048576 bytes of replies unread"},
    Case{"floods_stderr", {"--x", "19"}, {"stderr-flood"}, "accepted", 0, "x = 19"},
    Case{"adaptive_correct", {"--adaptive"}, {"correct"}, "accepted", 0, "found after"},
    Case{"adaptive_wrong", {"--adaptive"}, {"wrong"}, "wrong answer", 1, "answered 4, but x = 3"},
    Case{"seeded", {"--seed", "42"}, {"correct"}, "accepted", 0, "found after"}),
    [](const auto& info) { return std::string(info.param.name); });

// The lower bound shows that the program gets its full half second, the upper one that it is
// stopped soon after. The time is checked twice, as the judge reports it and as the runner
// measures the whole judge process.
TEST(Judge, TimeLimitStopsTheProgramOnTime) {
  const Judged j = judge({"--x", "19", "--time", "0.5", "--json"}, {"sleep"});
  const double wall = std::stod(json_field(j.line, "wall_seconds"));
  EXPECT_GE(wall, 0.5);
  EXPECT_LT(wall, 5.0);
  EXPECT_LT(j.run.wall_seconds, 5.0);
}

TEST(Judge, JsonIsOneFlatObjectWithTheAgreedKeysFirst) {
  const Judged j = judge({"--x", "19", "--json"}, {"exit-early"});
  // Nothing may follow the object, neither a second line nor a plain verdict.
  EXPECT_EQ(j.run.out, j.line + "\n");
  const std::vector<std::string> keys = {"verdict", "x", "answer", "queries", "cpu_seconds", "wall_seconds", "memory_kib"};
  // Starting at 0 works because the opening brace stands there, so even the first key must be
  // found at a higher position. Each key then has to lie beyond the one before it.
  std::size_t at = 0;
  for (const auto& k : keys) {
    const auto next = j.line.find("\"" + k + "\":");
    ASSERT_NE(next, std::string::npos) << k;
    EXPECT_GT(next, at) << k << " out of order in " << j.line;
    at = next;
  }
  // The search starts at 1 to pass over the object's own brace; a second brace or a bracket would
  // mean a nested value.
  EXPECT_EQ(j.line.find('{', 1), std::string::npos);
  EXPECT_EQ(j.line.find('['), std::string::npos);
  EXPECT_EQ(json_field(j.line, "verdict"), "\"no answer\"");
  EXPECT_EQ(json_field(j.line, "x"), "19");
  EXPECT_EQ(json_field(j.line, "answer"), "null");
  EXPECT_EQ(json_field(j.line, "queries"), "3");
  EXPECT_GT(std::stol(json_field(j.line, "memory_kib")), 0);
}

// A program that leaves after three queries still has several primes open, so "x" has to be null.
// A wrong answer forces the judge to name a prime that contradicts it.
TEST(Judge, AdaptiveJsonNamesNoPrimeWhileSeveralFit) {
  Judged j = judge({"--adaptive", "--json"}, {"exit-early"});
  EXPECT_EQ(json_field(j.line, "x"), "null");
  EXPECT_EQ(json_field(j.line, "answer"), "null");
  j = judge({"--adaptive", "--json"}, {"wrong"});
  EXPECT_EQ(json_field(j.line, "verdict"), "\"wrong answer\"");
  EXPECT_EQ(json_field(j.line, "x"), "3");  // (2, 0) was refused, and 3 fits every reply
  EXPECT_EQ(json_field(j.line, "answer"), "4");
}

TEST(Judge, MalformedLineJsonHoldsItsNumberAndEscapedBytes) {
  // The tab is a real byte in the argument, while each line feed travels as a backslash and an n.
  const Judged j = judge({"--x", "19", "--json"}, {"write", "? 2 1\\n? 2 1\t\\n"});
  EXPECT_EQ(json_field(j.line, "verdict"), "\"malformed line\"");
  EXPECT_EQ(json_field(j.line, "line"), "2");
  // The bytes are escaped twice, once to make them printable and once as a JSON string: a tab
  // becomes \t and then \\t. json_field() does not undo the second step, and this literal doubles
  // each backslash once more.
  EXPECT_EQ(json_field(j.line, "bytes"), "\"? 2 1\\\\t\\\\n\"");
  // The malformed second line does not count as a query.
  EXPECT_EQ(json_field(j.line, "queries"), "1");
}

TEST(Judge, SameProgramSameNumberSameReport) {
  const Judged first = judge({"--x", "19", "--json"}, {"write", "? 2 1\\n? 3 1\\n? 4 9 trailing\\n"});
  for (int i = 0; i < 5; ++i) {
    const Judged again = judge({"--x", "19", "--json"}, {"write", "? 2 1\\n? 3 1\\n? 4 9 trailing\\n"});
    // Only the fields that follow from the program's bytes are compared. CPU time, wall time and
    // memory differ from run to run.
    for (const char* key : {"verdict", "line", "bytes", "queries", "detail"})
      EXPECT_EQ(json_field(again.line, key), json_field(first.line, key)) << key;
  }
}

TEST(Judge, TranscriptHoldsTheWholeDialogue) {
  const std::string path = temp_file("transcript.txt");
  const Judged j = judge({"--x", "2", "--transcript", path}, {"correct"});
  EXPECT_EQ(j.run.status.code, 0);
  const std::string t = slurp(path);
  // Removed before the comparison, so a failing test leaves no file behind.
  std::filesystem::remove(path);
  // x = 2: even, then every higher bit is 0 (yes), then residue 2 modulo 977 on the third query.
  std::string expected = "# prime_judge transcript: hidden x = 2, query limit 1000\n> ? 2 0\n< 1\n";
  // Traced: i = 1 asks "? 4 0" and gets 0, since 2 mod 4 is 2. From i = 2 on the residue 2 is
  // already known, so "? 8 2" to "? 1024 2" all get 1. With the first query and the three modulo
  // 977 this makes 13.
  for (int i = 1; i < 10; ++i) expected += "> ? " + std::to_string(2 << i) + " " + (i == 1 ? "0" : "2") + "\n< " + (i == 1 ? "0" : "1") + "\n";
  expected += "> ? 977 0\n< 0\n> ? 977 1\n< 0\n> ? 977 2\n< 1\n> ! 2\n# accepted: x = 2 found after 13 queries";
  // Compares the beginning only, so the transcript may go on after the verdict's text.
  EXPECT_EQ(t.substr(0, expected.size()), expected);
}

TEST(Judge, PaddedAndNumberedRepliesReachTheProgramByteForByte) {
  struct Form {
    std::vector<std::string> options;
    const char* bytes;  // the replies to "? 2 1" and "? 2 0" for x = 19
  };
  // 19 is odd, so the first reply is a yes and the second a no. --yes-reply changes the yes token
  // and leaves the 0 alone, and padding goes around whichever token is sent.
  for (const Form& f : {Form{{}, "1\n0\n"}, Form{{"--pad-replies"}, " \n\t 1 \n \n\t 0 \n"},
                        Form{{"--yes-reply", "2"}, "2\n0\n"}, Form{{"--yes-reply", "-1", "--pad-replies"}, " \n\t -1 \n \n\t 0 \n"}}) {
    const std::string path = temp_file("replies.bin");
    std::vector<std::string> options{"--x", "19"};
    options.insert(options.end(), f.options.begin(), f.options.end());
    // The fixture gets the path as an argument and leaves the replies there, so the comparison
    // sees what came through the pipe rather than what the judge says it sent.
    const Judged j = judge(options, {"record", path, "19"});
    EXPECT_EQ(j.run.status.code, 0) << j.line;
    EXPECT_EQ(slurp(path), f.bytes);
    std::filesystem::remove(path);
  }
}

TEST(Judge, ProgramStderrIsPassedOn) {
  const Judged j = judge({"--x", "19"}, {"stderr-flood"});
  // 64u << 16 is 4194304 bytes, four times the 1 MiB the judge holds for a slow stderr. The full
  // count arrives only because the runner keeps reading during the run.
  EXPECT_EQ(j.run.err.size(), 64u << 16);
}

// The four rows are a number that is not prime, a value that is not a number, an unknown option,
// and no choice of a hidden number.
TEST(Judge, UsageErrorsAreOneLineWithStatusTwo) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--x", "4"}, {"--queries", "x"}, {"--x", "19", "--bogus"}, {}}) {
    std::vector<std::string> argv{bin("prime_judge")};
    argv.insert(argv.end(), args.begin(), args.end());
    // A valid program is added to each row, so the mistake under test is the only one there is.
    argv.insert(argv.end(), {"--", bin("prime_judge_fixture"), "correct"});
    const ck::RunResult r = ck::run(argv, "");
    EXPECT_EQ(r.status.code, 2);
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(r.err.rfind("prime_judge: ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

TEST(Judge, ProgramThatCannotStartIsAJudgeFailure) {
  // This failure must have a status of its own: the program never ran, so none of the verdicts
  // applies.
  const ck::RunResult r = ck::run({bin("prime_judge"), "--x", "19", "--", "/nonexistent/program"}, "");
  EXPECT_EQ(r.status.code, 11);
  EXPECT_NE(r.err.find("cannot start /nonexistent/program"), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST(Judge, HelpListsTheOptionsAndExitCodes) {
  // Help has to succeed although neither a hidden number nor a program is given.
  const ck::RunResult r = ck::run({bin("prime_judge"), "--help"}, "");
  EXPECT_EQ(r.status.code, 0);
  for (const char* s : {"--adaptive", "--pad-replies", "--yes-reply", "--primes A..B", "Exit status", "10  output limit exceeded", "12  replies not read"})
    EXPECT_NE(r.out.find(s), std::string::npos) << s;
}

// Hostile programs: whatever a program and its descendants do with their streams, their time
// and the judge itself, the judge ends within a bound with its verdict and exit code, and
// leaves nothing of what it started running. The bounds are guards against hangs, several
// times what each run needs, not speed figures.
struct Hostile {
  const char* name;
  std::vector<std::string> options;
  std::vector<std::string> fixture;  // "PIDS" stands for the file where the fixture notes its pids
  const char* verdict;               // the start of the verdict line; "" when the judge prints none
  int exit_code;
  // Counted from the start of the judge. It serves both as the deadline of the loops in
  // run_hostile() and as the limit checked afterwards.
  double bound_seconds;
  int signal = 0;                  // sent to the judge once `pids` pids are noted
  std::size_t pids = 0;
  bool undrained_stderr = false;   // the judge's stderr is a pipe nobody reads
  int runs = 1;                    // the same verdict every time
};

void PrintTo(const Hostile& h, std::ostream* os) { *os << h.name; }

// Called again and again while the fixture starts up, so a file that does not exist yet simply
// gives an empty list.
std::vector<pid_t> noted_pids(const std::string& path) {
  std::vector<pid_t> pids;
  std::ifstream in(path);
  for (long p; in >> p;) pids.push_back(static_cast<pid_t>(p));
  return pids;
}

// Running, or stopped: not gone and not a zombie waiting for a parent that does not reap.
bool running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pid_field, name, state;
  // The third field is the state. Splitting at blanks relies on a process name without blanks,
  // which the fixture's is. For a process that is gone the file cannot be opened, and the read
  // fails.
  if (!(stat >> pid_field >> name >> state)) return false;
  return state != "Z" && state != "X";
}

// hung tells a judge that had to be killed from one that ended by itself; status is filled in
// either way.
struct Outcome {
  ck::ExitStatus status;
  std::string out;
  double seconds = 0;
  bool hung = false;
};

// Does the reading itself instead of calling ck::run(), because a case may need a signal sent in
// mid-run or a stderr that nobody reads. It reads stdout to its end and then waits for the exit,
// both under one deadline.
Outcome run_hostile(const Hostile& h, const std::string& pid_file) {
  std::vector<std::string> argv{bin("prime_judge")};
  argv.insert(argv.end(), h.options.begin(), h.options.end());
  argv.push_back("--");
  argv.push_back(bin("prime_judge_fixture"));
  for (const std::string& a : h.fixture) argv.push_back(a == "PIDS" ? pid_file : a);
  ck::ProcessOptions o;
  o.in = ck::Stream::discarded();
  o.own_group = true;  // what the judge leaves behind in its own group dies with the test
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + std::chrono::duration<double>(h.bound_seconds);
  ck::Child judge(argv, o);
  Outcome r;
  // Starts out true when there is no signal to send, which keeps the loop from looking at the pid
  // file at all.
  bool signalled = h.signal == 0;
  char buf[65536];
  for (int out = judge.stdout_fd(), err = judge.stderr_fd(); out >= 0;) {
    // The signal waits for the noted pids, so it strikes while the descendants exist and their
    // cleanup is really put to the test.
    if (!signalled && noted_pids(pid_file).size() >= h.pids) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the program is at its sleep
      ::kill(judge.pid(), h.signal);
      signalled = true;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      r.hung = true;
      break;
    }
    // poll() passes over negative descriptors, which serves for a stderr that has ended as well as
    // for one left undrained. The undrained pipe stays open and fills up; closing it would give
    // the judge a write error instead of a blocked pipe.
    pollfd fds[2] = {{out, POLLIN, 0}, {h.undrained_stderr ? -1 : err, POLLIN, 0}};
    // The 20 ms timeout brings a silent judge back to the deadline and signal checks above.
    if (::poll(fds, 2, 20) <= 0) continue;
    // The bytes are thrown away. At the end of stderr the descriptor must become -1, or poll()
    // would report the hang-up at once on every pass and the loop would spin.
    if (fds[1].revents && ::read(err, buf, sizeof buf) <= 0) err = -1;
    if (fds[0].revents) {
      const ssize_t n = ::read(out, buf, sizeof buf);
      if (n <= 0) {
        out = -1;
      } else {
        r.out.append(buf, static_cast<std::size_t>(n));
      }
    }
  }
  // The end of stdout does not mean that the judge has exited, so its end is awaited separately.
  while (!r.hung && !judge.try_wait()) {
    if (std::chrono::steady_clock::now() >= deadline) r.hung = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.status = judge.wait();  // killed with its group if it hung
  return r;
}

class JudgeHostile : public ::testing::TestWithParam<Hostile> {};

TEST_P(JudgeHostile, EndsWithinItsBoundAndLeavesNothingRunning) {
  const Hostile& h = GetParam();
  for (int run = 0; run < h.runs; ++run) {
    const std::string pid_file = temp_file(std::string(h.name) + ".pids");
    // A file left by an earlier run would already hold enough pids to set off the signal too
    // early, and its old pids would be checked below.
    std::filesystem::remove(pid_file);
    const Outcome r = run_hostile(h, pid_file);
    EXPECT_FALSE(r.hung) << "the judge did not end within " << h.bound_seconds << " s";
    EXPECT_LT(r.seconds, h.bound_seconds);
    // This holds for the signal cases too: the judge catches the signal, cleans up and exits with
    // 128 + the signal, rather than dying of it.
    EXPECT_TRUE(r.status.exited) << r.status.describe();
    EXPECT_EQ(r.status.code, h.exit_code) << r.out;
    if (!*h.verdict) {
      EXPECT_EQ(r.out, "");
    } else if (std::ranges::find(h.options, "--primes") != h.options.end()) {
      // A sweep's summary: the verdict counts are its second line.
      EXPECT_NE(r.out.find("\nverdicts: " + std::string(h.verdict) + "\n"), std::string::npos) << r.out;
    } else {
      EXPECT_EQ(r.out.rfind(std::string(h.verdict) + ": ", 0), 0u) << r.out;
    }
    // SIGKILL takes effect a moment after it is sent: give the group that moment.
    const std::vector<pid_t> pids = noted_pids(pid_file);
    for (std::size_t k = 0; k < pids.size(); ++k) {
      // At most 200 waits of 10 ms, so 2 s for each pid, and none once the process is gone.
      for (int i = 0; i < 200 && running(pids[k]); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      EXPECT_FALSE(running(pids[k])) << "pid " << pids[k] << " of what the judge started is still running";
    }
    std::filesystem::remove(pid_file);
  }
}

// Three jobs keep three sleeping programs alive at once, which are the 3 pids that
// sigterm_mid_sweep waits for. The range holds far more primes than that, so the sweep is still
// under way when the signal comes.
const std::vector<std::string> kSweep{"--primes", "2..2000", "--jobs", "3"};
// Three runs one after another in one sweep worker, whose watchdog shares the worker's CPU with
// the program: the deadline, the program's end and its stderr are still seen in time.
std::vector<std::string> in_a_sweep(std::vector<std::string> options) {
  // 2..5 holds the primes 2, 3 and 5, hence the "3 ..." counts expected of these sweeps.
  options.insert(options.begin(), {"--primes", "2..5", "--jobs", "1"});
  return options;
}

// The trailing values follow the order of the fields: "10, 0, 0, false, 5" is a 10 s bound, no
// signal, no pids, a drained stderr and five runs. A sweep with a run not accepted exits with 1,
// not with the status of that verdict. Its bounds are larger because a run over the time limit is
// made a second time: three primes at 1 s each take about 6 s, within 20.
INSTANTIATE_TEST_SUITE_P(Programs, JudgeHostile, ::testing::Values(
    Hostile{"child_holds_stdout", {"--x", "19"}, {"child-holds-out", "PIDS"}, "accepted", 0, 10},
    Hostile{"child_holds_stderr", {"--x", "19"}, {"child-holds-err", "PIDS"}, "accepted", 0, 10},
    Hostile{"child_leaves_the_group", {"--x", "19"}, {"child-escapes", "PIDS"}, "accepted", 0, 10},
    Hostile{"hang_with_child_beyond_the_limit", {"--x", "19", "--time", "1"}, {"hang-with-child", "PIDS"},
            "time limit exceeded", 7, 10},
    Hostile{"flood_cut_at_the_time_limit", {"--x", "19", "--queries", "0", "--output-limit", "0", "--time", "0.5"},
            {"flood-reading"}, "time limit exceeded", 7, 10, 0, 0, false, 5},
    Hostile{"flood_without_reading", {"--x", "19", "--queries", "0", "--output-limit", "0", "--time", "5"},
            {"flood"}, "replies not read", 12, 10, 0, 0, false, 5},
    Hostile{"line_cut_at_the_time_limit", {"--x", "19", "--time", "0.5"}, {"half-line"}, "time limit exceeded", 7, 10},
    Hostile{"sigterm_mid_run", {"--x", "19"}, {"hang-with-child", "PIDS"}, "", 128 + SIGTERM, 10, SIGTERM, 2},
    Hostile{"sigint_mid_run", {"--x", "19"}, {"hang-with-child", "PIDS"}, "", 128 + SIGINT, 10, SIGINT, 2},
    Hostile{"sigterm_mid_sweep", kSweep, {"sleep-pid", "PIDS"}, "", 128 + SIGTERM, 10, SIGTERM, 3},
    Hostile{"child_leaves_the_group_in_a_sweep", in_a_sweep({}), {"child-escapes", "PIDS"}, "3 accepted", 0, 15},
    Hostile{"hang_with_child_in_a_sweep", in_a_sweep({"--time", "1"}), {"hang-with-child", "PIDS"},
            "3 time limit exceeded", 1, 20},
    Hostile{"flood_cut_at_the_time_limit_in_a_sweep", in_a_sweep({"--queries", "0", "--output-limit", "0", "--time", "0.5"}),
            {"flood-reading"}, "3 time limit exceeded", 1, 15},
    Hostile{"undrained_stderr_in_a_sweep", in_a_sweep({}), {"stderr-flood"}, "3 accepted", 0, 20},
    Hostile{"undrained_stderr", {"--x", "19"}, {"stderr-flood"}, "accepted", 0, 20, 0, 0, true},
    Hostile{"undrained_stderr_at_the_time_limit", {"--x", "19", "--time", "1"}, {"stderr-flood", "sleep"},
            "time limit exceeded", 7, 20, 0, 0, true},
    Hostile{"cannot_start_under_one_mib", {"--x", "19", "--memory", "1"}, {"correct"}, "", 11, 10}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
