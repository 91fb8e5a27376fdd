// Progress off a terminal: a line when the phase starts, one whenever both a tenth of the work
// and ten seconds have passed since the last (whichever is rarer), a final line with the
// phase's time; on a terminal, the bar redrawn in place and erased. A clock of the test's own
// makes the times exact.
#include "base/progress.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

struct Case {
  const char* what;
  std::size_t total;
  Clock::duration per_step;
  std::vector<std::string> want;
};

TEST(Progress, LinesOffATerminal) {
  const std::vector<Case> cases{
      // Fast: a tenth of the work every 0.4 s; ten seconds are rarer, so a line every 10 s.
      {"ten seconds rarer", 400, 100ms,
       {"passes second pass: 0/400", "passes second pass: 100/400 (25 %), 10 s", "passes second pass: 200/400 (50 %), 20 s",
        "passes second pass: 300/400 (75 %), 30 s", "passes second pass: 400/400 done in 40.0 s"}},
      // Slow: ten seconds pass within each step; a tenth of the work (2 steps) is rarer.
      {"a tenth rarer", 20, 30s,
       {"passes second pass: 0/20", "passes second pass: 2/20 (10 %), 60 s", "passes second pass: 4/20 (20 %), 120 s",
        "passes second pass: 6/20 (30 %), 180 s", "passes second pass: 8/20 (40 %), 240 s",
        "passes second pass: 10/20 (50 %), 300 s", "passes second pass: 12/20 (60 %), 360 s",
        "passes second pass: 14/20 (70 %), 420 s", "passes second pass: 16/20 (80 %), 480 s",
        "passes second pass: 18/20 (90 %), 540 s", "passes second pass: 20/20 done in 600.0 s"}},
      // A short phase: its first and last line only.
      {"short", 3, 200ms, {"passes second pass: 0/3", "passes second pass: 3/3 done in 0.6 s"}},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    Clock::time_point now{};
    {
      jury::Progress p("passes second pass", c.total, out, false, [&] { return now; });
      for (std::size_t i = 0; i < c.total; ++i) {
        now += c.per_step;
        p.step();
      }
    }  // the destructor finishes it
    EXPECT_EQ(lines(out.str()), c.want) << c.what << ":\n" << out.str();
  }
}

TEST(Progress, NothingForAnEmptyPhaseAndOneFinalLine) {
  std::ostringstream out;
  {
    jury::Progress p("empty", 0, out, false);
    p.step();
  }
  EXPECT_EQ(out.str(), "");
  std::ostringstream twice;
  Clock::time_point now{};
  jury::Progress p("x", 2, twice, false, [&] { return now; });
  p.step();
  p.finish();
  p.finish();
  EXPECT_EQ(lines(twice.str()), (std::vector<std::string>{"x: 0/2", "x: 1/2 done in 0.0 s"}));
}

TEST(Progress, ABarOnATerminal) {
  std::ostringstream out;
  {
    jury::Progress p("runs", 4, out, true);
    for (int i = 0; i < 4; ++i) p.step();
  }
  const std::string s = out.str();
  EXPECT_NE(s.find("\r[=======>"), std::string::npos) << s;
  EXPECT_NE(s.find("] 4/4 runs"), std::string::npos) << s;
  EXPECT_TRUE(s.ends_with("\r\x1b[K")) << "erased at the end";
  EXPECT_EQ(s.find('\n'), std::string::npos) << "no lines on a terminal";
}

// Open-ended work: a line once both the seconds and the steps have passed since the last one.
TEST(LineTicker, BothTheTimeAndTheStepsMustPass) {
  const struct {
    const char* what;
    double seconds;
    long steps;
    std::vector<std::pair<long, double>> ticks;  // (step, elapsed) in order
    std::vector<long> lines;                      // the steps that print
  } cases[] = {
      {"time rarer", 10, 0, {{0, 0}, {5, 4}, {9, 10}, {12, 15}, {20, 20.5}, {21, 30.4}, {22, 30.6}}, {9, 20, 22}},
      {"steps rarer", 10, 100, {{50, 11}, {100, 12}, {150, 23}, {199, 40}, {200, 41}}, {100, 200}},
      {"never due", 10, 0, {{1, 1}, {2, 9.9}}, {}},
  };
  for (const auto& c : cases) {
    jury::LineTicker t(c.seconds, c.steps);
    std::vector<long> got;
    for (const auto& [step, elapsed] : c.ticks)
      if (t.due(step, elapsed)) got.push_back(step);
    EXPECT_EQ(got, c.lines) << c.what;
  }
}

}  // namespace
