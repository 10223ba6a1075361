// KVCache: the current value of every key of a configuration (or of a
// connection's device data), one owned key setting per key slot.
#ifndef BIDI_STORE_KV_CACHE_H
#define BIDI_STORE_KV_CACHE_H

#include <map>
#include <memory>

#include "store/key_proxy.h"
#include "store/soup_slot_id.h"

/// Owns one private clone per key; no setting it holds is shared with a
/// caller. Not copyable: use Clone. Takes no locks.
class KVCache {
 public:
  using const_iterator = std::map<SoupSlotID, CKeyProxy>::const_iterator;

  KVCache() = default;
  KVCache(const KVCache&) = delete;
  KVCache& operator=(const KVCache&) = delete;
  /// Destroys every entry and its setting.
  virtual ~KVCache();
  /// A new, independent cache with the same keys and a clone of each setting.
  virtual std::unique_ptr<KVCache> Clone() const;
  /// Does nothing.
  virtual void Hook();

  /// Stores a clone of \p setting under its key slot, replacing an earlier
  /// one. Does nothing for a null setting, a negative key, or, with
  /// \p only_existing, a key the cache does not hold yet. The caller keeps
  /// \p setting, which may also be one this cache holds.
  void Set(const CKeySetting* setting, bool only_existing);
  /// The cache's own setting for \p key_slot, or null; valid until the
  /// entry is replaced or the cache cleared.
  CKeySetting* Get(SoupSlotID key_slot);
  const CKeySetting* Get(SoupSlotID key_slot) const;
  /// Set of each of \p other's settings, in key order, with \p only_existing.
  void Merge(const KVCache& other, bool only_existing);
  /// Destroys all entries.
  void Clear();

  /// Entries in key-slot order; an entry's setting may be null.
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  /// Number of keys.
  size_t size() const { return entries_.size(); }

 private:
  std::map<SoupSlotID, CKeyProxy> entries_;
};

#endif  // BIDI_STORE_KV_CACHE_H
