// The builder: a program's files read and prepared (include files, constants), its language and
// entry point found, compiled once per content key under a lock, its run command made.
#include "judging/build.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <map>
#include <mutex>
#include <sstream>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

#include "base/files.h"
#include "base/sha256.h"
#include "process.h"

namespace fs = std::filesystem;

namespace jury {
namespace {

using Files = std::map<std::string, std::string>;  // relative name (generic) -> bytes

// The process id keeps processes apart and the atomic counter keeps threads and calls apart:
// process 1234 gets "1234-0", then "1234-1". Both kinds of folder made in scratch space, build-...
// and run-..., rely on this to avoid sharing a place.
std::string unique_suffix() {
  static std::atomic<unsigned long> counter{0};
  return std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

// One dotted part anywhere hides the whole path, so "src/.git/config" is hidden as well as ".git".
// The parts "." and ".." are only navigation and do not count.
bool hidden(const fs::path& rel) {
  for (const fs::path& part : rel)
    if (const std::string s = part.string(); s.starts_with('.') && s != "." && s != "..") return true;
  return false;
}

// The regular files below `dir` (or `dir` itself when it is a file), by relative name. Names
// that start with a dot are not the program's (the format ignores them).
Files read_program(const fs::path& path) {
  Files files;
  // A program given as one file is kept under its bare file name, without the hidden test; that
  // test applies to folders only.
  if (!fs::is_directory(path)) {
    files[path.filename().string()] = read_file(path);
    return files;
  }
  for (const auto& e : fs::recursive_directory_iterator(path)) {
    // The name is taken relative to the program before the hidden test, so a dotted folder above
    // the program does not hide all its files.
    const fs::path rel = e.path().lexically_relative(path);
    if (e.is_regular_file() && !hidden(rel)) files[rel.generic_string()] = read_file(e.path());
  }
  return files;
}

// A missing folder adds nothing and is no error. As later calls overwrite earlier names, the order
// of calls decides which file wins.
void add_folder(Files& files, const fs::path& dir) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return;
  for (const auto& [name, bytes] : read_program(dir)) files[name] = bytes;  // include files win a clash
}

// Replaces each {{name}} whose name is a known constant and copies everything else unchanged. The
// inserted value is not scanned again, so a constant holding "{{x}}" stays as written.
std::string substitute(std::string text, const std::map<std::string, std::string>& constants) {
  if (constants.empty() || text.find('\0') != std::string::npos) return text;  // binary files stay
  std::string out;
  std::size_t at = 0;
  while (true) {
    const std::size_t open = text.find("{{", at);
    if (open == std::string::npos) break;
    const std::size_t close = text.find("}}", open + 2);
    if (close == std::string::npos) break;
    const auto it = constants.find(text.substr(open + 2, close - open - 2));
    if (it == constants.end()) {
      // After an unknown name only one brace is passed over, so that a place holder starting at
      // the next brace is still found. With n = 5, "{{{n}}" first yields the unknown name "{n",
      // copies "{", and then finds "{{n}}", giving "{5".
      out += text.substr(at, open + 1 - at);
      at = open + 1;
      continue;
    }
    out += text.substr(at, open - at) + it->second;
    at = close + 2;
  }
  return out + text.substr(at);
}

// The extension is compared with its dot and with its case, so ".CPP" does not match ".cpp".
bool has_extension_of(const std::string& name, const std::vector<std::string>& exts) {
  const std::string e = fs::path(name).extension().string();
  return std::find(exts.begin(), exts.end(), e) != exts.end();
}

// The names come out in the map's sorted order, which keeps the compile command the same however
// the file system lists the folder.
std::vector<std::string> sources_of(const Language& lang, const Files& files) {
  std::vector<std::string> v;
  for (const auto& [name, bytes] : files)
    if (has_extension_of(name, lang.extensions)) v.push_back(name);
  return v;
}

std::string join(const std::vector<std::string>& v, std::string_view sep) {
  std::string s;
  for (const std::string& x : v) s += (s.empty() ? "" : std::string(sep)) + x;
  return s;
}

std::string lower(std::string s) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which a plain char can hold for bytes above 127.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The first line of a compiler's output that names an error (gcc, javac, rustc, fpc, Python's
// SyntaxError), else its last line.
std::string first_error_line(const std::string& output) {
  std::size_t from = 0;
  std::string last;
  while (from < output.size()) {
    // The last line may lack a newline: find then gives npos, and min turns that into the end of
    // the text. The later step to `to` + 1 ends the loop.
    const std::size_t to = std::min(output.find('\n', from), output.size());
    const std::string line = output.substr(from, to - from);
    if (lower(line).find("error") != std::string::npos) return line.substr(0, 300);
    if (line.find_first_not_of(" \t\r") != std::string::npos) last = line;
    from = to + 1;
  }
  return last.substr(0, 300);
}

// The language of a program without a named one: the one its sources' extensions pick.
struct Picked {
  // Null when no single language could be picked; `why` then holds the text shown to the user.
  const Language* lang = nullptr;
  std::string why;  // when none
};

// Collects the distinct languages of the files and succeeds only with exactly one. Files with
// unknown extensions, such as notes or data, are passed over and do not make the choice ambiguous.
Picked pick_language(const Files& files, const fs::path& path, bool legacy) {
  std::set<const Language*> seen;
  for (const auto& [name, bytes] : files) {
    const std::string ext = fs::path(name).extension().string();
    const Language* l = language_by_extension(ext);
    if (!l) continue;
    // A legacy .py is Python 2 or 3 by its shebang; without one, Python 3 (as the languages
    // table has it today).
    if (legacy && ext == ".py" && bytes.starts_with("#!")) {
      const std::string first = bytes.substr(0, bytes.find('\n'));
      // "#!/usr/bin/env python2.7" switches to Python 2, while a shebang with plain "python" keeps
      // the language the extension gave.
      if (first.find("python2") != std::string::npos) l = language_by_code("python2");
    }
    seen.insert(l);
  }
  if (seen.size() == 1) return {*seen.begin(), ""};
  if (seen.empty()) return {nullptr, "no source file of a known language in " + path.filename().string()};
  std::vector<std::string> names;
  for (const Language* l : seen) names.push_back(l->name);
  // The set is ordered by address, which can differ between runs; sorting the names keeps the
  // message stable.
  std::sort(names.begin(), names.end());
  return {nullptr, "sources of several languages (" + join(names, ", ") + "): name the language"};
}

// The C.UTF-8 locale keeps tools' messages untranslated, which first_error_line needs to find the
// word "error". language_version writes out the same list for its own command, so a change here
// belongs there too.
std::vector<std::string> environment(const std::string& path) {
  return {"PATH=" + path, "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "HOME=/tmp", "TMPDIR=/tmp"};
}

// The words of a command with its place holders filled in and its tools by absolute path.
struct Fill {
  // `entry` is set only under the file rule and `main` only after a compile under the class rule.
  // A place holder whose field is unset becomes an empty string.
  const Language* lang = nullptr;
  std::string path, dir, entry, main, binary;
  std::vector<std::string> files;
};

// Works word by word. "{files}" must be a whole word and becomes one argument per source; a word
// equal to one of the language's tools becomes that tool's path, or stays as it is when not found;
// in other words the place holders are replaced wherever they occur.
std::vector<std::string> fill(const std::vector<std::string>& words, const Fill& f) {
  std::vector<std::string> out;
  for (const std::string& w : words) {
    if (w == "{files}") {
      out.insert(out.end(), f.files.begin(), f.files.end());
      continue;
    }
    if (f.lang && std::find(f.lang->tools.begin(), f.lang->tools.end(), w) != f.lang->tools.end()) {
      out.push_back(find_tool(w, f.path).value_or(w).string());
      continue;
    }
    std::string s = w;
    // With dir "/c/w" and binary "sol", "{dir}/{binary}" becomes "/c/w/sol". The search resumes
    // after the inserted value, so a value that contains its own key cannot make the loop endless.
    for (const auto& [key, value] : {std::pair<std::string, const std::string*>{"{dir}", &f.dir},
                                     {"{entry}", &f.entry}, {"{main}", &f.main}, {"{binary}", &f.binary}})
      for (std::size_t at = s.find(key); at != std::string::npos; at = s.find(key, at + value->size()))
        s.replace(at, key.size(), *value);
    out.push_back(s);
  }
  return out;
}

// A file that is run as a program: directly when it starts with #!, else by the shell.
std::vector<std::string> script_command(const fs::path& file) {
  std::error_code ec;
  // The files were written from their bytes alone, so the execute bit of the original is lost and
  // has to be set again before a direct start.
  fs::permissions(file, fs::perms::owner_exec, fs::perm_options::add, ec);
  if (read_file(file).starts_with("#!")) return {file.string()};
  return {"/bin/sh", file.string()};
}

// An exclusive lock on a file, held while it lives.
class FileLock {
 public:
  // O_CLOEXEC keeps a started compiler from inheriting the descriptor, which would hold the lock
  // for as long as that process lives. Each object opens the file itself, so the lock also
  // excludes other threads of this process.
  explicit FileLock(const fs::path& file) : fd_(::open(file.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644)) {
    if (fd_ < 0) throw std::runtime_error("cannot open " + file.string());
    // A signal can interrupt the wait, so flock is asked again until it succeeds.
    while (::flock(fd_, LOCK_EX) != 0) {
    }
  }
  // Closing the descriptor releases the lock. The file itself stays: were it deleted, one builder
  // could hold the lock on the removed file while another locks a new file of the same name.
  ~FileLock() { ::close(fd_); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_;
};

// What a build left: kept as meta.json beside its folder, with {dir} for the folder.
nlohmann::json to_json(const Built& b, const fs::path& dir) {
  std::vector<std::string> argv;
  for (std::string a : b.argv) {
    // For the folder /c/ab/w the argument "/c/ab/w/sol" is stored as "{dir}/sol", and from_json
    // puts the current folder back.
    if (a.starts_with(dir.string())) a = "{dir}" + a.substr(dir.string().size());
    argv.push_back(a);
  }
  // `missing` and `hint` are left out because build_program stores only ok and compile_error
  // results, which do not use them.
  return {{"status", std::string(status_name(b.status))}, {"language", b.language}, {"argv", argv},
          {"message", b.message}, {"log", b.log}};
}

// The reverse of to_json. A missing key or a value of the wrong type throws, which build_program
// catches and answers with a new build.
Built from_json(const nlohmann::json& j, const fs::path& dir) {
  Built b;
  b.status = j.at("status") == "ok" ? Built::Status::ok : Built::Status::compile_error;
  b.language = j.at("language");
  for (std::string a : j.at("argv")) {
    // 5 is the length of "{dir}".
    if (a.starts_with("{dir}")) a = dir.string() + a.substr(5);
    b.argv.push_back(a);
  }
  b.message = j.at("message");
  b.log = j.at("log");
  if (b.ok()) b.workdir = dir;
  b.cached = true;
  // The memory floor is not stored but looked up again, so a change in the languages table also
  // reaches programs built earlier.
  if (const Language* l = language_by_code(b.language)) b.min_memory_mib = l->min_memory_mib;
  return b;
}

Built failed(Built::Status s, std::string language, std::string message) {
  Built b;
  b.status = s;
  b.language = std::move(language);
  b.message = std::move(message);
  return b;
}

// The entry file of a file-rule language, or a message saying why there is none.
std::pair<std::string, std::string> entry_file(const Language& lang, const Files& files, const std::string& named) {
  // In the returned pair exactly one part is filled: the entry file, or the reason there is none.
  const std::vector<std::string> sources = sources_of(lang, files);
  // A named entry point is binding: it is tried as written, then with each extension of the
  // language, so "sol" can find "sol.py". If neither exists the build fails rather than falling
  // back to the default.
  if (!named.empty()) {
    if (files.contains(named)) return {named, ""};
    for (const std::string& e : lang.extensions)
      if (files.contains(named + e)) return {named + e, ""};
    return {"", "no entry point " + named + " among its files"};
  }
  // The default entry comes before the count of sources, so a folder with several sources still
  // works when one of them has the default name.
  if (!lang.default_entry.empty() && files.contains(lang.default_entry)) return {lang.default_entry, ""};
  if (sources.size() == 1) return {sources.front(), ""};
  if (sources.empty()) return {"", "no " + lang.name + " source"};
  return {"", "several " + lang.name + " sources and no " +
                  (lang.default_entry.empty() ? std::string("entry point") : lang.default_entry) +
                  ": name the entry point"};
}

// The main class of a JVM language once compiled: `entrypoint`, else the default class, else the
// class of the only source (Kotlin: the file's class, FooKt for foo.kt).
std::pair<std::string, std::string> entry_class(const Language& lang, const Files& files, const std::string& named,
                                                const fs::path& dir) {
  // A class counts as built when its file exists, with packages as folders: "a.b.Main" is looked
  // for as a/b/Main.class below `dir`. This is why entry_class can be asked only after the
  // compiler has run.
  auto built = [&](const std::string& cls) {
    std::string rel = cls;
    std::replace(rel.begin(), rel.end(), '.', '/');
    return fs::exists(dir / (rel + ".class"));
  };
  if (!named.empty()) {
    if (built(named)) return {named, ""};
    return {"", "no class " + named + " was built (the entry point)"};
  }
  if (built(lang.default_entry)) return {lang.default_entry, ""};
  const std::vector<std::string> sources = sources_of(lang, files);
  if (sources.size() == 1) {
    std::string cls = fs::path(sources.front()).stem().string();
    if (lang.code == "kotlin" && !cls.empty()) {
      cls[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(cls[0])));
      cls += "Kt";
    }
    if (built(cls)) return {cls, ""};
  }
  return {"", "no class " + lang.default_entry + " was built: name the entry point"};
}

// Compiles (or runs the build script) in `dir`, which holds the prepared files.
Built compile_in(const Language* lang, const ProgramSource& src, const BuildContext& ctx, const Files& files,
                 const fs::path& dir, const std::string& name) {
  // The same fallback as in build_program, so that the tools used here are looked up on the PATH
  // that went into the cache key.
  const std::string path = ctx.path.empty() ? judged_path() : ctx.path;
  ck::RunOptions o;
  o.cwd = dir;
  o.env = environment(path);
  o.timeout = std::chrono::milliseconds(static_cast<long>(ctx.compile_seconds * 1000));
  o.output_limit = std::size_t{1} << 20;
  auto compile_failure = [&](const ck::RunResult& r, const std::string& what, const std::string& language) {
    // The build folder's path left out: "bad.js:1", not the cache's long name.
    std::string out = r.err + (r.err.empty() || r.out.empty() ? "" : "\n") + r.out;
    const std::string prefix = dir.string() + "/";
    // The search goes on from the same position because the erase has moved the following text
    // there.
    for (std::size_t at = out.find(prefix); at != std::string::npos; at = out.find(prefix, at)) out.erase(at, prefix.size());
    Built b = failed(Built::Status::compile_error, language, "");
    b.log = out.substr(0, 8192);
    // The words "did not end" matter beyond the message: build_program looks for them to keep a
    // timed-out compile out of the cache. Change both places together.
    b.message = r.timed_out ? what + " did not end within " + std::to_string(static_cast<long>(ctx.compile_seconds)) + " s"
                            : first_error_line(out);
    // A tool can fail without printing anything; its exit status then supplies the line, so that a
    // failure still has a message.
    if (b.message.empty()) b.message = what + " failed: " + r.status.describe();
    return b;
  };

  if (!lang) {  // build and run scripts
    // The build script is optional, and `run` is checked only after it because the build may be
    // what creates `run`.
    if (files.contains("build")) {
      const ck::RunResult r = ck::run(script_command(dir / "build"), "", o);
      if (!r.status.success()) return compile_failure(r, "the build script", "scripts");
    }
    if (!fs::exists(dir / "run")) return failed(Built::Status::compile_error, "scripts", "no run script after the build");
    Built b;
    b.status = Built::Status::ok;
    b.language = "scripts";
    b.argv = script_command(dir / "run");
    return b;
  }

  Fill f;
  f.lang = lang;
  f.path = path;
  f.dir = dir.string();
  f.files = sources_of(*lang, files);
  // The output must not overwrite a file of the program: a folder "sum" that holds a file "sum"
  // gets the binary "sum.bin", while sum.cpp alone gives "sum".
  f.binary = files.contains(name) ? name + ".bin" : name;
  // The entry file is settled before compiling, since the compile command may contain {entry}.
  if (lang->entry == EntryRule::file) {
    const auto [entry, why] = entry_file(*lang, files, src.entrypoint);
    if (entry.empty()) return failed(Built::Status::compile_error, lang->code, why);
    f.entry = entry;
  } else if (lang->entry == EntryRule::all_sources && f.files.empty()) {
    return failed(Built::Status::compile_error, lang->code, "no " + lang->name + " source");
  }
  // A language without a compile command goes straight on to its run command.
  if (!lang->compile.empty()) {
    const ck::RunResult r = ck::run(fill(lang->compile, f), "", o);
    if (!r.status.success()) return compile_failure(r, "the " + lang->missing, lang->code);
  }
  // The class can be found only among the compiler's results, so {main} is usable in the run
  // command but still empty in the compile command.
  if (lang->entry == EntryRule::java_class) {
    const auto [cls, why] = entry_class(*lang, files, src.entrypoint, dir);
    if (cls.empty()) return failed(Built::Status::compile_error, lang->code, why);
    f.main = cls;
  }
  Built b;
  b.status = Built::Status::ok;
  b.language = lang->code;
  b.argv = fill(lang->run, f);
  return b;
}

}  // namespace

// These words are also stored in meta.json, where from_json takes "ok" for success and anything
// else for a compile error. Renaming "ok" would turn stored successes into failures.
std::string_view status_name(Built::Status s) {
  switch (s) {
    case Built::Status::ok: return "ok";
    case Built::Status::compile_error: return "compile_error";
    case Built::Status::toolchain_missing: return "toolchain_missing";
    case Built::Status::unknown_language: return "unknown_language";
  }
  return "?";
}

// Settles the language, then the final bytes of the files, then the key, and only then builds or
// reuses. Faults found on the way come back as a status; a missing toolchain returns before the
// cache is touched, so installing the tool takes effect at the next call.
Built build_program(const ProgramSource& src, const BuildContext& ctx) {
  std::error_code ec;
  if (!fs::exists(src.path, ec)) return failed(Built::Status::unknown_language, src.language, "no file " + src.path.string());
  const std::string path = ctx.path.empty() ? judged_path() : ctx.path;
  Files files = read_program(src.path);
  const bool folder = fs::is_directory(src.path, ec);
  // When scripts are used, the language is not looked at, even if one was named, and no include
  // files are added.
  const bool scripts = src.may_use_scripts && folder && (files.contains("build") || files.contains("run"));

  const Language* lang = nullptr;
  if (!scripts) {
    if (!src.language.empty()) {
      lang = language_by_code(src.language);
      if (!lang) return failed(Built::Status::unknown_language, src.language, "unknown language '" + src.language + "'");
    } else {
      const Picked p = pick_language(files, src.path, src.legacy);
      if (!p.lang) return failed(Built::Status::unknown_language, "", p.why);
      lang = p.lang;
    }
    // The switch comes before the tool check and the key, so PyPy is what gets looked for and its
    // builds do not share a key with those of Python 3.
    if (lang->code == "python3" && ctx.pypy && !src.may_use_scripts) lang = language_by_code("pypy3");
    if (lang->validator_only && !src.may_use_scripts)
      return failed(Built::Status::unknown_language, lang->code, lang->name + " is a language of input validators only");
    // A language that is not judged gets no tool lookup; it is reported as a missing toolchain
    // whatever is installed.
    const std::string tool = lang->judged ? missing_tool(*lang, path) : "";
    if (!lang->judged || !tool.empty()) {
      Built b = failed(Built::Status::toolchain_missing, lang->code, "");
      b.missing = lang->missing;
      b.hint = install_hint(*lang);
      b.message = "no " + lang->missing + (tool.empty() ? "" : " (" + tool + " is not on " + path + ")") + "; " + b.hint;
      return b;
    }
    // The include files of its language, over the program's own; then the constants.
    if (!ctx.include_root.empty()) {
      // The order sets the precedence: the language's folder overwrites default/, and both
      // overwrite the program's own files.
      add_folder(files, ctx.include_root / "default");
      add_folder(files, ctx.include_root / (lang->include_as.empty() ? lang->code : lang->include_as));
    }
  }
  // Done after the include files are added, so they get the constants too, and before the key, so
  // a changed constant leads to a new build only where a file uses it.
  for (auto& [name, bytes] : files) bytes = substitute(std::move(bytes), ctx.constants);

  // The key: everything that goes into the built folder and its command.
  std::string key = scripts ? "scripts\n" : lang->code + "\n" + language_version(*lang, path) + "\n" +
                                                join(lang->compile, " ") + "\n" + join(lang->run, " ") + "\n";
  key += "path " + path + "\nentry " + src.entrypoint + "\n";
  // The name's end and the byte count are marked, so one file's content cannot pass for the start
  // of the next: a = "x" and b = "yz" give a, NUL, 1, NUL, x, b, NUL, 2, NUL, yz. The map's order
  // makes the key independent of the directory listing.
  for (const auto& [name, bytes] : files) key += name + '\0' + std::to_string(bytes.size()) + '\0' + bytes;
  const std::string hash = sha256_hex(key);
  // A path ending in a slash has an empty stem and becomes "program". A folder's name is not part
  // of the key; equal folders with different names share a build, which works because the stored
  // command names the binary actually made.
  const std::string name = fs::path(src.path).stem().string().empty() ? "program" : fs::path(src.path).stem().string();

  auto write_into = [&files](const fs::path& dir) {
    fs::create_directories(dir);
    for (const auto& [rel, bytes] : files) {
      fs::create_directories((dir / rel).parent_path());
      write_file(dir / rel, bytes);
    }
  };

  if (ctx.cache.empty()) {
    // Without a cache each call builds in a new folder, which is not removed here; `work` belongs
    // to the caller.
    const fs::path dir = ctx.work / ("build-" + unique_suffix()) / "w";
    write_into(dir);
    Built b = compile_in(lang, src, ctx, files, dir, name);
    if (b.ok()) b.workdir = dir;
    if (lang) b.min_memory_mib = lang->min_memory_mib;
    return b;
  }

  fs::create_directories(ctx.cache);
  const fs::path root = ctx.cache / hash, dir = root / "w", meta = root / "meta.json";
  // Taken before looking for the meta file: a second builder of the same key waits here and then
  // finds the first one's result. The lock file lies beside `root`, not in it, because `root` may
  // be deleted below.
  const FileLock lock(ctx.cache / (hash + ".lock"));
  // The meta file is written last, so its presence means that the build ran to its end.
  if (fs::exists(meta, ec)) {
    try {
      return from_json(nlohmann::json::parse(read_file(meta)), dir);
    } catch (const std::exception&) {
      // a meta file of another shape: built again below
    }
  }
  fs::remove_all(root, ec);  // what a build stopped half-way left
  write_into(dir);
  Built b = compile_in(lang, src, ctx, files, dir, name);
  if (b.ok()) b.workdir = dir;
  if (lang) b.min_memory_mib = lang->min_memory_mib;
  // A compile error is kept too (it is the same next time), a compiler stopped at its time
  // limit is not.
  if (b.status == Built::Status::ok || (b.status == Built::Status::compile_error && b.message.find("did not end") == std::string::npos))
    write_file(meta, to_json(b, dir).dump());
  return b;
}

// Part of every cache key of a language, so a new compiler version leads to new builds. Answers,
// empty ones included, are remembered for the life of the process; a tool replaced meanwhile is
// not noticed.
std::string language_version(const Language& lang, std::string_view path) {
  static std::mutex mutex;
  static std::map<std::pair<std::string, std::string>, std::string> known;
  const std::pair<std::string, std::string> key{lang.code, std::string(path)};
  {
    // The lock is dropped before the version command runs, so a slow tool does not hold up other
    // languages. Two threads may then both ask for the same one, and the later answer is stored.
    std::lock_guard lock(mutex);
    if (const auto it = known.find(key); it != known.end()) return it->second;
  }
  std::string version;
  if (!lang.version.empty()) {
    if (const auto tool = find_tool(lang.version.front(), path)) {
      std::vector<std::string> argv = lang.version;
      argv.front() = tool->string();
      ck::RunOptions o;
      o.env = {"PATH=" + std::string(path), "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "HOME=/tmp", "TMPDIR=/tmp"};
      o.timeout = std::chrono::seconds(60);
      const ck::RunResult r = ck::run(argv, "", o);
      // Some print it on stderr (javac), some among warnings (kotlinc on a newer JVM).
      std::istringstream in(r.out + "\n" + r.err);
      std::string line;
      while (std::getline(in, line)) {
        // The remaining lines are joined: "A 1", an empty line, "warning: x" and "B 2" give "A 1;
        // B 2".
        if (line.empty() || line.find("warning") != std::string::npos) continue;
        version += (version.empty() ? "" : "; ") + line;
      }
    }
  } else if (const auto tool = find_tool(lang.tools.empty() ? "" : lang.tools.front(), path)) {
    // No version command: the tool's own file stands for it.
    std::error_code ec;
    // Size and modification time change when the tool is replaced, which changes the cache key as
    // a version number would.
    const auto size = fs::file_size(*tool, ec);
    const auto time = fs::last_write_time(*tool, ec).time_since_epoch().count();
    version = tool->string() + " " + std::to_string(size) + " bytes, modified " + std::to_string(time);
  }
  std::lock_guard lock(mutex);
  known[key] = version;
  return version;
}

// `built` must be ok, since otherwise its workdir is empty and the copy throws. Only the folder is
// copied: built.argv is left alone, and paths in it still lead to the original. The caller removes
// the copy.
fs::path fresh_workdir(const Built& built, const fs::path& parent) {
  const fs::path dir = parent / ("run-" + unique_suffix());
  // fs::copy creates the last folder of its target but not the ones above it.
  fs::create_directories(parent);
  fs::copy(built.workdir, dir, fs::copy_options::recursive);
  return dir;
}

// Counts the missing toolchains by language code, which also orders the lines. Null entries and
// builds with another status are skipped, so an empty result means that no toolchain was missing.
std::vector<std::string> missing_toolchain_lines(std::span<const Built* const> builds, std::string_view noun) {
  std::map<std::string, std::pair<std::size_t, const Built*>> by_language;
  for (const Built* b : builds)
    if (b && b->status == Built::Status::toolchain_missing) {
      // The first use of a code creates the entry with count 0 and no build. The first build then
      // supplies the text for all builds of that language.
      auto& [n, first] = by_language[b->language];
      if (n++ == 0) first = b;
    }
  std::vector<std::string> lines;
  for (const auto& [code, entry] : by_language) {
    const auto& [n, b] = entry;
    // A code that is not in the table is shown as it is.
    const Language* l = language_by_code(code);
    lines.push_back(std::to_string(n) + " " + (l ? l->name : code) + " " + std::string(noun) + (n == 1 ? "" : "s") +
                    " not judged: no " + b->missing + "; " + b->hint);
  }
  return lines;
}

}  // namespace jury
