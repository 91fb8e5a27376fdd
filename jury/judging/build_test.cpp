// The builder over the language table, on the fixture packages jury/testdata/packages/languages
// (the sum of two integers: an accepted submission in every judged language, wrong ones, input
// validators of every kind, an output validator with build/run scripts, a constant, an include
// file) and languagesinteractive (a Python interactor): every language built, run through
// judge_run with the right verdict and cached on the second build; compile errors shown and
// kept; a missing toolchain as one line per language (a PATH without the tools); languages
// that are not judged, unknown or ambiguous; the validation languages where their tool is on the
// PATH; include files and the working folder; parallel builds of one program; a definition's
// `source:` program in Python.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "base/files.h"
#include "base/places.h"
#include "judging/build.h"
#include "judging/judging.h"
#include "judging/programs.h"
#include "testing.h"

namespace fs = std::filesystem;
using jury::Built;
using jury::Verdict;

namespace {

const fs::path kBatch = ck::testing::source_dir() / "jury" / "testdata" / "packages" / "languages";
const fs::path kInteractive = ck::testing::source_dir() / "jury" / "testdata" / "packages" / "languagesinteractive";

fs::path scratch(const std::string& name) {
  const fs::path d = fs::path(CK_BIN_DIR).parent_path() / "build_test" / name;
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

jury::BuildContext context(const fs::path& d) {
  jury::BuildContext c;
  c.cache = d / "cache";
  c.work = d / "work";
  c.include_root = kBatch / "include";
  c.constants = {{"max_value", "1000000"}};
  return c;
}

// The package's test cases: sample and secret .in files with their .ans.
std::vector<fs::path> cases(const fs::path& package) {
  std::vector<fs::path> v;
  for (const char* g : {"sample", "secret"})
    for (const auto& e : fs::directory_iterator(package / "data" / g))
      if (e.path().extension() == ".in") v.push_back(e.path());
  std::sort(v.begin(), v.end());
  return v;
}

jury::Judge judge(const fs::path& d) {
  jury::Judge j;
  j.policy.time_limit = ck::testing::kSanitized ? 8.0 : 4.0;  // JVM starts on a loaded machine
  j.policy.memory_mib = 256;                                   // the fixture's memory limit
  j.scratch = d / "feedback";
  return j;
}

// Each run's verdict on every case of the package.
std::vector<Verdict> verdicts(const jury::Judge& j, const Built& b, const fs::path& package) {
  std::vector<Verdict> v;
  for (const fs::path& in : cases(package)) {
    jury::RunRequest r;
    r.workdir = b.workdir;
    const jury::Run run = jury::judge_run(j, b.argv, in, fs::path(in).replace_extension(".ans"), r);
    EXPECT_TRUE(run.verdict == Verdict::accepted || run.verdict == Verdict::wrong_answer)
        << in << ": " << jury::verdict_name(run.verdict) << " " << run.detail;
    v.push_back(run.verdict);
  }
  return v;
}

TEST(Languages, CodesAndExtensionsPickTheTablesLanguage) {
  struct Case {
    const char* extension;
    const char* code;  // "" for none
  } cases[] = {{".c", "c"},           {".C", "cpp"},     {".cc", "cpp"},  {".py", "python3"},
               {".py3", "python3"},   {".java", "java"}, {".kt", "kotlin"}, {".rs", "rust"},
               {".js", "javascript"}, {".rb", "ruby"},   {".pas", "pascal"}, {".php", "php"},
               {".ctd", "checktestdata"}, {".viva", "viva"}, {".go", "go"}, {".h", ""}, {".txt", ""}};
  for (const Case& c : cases) {
    const jury::Language* l = jury::language_by_extension(c.extension);
    EXPECT_EQ(l ? l->code : "", c.code) << c.extension;
  }
  // PyPy only when named; every judged language names its Debian package.
  ASSERT_NE(jury::language_by_code("pypy3"), nullptr);
  EXPECT_FALSE(jury::language_by_code("pypy3")->picks);
  for (const jury::Language& l : jury::languages()) {
    if (l.judged && !l.validator_only) {
      EXPECT_FALSE(l.package.empty()) << l.code;
    }
  }
}

// Every judged language: built, run through the judging core with the declared verdict, and
// taken from the cache on the second build.
TEST(Build, EveryLanguageBuildsRunsAndIsCachedTheSecondTime) {
  const fs::path d = scratch("every");
  const jury::BuildContext ctx = context(d);
  struct Case {
    const char* rel;  // below submissions/
    const char* language;
    const char* entrypoint;
    const char* built_as;
    bool accepted;
  } cases[] = {
      {"accepted/sum_c.c", "", "", "c", true},
      {"accepted/sum_cpp.cpp", "", "", "cpp", true},
      {"accepted/sum_include.cpp", "", "", "cpp", true},
      {"accepted/sum_py.py", "", "", "python3", true},
      {"accepted/sum_pypy.py", "pypy3", "", "pypy3", true},
      {"accepted/sum_java.java", "", "", "java", true},
      {"accepted/entry_java", "", "Solver", "java", true},
      {"accepted/sum_kt.kt", "", "", "kotlin", true},
      {"accepted/sum_rs.rs", "", "", "rust", true},
      {"accepted/sum_js.js", "", "", "javascript", true},
      {"accepted/sum_rb.rb", "", "", "ruby", true},
      {"accepted/sum_pas.pas", "", "", "pascal", true},
      {"accepted/sum_php.php", "", "", "php", true},
      {"wrong_answer/difference_c.c", "", "", "c", false},
      {"wrong_answer/product_py.py", "", "", "python3", false},
      {"wrong_answer/off_by_one_java.java", "", "", "java", false},
      {"wrong_answer/first_only_rb.rb", "", "", "ruby", false},
  };
  const jury::Judge j = judge(d);
  std::set<std::string> languages;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rel);
    const jury::ProgramSource src{.path = kBatch / "submissions" / c.rel, .language = c.language, .entrypoint = c.entrypoint};
    const Built b = jury::build_program(src, ctx);
    ASSERT_TRUE(b.ok()) << jury::status_name(b.status) << ": " << b.message << "\n" << b.log;
    EXPECT_EQ(b.language, c.built_as);
    EXPECT_FALSE(b.cached);
    const std::vector<Verdict> got = verdicts(j, b, kBatch);
    const auto wrong = std::count(got.begin(), got.end(), Verdict::wrong_answer);
    if (c.accepted) {
      EXPECT_EQ(wrong, 0);
    } else {
      EXPECT_GT(wrong, 0);
    }
    const Built again = jury::build_program(src, ctx);
    EXPECT_TRUE(again.cached);
    EXPECT_EQ(again.argv, b.argv);
    languages.insert(b.language);
  }
  // The fixture covers every language of the table that is judged and takes submissions.
  for (const jury::Language& l : jury::languages()) {
    if (l.judged && !l.validator_only) {
      EXPECT_TRUE(languages.contains(l.code)) << l.code << " has no fixture";
    }
  }
}

