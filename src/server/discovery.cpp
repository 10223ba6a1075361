// Printer discovery on a thread of its own.
#include "server/discovery.h"

Discovery::~Discovery() {
  std::unique_ptr<platform::Thread> thread;
  {
    platform::CheckedLock lock(lock_);
    thread = std::move(thread_);
    pending_.reset();
  }
  thread.reset();  // joins
}

std::shared_ptr<Discovery::Pending> Discovery::Start(const char16_t* first_text,
                                                     const char16_t* second_text,
                                                     std::int32_t value) {
  if (first_text == nullptr || second_text == nullptr) return nullptr;
  platform::CheckedLock lock(lock_);
  if (pending_ != nullptr) {
    const bool same = pending_->first_text == first_text && pending_->second_text == second_text;
    return same ? pending_ : nullptr;
  }
  auto pending = std::make_shared<Pending>();
  pending->first_text = first_text;
  pending->second_text = second_text;
  pending->value = value;
  platform::Result<std::unique_ptr<platform::Thread>> thread =
      platform::Thread::Start("discovery", [this, pending]() -> std::uint32_t {
        try {
          pending->result = Ask(*pending);
        } catch (...) {
          pending->result.reset();  // out of memory: a failed discovery
        }
        pending->done.Set();
        return 0;
      });
  // Without its thread nobody would ever signal the discovery: refuse it.
  if (!thread) return nullptr;
  pending_ = pending;
  thread_ = std::move(thread).value();
  return pending;
}

bool Discovery::StartDiscover(const char16_t* first_text, const char16_t* second_text,
                              std::int32_t value) {
  return Start(first_text, second_text, value) != nullptr;
}

bool Discovery::Discover(const char16_t* first_text, const char16_t* second_text,
                         std::int32_t value, std::vector<char>& bytes) {
  std::shared_ptr<Pending> pending = Start(first_text, second_text, value);
  if (pending == nullptr) return false;
  (void)pending->done.Wait();
  std::unique_ptr<platform::Thread> finished;
  {
    platform::CheckedLock lock(lock_);
    // Several callers may wait for one discovery; the first to get here takes it.
    if (pending_ != pending) return false;
    pending_.reset();
    finished = std::move(thread_);
  }
  finished.reset();  // the thread has signalled; joining it is brief
  if (!pending->result) return false;
  bytes = std::move(*pending->result);
  return true;
}

std::optional<std::vector<char>> Discovery::Ask(const Pending& pending) {
  if (library_ == nullptr || !library_->EnsureInitialised()) return std::nullopt;
  const VXEntryPoints& vx = library_->entries();
  std::uint32_t count = 0;
  char* bytes = nullptr;
  if (vx.Discover(library_->context(), &count, &bytes, pending.first_text.c_str(),
                  pending.second_text.c_str(), pending.value) < 0) {
    return std::nullopt;
  }
  std::optional<std::vector<char>> result;
  // The library's count is trusted only within bounds and with a buffer.
  if (count <= kMaxDiscoveryBytes && (bytes != nullptr || count == 0)) {
    result.emplace(bytes, bytes + count);
  }
  (void)vx.FreeDiscover(library_->context(), &bytes);
  return result;
}
