// The output checker's helpers (output_check.h): who is at fault for a bad token (the program's
// output rejects, the jury's files are a judge error), the exit codes, judgemessage.txt and
// counts.txt, and the dialogue's line bound. Each case runs in a child process (a death test),
// since every verdict ends the checker.
#include "output_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A file that is missing or empty reads as an empty string, so a verdict that wrote no message
// shows up as a failed text comparison, not as an error here.
std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each instance has its own folder with the input, the answer and an empty feedback folder, so a
// message left by one case cannot satisfy the check of another.
struct Files {
  ck::TempDir dir{"output-check-test"};
  Files() {
    std::ofstream(dir / "in") << "3\n";
    std::ofstream(dir / "ans") << "1 2 3\n";
    fs::create_directories(dir / "feedback");
  }
  // Runs `body` on a context of these files in a child, with `output` as its standard input;
  // the child's exit code.
  void expect(const std::string& output, int code, const std::function<void(check::Context&)>& body,
              std::vector<std::string> extra = {}) {
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the child opens it.
    std::ofstream(dir / "out") << output;
    // Called inside EXPECT_EXIT, so it runs in the child process. Only the exit code and the files
    // it leaves reach the test; variables set in the body are lost with the child.
    const auto child = [&] {
      // 99 marks a standard input that could not be replaced and 98, below, a body that returned
      // without a verdict, so the exit code tells the two apart.
      if (!std::freopen((dir / "out").c_str(), "r", stdin)) std::exit(99);
      std::vector<std::string> args{"checker", (dir / "in").string(), (dir / "ans").string(),
                                    (dir / "feedback").string()};
      args.insert(args.end(), extra.begin(), extra.end());
      // The pointers are taken only after args has its final size, since a growing vector would
      // move its strings and leave them dangling.
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      check::Context ctx(static_cast<int>(argv.size()), argv.data());
      body(ctx);
      std::exit(98);  // no verdict given
    };
    // The empty pattern matches whatever the child prints on standard error, so the exit code
    // alone decides.
    EXPECT_EXIT(child(), testing::ExitedWithCode(code), "");
  }
  std::string message() const { return slurp(dir / "feedback" / "judgemessage.txt"); }
  std::string counts() const { return slurp(dir / "feedback" / "counts.txt"); }
};

TEST(OutputCheck, ABadTokenIsTheFaultOfWhoeverWroteIt) {
  struct Case {
    std::string output;
    bool program;  // the output (reject) or a file of the jury's (judge error)
    std::function<void(check::Tokens&)> read;
    std::string message;  // in judgemessage.txt
  };
  // Reads three integers in 1..3 and then the end. The checker stops at the first bad token: with
  // "3 4 1", p_1 = 3 passes, p_2 = 4 is out of range, and the last token is never read.
  const auto three = [](check::Tokens& t) {
    for (int i = 1; i <= 3; ++i) t.integer("p_" + std::to_string(i), 1, 3);
    t.end();
  };
  // Each message is a fragment to be found in the file, not its whole text. The rows with "01",
  // "-0" and "+1" pin down that a number written in an unusual form is refused even though its
  // value could be read.
  const Case cases[] = {
      {"3 x 1", true, three, "the output, token 2 \"x\": p_2 is not an integer"},
      {"3 4 1", true, three, "token 2 \"4\": p_2 = 4 is outside 1..3"},
      {"3 1", true, three, "the output ends after 2 tokens: p_3 is missing"},
      {"3 1 2 2", true, three, "more than expected: the text goes on after token 3"},
      {"01 2 3", true, three, "p_1 is not an integer"},
      {"-0 2 3", true, three, "p_1 is not an integer"},
      {"+1 2 3", true, three, "p_1 is not an integer"},
      {"99999999999999999999 2 3", true, three, "p_1 is not an integer"},
      {"1e400", true, [](check::Tokens& t) { t.real("r", 0, 1); }, "r is not a finite number"},
      {"nan", true, [](check::Tokens& t) { t.real("r", 0, 1); }, "r is not a finite number"},
      {"1.5", true, [](check::Tokens& t) { t.real("r", 0, 1); }, "r = 1.5 is outside 0..1"},
      {"3 x 1", false, three, "judge error: the input file, token 2 \"x\": p_2 is not an integer"},
  };
  for (const Case& c : cases) {
    Files f;
    f.expect(c.output, c.program ? check::kWrongAnswer : check::kJudgeError, [&](check::Context& ctx) {
      // The jury's case parses the same text under a file's name, with false as the last argument.
      // "3 x 1" is in the table both ways, so only the blame and the exit code differ.
      check::Tokens t = c.program ? ctx.output() : check::Tokens(ctx, c.output, "the input file", false);
      c.read(t);
      ctx.accept();
    });
    EXPECT_NE(f.message().find(c.message), std::string::npos) << c.output << ": " << f.message();
  }
}