// Each language held to a 256 MiB memory limit by its rule: the JVM, Node.js, Ruby and PHP on
// resident memory (no address-space limit; their own heap caps and the stated stack from the
// limit: deep recursion and a large array run, a heap beyond the cap is a memory limit exceeded,
// and so is memory outside any heap cap, stopped by the launcher's watch while it grows); C and
// C++ on their address space (512 MiB reserved, never touched, is refused).
TEST(Build, EachLanguageIsHeldToTheMemoryLimitByItsRule) {
  for (const char* code : {"java", "javascript", "ruby", "php"})
    if (const std::string tool = jury::missing_tool(*jury::language_by_code(code), jury::judged_path()); !tool.empty())
      GTEST_SKIP() << tool << " is not on " << jury::judged_path();
  const fs::path d = scratch("memory");
  const jury::BuildContext ctx = context(d);
  struct Case {
    const char* file;
    const char* text;
    Verdict verdict;
    const char* detail;  // in the run's detail
  } cases[] = {
      {"deep/Main.java",
       "import java.util.Scanner;\n"
       "class Main {\n"
       "  static long depth(int n) { return n == 0 ? 0 : 1 + depth(n - 1); }\n"
       "  public static void main(String[] args) {\n"
       "    Scanner in = new Scanner(System.in);\n"
       "    long a = in.nextLong(), b = in.nextLong();\n"
       "    long[] big = new long[16 << 20];  // 128 MiB\n"
       "    java.util.Arrays.fill(big, 1);\n"
       "    System.out.println(a + b + big[5] - 1 + depth(100000) - 100000);\n"
       "  }\n"
       "}\n",
       Verdict::accepted, ""},
      {"hog/Main.java",
       "import java.util.ArrayList;\n"
       "class Main {\n"
       "  public static void main(String[] args) {\n"
       "    ArrayList<long[]> kept = new ArrayList<>();\n"
       "    for (;;) kept.add(new long[1 << 20]);  // 8 MiB each, kept\n"
       "  }\n"
       "}\n",
       Verdict::memory_limit_exceeded, "OutOfMemoryError"},
      {"deep.js",
       "const [a, b] = require('fs').readFileSync(0, 'utf8').trim().split(/\\s+/).map(Number);\n"
       "const depth = (n) => (n === 0 ? 0 : 1 + depth(n - 1));\n"
       "const big = new Float64Array(16 << 20).fill(1);  // 128 MiB\n"
       "console.log(a + b + big[5] - 1 + depth(200000) - 200000);\n",
       Verdict::accepted, ""},
      {"hog.js", "const kept = [];\nfor (;;) kept.push(new Array(1 << 16).fill(kept.length + 0.5));\n",
       Verdict::memory_limit_exceeded, "out of memory"},
      {"outside_heap.js", "const kept = [];\nfor (;;) kept.push(Buffer.alloc(8 << 20, 1));  // no V8 heap cap\n",
       Verdict::memory_limit_exceeded, "above the limit of 256 MiB"},
      {"deep.rb", "def depth(n) = n == 0 ? 0 : 1 + depth(n - 1)\na, b = STDIN.read.split.map(&:to_i)\nputs a + b + depth(100000) - 100000\n",
       Verdict::accepted, ""},
      {"hog.rb", "kept = []\nloop { kept << 'x' * (8 << 20) }\n", Verdict::memory_limit_exceeded, "above the limit of 256 MiB"},
      {"hog.php", "<?php\n$kept = [];\nfor (;;) $kept[] = str_repeat('x', 8 << 20);\n", Verdict::memory_limit_exceeded,
       "Allowed memory size"},
      {"reserve.c",
       "#include <stdio.h>\n#include <stdlib.h>\n"
       "int main(void) {\n"
       "  long a, b;\n"
       "  if (scanf(\"%ld %ld\", &a, &b) != 2 || malloc(512L << 20)) return 1;  /* refused: it does not fit */\n"
       "  printf(\"%ld\\n\", a + b);\n"
       "  return 0;\n"
       "}\n",
       Verdict::accepted, ""},
      {"hog.cpp", "#include <vector>\nint main() { std::vector<std::vector<char>> kept; for (;;) kept.emplace_back(8 << 20, 'x'); }\n",
       Verdict::memory_limit_exceeded, "bad_alloc"},
  };
  const fs::path in = kBatch / "data" / "sample" / "1.in", ans = kBatch / "data" / "sample" / "1.ans";
  jury::Judge j = judge(d);
  j.policy.time_limit = ck::testing::kSanitized ? 16.0 : 8.0;  // a JVM filling its heap on a loaded machine
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    jury::write_file(d / "src" / c.file, c.text);
    const fs::path path = d / "src" / fs::path(c.file).begin()->string();
    const Built b = jury::build_program({.path = path}, ctx);
    ASSERT_TRUE(b.ok()) << b.message << "\n" << b.log;
    jury::RunRequest r;
    r.workdir = b.workdir;
    const jury::Run run = jury::judge_run(j, b.argv, in, ans, r);
    EXPECT_EQ(run.verdict, c.verdict) << run.detail;
    EXPECT_NE(run.detail.find(c.detail), std::string::npos) << run.detail;
    std::cout << "  " << c.file << ": " << jury::verdict_name(run.verdict) << ", peak " << run.memory_kib / 1024
              << " MiB, " << run.wall_seconds << " s" << (run.detail.empty() ? "" : ": " + run.detail) << "\n";
    if (c.verdict == Verdict::memory_limit_exceeded) {
      EXPECT_LT(run.memory_kib, 2 * 256 * 1024) << "the run was held near its limit";
    }
  }
}

