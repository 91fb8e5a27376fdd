// The language table and the look-ups around it: codes, extensions, tools on the judged PATH,
// install hints.
#include "judging/languages.h"

#include <unistd.h>


namespace fs = std::filesystem;

namespace jury {
namespace {

// The JVM under an address-space limit (every judged run has one): the code cache, the class
// space and the metaspace are reserved small (by default they reserve about 1.5 GiB of address
// space before the program starts), one malloc arena, the serial collector (no GC threads), and
// 16 MiB of stack for every Java thread (each thread's stack is reserved whole, so the main
// thread cannot get the run's stack limit). The heap is the limit less 600 MiB, what the JVM
// reserves besides and the native memory its compilers and collector take while it runs (HotSpot's
// own choice, half the limit, leaves too little: a 1 GiB run fails in a JIT compile). A run
// needs 768 MiB or more.
const std::string kJvmWrapper =
    "export MALLOC_ARENA_MAX=1; m=$(ulimit -v); h=; if [ \"$m\" != unlimited ]; then h=$((m / 1024 - 600)); "
    "[ $h -ge 32 ] || h=32; h=-Xmx${h}m; fi; exec \"$0\" $h \"$@\"";
const std::vector<std::string> kJvm{"/bin/sh", "-c", kJvmWrapper, "java", "-XX:+UseSerialGC",
                                    "-XX:ReservedCodeCacheSize=64m", "-XX:CompressedClassSpaceSize=64m",
                                    "-XX:MaxMetaspaceSize=128m", "-Xss16m", "-Dfile.encoding=UTF-8"};

// Runtimes that start threads (Node.js, Ruby) reserve each thread's stack at the stack limit
// (glibc's default), which a judged run sets as large as its memory: a handful of threads then
// exhausts the address space before the program starts. Their run gets a smaller stack: Ruby 64
// MiB, Node.js 16 MiB (V8's own stack limit set just below it; with more, a 1 GiB run has no
// room left for a 64 MiB array). Node.js needs a memory limit of 1024 MiB or more.
std::string stack_wrapper(int mib) {
  return "ulimit -S -s " + std::to_string(mib << 10) + " 2>/dev/null; exec \"$0\" \"$@\"";
}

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
       .min_memory_mib = 768});
  add({.code = "kotlin", .name = "Kotlin", .extensions = {".kt"},
       .compile = {"kotlinc", "-nowarn", "-d", ".", "{files}"},
       .run = jvm({"-cp", "{dir}:/usr/share/java/kotlin-stdlib.jar", "{main}"}), .entry = EntryRule::java_class,
       .default_entry = "MainKt", .tools = {"kotlinc", "java", "/usr/share/java/kotlin-stdlib.jar"},
       .version = {"kotlinc", "-version"}, .missing = "Kotlin compiler", .package = "kotlin", .min_memory_mib = 768});
  add({.code = "rust", .name = "Rust", .extensions = {".rs"},
       .compile = {"rustc", "-O", "--edition", "2021", "-o", "{binary}", "{entry}"}, .run = {"{dir}/{binary}"},
       .default_entry = "main.rs", .tools = {"rustc"}, .version = {"rustc", "--version"},
       .missing = "Rust compiler", .package = "rustc"});
  add({.code = "javascript", .name = "JavaScript", .extensions = {".js"}, .compile = {"node", "--check", "{entry}"},
       .run = {"/bin/sh", "-c", stack_wrapper(16), "node", "--stack-size=15000", "{dir}/{entry}"},
       .default_entry = "main.js", .tools = {"node"}, .version = {"node", "--version"},
       .missing = "JavaScript runtime (Node.js)", .package = "nodejs", .min_memory_mib = 1024});
  add({.code = "ruby", .name = "Ruby", .extensions = {".rb"}, .compile = {"ruby", "-c", "{entry}"},
       .run = {"/bin/sh", "-c", stack_wrapper(64), "ruby", "{dir}/{entry}"}, .default_entry = "main.rb",
       .tools = {"ruby"}, .version = {"ruby", "--version"}, .missing = "Ruby interpreter", .package = "ruby"});
  add({.code = "pascal", .name = "Pascal", .extensions = {".pas"},
       .compile = {"fpc", "-O2", "-Sg", "-v0e", "-o{binary}", "{entry}"}, .run = {"{dir}/{binary}"},
       .default_entry = "main.pas", .tools = {"fpc"}, .version = {"fpc", "-iV"}, .missing = "Pascal compiler",
       .package = "fp-compiler"});
  add({.code = "php", .name = "PHP", .extensions = {".php"}, .compile = {"php", "-l", "{entry}"},
       .run = {"php", "{dir}/{entry}"}, .default_entry = "main.php", .tools = {"php"},
       .version = {"php", "-r", "echo PHP_VERSION, PHP_EOL;"}, .missing = "PHP interpreter", .package = "php-cli"});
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

bool belongs_to(const Language& lang, const fs::path& file) {
  const std::string e = file.extension().string();
  for (const auto* list : {&lang.extensions, &lang.companions})
    for (const std::string& x : *list)
      if (x == e) return true;
  return false;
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
