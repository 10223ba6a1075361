// The progress display of bidi-ppd check on standard error.
#include "check_progress.h"

#include <unistd.h>

#include <cstdio>

CheckProgress::CheckProgress(std::size_t total)
    : total_(total), terminal_(::isatty(STDERR_FILENO) == 1), start_(std::chrono::steady_clock::now()),
      drawn_(start_) {}

void CheckProgress::Done(const std::string& file) {
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard lock(mutex_);
  ++done_;
  // A terminal is redrawn ten times a second, a log gets a line a second.
  const auto every = terminal_ ? std::chrono::milliseconds(100) : std::chrono::milliseconds(1000);
  if (now - drawn_ < every && done_ != total_) return;
  drawn_ = now;
  Draw(file, now);
}

void CheckProgress::Draw(const std::string& file, std::chrono::steady_clock::time_point now) {
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double rate = seconds > 0 ? static_cast<double>(done_) / seconds : 0;
  if (!terminal_) {
    std::fprintf(stderr, "checked %zu/%zu files (%.0f/s)\n", done_, total_, rate);
    return;
  }
  constexpr std::size_t kWidth = 30;
  const std::size_t filled = total_ == 0 ? kWidth : done_ * kWidth / total_;
  std::string bar(filled, '#');
  bar.resize(kWidth, '.');
  // Only the end of a long name fits on the line.
  const std::string name = file.size() > 40 ? "..." + file.substr(file.size() - 37) : file;
  std::fprintf(stderr, "\r\033[K[%s] %zu/%zu %.0f files/s %s", bar.c_str(), done_, total_, rate, name.c_str());
  std::fflush(stderr);
}

void CheckProgress::Finish() {
  std::lock_guard lock(mutex_);
  if (terminal_) std::fputs("\r\033[K", stderr);
}