// A program that does not build: its compiler's first error, kept in the cache with the key.
TEST(Build, ACompileErrorIsShownAndKept) {
  const fs::path d = scratch("errors");
  const jury::BuildContext ctx = context(d);
  struct Case {
    const char* file;
    const char* text;
    const char* shown;  // in the message
  } cases[] = {
      {"bad.c", "int main(void) { return missing; }\n", "missing"},
      {"bad.cpp", "int main() { return missing; }\n", "missing"},
      {"bad.py", "def f(:\n    pass\n", "SyntaxError"},
      {"Main.java", "class Main { void f() { int x = ; } }\n", "Main.java"},
      {"bad.kt", "fun main() { val x: Int = \"s\" }\n", "error"},
      {"bad.rs", "fn main() { let x: i32 = \"s\"; }\n", "error"},
      {"bad.js", "function (\n", "SyntaxError"},
      {"bad.rb", "def f(\n", "syntax error"},
      {"bad.pas", "program bad; begin x := ; end.\n", "Error"},
      {"bad.php", "<?php echo ;\n", "error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    jury::write_file(d / "src" / c.file, c.text);
    const Built b = jury::build_program({.path = d / "src" / c.file}, ctx);
    ASSERT_EQ(b.status, Built::Status::compile_error) << b.message;
    EXPECT_NE(b.message.find(c.shown), std::string::npos) << b.message;
    EXPECT_EQ(b.message.find('\n'), std::string::npos) << b.message;
    EXPECT_FALSE(b.log.empty());
    const Built again = jury::build_program({.path = d / "src" / c.file}, ctx);
    EXPECT_TRUE(again.cached);
    EXPECT_EQ(again.status, Built::Status::compile_error);
    EXPECT_EQ(again.message, b.message);
  }
}

// Without the tools (a PATH that has none of them): one line per language, with how to get it.
TEST(Build, AMissingToolchainIsOneLinePerLanguage) {
  const fs::path d = scratch("missing");
  jury::BuildContext ctx = context(d);
  ctx.path = (d / "empty-path").string();
  fs::create_directories(ctx.path);
  std::vector<Built> builds;
  for (const char* rel : {"accepted/sum_java.java", "accepted/sum_cpp.cpp", "accepted/entry_java",
                          "wrong_answer/off_by_one_java.java", "accepted/sum_kt.kt"}) {
    builds.push_back(jury::build_program({.path = kBatch / "submissions" / rel}, ctx));
    EXPECT_EQ(builds.back().status, Built::Status::toolchain_missing) << rel << ": " << builds.back().message;
  }
  EXPECT_EQ(builds[0].message, "no Java compiler (javac is not on " + ctx.path + "); ./kit deps installs openjdk-17-jdk-headless");
  std::vector<const Built*> all;
  for (const Built& b : builds) all.push_back(&b);
  EXPECT_EQ(jury::missing_toolchain_lines(all, "submission"),
            (std::vector<std::string>{
                "1 C++ submission not judged: no C++ compiler; ./kit deps installs g++",
                "3 Java submissions not judged: no Java compiler; ./kit deps installs openjdk-17-jdk-headless",
                "1 Kotlin submission not judged: no Kotlin compiler; ./kit deps installs kotlin"}));
}

// What cannot be built for want of a language: not judged here, unknown, ambiguous, none.
TEST(Build, LanguagesNotJudgedUnknownOrAmbiguousAreNamed) {
  const fs::path d = scratch("unknown");
  const jury::BuildContext ctx = context(d);
  jury::write_file(d / "go" / "main.go", "package main\nfunc main() {}\n");
  jury::write_file(d / "two" / "a.c", "int f(void) { return 1; }\n");
  jury::write_file(d / "two" / "b.cpp", "int main() {}\n");
  jury::write_file(d / "none" / "notes.txt", "nothing to build\n");
  jury::write_file(d / "old.py", "#!/usr/bin/env python2\nprint 1\n");
  jury::write_file(d / "v.ctd", "INT(1, 5)\n");
  struct Case {
    jury::ProgramSource src;
    Built::Status status;
    const char* shown;
  } cases[] = {
      {{.path = d / "go"}, Built::Status::toolchain_missing, "this judging system does not judge Go (Debian 12 package golang-go)"},
      {{.path = d / "two"}, Built::Status::unknown_language, "sources of several languages (C, C++): name the language"},
      {{.path = d / "none"}, Built::Status::unknown_language, "no source file of a known language in none"},
      {{.path = d / "two", .language = "cobol"}, Built::Status::unknown_language, "unknown language 'cobol'"},
      {{.path = d / "old.py", .legacy = true}, Built::Status::toolchain_missing, "no Python 2 compiler"},
      {{.path = d / "v.ctd"}, Built::Status::unknown_language, "checktestdata is a language of input validators only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.src.path.string());
    const Built b = jury::build_program(c.src, ctx);
    EXPECT_EQ(b.status, c.status) << b.message;
    EXPECT_NE(b.message.find(c.shown), std::string::npos) << b.message;
  }
  // The same .py outside the legacy format is Python 3, shebang or not (and so does not compile).
  EXPECT_EQ(jury::build_program({.path = d / "old.py"}, ctx).language, "python3");
}

// Input validators of every kind, each with the problem's constant: a Python file, a C file, a
// Python folder, a C++ folder of several sources; each judges its own part of the rules.
TEST(Build, InputValidatorsOfEveryKindRunWithTheConstants) {
  const fs::path d = scratch("validators");
  const jury::BuildContext ctx = context(d);
  const char* names[] = {"validate.py", "bounds_c.c", "format_dir", "pieces_cpp"};
  struct Case {
    const char* input;
    int codes[4];
  } cases[] = {
      {"3 4\n", {42, 42, 42, 42}},
      {"-1000000 1000000\n", {42, 42, 42, 42}},
      {"1000001 0\n", {43, 43, 42, 43}},  // the shape is right, the bound is not
      {"3  4\n", {43, 42, 43, 42}},       // the bound is right, the shape is not
  };
  std::vector<Built> built;
  for (const char* n : names) {
    built.push_back(jury::build_program({.path = kBatch / "input_validators" / n, .may_use_scripts = true}, ctx));
    ASSERT_TRUE(built.back().ok()) << n << ": " << built.back().message << "\n" << built.back().log;
  }
  ck::RunOptions o;
  o.env = jury::judged_environment();
  for (const Case& c : cases)
    for (std::size_t i = 0; i < built.size(); ++i) {
      o.cwd = built[i].workdir;
      const ck::RunResult r = ck::run(built[i].argv, c.input, o);
      EXPECT_EQ(r.status.exited ? r.status.code : -1, c.codes[i]) << names[i] << " on " << c.input << r.err;
    }
  // Another value of the constant is another program; without it the Python one fails.
  jury::BuildContext other = ctx;
  other.constants = {{"max_value", "10"}};
  const Built small = jury::build_program({.path = kBatch / "input_validators" / "validate.py", .may_use_scripts = true}, other);
  ASSERT_TRUE(small.ok());
  EXPECT_FALSE(small.cached);
  EXPECT_EQ(ck::run(small.argv, "3 40\n", o).status.code, 43);
  other.constants.clear();
  const Built none = jury::build_program({.path = kBatch / "input_validators" / "validate.py", .may_use_scripts = true}, other);
  ASSERT_TRUE(none.ok());
  EXPECT_NE(ck::run(none.argv, "3 4\n", o).status.code, 42);
}

// The output validator is a folder with build and run scripts: built in its copy, then `run`
// is the program. A build script that fails, or leaves no run script, is a build fault.
TEST(Build, AnOutputValidatorWithBuildAndRunScripts) {
  const fs::path d = scratch("scripts");
  const jury::BuildContext ctx = context(d);
  const Built checker = jury::build_program({.path = kBatch / "output_validator", .may_use_scripts = true}, ctx);
  ASSERT_TRUE(checker.ok()) << checker.message << "\n" << checker.log;
  EXPECT_EQ(checker.language, "scripts");
  EXPECT_TRUE(fs::exists(checker.workdir / "checker"));
  EXPECT_FALSE(fs::exists(kBatch / "output_validator" / "checker"));  // built in a copy
  jury::Judge j = judge(d);
  j.output_validator = checker.argv;
  const fs::path in = kBatch / "data" / "sample" / "1.in", ans = kBatch / "data" / "sample" / "1.ans";
  const Built right = jury::build_program({.path = kBatch / "submissions" / "accepted" / "sum_c.c"}, ctx);
  const Built wrong = jury::build_program({.path = kBatch / "submissions" / "wrong_answer" / "difference_c.c"}, ctx);
  const jury::Run ok = jury::judge_run(j, right.argv, in, ans);
  EXPECT_EQ(ok.verdict, Verdict::accepted) << ok.detail;
  EXPECT_EQ(ok.message, "the sum");
  const jury::Run no = jury::judge_run(j, wrong.argv, in, ans);
  EXPECT_EQ(no.verdict, Verdict::wrong_answer) << no.detail;
  EXPECT_EQ(no.message, "got -1, expected 7");
  // A submission's scripts are its files, never run: the folder is built by its language.
  jury::write_file(d / "sub" / "run", "#!/bin/sh\necho 7\n");
  jury::write_file(d / "sub" / "sum.py", "print(sum(map(int, input().split())))\n");
  EXPECT_EQ(jury::build_program({.path = d / "sub"}, ctx).language, "python3");

  jury::write_file(d / "failing" / "build", "#!/bin/sh\necho 'cannot build: no compiler here' >&2\nexit 3\n");
  jury::write_file(d / "failing" / "run", "#!/bin/sh\nexit 42\n");
  const Built failing = jury::build_program({.path = d / "failing", .may_use_scripts = true}, ctx);
  EXPECT_EQ(failing.status, Built::Status::compile_error);
  EXPECT_EQ(failing.message, "cannot build: no compiler here");
  jury::write_file(d / "no_run" / "build", "true\n");
  const Built no_run = jury::build_program({.path = d / "no_run", .may_use_scripts = true}, ctx);
  EXPECT_EQ(no_run.status, Built::Status::compile_error);
  EXPECT_EQ(no_run.message, "no run script after the build");
}

// A Python interactor (a folder with __init__.py and __main__.py, its question limit a constant)
// against submissions in Python and C++.
TEST(Build, APythonInteractorJudgesDialogues) {
  const fs::path d = scratch("interactive");
  jury::BuildContext ctx = context(d);
  ctx.include_root.clear();
  ctx.constants = {{"max_n", "1000"}, {"queries", "10"}};
  const Built interactor = jury::build_program({.path = kInteractive / "output_validator", .may_use_scripts = true}, ctx);
  ASSERT_TRUE(interactor.ok()) << interactor.message << "\n" << interactor.log;
  EXPECT_EQ(interactor.language, "python3");
  jury::Judge j = judge(d);
  j.interactive = true;
  j.output_validator = interactor.argv;
  for (const char* rel : {"accepted/halves_py.py", "accepted/halves_cpp.cpp", "wrong_answer/upwards_py.py"}) {
    SCOPED_TRACE(rel);
    const Built b = jury::build_program({.path = kInteractive / "submissions" / rel}, ctx);
    ASSERT_TRUE(b.ok()) << b.message;
    const std::vector<Verdict> got = verdicts(j, b, kInteractive);
    const bool accepted = std::string(rel).starts_with("accepted");
    EXPECT_EQ(std::count(got.begin(), got.end(), Verdict::accepted), accepted ? 4 : 1);  // upwards finds 1 alone
  }
}

// The working folder holds the program, its binary and the include files of its language, and
// nothing else; without the include folder the program does not build.
TEST(Build, TheWorkingFolderHoldsTheProgramItsBinaryAndItsIncludeFiles) {
  const fs::path d = scratch("workdir");
  jury::BuildContext ctx = context(d);
  jury::write_file(d / "include" / "default" / "notes.txt", "for every language\n");
  jury::write_file(d / "include" / "cpp" / "sum_io.h", jury::read_file(kBatch / "include" / "cpp" / "sum_io.h"));
  jury::write_file(d / "include" / "python3" / "helper.py", "X = 1\n");
  ctx.include_root = d / "include";
  const Built b = jury::build_program({.path = kBatch / "submissions" / "accepted" / "sum_include.cpp"}, ctx);
  ASSERT_TRUE(b.ok()) << b.message;
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(b.workdir)) names.insert(e.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"sum_include.cpp", "sum_include", "sum_io.h", "notes.txt"}));
  // A run that adds files gets a copy.
  const fs::path copy = jury::fresh_workdir(b, d / "runs");
  EXPECT_TRUE(fs::exists(copy / "sum_io.h"));
  EXPECT_NE(copy, b.workdir);

  ctx.include_root.clear();
  const Built without = jury::build_program({.path = kBatch / "submissions" / "accepted" / "sum_include.cpp"}, ctx);
  EXPECT_EQ(without.status, Built::Status::compile_error);
  EXPECT_NE(without.message.find("sum_io.h"), std::string::npos) << without.message;
}

