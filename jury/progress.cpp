/*
 * Redraws one status line on stderr. A step counts atomically and then draws under the mutex, so
 * steps may come from several threads; once finished, the line is wiped and no later draw restores
 * it.
 */
#include "progress.h"

#include <unistd.h>

#include <iostream>

namespace jury {

Progress::Progress(std::string label, std::size_t total)
    : label_(std::move(label)), total_(total), tty_(::isatty(2) == 1) {
  draw(0);
}

Progress::~Progress() { finish(); }

void Progress::step() { draw(done_.fetch_add(1) + 1); }

void Progress::draw(std::size_t done) {
  if (!tty_ || total_ == 0) return;
  std::lock_guard lock(mutex_);
  if (finished_) return;
  constexpr std::size_t width = 30;
  // 120 of 400 gives 120 * 30 / 400 = 9.
  const std::size_t fill = done * width / total_;
  std::string bar(fill, '=');
  if (fill < width) bar += '>';
  bar.resize(width, ' ');
  std::cerr << "\r[" << bar << "] " << done << "/" << total_ << " " << label_ << "\x1b[K" << std::flush;
}

void Progress::finish() {
  if (!tty_ || total_ == 0) return;
  std::lock_guard lock(mutex_);
  if (finished_) return;
  finished_ = true;
  std::cerr << "\r\x1b[K" << std::flush;
}

}  // namespace jury