TEST(OutputCheck, AVerdictWritesItsReasonAndTheCounts) {
  Files f;
  f.expect("2 -7 0.25\n", check::kAccepted, [](check::Context& ctx) {
    check::Tokens out = ctx.output();
    check::Tokens in = ctx.input();
    // Mismatches are turned into a reject because the child can report only through its exit code,
    // which then differs from kAccepted.
    if (in.integer("n", 1, 10) != 3 || ctx.answer().integer("a", 0, 9) != 1) ctx.reject("files misread");
    // The operands run from left to right, so the tokens are taken in the order a, b, c. 0.25 has
    // an exact binary form, which makes the plain comparison reliable.
    if (out.integer("a", 0, 5) != 2 || out.integer("b", -10, 10) != -7 || out.real("c", 0, 1) != 0.25)
      ctx.reject("misread");
    out.end();
    // args() holds just what follows the three paths on the command line, here one word.
    if (!ctx.has_arg("case_sensitive") || ctx.args().size() != 1) ctx.reject("arguments misread");
    ctx.count("queries", 5);
    ctx.count("queries", 7);  // the last value stands
    ctx.count("guesses", 1);
    ctx.note("a note first");
    ctx.accept("every answer right");
  }, {"case_sensitive"});
  EXPECT_EQ(f.message(), "a note first\nevery answer right\n");
  // guesses was counted last but is expected first: the file is ordered by name.
  EXPECT_EQ(f.counts(), "guesses 1\nqueries 7\n");

  Files g;
  g.expect("", check::kJudgeError, [](check::Context& ctx) { ctx.judge_error("the answer file is empty"); });
  EXPECT_EQ(g.message(), "judge error: the answer file is empty\n");
  EXPECT_FALSE(fs::exists(g.dir / "feedback" / "counts.txt")) << "no count, no file";
}

TEST(OutputCheck, TheDialogueReadsLinesUpToItsBound) {
  Files f;
  f.expect("? 5\n! 3", check::kAccepted, [](check::Context& ctx) {
    check::Dialogue talk(ctx);
    // The declarators are evaluated in order, so a, b and c are successive lines. The last line
    // has no newline and still counts; the third read finds the end and gives an empty result.
    const auto a = talk.read_line(8), b = talk.read_line(8), c = talk.read_line(8);
    if (!a || *a != "? 5" || !b || *b != "! 3" || c) ctx.reject("lines misread");
    check::Tokens t = talk.tokens(*a);
    if (t.word("kind") != "?" || t.integer("m", 1, 9) != 5) ctx.reject("tokens misread");
    ctx.accept();
  });
  Files g;
  // The line has 11 bytes against a bound of 8, so read_line itself must end the child; reaching
  // accept() would give the wrong exit code.
  g.expect("? 123456789\n", check::kWrongAnswer, [](check::Context& ctx) {
    check::Dialogue talk(ctx);
    talk.read_line(8);
    ctx.accept();
  });
  EXPECT_NE(g.message().find("line 1 of the output is longer than 8 bytes"), std::string::npos) << g.message();
  Files h;
  h.expect("? 12\n", check::kWrongAnswer, [](check::Context& ctx) {
    check::Dialogue talk(ctx);
    check::Tokens t = talk.tokens(*talk.read_line());
    t.word("kind");
    t.integer("m", 1, 9);
    ctx.accept();
  });
  EXPECT_NE(h.message().find("line 1 of the output, token 2 \"12\": m = 12 is outside 1..9"), std::string::npos)
      << h.message();
}

}  // namespace
