// The problem packages: the bundling of sources for the plain compile command, the default
// output validator, the hidden-prime output validator wired to scripted programs, each of the
// four problems exported and judged as a judging system would (beside the verdict matrix), and
// broken packages the check must reject with the right line.
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string_view>

#include "package/export.h"
#include "package/export_bundle.h"
#include "package/package.h"
#include "package/package_check.h"
#include "statement/statement.h"
#include "statement/statement_pdf.h"
#include "judging/judging.h"
#include "package/package_testing.h"
#include "testing.h"

namespace fs = std::filesystem;
using namespace jury::package_testing;

namespace {

// ---- bundling ----

TEST(ExportBundle, AmalgamatedProgramCompilesWithThePlainCommand) {
  const fs::path d = scratch("bundle");
  // main includes a.h twice (directly and through c.h); b.h, found in the include folder lib/,
  // has a companion b.cpp that defines what it declares.
  spit(d / "src" / "main.cpp",
       "#include \"a.h\"\n#include \"c.h\"\n#include \"b.h\"\nint main() { return twice(c_value) == 42 ? 0 : 1; }\n");
  spit(d / "src" / "a.h", "#pragma once\ninline constexpr int a_value = 21;\n");
  spit(d / "src" / "c.h", "#pragma once\n#include \"a.h\"\ninline constexpr int c_value = a_value;\n");
  spit(d / "lib" / "b.h", "#pragma once\nint twice(int);\n");
  spit(d / "lib" / "b.cpp", "#include \"b.h\"\nint twice(int v) { return 2 * v; }\n");
  const std::vector<fs::path> dirs{d / "lib"};
  const std::string one = jury::amalgamate(d / "src" / "main.cpp", dirs, d);
  EXPECT_EQ(one.find("#pragma once"), std::string::npos);
  EXPECT_EQ(one.find("#include \""), std::string::npos) << one;
  // Each header once, the companion after the main source.
  EXPECT_EQ(one.find("a_value = 21"), one.rfind("a_value = 21"));
  EXPECT_LT(one.find("int main()"), one.find("int twice(int v)"));
  spit(d / "out" / "main.cpp", one);
  const auto r = ck::run({"g++", "-O2", "-std=gnu++20", (d / "out" / "main.cpp").string(), "-o", (d / "out" / "main").string()}, "");
  ASSERT_TRUE(r.status.success()) << r.err;
  EXPECT_TRUE(ck::run({(d / "out" / "main").string()}, "").status.success());

  // The same closure side by side in one folder.
  const auto names = jury::flatten(d / "src" / "main.cpp", dirs, d / "flat");
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), (std::set<std::string>{"main.cpp", "a.h", "c.h", "b.h", "b.cpp"}));

  spit(d / "src" / "bad.cpp", "int x;\n#include \"nowhere.h\"\n");
  try {
    jury::amalgamate(d / "src" / "bad.cpp", dirs, d);
    ADD_FAILURE() << "a missing include was bundled";
  } catch (const jury::BundleError& e) {
    EXPECT_NE(std::string(e.what()).find("bad.cpp:2: cannot find \"nowhere.h\""), std::string::npos) << e.what();
  }
  // Two headers of one name cannot sit side by side.
  spit(d / "other" / "a.h", "#pragma once\n");
  spit(d / "src" / "clash.cpp", "#include \"a.h\"\n#include \"../other/a.h\"\n");
  EXPECT_THROW(jury::flatten(d / "src" / "clash.cpp", dirs, d / "flat2"), jury::BundleError);
}

TEST(PackageGlob, MatchesPartsParentsAndAlternatives) {
  struct Case {
    const char* glob;
    const char* path;
    bool match;
  } cases[] = {
      {"secret/g1", "secret/g1/01-random", true},      // a parent covers its children
      {"secret/g1", "secret/g10/01-random", false},    // but only whole parts
      {"secret/*", "secret/g1/01-random", true},
      {"secret/*-hard", "secret/big-hard/01", true},
      {"secret/*-hard", "secret/big-easy/01", false},
      {"*", "secret/g1/01", true},                     // matches the top part
      {"s*t/g1", "secret/g1/01", true},
      {"secret*01", "secret/g1/01", false},            // * never crosses a slash
      {"secret/{g1,g2}", "secret/g2/05-max", true},
      {"secret/{g1,g2}", "secret/g3/05-max", false},
      {"sample", "sample/01-example", true},
      {"accepted/*", "accepted/x.cpp", true},
      {"accepted", "wrong_answer/x.cpp", false},
      {"wrong_answer/x.cpp", "wrong_answer/x.cpp", true},
      {"wrong_answer/x.cp?", "wrong_answer/x.cpp", true},
  };
  for (const Case& c : cases) EXPECT_EQ(jury::glob_matches(c.glob, c.path), c.match) << c.glob << " " << c.path;
}

