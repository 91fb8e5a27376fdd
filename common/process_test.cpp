#include "process.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <thread>
#include <string>
#include <vector>

#include "testing.h"

namespace {

using namespace std::chrono_literals;
using ck::testing::bin;

ck::RunResult fixture(std::initializer_list<std::string> args, std::string_view input, ck::RunOptions options = {}) {
  std::vector<std::string> argv{bin("process_fixture")};
  argv.insert(argv.end(), args);
  return ck::run(argv, input, options);
}

TEST(Run, EchoesInputLargerThanAPipeBuffer) {
  std::string input;
  for (int i = 0; input.size() < (3u << 20); ++i) input += std::to_string(i) + '\n';
  auto r = fixture({"echo"}, input);
  EXPECT_TRUE(r.status.success());
  EXPECT_EQ(r.out, input);
  EXPECT_FALSE(r.timed_out);
}

TEST(Run, KeepsExitCodeAndBothStreams) {
  auto r = fixture({"exit", "3"}, "");
  EXPECT_TRUE(r.status.exited);
  EXPECT_EQ(r.status.code, 3);
  EXPECT_EQ(r.status.describe(), "exit status 3");
  EXPECT_EQ(r.out, "out");
  EXPECT_EQ(r.err, "err");
}

TEST(Run, ReportsDeathBySignal) {
  auto r = fixture({"segv"}, "");
  EXPECT_FALSE(r.status.exited);
  EXPECT_EQ(r.status.signal, SIGSEGV);
  EXPECT_EQ(r.status.describe(), "signal 11 (SIGSEGV)");
}

TEST(Run, TimeoutKillsAHangingProgram) {
  ck::RunOptions options;
  options.timeout = 300ms;
  auto r = fixture({"hang"}, "ignored input", options);
  EXPECT_TRUE(r.timed_out);
  EXPECT_EQ(r.status.signal, SIGKILL);
  EXPECT_LT(r.wall_seconds, 30.0);
}

TEST(Run, TimeoutAlsoCoversAProgramThatClosedItsOutputs) {
  ck::RunOptions options;
  options.timeout = 300ms;
  auto r = fixture({"linger"}, "", options);
  EXPECT_TRUE(r.timed_out);
  EXPECT_EQ(r.status.signal, SIGKILL);
}

TEST(Run, OutputLimitStopsAFlood) {
  ck::RunOptions options;
  options.output_limit = 1 << 20;
  auto r = fixture({"flood"}, "", options);
  EXPECT_TRUE(r.output_limited);
  EXPECT_FALSE(r.status.success());
  EXPECT_LE(r.out.size(), (1u << 20) + 65536);
}

TEST(Run, ProgramThatNeverReadsItsInputDoesNotBlockUs) {
  auto r = fixture({"no-read"}, std::string(8u << 20, 'x'));
  EXPECT_TRUE(r.status.success());
  EXPECT_EQ(r.out, "done\n");
  EXPECT_FALSE(r.timed_out);
}

TEST(Run, StackLimitReachesTheChild) {
  ck::RunOptions options;
  options.stack_limit_bytes = 8L << 20;
  auto r = fixture({"stack-limit"}, "", options);
  EXPECT_EQ(r.out, std::to_string(8L << 20) + "\n");
}

// Both ways of starting a child (posix_spawn, and fork when limits are set) give it the
// requested CPU pin and the default SIGPIPE, which this process ignores; our own pin stays.
TEST(Run, ChildGetsItsPinAndDefaultSignalsWhicheverWayItStarts) {
  cpu_set_t before;
  ASSERT_EQ(::sched_getaffinity(0, sizeof before, &before), 0);
  const int cpu = ::sched_getcpu();
  for (long stack_limit : {0L, 8L << 20}) {
    ck::RunOptions options;
    options.cpu = cpu;
    options.stack_limit_bytes = stack_limit;
    EXPECT_EQ(fixture({"setup"}, "", options).out, "1 cpus, sigpipe default\n") << stack_limit;
  }
  auto unpinned = fixture({"setup"}, "");
  EXPECT_EQ(unpinned.out, std::to_string(CPU_COUNT(&before)) + " cpus, sigpipe default\n");
  cpu_set_t after;
  ASSERT_EQ(::sched_getaffinity(0, sizeof after, &after), 0);
  EXPECT_TRUE(CPU_EQUAL(&before, &after));
}

// The working folder and the environment reach the program, whether it starts directly or
// through the launcher (limits), and a program named by a relative path is still found.
TEST(Run, WorkingFolderAndEnvironmentAreTheChildsOwn) {
  const std::filesystem::path here = std::filesystem::temp_directory_path();
  for (const bool launched : {false, true}) {
    SCOPED_TRACE(launched ? "through the launcher" : "directly");
    ck::RunOptions o;
    o.cwd = here;
    o.env = std::vector<std::string>{"ONLY=this", "PATH=/usr/bin:/bin"};
    o.exact_usage = launched;  // through the launcher (a memory limit would stop a sanitized build's start)
    const auto r = fixture({"where"}, "", o);
    ASSERT_TRUE(r.status.success()) << r.err;
    EXPECT_EQ(r.out, std::filesystem::canonical(here).string() + "\nONLY=this\nPATH=/usr/bin:/bin\n");
  }
  const std::filesystem::path rel = std::filesystem::relative(bin("process_fixture"));
  ck::RunOptions o;
  o.cwd = here;
  const auto r = ck::run({rel.string(), "where"}, "", o);
  ASSERT_TRUE(r.status.success()) << r.err;
  EXPECT_NE(r.out.find("PATH="), std::string::npos) << "without env the child has ours";
}

TEST(Run, MissingProgramIsAOneLineError) {
  try {
    ck::run({bin("no_such_program")}, "");
    FAIL() << "expected an exception";
  } catch (const std::runtime_error& e) {
    std::string what = e.what();
    EXPECT_NE(what.find("cannot start"), std::string::npos) << what;
    EXPECT_NE(what.find("No such file"), std::string::npos) << what;
    EXPECT_EQ(what.find('\n'), std::string::npos);
  }
}

TEST(Run, ReportsPeakMemory) {
  auto r = fixture({"exit", "0"}, "");
  EXPECT_GT(r.status.peak_rss_kib, 0);
}

// A forked child starts with our resident pages and Linux keeps the peak across exec, so a
// large parent would show as the program's memory; through the launcher it does not.
TEST(ExactUsage, PeakMemoryIsTheProgramsOwnNotOurs) {
  std::vector<char> ballast(256u << 20, 1);
  for (std::size_t i = 0; i < ballast.size(); i += 4096) ballast[i] = static_cast<char>(i);
  ck::RunOptions direct, exact;
  exact.exact_usage = true;
  auto inflated = fixture({"exit", "0"}, "", direct);
  auto own = fixture({"exit", "0"}, "", exact);
  EXPECT_GT(inflated.status.peak_rss_kib, 200 * 1024);
  EXPECT_GT(own.status.peak_rss_kib, 0);
  EXPECT_LT(own.status.peak_rss_kib, 64 * 1024);
  EXPECT_GT(own.status.wall_seconds, 0);
  EXPECT_EQ(ballast[4096], static_cast<char>(4096));
}

TEST(ExactUsage, LauncherPassesStatusStreamsAndErrorsThrough) {
  ck::RunOptions exact;
  exact.exact_usage = true;
  auto r = fixture({"exit", "3"}, "", exact);
  EXPECT_EQ(r.status.describe(), "exit status 3");
  EXPECT_EQ(r.out, "out");
  EXPECT_EQ(r.err, "err");
  EXPECT_EQ(fixture({"segv"}, "", exact).status.describe(), "signal 11 (SIGSEGV)");
  std::string input(1u << 20, 'z');
  EXPECT_EQ(fixture({"echo"}, input, exact).out, input);
  EXPECT_THROW(ck::run({bin("no_such_program")}, "", exact), std::runtime_error);
}

// A timeout kills the program, not the launcher, which then reports the program's own figures.
TEST(ExactUsage, AProgramKilledAtItsTimeoutKeepsItsCpuTime) {
  ck::RunOptions exact;
  exact.exact_usage = true;
  exact.timeout = 500ms;
  auto r = fixture({"spin"}, "", exact);
  EXPECT_TRUE(r.timed_out);
  EXPECT_EQ(r.status.signal, SIGKILL);
  EXPECT_GT(r.status.cpu_seconds(), 0.1);
}

// The launcher's run delay is the program's wait for a CPU: near none for a program that
// sleeps; for one that spins on a CPU shared with three others spinning there, most of its
// wall time (it runs about a quarter of it). A program that works on another thread than its
// main one waits on that thread: what a run stopped at its timeout reports sums every thread.
TEST(ExactUsage, TheRunDelayIsTheProgramsWaitForACpu) {
  ck::RunOptions exact;
  exact.exact_usage = true;
  exact.timeout = 400ms;
  const auto idle = fixture({"hang"}, "", exact);
  EXPECT_GE(idle.status.delay_seconds, 0);
  EXPECT_LT(idle.status.delay_seconds, 0.2);
  ck::ProcessOptions pinned;
  pinned.cpu = 0;
  std::vector<ck::Child> others;
  const std::string spin[] = {bin("process_fixture"), "spin"};
  for (int i = 0; i < 3; ++i) others.emplace_back(spin, pinned);
  exact.cpu = 0;
  const auto shared = fixture({"spin"}, "", exact);
  EXPECT_GT(shared.status.delay_seconds, 0.15) << "cpu " << shared.status.cpu_seconds();
  EXPECT_GT(shared.status.delay_seconds, shared.status.cpu_seconds());
  EXPECT_GE(shared.stop_delay_seconds, shared.status.delay_seconds * 0.9);
  // A longer run: on a busy machine the program may start late (its launcher waits for the
  // shared CPU while the program, not yet let go, is not runnable), and its thread must still
  // share that CPU long enough to show the wait.
  exact.timeout = 1000ms;
  const auto threaded = fixture({"spin-thread"}, "", exact);
  EXPECT_LT(threaded.status.delay_seconds, 0.15);  // the main thread only waits
  EXPECT_GT(threaded.stop_delay_seconds, 0.15) << "cpu " << threaded.status.cpu_seconds();
}

TEST(ExactUsage, KillingTheLauncherKillsTheProgram) {
  ck::RunOptions exact;
  exact.exact_usage = true;
  exact.timeout = 300ms;
  auto r = fixture({"linger"}, "", exact);  // its outputs are closed: only the kill ends it
  EXPECT_TRUE(r.timed_out);
  EXPECT_EQ(r.status.signal, SIGKILL);
}

TEST(Child, HoldsADialogueOverBothPipes) {
  const std::string argv[] = {bin("process_fixture"), "lines"};
  ck::Child child(argv);
  auto say = [&](std::string_view line) {
    ASSERT_EQ(::write(child.stdin_fd(), line.data(), line.size()), static_cast<ssize_t>(line.size()));
  };
  auto hear = [&] {
    std::string got;
    char c;
    while (::read(child.stdout_fd(), &c, 1) == 1 && c != '\n') got += c;
    return got;
  };
  say("one\n");
  EXPECT_EQ(hear(), "got one");
  say("two\n");
  EXPECT_EQ(hear(), "got two");
  child.close_stdin();
  EXPECT_TRUE(child.wait().success());
}

// Running, or stopped: not gone and not a zombie waiting for a parent that does not reap.
bool running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pid_field, name, state;
  if (!(stat >> pid_field >> name >> state)) return false;
  return state != "Z" && state != "X";
}

