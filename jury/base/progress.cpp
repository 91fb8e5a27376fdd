/*
 * Counts finished steps and shows them as a bar or as sparse lines. step() raises an atomic
 * counter and passes the new value to draw(), which writes under the mutex, so output from several
 * threads does not mix. finish() ends the display once, whether called directly or by the
 * destructor; later steps are counted but not shown.
 */
#include "base/progress.h"

#include <fmt/format.h>
#include <unistd.h>

#include <iostream>

namespace jury {

namespace {
constexpr auto kLineEvery = std::chrono::seconds(10);  // and a tenth of the work
}

Progress::Progress(std::string label, std::size_t total) : Progress(std::move(label), total, std::cerr, ::isatty(2) == 1) {}

Progress::Progress(std::string label, std::size_t total, std::ostream& out, bool tty, Clock clock)
    : label_(std::move(label)), total_(total), out_(out), tty_(tty), clock_(std::move(clock)) {
  start_ = last_line_ = now();
  if (total_ == 0) return;
  if (tty_) draw(0);
  else out_ << fmt::format("{}: 0/{}\n", label_, total_) << std::flush;
}

Progress::~Progress() { finish(); }

std::chrono::steady_clock::time_point Progress::now() const {
  return clock_ ? clock_() : std::chrono::steady_clock::now();
}

void Progress::step() { draw(done_.fetch_add(1) + 1); }

void Progress::draw(std::size_t done) {
  if (total_ == 0) return;
  std::lock_guard lock(mutex_);
  if (finished_) return;
  if (tty_) {
    constexpr std::size_t width = 30;
    // With 4 steps, the first fills 1 * 30 / 4 = 7 cells, then come '>' and 22 spaces; the last
    // fills all 30 and leaves no room for '>'.
    const std::size_t fill = std::min(done, total_) * width / total_;
    std::string bar(fill, '=');
    if (fill < width) bar += '>';
    bar.resize(width, ' ');
    out_ << "\r[" << bar << "] " << done << "/" << total_ << " " << label_ << "\x1b[K" << std::flush;
    return;
  }
  if (done >= total_) return;  // the final line says it
  // For 400 steps of 100 ms, a tenth is done at step 40, but ten seconds only at step 100, which
  // prints the first line.
  const auto t = now();
  // A line when a tenth of the work and ten seconds have both passed since the last one.
  if ((done - last_done_) * 10 < total_ || t - last_line_ < kLineEvery) return;
  last_done_ = done;
  last_line_ = t;
  const double secs = std::chrono::duration<double>(t - start_).count();
  out_ << fmt::format("{}: {}/{} ({} %), {:.0f} s\n", label_, done, total_, done * 100 / total_, secs) << std::flush;
}

void Progress::finish() {
  if (total_ == 0) return;
  std::lock_guard lock(mutex_);
  if (finished_) return;
  finished_ = true;
  if (tty_) {
    out_ << "\r\x1b[K" << std::flush;
    return;
  }
  const double secs = std::chrono::duration<double>(now() - start_).count();
  out_ << fmt::format("{}: {}/{} done in {:.1f} s\n", label_, done_.load(), total_, secs) << std::flush;
}

}  // namespace jury
