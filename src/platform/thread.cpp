// Threads that are always joined, report their exit code and catch what
// their body throws.
#include "platform/thread.h"

#include <cstdio>
#include <exception>

#include "platform/unix.h"

namespace platform {

// Runs a body on its own pthread and keeps its result for other threads to poll or wait for. Start
// passes the Thread's address to Run, so the object stays on the heap and its destructor joins
// before the members go away. Thread ids are cached per thread, which saves repeated system calls.
std::uint32_t CurrentThreadId() {
  thread_local const std::uint32_t id = static_cast<std::uint32_t>(::gettid());
  return id;
}

void* Thread::Run(void* self) {
  auto* thread = static_cast<Thread*>(self);
  // An exception escaping a thread would end the whole process.
  try {
    thread->exit_code_ = thread->body_();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bidi: thread \"%s\" ended by an exception: %s\n", thread->name_.c_str(),
                 error.what());
    thread->exit_code_ = kExceptionExitCode;
  } catch (...) {
    std::fprintf(stderr, "bidi: thread \"%s\" ended by an exception\n", thread->name_.c_str());
    thread->exit_code_ = kExceptionExitCode;
  }
  // Must stay after the writes to exit_code_: the release store pairs with the acquire load in
  // IsRunning and makes the code visible.
  thread->finished_.store(true, std::memory_order_release);
  return nullptr;
}

Result<std::unique_ptr<Thread>> Thread::Start(std::string_view name, Body body) {
  std::unique_ptr<Thread> thread(new Thread(name, std::move(body)));
  pthread_attr_t attributes;
  if (::pthread_attr_init(&attributes) != 0) return Error::kNoMemory;
  pthread_t handle;
  int err = ::pthread_attr_setstacksize(&attributes, kThreadStackSize);
  if (err == 0) err = ::pthread_create(&handle, &attributes, &Thread::Run, thread.get());
  ::pthread_attr_destroy(&attributes);
  // handle_ is still empty here, so the destructor's Join returns without waiting.
  if (err != 0) return Error::kNoMemory;
  thread->handle_ = handle;
  return thread;
}

Thread::~Thread() { Join(); }

bool Thread::IsRunning() const { return !finished_.load(std::memory_order_acquire); }

std::optional<std::uint32_t> Thread::ExitCode() const {
  if (IsRunning()) return std::nullopt;
  return exit_code_;
}

std::uint32_t Thread::Join() {
  // Clearing the handle makes a second Join return the stored code instead of joining twice.
  if (handle_) {
    ::pthread_join(*handle_, nullptr);
    handle_.reset();
  }
  return exit_code_;
}

}  // namespace platform
