// Association groups and their context handles.
#include "rpc/context_table.h"

#include <algorithm>
#include <random>
#include <vector>

namespace rpc {

ContextTable::Key ContextTable::KeyOf(const ContextHandle& handle) {
  Key key;
  for (size_t i = 0; i < 4; ++i) key[i] = static_cast<std::byte>(handle.attributes >> (8 * i));
  std::copy(handle.uuid.bytes.begin(), handle.uuid.bytes.end(), key.begin() + 4);
  return key;
}

uint32_t ContextTable::CreateGroup() {
  thread_local std::random_device device;
  platform::CheckedLock lock(mutex_);
  if (groups_.size() >= kMaxGroups) return 0;
  // Random ids keep a restarted server from accepting a stale group id.
  uint32_t id;
  do {
    id = device();
  } while (id == 0 || groups_.count(id) != 0);
  groups_[id].connections = 1;
  return id;
}

bool ContextTable::JoinGroup(uint32_t id) {
  platform::CheckedLock lock(mutex_);
  auto it = groups_.find(id);
  if (it == groups_.end()) return false;
  ++it->second.connections;
  return true;
}

void ContextTable::LeaveGroup(uint32_t id) {
  std::vector<Entry> orphans;
  {
    platform::CheckedLock lock(mutex_);
    auto it = groups_.find(id);
    if (it == groups_.end() || --it->second.connections > 0) return;
    // No connection is left, so no call of this group can still hold a
    // handle; wait anyway rather than run a rundown beside a call.
    while (std::any_of(it->second.handles.begin(), it->second.handles.end(),
                       [](const auto& item) { return item.second.busy; }))
      released_.wait(lock.native());
    for (auto& [key, entry] : it->second.handles) orphans.push_back(entry);
    groups_.erase(it);
  }
  for (const auto& entry : orphans)
    if (entry.rundown != nullptr) entry.rundown(entry.user);
}

bool ContextTable::Create(uint32_t group, const Uuid& interface, void* user, Rundown rundown,
                          ContextHandle& handle) {
  platform::CheckedLock lock(mutex_);
  auto it = groups_.find(group);
  if (it == groups_.end() || it->second.handles.size() >= kMaxHandlesPerGroup) return false;
  // Random UUIDs are never reused in practice and cannot be guessed by
  // another client.
  do {
    handle = ContextHandle{0, Uuid::Random()};
  } while (it->second.handles.count(KeyOf(handle)) != 0);
  it->second.handles[KeyOf(handle)] = Entry{user, rundown, interface, false};
  return true;
}

bool ContextTable::Acquire(uint32_t group, const Uuid& interface, const ContextHandle& handle,
                           void*& user) {
  if (handle.IsNull()) return false;
  Key key = KeyOf(handle);
  platform::CheckedLock lock(mutex_);
  for (;;) {
    // Looked up again after every wait: the holder may have closed it.
    auto group_it = groups_.find(group);
    if (group_it == groups_.end()) return false;
    auto it = group_it->second.handles.find(key);
    if (it == group_it->second.handles.end() || !(it->second.interface == interface)) return false;
    if (!it->second.busy) {
      it->second.busy = true;
      user = it->second.user;
      return true;
    }
    released_.wait(lock.native());
  }
}

void ContextTable::Release(uint32_t group, const ContextHandle& handle, bool close) {
  {
    platform::CheckedLock lock(mutex_);
    auto group_it = groups_.find(group);
    if (group_it == groups_.end()) return;
    auto it = group_it->second.handles.find(KeyOf(handle));
    if (it == group_it->second.handles.end()) return;
    if (close) {
      group_it->second.handles.erase(it);
    } else {
      it->second.busy = false;
    }
  }
  released_.notify_all();
}

size_t ContextTable::HandleCount(uint32_t group) const {
  platform::CheckedLock lock(mutex_);
  auto it = groups_.find(group);
  return it == groups_.end() ? 0 : it->second.handles.size();
}

}  // namespace rpc
