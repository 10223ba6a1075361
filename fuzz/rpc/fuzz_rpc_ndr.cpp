// Fuzzes NDR stub decoding: the first byte picks a sequence of parameter
// types, the rest is the stub. Whatever decodes is pushed again and must
// decode to the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "rpc/ndr.h"

using namespace rpc;

using Value = std::variant<uint32_t, std::u16string, ContextHandle, std::optional<std::u16string>>;

// Reports no failure itself: after a bad read the returned value means nothing, so callers must
// test the reader's Ok(). The caller masks kind to 0..3, which makes the default case kind 3.
static Value Pull(WireReader& r, unsigned kind) {
  switch (kind) {
    case 0:
      return ndr::PullU32(r);
    case 1: {
      std::u16string text;
      ndr::PullString(r, text);
      return text;
    }
    case 2: {
      ContextHandle handle;
      ndr::PullContextHandle(r, handle);
      return handle;
    }
    default: {
      std::optional<std::u16string> units;
      ndr::PullCountedArray(r, units);
      return units;
    }
  }
}

// Needs no kind: the four alternatives are distinct types, so exactly one branch matches the value
// held.
static void Push(WireWriter& w, const Value& value) {
  if (auto* v = std::get_if<uint32_t>(&value)) ndr::PushU32(w, *v);
  if (auto* v = std::get_if<std::u16string>(&value)) ndr::PushString(w, *v);
  if (auto* v = std::get_if<ContextHandle>(&value)) ndr::PushContextHandle(w, *v);
  if (auto* v = std::get_if<std::optional<std::u16string>>(&value)) {
    // An absent array and a present but empty one are different values, and each must survive the
    // round trip as itself.
    if (*v) {
      ndr::PushCountedArray(w, std::u16string_view(**v));
    } else {
      ndr::PushCountedArray(w, std::nullopt);
    }
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  unsigned program = data[0];
  std::span<const std::byte> stub(reinterpret_cast<const std::byte*>(data + 1), size - 1);
  WireReader r(stub);
  std::vector<unsigned> kinds;
  std::vector<Value> values;
  // Four parameters, two bits of the program byte each.
  for (int i = 0; i < 4 && r.Ok(); ++i) {
    // For example, a program byte of 0xE4 (binary 11 10 01 00) gives kinds 0, 1, 2, 3, lowest bits
    // first.
    kinds.push_back((program >> (2 * i)) & 3);
    values.push_back(Pull(r, kinds.back()));
  }
  if (!r.Ok()) return 0;
  std::vector<std::byte> out;
  WireWriter w(out);
  for (const auto& value : values) Push(w, value);
  // Only values are compared, never the bytes of out with the stub, so unread bytes at the end of
  // the stub don't count as a difference.
  WireReader again(out);
  for (size_t i = 0; i < kinds.size(); ++i) {
    Value back = Pull(again, kinds[i]);
    if (!again.Ok() || !(back == values[i])) std::abort();
  }
  return 0;
}