// checktestdata and VIVA files are judged where their tool is on the PATH (its exit status 0 for
// a valid input, 1 for an invalid one), and otherwise said not to run.
TEST(Build, ValidationLanguagesRunWhereTheirToolIsOnThePath) {
  const fs::path d = scratch("ctd");
  jury::BuildContext ctx = context(d);
  // A stand-in for the tool: the input is valid when it equals the validator file.
  jury::write_file(d / "tools" / "checktestdata", "#!/bin/sh\n[ \"$(cat)\" = \"$(cat \"$1\")\" ]\n");
  fs::permissions(d / "tools" / "checktestdata", fs::perms::owner_all);
  jury::write_file(d / "v.ctd", "ok\n");
  ctx.path = (d / "tools").string() + ":/usr/bin:/bin";
  const Built b = jury::build_program({.path = d / "v.ctd", .may_use_scripts = true}, ctx);
  ASSERT_TRUE(b.ok()) << b.message;
  ck::RunOptions o;
  o.env = {"PATH=" + ctx.path};
  EXPECT_EQ(ck::run(b.argv, "ok\n", o).status.code, 42);
  EXPECT_EQ(ck::run(b.argv, "no\n", o).status.code, 43);
  ctx.path = jury::judged_path();
  const Built missing = jury::build_program({.path = d / "v.ctd", .may_use_scripts = true}, ctx);
  EXPECT_EQ(missing.status, Built::Status::toolchain_missing);
  EXPECT_EQ(missing.message, "no checktestdata (checktestdata is not on /usr/local/bin:/usr/bin:/bin); Debian 12 does not "
                             "package it; put a `checktestdata` command on /usr/local/bin:/usr/bin:/bin");
}

