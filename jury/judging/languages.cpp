// The language table and the look-ups around it: codes, extensions, tools on the judged PATH,
// install hints.
#include "judging/languages.h"

#include <unistd.h>


namespace fs = std::filesystem;

namespace jury {
namespace {

// The runtimes judged on resident memory (languages.h) start through a shell wrapper that reads
// the run's memory limit and stack (the launcher sets them as RLIMIT_RSS and RLIMIT_STACK, in
// KiB for ulimit) and gives the runtime its own caps. The heap: the limit less 64 MiB, what the
// JVM and Node.js hold besides their heap with room to spare (measured: the JVM about 37 MiB
// resident for a program that allocates nothing, Node.js about 40; at a full heap each holds
// about 36 and 48 MiB besides it), or half the limit below 128 MiB.
const std::string kLimits =
    "m=$(ulimit -m); s=$(ulimit -s); h=; if [ \"$m\" != unlimited ]; then m=$((m / 1024)); "
    "if [ $m -lt 128 ]; then h=$((m / 2)); else h=$((m - 64)); fi; fi; ";

// The JVM: the heap above and the stated stack for every Java thread (-Xss, at most the 1 GiB
// the JVM takes), the serial collector (no collector threads, the least memory besides the
// heap) with a young generation of a quarter of the heap (by default a third: an array larger
// than the old generation's two thirds cannot be had, a 128 MiB one under a 256 MiB limit; a
// smaller young generation makes collections frequent: an eighth costs a program that builds
// a HashMap of a million boxed integers 40% more time, a quarter nothing), one malloc arena
// for its native threads, no performance data file in /tmp.
const std::string kJvmWrapper =
    "export MALLOC_ARENA_MAX=1; " + kLimits +
    "x=; if [ \"$s\" != unlimited ]; then [ $s -le 1048576 ] || s=1048576; x=-Xss${s}k; fi; "
    "exec \"$0\" ${h:+-Xmx${h}m} $x \"$@\"";
const std::vector<std::string> kJvm{"/bin/sh",          "-c", kJvmWrapper, "java", "-XX:+UseSerialGC", "-XX:NewRatio=3",
                                    "-XX:-UsePerfData", "-Dfile.encoding=UTF-8"};

// Node.js: the heap above as V8's old space, and V8's stack limit at 7/8 of the stated stack
// (V8 needs room below its own limit for the native frames it checks only at JavaScript calls).
const std::string kNodeWrapper =
    kLimits + "t=; [ \"$s\" = unlimited ] || t=--stack-size=$((s - s / 8)); "
              "exec \"$0\" ${h:+--max-old-space-size=$h} $t \"$@\"";

// Ruby: no heap cap of its own (the launcher's watch holds it); its VM stack, which bounds a
// Ruby program's recursion (1 MiB by default: 10,000 calls fail), is the stated stack.
const std::string kRubyWrapper =
    "s=$(ulimit -s); [ \"$s\" = unlimited ] || export RUBY_THREAD_VM_STACK_SIZE=$((s * 1024)); exec \"$0\" \"$@\"";

// PHP: the heap above as its memory_limit (its allocator reserves 2 MiB chunks: a program that
// holds 18 MiB has 67 MiB of address space).
const std::string kPhpWrapper = kLimits + "exec \"$0\" ${h:+-dmemory_limit=${h}M} \"$@\"";

// The least memory limits under which these runtimes start (what they hold resident before the
// program allocates, with a small heap).
constexpr long kJvmFloor = 48;
constexpr long kNodeFloor = 48;

// The two validation languages of the format: their tool's exit status 0 (valid) and 1 (not
// valid) become the input validator protocol's 42 and 43.
const std::string kValidationWrapper =
    "\"$0\" \"$@\"; s=$?; [ $s -eq 0 ] && exit 42; [ $s -eq 1 ] && exit 43; exit $s";

std::vector<std::string> jvm(std::initializer_list<std::string> rest) {
  std::vector<std::string> v = kJvm;
  v.insert(v.end(), rest);
  return v;
}

std::vector<Language> make_table() {
  std::vector<Language> t;
  auto add = [&t](Language l) { t.push_back(std::move(l)); };
  add({.code = "c", .name = "C", .extensions = {".c"}, .companions = {".h"},
       .compile = {"gcc", "-O2", "-std=gnu17", "{files}", "-o", "{binary}", "-lm"},
       .run = {"{dir}/{binary}"}, .entry = EntryRule::all_sources, .tools = {"gcc"},
       .version = {"gcc", "-dumpfullversion"}, .missing = "C compiler", .package = "gcc"});
  add({.code = "cpp", .name = "C++", .extensions = {".cc", ".cpp", ".cxx", ".c++", ".C"},
       .companions = {".h", ".hpp", ".hh", ".hxx", ".h++", ".H", ".tcc", ".ipp"},
       .compile = {"g++", "-O2", "-std=gnu++20", "{files}", "-o", "{binary}"}, .run = {"{dir}/{binary}"},
       .entry = EntryRule::all_sources, .tools = {"g++"}, .version = {"g++", "-dumpfullversion"},
       .missing = "C++ compiler", .package = "g++"});
  add({.code = "python3", .name = "Python 3", .extensions = {".py", ".py3"},
       .compile = {"python3", "-m", "py_compile", "{files}"}, .run = {"python3", "{dir}/{entry}"},
       .default_entry = "__main__.py", .tools = {"python3"}, .version = {"python3", "--version"},
       .missing = "Python 3 interpreter", .package = "python3"});
  add({.code = "pypy3", .name = "Python 3 (PyPy)", .extensions = {".py", ".py3"}, .picks = false,
       .compile = {"pypy3", "-m", "py_compile", "{files}"}, .run = {"pypy3", "{dir}/{entry}"},
       .default_entry = "__main__.py", .tools = {"pypy3"}, .version = {"pypy3", "--version"}, .missing = "PyPy",
       .package = "pypy3", .include_as = "python3"});
  add({.code = "java", .name = "Java", .extensions = {".java"},
       .compile = {"javac", "-encoding", "UTF-8", "-d", ".", "{files}"}, .run = jvm({"-cp", "{dir}", "{main}"}),
       .entry = EntryRule::java_class, .default_entry = "Main", .tools = {"javac", "java"},
       .version = {"javac", "-version"}, .missing = "Java compiler", .package = "openjdk-17-jdk-headless",
       .memory = MemoryRule::resident, .min_memory_mib = kJvmFloor});
  add({.code = "kotlin", .name = "Kotlin", .extensions = {".kt"},
       .compile = {"kotlinc", "-nowarn", "-d", ".", "{files}"},
       .run = jvm({"-cp", "{dir}:/usr/share/java/kotlin-stdlib.jar", "{main}"}), .entry = EntryRule::java_class,
       .default_entry = "MainKt", .tools = {"kotlinc", "java", "/usr/share/java/kotlin-stdlib.jar"},
       .version = {"kotlinc", "-version"}, .missing = "Kotlin compiler", .package = "kotlin",
       .memory = MemoryRule::resident, .min_memory_mib = kJvmFloor});
  add({.code = "rust", .name = "Rust", .extensions = {".rs"},
       .compile = {"rustc", "-O", "--edition", "2021", "-o", "{binary}", "{entry}"}, .run = {"{dir}/{binary}"},
       .default_entry = "main.rs", .tools = {"rustc"}, .version = {"rustc", "--version"},
       .missing = "Rust compiler", .package = "rustc"});
  add({.code = "javascript", .name = "JavaScript", .extensions = {".js"}, .compile = {"node", "--check", "{entry}"},
       .run = {"/bin/sh", "-c", kNodeWrapper, "node", "{dir}/{entry}"}, .default_entry = "main.js",
       .tools = {"node"}, .version = {"node", "--version"}, .missing = "JavaScript runtime (Node.js)",
       .package = "nodejs", .memory = MemoryRule::resident, .min_memory_mib = kNodeFloor});
  add({.code = "ruby", .name = "Ruby", .extensions = {".rb"}, .compile = {"ruby", "-c", "{entry}"},
       .run = {"/bin/sh", "-c", kRubyWrapper, "ruby", "{dir}/{entry}"}, .default_entry = "main.rb",
       .tools = {"ruby"}, .version = {"ruby", "--version"}, .missing = "Ruby interpreter", .package = "ruby",
       .memory = MemoryRule::resident});
  add({.code = "pascal", .name = "Pascal", .extensions = {".pas"},
       .compile = {"fpc", "-O2", "-Sg", "-v0e", "-o{binary}", "{entry}"}, .run = {"{dir}/{binary}"},
       .default_entry = "main.pas", .tools = {"fpc"}, .version = {"fpc", "-iV"}, .missing = "Pascal compiler",
       .package = "fp-compiler"});
  add({.code = "php", .name = "PHP", .extensions = {".php"}, .compile = {"php", "-l", "{entry}"},
       .run = {"/bin/sh", "-c", kPhpWrapper, "php", "{dir}/{entry}"}, .default_entry = "main.php",
       .tools = {"php"}, .version = {"php", "-r", "echo PHP_VERSION, PHP_EOL;"}, .missing = "PHP interpreter",
       .package = "php-cli", .memory = MemoryRule::resident});
  // The format's validation languages: their tools are not packaged by Debian 12; they are used
  // where a command of that name is on the judged PATH (/usr/local/bin is on it), called as
  // `TOOL FILE [args] < input` with exit status 0 for a valid input and 1 for an invalid one.
  add({.code = "checktestdata", .name = "checktestdata", .extensions = {".ctd"},
       .run = {"/bin/sh", "-c", kValidationWrapper, "checktestdata", "{dir}/{entry}"}, .tools = {"checktestdata"},
       .missing = "checktestdata", .validator_only = true});
  add({.code = "viva", .name = "VIVA", .extensions = {".viva"},
       .run = {"/bin/sh", "-c", kValidationWrapper, "viva", "{dir}/{entry}"}, .tools = {"viva"}, .missing = "viva",
       .validator_only = true});
  // Known by their codes and extensions, so that a program in them is named, not judged here.
  auto known = [&add](std::string code, std::string name, std::vector<std::string> ext, std::string package) {
    add({.code = std::move(code), .name = name, .extensions = std::move(ext), .missing = name + " compiler",
         .package = std::move(package), .judged = false});
  };
  known("python2", "Python 2", {".py2"}, "");
  known("go", "Go", {".go"}, "golang-go");
  known("csharp", "C#", {".cs"}, "mono-mcs");
  known("haskell", "Haskell", {".hs"}, "ghc");
  known("ocaml", "OCaml", {".ml"}, "ocaml-nox");
  known("scala", "Scala", {".scala"}, "scala");
  return t;
}

}  // namespace

const std::vector<Language>& languages() {
  static const std::vector<Language> table = make_table();
  return table;
}

const Language* language_by_code(std::string_view code) {
  for (const Language& l : languages())
    if (l.code == code) return &l;
  return nullptr;
}

const Language* language_by_extension(std::string_view extension) {
  for (const Language& l : languages())
    if (l.picks)
      for (const std::string& e : l.extensions)
        if (e == extension) return &l;
  return nullptr;
}

std::string compile_command_text(const Language& lang) {
  std::string command;
  for (const std::string& w : lang.compile) {
    if (w.find('{') != std::string::npos || w == "-o" || w == "-d" || w == ".") continue;
    command += (command.empty() ? "" : " ") + w;
  }
  return command;
}

MemoryRule memory_rule_of(std::span<const std::string> run) {
  if (run.size() < 3 || run[0] != "/bin/sh" || run[1] != "-c") return MemoryRule::address_space;
  for (const Language& l : languages())
    if (l.memory == MemoryRule::resident && l.run.size() >= 3 && l.run[2] == run[2]) return MemoryRule::resident;
  return MemoryRule::address_space;
}

std::string judged_path() { return "/usr/local/bin:/usr/bin:/bin"; }

std::optional<fs::path> find_tool(std::string_view tool, std::string_view path) {
  std::error_code ec;
  if (tool.starts_with('/')) {
    if (fs::exists(tool, ec)) return fs::path(tool);
    return std::nullopt;
  }
  std::size_t from = 0;
  while (from <= path.size()) {
    const std::size_t to = std::min(path.find(':', from), path.size());
    const std::string_view dir = path.substr(from, to - from);
    if (!dir.empty()) {
      const fs::path p = fs::path(dir) / tool;
      if (fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0) return p;
    }
    from = to + 1;
  }
  return std::nullopt;
}

std::string missing_tool(const Language& lang, std::string_view path) {
  for (const std::string& t : lang.tools)
    if (!find_tool(t, path)) return t;
  return "";
}

std::string install_hint(const Language& lang) {
  if (!lang.judged)
    return "this judging system does not judge " + lang.name +
           (lang.package.empty() ? " (Debian 12 has no package for it)" : " (Debian 12 package " + lang.package + ")");
  if (lang.package.empty())
    return "Debian 12 does not package it; put a `" + (lang.tools.empty() ? lang.code : lang.tools.front()) +
           "` command on " + judged_path();
  return "./kit deps installs " + lang.package;
}

}  // namespace jury
