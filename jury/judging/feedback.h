// The feedback folder of one judged run (the package format's FEEDBACK_DIR): made for the run,
// kept over its passes, removed afterwards, and what the output validator leaves there read
// back: judgemessage.txt (its last line), teammessage.txt, score.txt or score_multiplier.txt,
// counts.txt, and nextpass.in, the next pass's input of a multi-pass problem.
// Internal to the judging core; tested through judge_run by judging_test.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace jury {

class Feedback {
 public:
  // A fresh folder below `scratch` (the system's temporary folder when empty). Throws
  // std::runtime_error when it cannot be made.
  explicit Feedback(const std::filesystem::path& scratch);
  ~Feedback();
  Feedback(const Feedback&) = delete;
  Feedback& operator=(const Feedback&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  std::string arg() const { return dir_.string() + "/"; }  // as the protocol passes it

  std::string message() const;       // judgemessage.txt, its last line
  std::string judge_message() const; // judgemessage.txt, whole (at most 64 KiB)
  std::string team_message() const;  // teammessage.txt, whole (at most 4 KiB)
  // counts.txt: a line "NAME VALUE" per count; a line of another shape is left out.
  std::map<std::string, long long> counts() const;

  // score.txt and score_multiplier.txt: at most one of them, each one number.
  struct Score {
    std::optional<double> score, multiplier;
    std::string fault;  // empty, or what is wrong ("both score.txt and score_multiplier.txt")
  };
  Score score() const;

  std::filesystem::path nextpass() const { return dir_ / "nextpass.in"; }
  bool has_nextpass() const;
  // Moves nextpass.in out of the folder (between passes it is gone) to `to`.
  void take_nextpass(const std::filesystem::path& to) const;

  // The folder's files kept aside, and put back in place of what is there (a pass run again).
  void save();
  void restore() const;

 private:
  std::filesystem::path dir_, saved_;
};

}  // namespace jury
