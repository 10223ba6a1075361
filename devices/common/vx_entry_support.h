// What the device libraries' entry points share: no exception crosses into
// the server, a context holds the library's state object, and records are
// appended to and released from the server's lists. Built on the public
// device header alone; header only.
#ifndef DEVICES_COMMON_VX_ENTRY_SUPPORT_H
#define DEVICES_COMMON_VX_ENTRY_SUPPORT_H

#include <algorithm>
#include <cstdint>
#include <new>
#include <string_view>

#include "vxdevice/vxdevice.h"

namespace vxdevice {

inline constexpr std::intptr_t kOk = 0;
inline constexpr std::intptr_t kFailed = -1;

/// Runs \p body; anything thrown becomes kFailed.
template <typename Body>
std::intptr_t Guarded(Body&& body) {
  try {
    return body();
  } catch (...) {
    return kFailed;
  }
}

/// The state object a context points at; null for a null or empty context.
template <typename State>
State* StateOf(const std::intptr_t* context) {
  return context == nullptr ? nullptr : reinterpret_cast<State*>(*context);
}

/// Stores \p text in a record field of \p capacity units (capacity >= 1), cut
/// to capacity - 1 units without splitting a surrogate pair, NUL-terminated.
inline void CopyToField(std::u16string_view text, char16_t* field, std::size_t capacity) {
  std::size_t units = std::min(text.size(), capacity - 1);
  if (units > 0 && units < text.size() && text[units - 1] >= 0xD800 && text[units - 1] <= 0xDBFF) {
    --units;
  }
  std::copy_n(text.data(), units, field);
  field[units] = u'\0';
}

/// Appends one VXKeyVal record; false (list unchanged) when out of memory.
inline bool AppendKeyVal(VXObList& list, std::u16string_view key, std::u16string_view value) {
  auto* record = new (std::nothrow) VXKeyVal;
  if (record == nullptr) return false;
  CopyToField(key, record->key, kVXKeyChars);
  CopyToField(value, record->value, kVXValueChars);
  if (list.AddTail(record) != nullptr) return true;
  delete record;
  return false;
}

/// Deletes the records a library appended and empties the list.
inline void ReleaseRecords(VXObList* list) {
  if (list == nullptr) return;
  for (VXObList::Position position = list->GetHeadPosition(); position != nullptr;) {
    delete list->GetNext(position);
  }
  list->RemoveAll();
}

}  // namespace vxdevice

#endif  // DEVICES_COMMON_VX_ENTRY_SUPPORT_H
