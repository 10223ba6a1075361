#include "platform/thread.h"

#include <system_error>

#include "platform/unix.h"

namespace platform {

std::uint32_t CurrentThreadId() {
  thread_local const std::uint32_t id = static_cast<std::uint32_t>(::gettid());
  return id;
}

Result<std::unique_ptr<Thread>> Thread::Start(Body body) {
  std::unique_ptr<Thread> thread(new Thread());
  Thread* self = thread.get();
  try {
    self->thread_ = std::thread([self, body = std::move(body)] {
      self->exit_code_ = body();
      self->finished_.store(true, std::memory_order_release);
    });
  } catch (const std::system_error&) {
    // std::thread reports a refused clone only by throwing.
    return Error::kNoMemory;
  }
  return thread;
}

Thread::~Thread() {
  if (thread_.joinable()) thread_.join();
}

bool Thread::IsRunning() const { return !finished_.load(std::memory_order_acquire); }

std::optional<std::uint32_t> Thread::ExitCode() const {
  if (IsRunning()) return std::nullopt;
  return exit_code_;
}

std::uint32_t Thread::Join() {
  if (thread_.joinable()) thread_.join();
  return exit_code_;
}

}  // namespace platform