TEST(Child, OwnGroupReachesTheDescendantsToo) {
  const std::string argv[] = {bin("process_fixture"), "with-child"};
  for (int k = 0; k < 4; ++k) {
    const bool own_group = k & 1;
    ck::ProcessOptions options;
    options.own_group = own_group;
    options.exact_usage = k & 2;  // through the launcher, which stays out of the group
    ck::Child child(argv, options);
    std::string line;
    char c;
    while (::read(child.stdout_fd(), &c, 1) == 1 && c != '\n') line += c;
    const pid_t grandchild = std::stoi(line);
    EXPECT_EQ(::getpgid(grandchild) == child.group(), own_group);
    EXPECT_NE(::getpgid(child.pid()), own_group && options.exact_usage ? child.group() : -1);
    child.kill_group(SIGKILL);
    EXPECT_EQ(child.wait().signal, SIGKILL) << k;
    for (int i = 0; i < 200 && running(grandchild); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(running(grandchild), !own_group) << k;
    if (!own_group) ::kill(grandchild, SIGKILL);
  }
}

// Limits are set by the launcher for the program alone: a limit too small to load the program
// in is a failure to start it, whether the kernel or the program's loader finds no room.
// (io_floor is linked statically outside the sanitizer build: the kernel's case.)
TEST(Run, ProgramThatCannotBeLoadedUnderItsMemoryLimitDoesNotStart) {
  ck::RunOptions options;
  options.memory_limit_bytes = 1L << 20;
  for (const char* program : {"process_fixture", "io_floor"}) {
    try {
      ck::run({bin(program)}, "", options);
      ADD_FAILURE() << program << ": expected an exception";
    } catch (const std::runtime_error& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("cannot start"), std::string::npos) << what;
      EXPECT_NE(what.find("under the memory limit of 1 MiB"), std::string::npos) << what;
    }
  }
}