// ---- the hidden prime's output validator, wired to scripted programs ----

TEST(PrimeOutputValidator, JudgesDialoguesInTheValidatorRole) {
  const std::string ov = ck::testing::bin("prime_output_validator");
  if (!fs::exists(ov)) GTEST_SKIP() << "prime_output_validator is not built (no hidden-prime limits yet)";
  const fs::path d = scratch("output_validator");
  using V = jury::Verdict;
  struct Case {
    const char* input;
    const char* script;  // the program, as a shell script
    V verdict;
    const char* message;  // a piece of judgemessage.txt or of the detail
  } cases[] = {
      {"1721", "echo '! 1721'", V::accepted, "accepted: x = 1721 found after 0 queries"},
      {"1721", "echo '? 2 1'; read r; [ \"$r\" = 1 ] && echo '! 1721'", V::accepted, "after 1 query"},
      {"1721", "echo '! 1723'", V::wrong_answer, "wrong answer: line 1"},
      {"1721", "echo 'hello'; sleep 5", V::wrong_answer, "malformed line"},
      {"1721", "true", V::wrong_answer, "no answer"},
      {"1721", "printf '! 1721'", V::wrong_answer, "the last line has no line feed"},
      {"1721", "echo '! 1721'; echo '? 2 1'", V::wrong_answer, "output after answer"},
      {"1721", "echo '! 1721'; exit 5", V::run_time_error, "exit status 5"},
      {"1721", "while :; do :; done", V::time_limit_exceeded, ""},
      // The adversary has fixed nothing: an unforced answer is wrong, and names another prime.
      {"adaptive", "echo '! 2'", V::wrong_answer, "x = 3 (78498 primes fit the replies)"},
      {"4", "echo '! 2'", V::judge_error, "neither a prime"},
  };
  jury::Judge judge;
  judge.interactive = true;
  judge.output_validator = {ov};
  judge.policy.time_limit = 1;
  judge.scratch = d / "feedback";
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const fs::path in = d / (std::to_string(++k) + ".in");
    spit(in, std::string(c.input) + "\n");
    spit(d / "empty.ans", "");
    const std::vector<std::string> program{"/bin/sh", "-c", c.script};
    const jury::Run r = jury::judge_run(judge, program, in, d / "empty.ans");
    EXPECT_EQ(jury::verdict_name(r.verdict), jury::verdict_name(c.verdict)) << r.detail;
    EXPECT_NE((r.message + " | " + r.detail).find(c.message), std::string::npos) << r.message << " | " << r.detail;
  }
}

// ---- each problem exported and judged ----

