// The feedback folder of one judged run, and what the output validator leaves in it.
#include "judging/feedback.h"

#include <stdlib.h>

#include <cmath>
#include <sstream>
#include <stdexcept>

#include "base/files.h"

namespace fs = std::filesystem;

namespace jury {

namespace {

// A file that is there but cannot be read gives nothing, just like a missing one, so callers see
// only text or no text.
std::optional<std::string> read_if_there(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  try {
    return read_file(file);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// One decimal number with white space around it, nothing else.
std::optional<double> one_number(const std::string& text) {
  std::istringstream in(text);
  double v = 0;
  std::string rest;
  // The second read must fail: "1.5\n" passes, while "1.5 x" leaves a word in `rest` and is
  // refused, as is empty text.
  if (!(in >> v) || (in >> rest) || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

Feedback::Feedback(const fs::path& scratch) {
  const fs::path base = scratch.empty() ? fs::temp_directory_path() : scratch;
  std::error_code ec;
  // A failure here is not checked, since mkdtemp then fails too and throws.
  fs::create_directories(base, ec);
  std::string t = (base / "feedback-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in `t`, so `dir_` is set only afterwards.
  if (!::mkdtemp(t.data())) throw std::runtime_error("cannot make a feedback folder in " + base.string());
  dir_ = t;
}

// Errors go to `ec` and are dropped, because a destructor must not throw.
Feedback::~Feedback() {
  std::error_code ec;
  fs::remove_all(dir_, ec);
  if (!saved_.empty()) fs::remove_all(saved_, ec);
}

std::string Feedback::message() const {
  const auto text = read_if_there(dir_ / "judgemessage.txt");
  return text ? last_line(*text) : std::string();
}

std::string Feedback::judge_message() const {
  std::string text = read_if_there(dir_ / "judgemessage.txt").value_or("");
  if (text.size() > 65536) text.resize(65536);
  return text;
}

std::string Feedback::team_message() const {
  std::string text = read_if_there(dir_ / "teammessage.txt").value_or("");
  // Cut before the line ends are stripped, so the result never ends in one, even where the cut
  // falls just after one.
  if (text.size() > 4096) text.resize(4096);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

std::map<std::string, long long> Feedback::counts() const {
  std::map<std::string, long long> out;
  const auto text = read_if_there(dir_ / "counts.txt");
  if (!text) return out;
  std::istringstream in(*text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string name, rest;
    long long value = 0;
    // "a 3" is kept; "a", "a 3 x" and "a 3.5" (which leaves ".5" in `rest`) are not. The last line
    // of a repeated name wins.
    if (words >> name >> value && !(words >> rest)) out[name] = value;
  }
  return out;
}

Feedback::Score Feedback::score() const {
  Score s;
  const auto score = read_if_there(dir_ / "score.txt");
  const auto multiplier = read_if_there(dir_ / "score_multiplier.txt");
  // Neither file is parsed then, so both numbers stay unset beside the fault.
  if (score && multiplier) {
    s.fault = "wrote both score.txt and score_multiplier.txt";
    return s;
  }
  for (const auto& [text, into, name] : {std::tuple{&score, &s.score, "score.txt"},
                                         std::tuple{&multiplier, &s.multiplier, "score_multiplier.txt"}}) {
    if (!*text) continue;
    *into = one_number(**text);
    // An absent file is no fault, but an empty one is.
    if (!*into) s.fault = std::string("wrote a ") + name + " that is not one number (\"" + last_line(**text) + "\")";
  }
  return s;
}

bool Feedback::has_nextpass() const {
  std::error_code ec;
  return fs::exists(nextpass(), ec);
}

// Once moved, has_nextpass() is false until a validator writes the file anew. A rename does not
// cross file systems, so `to` must be on the folder's own.
void Feedback::take_nextpass(const fs::path& to) const {
  std::error_code ec;
  fs::rename(nextpass(), to, ec);
  if (ec) throw std::runtime_error("cannot move " + nextpass().string() + " to " + to.string() + ": " + ec.message());
}

void Feedback::save() {
  std::error_code ec;
  if (saved_.empty()) saved_ = dir_.string() + ".saved";
  // The copy of an earlier pass goes first: fs::copy without an overwrite option fails on files
  // that exist.
  fs::remove_all(saved_, ec);
  fs::copy(dir_, saved_, fs::copy_options::recursive, ec);
  if (ec) throw std::runtime_error("cannot keep a copy of " + dir_.string() + ": " + ec.message());
}

// Does nothing before the first save(). Only the entries are removed, so dir() stays valid, and
// files the abandoned pass added do not survive into the next run.
void Feedback::restore() const {
  if (saved_.empty()) return;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir_, ec)) fs::remove_all(e.path(), ec);
  fs::copy(saved_, dir_, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  if (ec) throw std::runtime_error("cannot put back " + dir_.string() + ": " + ec.message());
}

}  // namespace jury
