// DeviceData: what a connection's device reported, per data set. Each data
// set's settings are kept apart, so that a key two data sets report answers
// for each with its own value; the fetched mask says which data sets were
// fetched since the last connect. Thread-safe; lock order: a configuration's
// lock, then the connection lock, then this one.
#ifndef BIDI_CONNECTION_DEVICE_DATA_H
#define BIDI_CONNECTION_DEVICE_DATA_H

#include <cstdint>
#include <map>
#include <memory>

#include "foundation/auto_mutex.h"
#include "store/kv_cache.h"

class CBaseSoup;

class DeviceData {
 public:
  /// Empties the settings and the fetched mask.
  void Reset() EXCLUDES(lock_);
  /// Records that the data sets \p bits were fetched and merges \p cache
  /// (may be null) into the settings of each of them; a key already held
  /// for a data set takes the new value.
  void MarkFetched(const KVCache* cache, std::uint32_t bits) EXCLUDES(lock_);
  /// The bits fetched since the last Reset.
  std::uint32_t Fetched() EXCLUDES(lock_);
  /// True when every bit of \p mask is fetched.
  bool AllFetched(std::uint32_t mask) { return (Fetched() & mask) == mask; }
  /// The settings text of the data sets of \p mask, their texts in \p soup:
  /// one block per setting (key, NUL, value, NUL, NUL) in key order and a
  /// final NUL; for a key several data sets supplied, the highest bit's
  /// value wins. Null when no setting was supplied; \p count receives the
  /// units including the final NUL (0 with a null result).
  std::unique_ptr<char16_t[]> Export(std::uint32_t mask, CBaseSoup* soup, std::int32_t& count)
      EXCLUDES(lock_);

 private:
  AutoMutex lock_;
  // Clones of the configuration's settings with the device's values.
  std::map<std::uint32_t, KVCache> settings_ GUARDED_BY(lock_);
  std::uint32_t fetched_ GUARDED_BY(lock_) = 0;
};

#endif  // BIDI_CONNECTION_DEVICE_DATA_H
