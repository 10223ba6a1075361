// The values of one direction of one IBiDiServer call, and their NDR form.
// A Message keeps the values by kind, each kind in parameter order; Pull and
// Push walk a parameter table of bidi_interface.h, so the same two functions
// marshal every request and response of every procedure.
#ifndef BIDI_INTERFACE_MESSAGE_H
#define BIDI_INTERFACE_MESSAGE_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "interface/bidi_interface.h"
#include "rpc/context_handle.h"

namespace bidi_interface {

struct Message {
  std::vector<rpc::ContextHandle> handles;
  std::vector<std::u16string> strings;  ///< without their terminating NUL
  std::vector<std::int32_t> longs;      ///< masks, values and return values
  /// The counted wide-character array; empty for a null pointer.
  std::optional<std::u16string> array;

  friend bool operator==(const Message&, const Message&) = default;
};

/// Reads the parameters \p layout names from \p stub into \p message (which
/// is cleared first). Bytes after the last parameter are ignored, as other
/// stacks do.
/// \return false for stub data that does not check out (too short, string
/// counts inconsistent, missing terminator, count and max_count differing);
/// \p message then holds no meaning.
[[nodiscard]] bool Pull(std::span<const Param> layout, std::span<const std::byte> stub,
                        Message& message);

/// Appends the NDR form of the parameters \p layout names to \p stub.
/// \return false, writing nothing, when \p message lacks a value the layout
/// needs or holds a string or array too long for a 32-bit count.
[[nodiscard]] bool Push(std::span<const Param> layout, const Message& message,
                        std::vector<std::byte>& stub);

}  // namespace bidi_interface

#endif  // BIDI_INTERFACE_MESSAGE_H