// The problem's definition with only the first `k` calls of each group, in its own folder, so
// that the matrix and the package hold the same small test set (and only programs whose
// declared verdicts such a subset keeps).
fs::path reduced_definition(const std::string& id, std::size_t k, const fs::path& into) {
  YAML::Node y = YAML::LoadFile((ck::testing::source_dir() / id / "problem.yaml").string());
  auto first = [k](const YAML::Node& list) {
    YAML::Node out(YAML::NodeType::Sequence);
    for (std::size_t i = 0; i < list.size() && i < k; ++i) out.push_back(list[i]);
    return out;
  };
  // The files the definition names (its submissions, its fixed tests) come along.
  const fs::path from = ck::testing::source_dir() / id;
  fs::create_directories(into / id);
  for (const char* sub : {"submissions", "tests"})
    if (fs::is_directory(from / sub)) fs::copy(from / sub, into / id / sub, fs::copy_options::recursive);
  if (y["output_validator"] && y["output_validator"]["source"])
    y["output_validator"]["source"] = (from / y["output_validator"]["source"].as<std::string>()).lexically_normal().string();
  // A submission compiled from a source that is declared to fail somewhere is caught by tests
  // the first k need not hold: it is left out, with the tests' word that they catch it. The
  // accepted ones stay, so the compiled path is judged too.
  std::set<std::string> dropped;
  YAML::Node programs(YAML::NodeType::Map);
  for (const auto& p : y["programs"]) {
    const YAML::Node& e = p.second;
    bool fails = e["expected"].IsSequence() || e["expected"].as<std::string>() != "accepted";
    if (e["groups"])
      for (const auto& g : e["groups"]) fails = fails || g.second.IsSequence() || g.second.as<std::string>() != "accepted";
    if (e["source"] && fails) {
      dropped.insert(p.first.as<std::string>());
    } else {
      programs[p.first] = p.second;
    }
  }
  y["programs"] = programs;
  auto kept = [&](const YAML::Node& list) {
    YAML::Node out = first(list);
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (!out[i].IsMap() || !out[i]["catches"]) continue;
      YAML::Node catches(YAML::NodeType::Sequence);
      for (const auto& c : out[i]["catches"])
        if (!dropped.count(c.as<std::string>())) catches.push_back(c);
      if (catches.size() > 0) {
        out[i]["catches"] = catches;
      } else {
        out[i].remove("catches");
      }
    }
    return out;
  };
  y["tests"]["sample"] = kept(y["tests"]["sample"]);
  std::vector<std::string> groups;
  for (const auto& g : y["tests"]["groups"]) groups.push_back(g.first.as<std::string>());
  for (const std::string& g : groups) y["tests"]["groups"][g] = kept(y["tests"]["groups"][g]);
  if (y["divergences"])
    for (const std::string& p : dropped) y["divergences"].remove(p);
  YAML::Emitter e;
  e << y;
  const fs::path file = into / id / "problem.yaml";
  spit(file, std::string(e.c_str()) + "\n");
  return file;
}

struct Exported {
  fs::path dir, package, matrix, definition;
  std::string package_name;
};

// Matrix and export of the reduced problem; the package is DIR/packages/<package>.
Exported export_problem(const std::string& tag, const std::string& id, std::size_t k, bool with_matrix, bool zip) {
  Exported x;
  x.dir = scratch(tag + "_" + id);
  x.definition = reduced_definition(id, k, x.dir / "defs");
  x.package_name = YAML::LoadFile(x.definition.string())["package"].as<std::string>();
  std::vector<std::string> args{"export", "--definition", x.definition.string(), "--data", (x.dir / "data").string(),
                                "--out", (x.dir / "packages").string()};
  // The reduced test set gets its own pinned hashes, beside its definition.
  const auto pin = run_jury({"data", "--definition", x.definition.string(), "--out", (x.dir / "data").string(), "--pin"});
  EXPECT_EQ(pin.status.code, 0) << pin.out << pin.err;
  if (with_matrix) {
    x.matrix = x.dir / "matrix.json";
    const auto m = run_jury({"matrix", "--definition", x.definition.string(), "--out", (x.dir / "data").string(), "--json",
                         x.matrix.string(), "--quick"});
    EXPECT_EQ(m.status.code, 0) << m.out << m.err;
  }
  if (zip) args.push_back("--zip");
  const auto r = run_jury(args);
  EXPECT_EQ(r.status.code, 0) << r.out << r.err;
  x.package = x.dir / "packages" / x.package_name;
  return x;
}

// `jury data` runs the built programs under the problems' address-space limits, where the
// sanitizers' shadow memory cannot live: the exports are judged in the other builds.
constexpr const char* kSanitizedSkip = "the sanitized programs cannot run under the problems' memory limits";

