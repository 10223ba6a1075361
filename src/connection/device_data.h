// DeviceData: what a connection's device reported, per data set. Each data
// set's settings text is written once, when it is fetched (data_set_text.h),
// and kept apart from the others, so that a key two data sets report
// answers for each with its own value; the fetched mask says which data
// sets were fetched since the last connect. Thread-safe; lock order: a
// configuration's lock, then the connection lock, then this one.
#ifndef BIDI_CONNECTION_DEVICE_DATA_H
#define BIDI_CONNECTION_DEVICE_DATA_H

#include <cstdint>
#include <map>
#include <string>

#include "connection/data_set_text.h"
#include "foundation/auto_mutex.h"

class DeviceData {
 public:
  /// Empties the texts and the fetched mask.
  void Reset() EXCLUDES(lock_);
  /// Records that the data sets \p bits were fetched and merges \p text
  /// into the text of each of them; a key already held for a data set
  /// takes the new block.
  void MarkFetched(const DataSetText& text, std::uint32_t bits) EXCLUDES(lock_);
  /// The bits fetched since the last Reset.
  std::uint32_t Fetched() EXCLUDES(lock_);
  /// True when every bit of \p mask is fetched.
  bool AllFetched(std::uint32_t mask) { return (Fetched() & mask) == mask; }
  /// The settings text of the data sets of \p mask: one block per setting
  /// (key, NUL, value, NUL, NUL) in key order and a final NUL; for a key
  /// several data sets supplied, the highest bit's block wins. Copied from
  /// the kept texts, nothing converted. Empty when no setting was supplied
  /// or memory runs out.
  std::u16string Export(std::uint32_t mask) EXCLUDES(lock_);

 private:
  AutoMutex lock_;
  std::map<std::uint32_t, DataSetText> texts_ GUARDED_BY(lock_);
  std::uint32_t fetched_ GUARDED_BY(lock_) = 0;
};

#endif  // BIDI_CONNECTION_DEVICE_DATA_H
