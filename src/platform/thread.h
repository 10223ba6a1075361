// Thread: a thread that can report whether it still runs and what it
// returned, standing in for CreateThread / GetExitCodeThread / STILL_ACTIVE.
//
// The thread is always joined (by Join or the destructor), never detached.
// Left out on purpose: suspension, termination from outside, priorities.
// Memory: what the body wrote is visible to a caller that saw IsRunning()
// return false or ExitCode() return a value.
// An exception leaving the body ends only that thread: it is caught here,
// once for every thread, and logged on stderr with the thread's name.
#ifndef BIDI_PLATFORM_THREAD_H
#define BIDI_PLATFORM_THREAD_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <pthread.h>

#include "platform/result.h"

namespace platform {

/// Stack reserved for each Thread: every open connection keeps a worker until
/// the sweep, so a thousand of them must not reserve gigabytes.
inline constexpr std::size_t kThreadStackSize = 256 * 1024;

/// A nonzero id of the calling thread, unique among the process's live
/// threads (the kernel thread id).
std::uint32_t CurrentThreadId();

class Thread {
 public:
  using Body = std::function<std::uint32_t()>;

  /// Exit code of a body that ended by an exception.
  static constexpr std::uint32_t kExceptionExitCode = 0xFFFFFFFF;

  /// Starts \p body on a new thread called \p name (for the log line of an
  /// exception) with a stack of kThreadStackSize. kNoMemory when the system
  /// refuses.
  static Result<std::unique_ptr<Thread>> Start(std::string_view name, Body body);

  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  /// Joins: waits for the body to return.
  ~Thread();

  /// True until the body has returned.
  bool IsRunning() const;
  /// The body's return value once it has returned, else nullopt.
  std::optional<std::uint32_t> ExitCode() const;
  /// Waits for the body to return and gives its value. Not from the thread itself.
  std::uint32_t Join();

 private:
  Thread(std::string_view name, Body body) : name_(name), body_(std::move(body)) {}
  static void* Run(void* self);

  std::string name_;
  Body body_;
  std::optional<pthread_t> handle_;  // set while not joined
  std::atomic<bool> finished_{false};
  std::uint32_t exit_code_ = 0;  // written by the body before finished_ is set
};

}  // namespace platform

#endif  // BIDI_PLATFORM_THREAD_H
