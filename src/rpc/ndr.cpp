// NDR marshalling of strings, longs, handles and counted arrays.
#include "rpc/ndr.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace rpc::ndr {

// Referent id of non-null unique pointers we send; only zero/non-zero matters.
static constexpr uint32_t kReferentId = 0x00020000;

uint32_t PullU32(WireReader& r) {
  r.Align(4);
  return r.U32();
}

void PushU32(WireWriter& w, uint32_t value) {
  w.Align(4);
  w.U32(value);
}

// Units are taken as they lie on the wire: little-endian, as the host.
static_assert(std::endian::native == std::endian::little);

// Reads \p count UTF-16 units; the count is checked against the bytes left
// before anything is allocated.
static void PullUnits(WireReader& r, uint32_t count, std::u16string& out) {
  if (count > r.Remaining() / 2) {
    r.Fail();
    return;
  }
  auto bytes = r.Bytes(size_t{count} * 2);
  out.resize(count);
  if (count != 0) std::memcpy(out.data(), bytes.data(), bytes.size());
}

void PullString(WireReader& r, std::u16string& text) {
  text.clear();
  uint32_t max_count = PullU32(r);
  uint32_t offset = r.U32();
  uint32_t actual = r.U32();
  if (!r.Ok()) return;
  if (offset != 0 || actual == 0 || actual > max_count) {
    r.Fail();
    return;
  }
  PullUnits(r, actual, text);
  if (!r.Ok() || text.back() != u'\0') {
    r.Fail();
    text.clear();
    return;
  }
  text.pop_back();
}

void PushString(WireWriter& w, std::u16string_view text) {
  auto count = static_cast<uint32_t>(text.size() + 1);
  PushU32(w, count);
  w.U32(0);
  w.U32(count);
  w.Units(text);
  w.U16(0);
}

void PullContextHandle(WireReader& r, ContextHandle& handle) {
  handle.attributes = PullU32(r);
  auto uuid = r.Bytes(16);
  if (r.Ok()) std::copy(uuid.begin(), uuid.end(), handle.uuid.bytes.begin());
}

void PushContextHandle(WireWriter& w, const ContextHandle& handle) {
  PushU32(w, handle.attributes);
  w.Bytes(handle.uuid.bytes);
}

void PullCountedArray(WireReader& r, std::optional<std::u16string>& units) {
  units.reset();
  auto count = static_cast<int32_t>(PullU32(r));
  uint32_t referent = r.U32();
  if (!r.Ok() || referent == 0) return;
  uint32_t max_count = r.U32();
  if (!r.Ok()) return;
  if (count < 0 || max_count != static_cast<uint32_t>(count)) {
    r.Fail();
    return;
  }
  std::u16string out;
  PullUnits(r, max_count, out);
  if (r.Ok()) units = std::move(out);
}

void PushCountedArray(WireWriter& w, std::optional<std::u16string_view> units) {
  if (!units) {
    PushU32(w, 0);
    w.U32(0);
    return;
  }
  auto count = static_cast<uint32_t>(units->size());
  PushU32(w, count);
  w.U32(kReferentId);
  w.U32(count);
  w.Units(*units);
}

}  // namespace rpc::ndr