// Several threads building one program into an empty cache: one compiles, the others take its
// result.
TEST(Build, ParallelBuildsOfOneProgramAgree) {
  const fs::path d = scratch("parallel");
  const jury::BuildContext ctx = context(d);
  std::vector<Built> got(4);
  {
    std::vector<std::jthread> threads;
    for (Built& b : got)
      threads.emplace_back([&] { b = jury::build_program({.path = kBatch / "submissions" / "accepted" / "sum_cpp.cpp"}, ctx); });
  }
  for (const Built& b : got) {
    ASSERT_TRUE(b.ok()) << b.message;
    EXPECT_EQ(b.argv, got[0].argv);
  }
  EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const Built& b) { return !b.cached; }), 1);
}

// A definition's program given by a Python source: its command runs it.
TEST(Build, ADefinitionsSourceProgramMayBePython) {
  const fs::path d = scratch("definition");
  jury::Definition def;
  def.id = "sum";
  jury::Expectation e;
  e.source = kBatch / "submissions" / "accepted" / "sum_py.py";
  def.programs.emplace_back("sum_py", e);
  jury::Places places;
  places.out = d;
  const std::vector<std::string> argv = jury::program_command(def, places, "sum_py");
  const ck::RunResult r = ck::run(argv, "20 22\n");
  EXPECT_EQ(r.out, "42\n") << r.err;
  EXPECT_TRUE(fs::exists(d / "cache"));
}

}  // namespace