// A resident-memory limit is the launcher's watch: a program (or a child of it) that holds more
// is killed while it runs, with its peak; one that stays below runs to its end; the figure
// reaches the program as its RLIMIT_RSS.
TEST(Run, TheLauncherStopsAProgramAboveItsResidentLimit) {
  struct Case {
    std::vector<std::string> args;
    bool stopped;
  } cases[] = {
      {{"hold", "16"}, false},
      {{"hold", "160"}, true},
      {{"hold", "160", "child"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    ck::RunOptions o;
    o.resident_limit_bytes = 96L << 20;
    o.own_group = true;
    std::vector<std::string> argv{bin("process_fixture")};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const ck::RunResult r = ck::run(argv, "", o);
    EXPECT_EQ(r.status.resident_stopped, c.stopped);
    if (c.stopped) {
      EXPECT_EQ(r.status.signal, SIGKILL);
      EXPECT_GT(r.status.peak_rss_kib, 96 * 1024);
    } else {
      EXPECT_TRUE(r.status.success()) << r.status.describe() << " " << r.err;
      EXPECT_EQ(r.out, std::to_string(96L << 20) + "\n");
      EXPECT_GT(r.status.peak_rss_kib, 16 * 1024);
    }
  }
  EXPECT_EQ(fixture({"hold", "1"}, "").out, "unlimited\n");
}

TEST(Child, DestructorKillsAndReapsARunningChild) {
  pid_t pid;
  {
    const std::string argv[] = {bin("process_fixture"), "hang"};
    ck::Child child(argv);
    pid = child.pid();
  }
  EXPECT_EQ(::kill(pid, 0), -1);  // reaped: no such process any more
}

}  // namespace
