// A problem's statement as contestants read it, in each of its languages: the limits a
// contestant is promised (drawn from the definition: the CPU time limit, the memory limit and
// the stack, and for a dialogue what its wall-clock cap means), the samples as a package holds
// them (data/sample: input and answer, or the dialogue), the words around the setter's text in
// the statement's language, and the statement's LaTeX (problem.<lang>.tex) made by pandoc from
// the Markdown of the definition: `\problemname{NAME}` and the body, headings as `\section*`,
// nothing beyond standard LaTeX and hyperref's \href, so that a tool that reads LaTeX
// statements compiles it in its own class, and the printed page (statement_pdf.h) \input-s the
// very file a package ships. pandoc runs once per statement (about 0.1 s).
// Tested by statement_test.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "problem/definition.h"

namespace jury {

// The words a printed statement and problem set use around the setter's text. The *_value
// texts hold a {} for the figure.
struct StatementWords {
  std::string problem, time_limit, memory, stack;
  std::string time_per_file, time_per_dialogue, memory_value, stack_value;
  std::string dialogue_note;  // a dialogue: only the program's CPU time counts; {}: the wall-clock cap
  std::string sample, sample_input, sample_output, sample_dialogue, judge, program, page;
};
// The words of a language (en, de, nl); English, and `known` false, for any other.
const StatementWords& words_for(const std::string& language, bool* known = nullptr);

// One line of the limits a statement states: "Time limit", "3 s of CPU time per test file".
struct LimitLine {
  std::string label, value;
};
struct StatedLimits {
  std::vector<LimitLine> lines;
  std::string note;  // for a dialogue: what counts as its time, and its wall-clock cap; else empty
};
// The definition's limits in the words of `language`: the figures the judging core enforces
// (the wall-clock cap is the first one a run gets, RunPolicy::wall_cut).
StatedLimits stated_limits(const Definition& def, const std::string& language);

// A sample as a package holds it (data/sample/NAME.*): the input and the answer for a batch
// problem, the dialogue for an interactive one ("<" lines the judge writes, ">" lines the
// program writes, "---" between passes).
struct Sample {
  std::string name;  // 01-example
  std::string in, ans, interaction;
  bool dialogue() const { return !interaction.empty(); }
};
// The samples of a package's data/sample folder, in name order (their .in.download and
// .ans.download where the package has them: the files a contestant is given).
std::vector<Sample> read_samples(const std::filesystem::path& sample_dir);

// Text set in LaTeX as it reads: the special characters escaped.
std::string tex_escape(std::string_view text);

// problem.<language>.tex of a definition: "\problemname{NAME}" and pandoc's LaTeX of the
// statement in that language (its {{...}} figures written in). Throws std::runtime_error with
// one line when pandoc is missing or fails.
std::string statement_tex(const Definition& def, const std::string& language);

}  // namespace jury
