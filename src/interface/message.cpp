// Table-driven NDR marshalling of IBiDiServer messages over the runtime's
// NDR helpers.
#include "interface/message.h"

#include <climits>

#include "rpc/ndr.h"
#include "rpc/wire_reader.h"
#include "rpc/wire_writer.h"

namespace bidi_interface {

// Translates between NDR bytes and a Message by walking a layout once, parameter by parameter.
// Pull appends each value to the container of its kind, and Push reads them back with one running
// index per kind. Push checks counts and lengths before it writes, while Pull finds errors as it
// reads and may leave partial values behind.
bool Pull(std::span<const Param> layout, std::span<const std::byte> stub, Message& message) {
  message = Message{};
  rpc::WireReader reader(stub);
  for (Param param : layout) {
    switch (param) {
      case Param::kHandle:
        rpc::ndr::PullContextHandle(reader, message.handles.emplace_back());
        break;
      case Param::kString:
        rpc::ndr::PullString(reader, message.strings.emplace_back());
        break;
      case Param::kLong:
        message.longs.push_back(static_cast<std::int32_t>(rpc::ndr::PullU32(reader)));
        break;
      case Param::kCountedArray:
        rpc::ndr::PullCountedArray(reader, message.array);
        break;
    }
    if (!reader.Ok()) return false;
  }
  return true;
}

// Counts of each kind the layout needs.
struct Needs {
  std::size_t handles = 0, strings = 0, longs = 0;
};

static Needs NeedsOf(std::span<const Param> layout) {
  Needs needs;
  for (Param param : layout) {
    switch (param) {
      case Param::kHandle: ++needs.handles; break;
      case Param::kString: ++needs.strings; break;
      case Param::kLong: ++needs.longs; break;
      case Param::kCountedArray: break;  // an empty optional is the null pointer
    }
  }
  return needs;
}

// Wire counts are 32-bit and signed for the array: keep every length below INT_MAX.
static bool FitsOnWire(const Message& message) {
  // The terminator adds one unit on the wire, so the longest accepted string, INT_MAX - 1 units,
  // still gives a count of INT_MAX.
  for (const auto& text : message.strings)
    if (text.size() >= INT_MAX) return false;
  return !message.array || message.array->size() < INT_MAX;
}

bool Push(std::span<const Param> layout, const Message& message, std::vector<std::byte>& stub) {
  Needs needs = NeedsOf(layout);
  // These checks come before the writer is used, so a refused message leaves the stub as it was.
  // Surplus values pass and are not written.
  if (message.handles.size() < needs.handles || message.strings.size() < needs.strings ||
      message.longs.size() < needs.longs || !FitsOnWire(message))
    return false;
  rpc::WireWriter writer(stub);
  // Each index advances only for its own kind. The layout handle, string, string, long takes
  // handles[0], strings[0], strings[1] and longs[0].
  std::size_t handle = 0, string = 0, value = 0;
  for (Param param : layout) {
    switch (param) {
      case Param::kHandle:
        rpc::ndr::PushContextHandle(writer, message.handles[handle++]);
        break;
      case Param::kString:
        rpc::ndr::PushString(writer, message.strings[string++]);
        break;
      case Param::kLong:
        rpc::ndr::PushU32(writer, static_cast<std::uint32_t>(message.longs[value++]));
        break;
      case Param::kCountedArray:
        if (message.array)
          rpc::ndr::PushCountedArray(writer, std::u16string_view(*message.array));
        else
          rpc::ndr::PushCountedArray(writer, std::nullopt);
        break;
    }
  }
  return true;
}

}  // namespace bidi_interface