// A package made by hand: a sum problem with a validator, an accepted and a wrong submission.
fs::path hand_made_package(const fs::path& dir) {
  const fs::path p = dir / "sums";
  spit(p / "problem.yaml",
       "problem_format_version: \"2025-09\"\nname: Sums\nuuid: \"5b1f0c0e-0000-4000-8000-000000000001\"\n"
       "limits:\n  time_limit: 2.0\n  memory: 512\n");
  spit(p / "statement/problem.en.md", "Print the sum of two integers.\n");
  spit(p / "data/sample/01.in", "1 2\n");
  spit(p / "data/sample/01.ans", "3\n");
  spit(p / "data/secret/small/test_group.yaml", "full_feedback: false\n");
  spit(p / "data/secret/small/01-zero.in", "0 0\n");
  spit(p / "data/secret/small/01-zero.ans", "0\n");
  spit(p / "data/secret/small/02-big.in", "1000 -7\n");
  spit(p / "data/secret/small/02-big.ans", "993\n");
  spit(p / "data/invalid_input/01-one.in", "1\n");
  spit(p / "input_validators/pair/pair.cpp",
       "#include <iostream>\n#include <string>\n#include \"rule.h\"\n"
       "int main() {\n  long long a, b;\n  std::string rest;\n"
       "  if (!(std::cin >> a >> b) || std::cin >> rest || !within(a) || !within(b)) return 43;\n  return 42;\n}\n");
  spit(p / "input_validators/pair/rule.h", "#pragma once\ninline bool within(long long v) { return v >= -1000 && v <= 1000; }\n");
  spit(p / "submissions/accepted/sum.cpp",
       "#include <iostream>\nint main() { long long a, b; std::cin >> a >> b; std::cout << a + b << '\\n'; }\n");
  spit(p / "submissions/wrong_answer/diff.cpp",
       "#include <iostream>\nint main() { long long a, b; std::cin >> a >> b; std::cout << a - b << '\\n'; }\n");
  spit(p / "submissions/submissions.yaml", "wrong_answer/diff.cpp:\n  secret/small/01-zero:\n    permitted: [AC]\n");
  return p;
}

TEST(CheckPackage, HandMadePackagePassesAndItsFaultsAreFound) {
  const fs::path d = scratch("hand_made");
  const fs::path p = hand_made_package(d);
  const auto ok = run_jury({"check-package", p.string(), "--cache", compile_cache().string()});
  EXPECT_EQ(ok.status.code, 0) << ok.out << ok.err;
  EXPECT_NE(ok.out.find("submissions/wrong_answer/diff.cpp"), std::string::npos) << ok.out;
  EXPECT_NE(ok.out.find("AC 1   WA 2"), std::string::npos) << ok.out;
  // The same rule the other way: 0 - 0 is right, so requiring a wrong answer there fails.
  spit(p / "submissions/submissions.yaml", "wrong_answer/diff.cpp:\n  secret/small/01-zero:\n    required: [WA]\n");
  const auto bad = run_jury({"check-package", p.string(), "--cache", compile_cache().string()});
  EXPECT_EQ(bad.status.code, 1) << bad.out << bad.err;
  EXPECT_NE(bad.err.find("sums/submissions/wrong_answer/diff.cpp: no test on secret/small/01-zero is [WA] as "
                         "submissions/submissions.yaml:2 requires (got AC 1)"),
            std::string::npos)
      << bad.err;
}

