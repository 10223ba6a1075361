// Association groups and the context handles they own.
//
// A group lives while at least one connection is in it; connections of one
// client process join the same group and share its handles. When the last
// connection leaves, every handle still open is run down exactly once. A
// handle is used by one call at a time: Acquire waits while another call
// holds it.
#ifndef BIDI_RPC_CONTEXT_TABLE_H
#define BIDI_RPC_CONTEXT_TABLE_H

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>

#include "platform/checked_mutex.h"
#include "rpc/context_handle.h"
#include "rpc/uuid.h"

namespace rpc {

/// Called with the user value of a handle whose group ended while it was
/// open. Runs on the thread of the group's last connection.
using Rundown = void (*)(void* user);

/// Thread-safe registry of groups and handles.
class ContextTable {
 public:
  /// Handles one group may hold at once.
  static constexpr size_t kMaxHandlesPerGroup = 4096;
  /// Live groups at once.
  static constexpr size_t kMaxGroups = 4096;

  /// A new group holding one connection; 0 when kMaxGroups are alive.
  uint32_t CreateGroup();
  /// Adds a connection to group \p id; false when no such group lives.
  [[nodiscard]] bool JoinGroup(uint32_t id);
  /// Removes a connection. When it was the group's last, the group ends and
  /// the rundown of every open handle runs (in this thread, without locks).
  void LeaveGroup(uint32_t id);

  /// A fresh handle in \p group for \p user, checked against \p interface on
  /// every use. False when the group is full.
  [[nodiscard]] bool Create(uint32_t group, const Uuid& interface, void* user, Rundown rundown,
                            ContextHandle& handle);
  /// Takes \p handle for one call: it must be open, in \p group and made for
  /// \p interface. Waits while another call holds it. False (mismatch) for a
  /// null, unknown, closed or foreign handle.
  [[nodiscard]] bool Acquire(uint32_t group, const Uuid& interface, const ContextHandle& handle,
                             void*& user);
  /// Gives back an acquired handle; when \p close is set the handle is
  /// destroyed without rundown.
  void Release(uint32_t group, const ContextHandle& handle, bool close);

  /// Open handles in \p group (0 for no such group).
  size_t HandleCount(uint32_t group) const;

 private:
  using Key = std::array<std::byte, 20>;
  struct Entry {
    void* user = nullptr;
    Rundown rundown = nullptr;
    Uuid interface;
    bool busy = false;
  };
  struct Group {
    size_t connections = 0;
    std::map<Key, Entry> handles;
  };
  static Key KeyOf(const ContextHandle& handle);

  mutable platform::CheckedMutex mutex_;
  std::condition_variable released_;
  std::map<uint32_t, Group> groups_ GUARDED_BY(mutex_);
};

}  // namespace rpc

#endif
