// Progress of a check on standard error: a bar redrawn in place on a
// terminal (current file, done/total, rate), else a plain line at most
// once a second.
#ifndef BIDI_TOOLS_BIDI_PPD_CHECK_PROGRESS_H
#define BIDI_TOOLS_BIDI_PPD_CHECK_PROGRESS_H

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>

class CheckProgress {
 public:
  explicit CheckProgress(std::size_t total);
  /// One more file done; callable from any thread.
  void Done(const std::string& file);
  /// Clears the bar before the summary.
  void Finish();

 private:
  void Draw(const std::string& file, std::chrono::steady_clock::time_point now);

  const std::size_t total_;
  const bool terminal_;
  const std::chrono::steady_clock::time_point start_;
  std::mutex mutex_;
  std::size_t done_ = 0;  // guarded by mutex_
  std::chrono::steady_clock::time_point drawn_;
};

#endif  // BIDI_TOOLS_BIDI_PPD_CHECK_PROGRESS_H
