// Progress of a long phase on stderr.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>

namespace jury {

// "[=======>      ] 120/400 passes" on stderr, redrawn in place, when stderr is a terminal.
class Progress {
 public:
  Progress(std::string label, std::size_t total);
  ~Progress();
  void step();
  void finish();

 private:
  void draw(std::size_t done);
  std::string label_;
  std::size_t total_;
  std::atomic<std::size_t> done_{0};
  std::mutex mutex_;
  bool tty_;
  bool finished_ = false;
};

}  // namespace jury
