// Discovery: printer discovery for the whole server. One discovery runs at a
// time on a thread of its own and asks the device library; its result waits
// until a caller with the same two texts collects it.
//
// States: idle -> running (started, thread asking the library) -> finished
// (result or none) -> collected by Discover -> idle. While a discovery is
// running or finished and not collected, requests with other texts fail and
// start nothing. Collection is exclusive: of several callers waiting for one
// discovery, exactly one takes its result; the others return false.
#ifndef BIDI_SERVER_DISCOVERY_H
#define BIDI_SERVER_DISCOVERY_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/checked_mutex.h"
#include "platform/event.h"
#include "platform/thread.h"
#include "server/device_library.h"

/// Largest discovery result accepted from the library, in bytes; a larger one
/// counts as a failed discovery.
inline constexpr std::uint32_t kMaxDiscoveryBytes = 16u << 20;

class Discovery {
 public:
  /// `library` must outlive this object; null means no usable library, and
  /// every discovery then fails.
  explicit Discovery(DeviceLibrary* library) : library_(library) {}
  Discovery(const Discovery&) = delete;
  Discovery& operator=(const Discovery&) = delete;
  /// Waits for a running discovery thread; an uncollected result is dropped.
  ~Discovery();

  /// Starts a discovery with these arguments unless one is pending. With one
  /// pending, starts nothing and returns whether both texts equal its texts
  /// exactly (the value is not compared). Null texts, or a thread that cannot
  /// be started, give false.
  bool StartDiscover(const char16_t* first_text, const char16_t* second_text, std::int32_t value);

  /// StartDiscover, then waits for that discovery and collects its result.
  /// \param [out] bytes the library's bytes (possibly none) on success.
  /// \return true when this caller collected a successful result; false when
  /// StartDiscover refused, the library failed (the next request tries
  /// again), or another caller collected first.
  bool Discover(const char16_t* first_text, const char16_t* second_text, std::int32_t value,
                std::vector<char>& bytes);

 private:
  // One started discovery; shared with its thread and its waiters so that a
  // collector can reset the state while others still hold it.
  struct Pending {
    Pending() : done(platform::ResetPolicy::kManual, platform::InitialState::kNotSignaled) {}
    std::u16string first_text;
    std::u16string second_text;
    std::int32_t value = 0;
    platform::Event done;
    std::optional<std::vector<char>> result;  // written before done is set
  };

  // Starts or joins a discovery; the one to wait for, or null on refusal.
  std::shared_ptr<Pending> Start(const char16_t* first_text, const char16_t* second_text,
                                 std::int32_t value);
  // The library call, on the discovery thread.
  std::optional<std::vector<char>> Ask(const Pending& pending);

  DeviceLibrary* const library_;
  platform::CheckedMutex lock_;
  std::shared_ptr<Pending> pending_ GUARDED_BY(lock_);  // null when idle
  std::unique_ptr<platform::Thread> thread_ GUARDED_BY(lock_);
};

#endif  // BIDI_SERVER_DISCOVERY_H