// A run accepted by one judging and too slow by the other counts as near the limit only when
// the accepted run itself came within ac_to_time_limit of the limit.
TEST(MatrixComparison, NearTheLimitOnlyWhenTheAcceptedRunCameCloseToIt) {
  jury::package::Package p;
  p.time_limit = 1.0;  // accepted runs from 0.5 s (limit / 2) count as near
  p.ac_to_time_limit = 2.0;
  p.time_limit_to_tle = 1.5;
  using V = jury::Verdict;
  const struct {
    V ours;
    double our_cpu;
    V theirs;
    double their_cpu;
    bool near;
  } cases[] = {
      {V::time_limit_exceeded, 1.144, V::accepted, 0.818, true},  // one run each side of the limit
      {V::accepted, 0.9, V::time_limit_exceeded, 1.1, true},
      {V::time_limit_exceeded, 2.0, V::accepted, 0.95, true},   // stopped at the cut on a busy machine
      {V::accepted, 0.5, V::time_limit_exceeded, 1.6, true},
      {V::time_limit_exceeded, 1.2, V::accepted, 0.3, false},   // the accepted run was far below
      {V::time_limit_exceeded, 2.0, V::accepted, 0.49, false},
      {V::accepted, 1.2, V::time_limit_exceeded, 1.2, false},   // an accepted run above the limit is no timing
      {V::wrong_answer, 0.9, V::time_limit_exceeded, 1.1, false},  // a wrong answer is never about time
      {V::accepted, 0.9, V::accepted, 0.95, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(jury::package::near_the_limit(c.ours, c.our_cpu, c.theirs, c.their_cpu, p), c.near)
        << jury::verdict_code(c.ours) << " " << c.our_cpu << " / " << jury::verdict_code(c.theirs) << " " << c.their_cpu;
}

class ExportedProblem : public ::testing::TestWithParam<const char*> {};

TEST_P(ExportedProblem, PackageJudgedAsTheMatrixJudgesIt) {
  if (ck::testing::kSanitized) GTEST_SKIP() << kSanitizedSkip;
  const std::string id = GetParam();
  const Exported x = export_problem("export", id, 2, true, id == std::string("passes"));
  ASSERT_TRUE(fs::is_directory(x.package));
  const YAML::Node def = YAML::LoadFile(x.definition.string());

  // The layout a judging system reads.
  for (const char* f : {"problem.yaml", "statement/problem.en.md"}) EXPECT_TRUE(fs::is_regular_file(x.package / f)) << f;
  if (fs::exists(x.package / "submissions/submissions.yaml")) {
    const YAML::Node rules = YAML::LoadFile((x.package / "submissions/submissions.yaml").string());
    EXPECT_TRUE(rules.IsMap() && rules.size() > 0) << "a submissions.yaml holds rules, or is not written";
  }
  const YAML::Node py = YAML::LoadFile((x.package / "problem.yaml").string());
  EXPECT_EQ(py["problem_format_version"].as<std::string>(), "2025-09");
  EXPECT_EQ(py["uuid"].as<std::string>(), def["uuid"].as<std::string>());
  EXPECT_EQ(py["limits"]["memory"].as<long>(), def["memory_mib"].as<long>());
  EXPECT_DOUBLE_EQ(py["limits"]["time_limit"].as<double>(), def["time_limit"]["seconds"].as<double>());
  EXPECT_EQ(py["constants"]["stack_mib"].as<long>(), def["stack_mib"] ? def["stack_mib"].as<long>() : def["memory_mib"].as<long>());
  const std::string statement = slurp(x.package / "statement/problem.en.md");
  EXPECT_EQ(statement.find("{{"), std::string::npos) << "limits substituted";
  EXPECT_FALSE(statement.starts_with("# ")) << "no name heading";
  for (const auto& g : def["tests"]["groups"])
    EXPECT_TRUE(fs::exists(x.package / "data/secret" / g.first.as<std::string>() / "test_group.yaml"));
  EXPECT_FALSE(fs::is_empty(x.package / "data/invalid_input"));
  EXPECT_TRUE(fs::exists(x.package / "input_validators" / def["validator"].as<std::string>()));
  for (const auto& p : def["programs"]) {
    bool found = false;
    for (const auto& e : fs::recursive_directory_iterator(x.package / "submissions"))
      found = found || e.path().filename() == p.first.as<std::string>() + ".cpp";
    EXPECT_TRUE(found) << p.first.as<std::string>();
  }
  if (def["type"].as<std::string>() == "interactive") {
    EXPECT_EQ(py["type"].as<std::string>(), "interactive");
    EXPECT_TRUE(fs::exists(x.package / "output_validator" / "output_validator.cpp"));
    EXPECT_TRUE(fs::exists(x.package / "output_validator" / "dialogue.cpp"));
    // Every sample carries its dialogue: the definition's hand-written one where it names one.
    int dialogues = 0;
    for (const auto& e : fs::directory_iterator(x.package / "data/sample")) {
      if (e.path().extension() != ".in") continue;
      const fs::path base = e.path().parent_path() / e.path().stem();
      const std::string interaction = slurp(base.string() + ".interaction");
      EXPECT_TRUE(interaction.starts_with(">? ")) << base << ": " << interaction.substr(0, 40);
      EXPECT_NE(interaction.find("\n<"), std::string::npos) << base;
      EXPECT_TRUE(fs::exists(base.string() + ".in.download")) << base;
      EXPECT_TRUE(fs::exists(base.string() + ".ans.download")) << base;
      ++dialogues;
    }
    EXPECT_GT(dialogues, 0);
    for (const auto& t : def["tests"]["sample"])
      if (t.IsMap() && t["interaction"]) {
        const fs::path written = fs::path(x.package / "data/sample") /
                                 ("01-" + fs::path(t["file"].as<std::string>()).stem().string() + ".interaction");
        EXPECT_EQ(slurp(written), slurp(ck::testing::source_dir() / id / t["interaction"].as<std::string>())) << written;
      }
  }
  // No half-written package or archive is left beside it.
  for (const auto& e : fs::directory_iterator(x.dir / "packages"))
    EXPECT_FALSE(e.path().filename().string().starts_with(".")) << e.path();

  const auto r = run_jury({"check-package", x.package.string(), "--matrix", x.matrix.string(), "--cache", compile_cache().string()});
  EXPECT_EQ(r.status.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("check passed"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" 0 differ"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("matrix tests are not in the package"), std::string::npos) << r.out;
  std::cout << r.out;

  // The statements a contestant reads: Markdown, LaTeX and the printed page, which shows the
  // name, the limits, every sample of the package and the math typeset, not left as TeX.
  const jury::Definition parsed = jury::load_definition(x.definition);
  for (const auto& [lang, name] : parsed.names) {
    const fs::path st = x.package / "statement";
    EXPECT_TRUE(slurp(st / ("problem." + lang + ".tex")).starts_with("\\problemname{" + name + "}")) << lang;
    if (const auto missing = jury::pdf_tool_missing()) {
      std::cout << "the printed statement is not checked: " << *missing << "\n";
      continue;
    }
    const auto pages = jury::pdf_pages(st / ("problem." + lang + ".pdf"));
    if (!pages) {
      std::cout << "the printed statement is not read back: pdftotext is not installed (poppler-utils)\n";
      continue;
    }
    std::string text;
    for (const auto& page : *pages) text += page + "\n";
    EXPECT_TRUE(jury::text_shows(text, name, true)) << text.substr(0, 300);
    for (const auto& line : jury::stated_limits(parsed, lang).lines) EXPECT_TRUE(jury::text_shows(text, line.value)) << line.value;
    const auto samples = jury::read_samples(x.package / "data" / "sample");
    EXPECT_FALSE(samples.empty());
    for (const auto& sample : samples)
      EXPECT_TRUE(jury::sample_parts_missing(sample, text).empty()) << sample.name << " is not printed in full";
    EXPECT_TRUE(jury::text_shows(text, "≤")) << "the math typeset";
    for (const char* tex : {"$", "\\le", "\\(", "{{"}) EXPECT_EQ(text.find(tex), std::string::npos) << tex;
  }

  if (id == std::string("passes")) {  // the archive judges the same
    const fs::path zip = x.dir / "packages" / (x.package_name + ".zip");
    ASSERT_TRUE(fs::exists(zip));
    const auto z = run_jury({"check-package", zip.string(), "--cache", compile_cache().string()});
    EXPECT_EQ(z.status.code, 0) << z.out << z.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Problems, ExportedProblem, ::testing::Values("passes", "tree_tour", "prime_guess", "pair_split"),
                         [](const auto& info) { return std::string(info.param); });

// ---- broken packages ----

struct Broken {
  const char* name;
  std::function<void(const fs::path&)> breaks;
  const char* line;  // a pattern one stderr line must hold, '*' standing for any text
};


fs::path validator_source(const fs::path& pkg) {
  for (const auto& e : fs::directory_iterator(pkg / "input_validators"))
    for (const auto& f : fs::directory_iterator(e.path()))
      if (f.path().filename().string().ends_with("_validator.cpp")) return f.path();
  return {};
}

TEST(BrokenPackage, EachFaultIsOneLineNamingTheFile) {
  if (ck::testing::kSanitized) GTEST_SKIP() << kSanitizedSkip;
  const Exported x = export_problem("broken", "passes", 1, false, false);
  ASSERT_TRUE(fs::is_directory(x.package));
  {  // the intact package passes, or the faults below prove nothing
    const auto r = run_jury({"check-package", x.package.string(), "--cache", compile_cache().string()});
    ASSERT_EQ(r.status.code, 0) << r.out << r.err;
  }
  const std::vector<Broken> cases{
      {"a required key removed", [](const fs::path& p) { replace_in(p / "problem.yaml", "uuid:", "# uuid:"); },
       R"(passes/problem.yaml: the required key 'uuid' is missing)"},
      {"an unknown key", [](const fs::path& p) { replace_in(p / "problem.yaml", "limits:", "authorz: someone\nlimits:"); },
       R"(passes/problem.yaml:*: unknown key 'authorz')"},
      {"a key of the older formats", [](const fs::path& p) { replace_in(p / "problem.yaml", "limits:", "author: someone\nlimits:"); },
       R"(passes/problem.yaml:*: 'author' is a key of legacy and 2023-07-draft, not of 2025-09 (2025-09 says credits.authors))"},
      {"an unknown limit", [](const fs::path& p) { replace_in(p / "problem.yaml", "  memory:", "  stack: 64\n  memory:"); },
       R"(passes/problem.yaml:*: unknown key 'limits.stack')"},
      {"a missing folder", [](const fs::path& p) { fs::remove_all(p / "input_validators"); },
       R"(passes/input_validators: missing)"},
      {"a missing answer", [](const fs::path& p) { fs::remove(p / "data/secret/small/01-exhaustive_small.ans"); },
       R"(passes/data/secret/small/01-exhaustive_small.ans: missing)"},
      {"a group without test_group.yaml", [](const fs::path& p) { fs::remove(p / "data/secret/small/test_group.yaml"); },
       R"(passes/data/secret/small: a folder in data/secret without test_group.yaml)"},
      {"a wrong verdict folder",
       [](const fs::path& p) {
         fs::rename(p / "submissions/run_time_error/passes_segment_bisect.cpp", p / "submissions/accepted/passes_segment_bisect.cpp");
       },
       R"(passes/submissions/accepted/passes_segment_bisect.cpp: RTE on secret/over_capacity/01-max_random *its folder accepted/ permits only [AC])"},
      {"a verdict folder with no rules",
       [](const fs::path& p) {
         fs::create_directories(p / "submissions/acepted");
         fs::rename(p / "submissions/accepted/passes_segment_tree.cpp", p / "submissions/acepted/passes_segment_tree.cpp");
       },
       R"(passes/submissions/acepted/passes_segment_tree.cpp: the folder acepted/ has no rules of its own)"},
      {"a required verdict never seen",
       [](const fs::path& p) {
         fs::create_directories(p / "submissions/wrong_answer");
         fs::rename(p / "submissions/accepted/passes_segment_tree.cpp", p / "submissions/wrong_answer/passes_segment_tree.cpp");
       },
       R"(passes/submissions/wrong_answer/passes_segment_tree.cpp: no test is [WA] as its folder wrong_answer/ requires)"},
      {"a validator that accepts an invalid input",
       [](const fs::path& p) { replace_in(validator_source(p), "int main(", "int main() { return 42; }\nint old_main("); },
       R"(passes/data/invalid_input/*-*.in: an invalid input that every input validator accepts (exit 42))"},
      {"a validator that exits with another code",
       [](const fs::path& p) { replace_in(validator_source(p), "int main(", "int main() { return 0; }\nint old_main("); },
       R"(passes/data/*: rejected by input_validators/passes_validator (exit status 0*)"},
      {"a submission that needs a compiler flag",
       [](const fs::path& p) {
         spit(p / "submissions/accepted/vector_sum.cpp",
              "#include <immintrin.h>\n#include <cstdio>\n"
              "int main() {\n  __m256i v = _mm256_set1_epi32(1);\n  v = _mm256_add_epi32(v, v);\n"
              "  std::printf(\"%d\\n\", _mm256_extract_epi32(v, 0));\n}\n");
       },
       R"(passes/submissions/accepted/vector_sum.cpp: does not compile with g++ -O2 -std=gnu++20: *error*)"},
      {"a time limit off the resolution",
       [](const fs::path& p) {
         std::string t = slurp(p / "problem.yaml");
         const auto at = t.find("  time_limit: ");
         ASSERT_NE(at, std::string::npos);
         t.replace(at, t.find('\n', at) - at, "  time_limit: 1.5");
         spit(p / "problem.yaml", t);
       },
       R"(passes/problem.yaml: time_limit 1.5 is not a multiple of time_resolution 1)"},
      {"a text file with CRLF line ends",
       [](const fs::path& p) { replace_in(p / "statement/problem.en.md", "\n", "\r\n"); },
       R"(passes/statement/problem.en.md: the text file has a carriage return)"},
  };
  for (const Broken& b : cases) {
    SCOPED_TRACE(b.name);
    const fs::path copy = x.dir / "broken" / x.package_name;
    fs::remove_all(copy.parent_path());
    fs::create_directories(copy.parent_path());
    fs::copy(x.package, copy, fs::copy_options::recursive);
    b.breaks(copy);
    const auto r = run_jury({"check-package", copy.string(), "--cache", compile_cache().string()});
    EXPECT_EQ(r.status.code, 1) << r.out << r.err;
    const std::string line = std::string("*") + b.line + "*";
    bool found = false;
    std::istringstream err(r.err);
    for (std::string l; std::getline(err, l);) found = found || glob_match(l, line);
    EXPECT_TRUE(found) << "no line matches " << b.line << " in:\n" << r.err;
  }
}

TEST(Export, PerGroupRulesAndVerdictFolders) {
  // The folder is the one verdict besides accepted; per-group rules only where verdicts differ.
  using V = jury::Verdict;
  jury::Expectation e;
  e.groups["over"] = {V::run_time_error};
  const std::vector<std::string> groups{"sample", "small", "over"};
  EXPECT_EQ(jury::verdict_folder(e, groups), "run_time_error");
  e.groups["huge"] = {V::memory_limit_exceeded};  // a run-time error for the package
  EXPECT_EQ(jury::verdict_folder(e, {"sample", "over", "huge"}), "run_time_error");
  e.groups["slow"] = {V::time_limit_exceeded};
  EXPECT_EQ(jury::verdict_folder(e, {"sample", "over", "slow"}), "rejected");
  EXPECT_EQ(jury::verdict_folder(jury::Expectation{}, groups), "accepted");

  jury::Definition def;
  def.sample.tests.push_back({});
  def.groups = {{"small", {}}, {"over", {}}, {"large", {}}};
  jury::Expectation bisect;
  bisect.groups["over"] = {V::run_time_error};
  bisect.why = "a fixed table";
  jury::Expectation wrong;  // wrong everywhere: its folder says it all
  wrong.verdicts = {V::wrong_answer};
  wrong.why = "off by one";
  jury::Expectation search;  // wrong or too slow on one group
  search.groups["large"] = {V::wrong_answer, V::time_limit_exceeded};
  search.why = "exponential";
  def.programs = {{"plain", jury::Expectation{}}, {"bisect", bisect}, {"wrong", wrong}, {"search", search}};
  const std::vector<std::string> all{"sample", "small", "over", "large"};
  const std::string y = jury::submissions_yaml(def, all);
  const YAML::Node n = YAML::Load(y);
  EXPECT_FALSE(n["accepted/plain.cpp"]);
  EXPECT_FALSE(n["wrong_answer/wrong.cpp"]) << y;
  const YAML::Node b = n["run_time_error/bisect.cpp"];
  ASSERT_TRUE(b) << y;
  EXPECT_EQ(b["sample"]["permitted"].as<std::vector<std::string>>(), std::vector<std::string>{"AC"});
  EXPECT_EQ(b["secret/small"]["permitted"].as<std::vector<std::string>>(), std::vector<std::string>{"AC"});
  EXPECT_EQ(b["secret/over"]["permitted"].as<std::vector<std::string>>(), (std::vector<std::string>{"AC", "RTE"}));
  EXPECT_EQ(b["secret/over"]["required"].as<std::vector<std::string>>(), std::vector<std::string>{"RTE"});
  EXPECT_NE(y.find("# a fixed table"), std::string::npos);
  const YAML::Node s = n["rejected/search.cpp"];
  ASSERT_TRUE(s) << y;
  EXPECT_EQ(s["secret/large"]["permitted"].as<std::vector<std::string>>(), (std::vector<std::string>{"AC", "WA", "TLE"}));
  EXPECT_EQ(s["secret/large"]["required"].as<std::vector<std::string>>(), (std::vector<std::string>{"WA", "TLE"}));

  // Nothing to say: no file.
  def.programs = {{"plain", jury::Expectation{}}, {"wrong", wrong}};
  EXPECT_EQ(jury::submissions_yaml(def, all), "");
}

}  // namespace
