// C++ sources from a list of files, through the builder.
#include "judging/compile.h"

#include <unistd.h>

#include <atomic>

#include "base/files.h"
#include "judging/build.h"
#include "judging/languages.h"

namespace fs = std::filesystem;

namespace jury {

// Gathers loose C++ files into one folder and hands that folder to build_program as a single
// program, then reduces the result to a Compiled.
bool is_cpp_source(const fs::path& p) {
  const Language* l = language_by_extension(p.extension().string());
  return l && l->code == "cpp";
}

Compiled compile_sources(std::span<const fs::path> files, const fs::path& cache, const fs::path& work) {
  static std::atomic<unsigned long> counter{0};
  // Process id plus counter keeps concurrent calls, in threads or in processes sharing `work`, out
  // of each other's folder.
  const fs::path dir = work / ("src-" + std::to_string(::getpid()) + "-" + std::to_string(counter++)) / "program";
  fs::create_directories(dir);
  for (const fs::path& f : files) write_file(dir / f.filename(), read_file(f));
  BuildContext ctx;
  ctx.cache = cache;
  ctx.work = work;
  const Built b = build_program({.path = dir, .language = "cpp"}, ctx);
  std::error_code ec;
  // With an empty cache the folder stays, since the binary is then kept below `work`.
  if (!cache.empty()) fs::remove_all(dir.parent_path(), ec);
  Compiled c;
  c.ok = b.ok();
  c.cached = b.cached;
  if (c.ok) c.binary = b.argv.front();
  else c.error = b.message;
  return c;
}

}  // namespace jury
