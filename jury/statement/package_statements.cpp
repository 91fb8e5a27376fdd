// The statement folder of a package, in every language of the definition.
#include "statement/package_statements.h"

#include "base/files.h"
#include "statement/statement.h"
#include "statement/statement_pdf.h"

namespace fs = std::filesystem;

namespace jury {

std::vector<std::string> write_package_statements(const Definition& def, const fs::path& package) {
  std::vector<std::string> notes;
  const fs::path dir = package / "statement";
  fs::create_directories(dir);
  // pandoc makes the LaTeX, pdflatex the PDF from it.
  const auto missing = pdf_tool_missing();
  // Relies on the wording of pdf_tool_missing, which tests for pandoc first: a message starting
  // with that name rules out both outputs, any other only the PDF. The note is added once, before
  // the loop, not per language.
  const bool no_tex = missing && missing->starts_with("pandoc");
  if (missing) notes.push_back(std::string(no_tex ? "no LaTeX or PDF statement: " : "no PDF statement: ") + *missing);
  const std::vector<Sample> samples = read_samples(package / "data" / "sample");
  for (const auto& [lang, text] : def.statements) {
    // Leaves exactly one newline at the end, however many the definition has.
    std::string md = def.statement_text(lang);
    while (md.ends_with("\n\n")) md.pop_back();
    if (!md.ends_with('\n')) md += '\n';
    write_file(dir / ("problem." + lang + ".md"), md);
    if (no_tex) continue;
    const std::string tex = statement_tex(def, lang);
    write_file(dir / ("problem." + lang + ".tex"), tex);
    if (missing) continue;
    bool known = true;
    words_for(lang, &known);
    if (!known)
      notes.push_back("problem." + lang + ".pdf: the limits and the samples' headings are in English (no words for '" + lang +
                      "' in jury/statement/statement.cpp)");
    // A set of one problem without a title, so no title page is printed. The path under the
    // package replaces the temporary file's name in pdflatex errors. names.at cannot throw here,
    // since statement_tex has already refused a language without a name.
    PrintedSet set;
    set.language = lang;
    set.problems.push_back({"", def.names.at(lang), "", tex, def.package + "/statement/problem." + lang + ".tex",
                            stated_limits(def, lang), samples});
    write_pdf(set, dir / ("problem." + lang + ".pdf"));
  }
  return notes;
}

}  // namespace jury
