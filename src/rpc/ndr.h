// NDR 2.0 little-endian marshalling of the types the server's interface
// uses: 32-bit integers, [string] wide strings passed by reference, context
// handles, and a counted wide-character array behind a unique pointer.
//
// Pull functions align and read through a WireReader over the whole stub
// (alignment is relative to stub offset 0) and report inconsistent data by
// failing the reader, so a stub is checked once, with Ok(), after its last
// parameter. Push functions write zero padding.
#ifndef BIDI_RPC_NDR_H
#define BIDI_RPC_NDR_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "rpc/context_handle.h"
#include "rpc/wire_reader.h"
#include "rpc/wire_writer.h"

namespace rpc::ndr {

/// A 32-bit integer (long or unsigned long), aligned to 4.
uint32_t PullU32(WireReader& r);
void PushU32(WireWriter& w, uint32_t value);

/// A conformant varying string of UTF-16 units ([string] wide-character pointer, by
/// reference): max_count, offset, actual_count, then the units, the last one
/// NUL. Fails the reader when offset is not 0, actual_count is 0 or above
/// max_count, the units run past the stub, or the last unit is not NUL.
/// \param [out] text the units before the terminating NUL.
void PullString(WireReader& r, std::u16string& text);
/// Writes \p text followed by a NUL (\p text must not exceed 2^31 units).
void PushString(WireWriter& w, std::u16string_view text);

/// A 20-byte context handle, aligned to 4.
void PullContextHandle(WireReader& r, ContextHandle& handle);
void PushContextHandle(WireWriter& w, const ContextHandle& handle);

/// An [out] long count followed by a unique pointer to [size_is(count)]
/// wide characters: count, referent id, and when the referent is non-zero,
/// max_count (which must equal count) and the units. A negative count with a
/// non-null pointer, or units past the stub, fail the reader.
/// \param [out] units empty optional for a null pointer.
void PullCountedArray(WireReader& r, std::optional<std::u16string>& units);
/// Writes a null pointer with count 0 when \p units is empty.
void PushCountedArray(WireWriter& w, std::optional<std::u16string_view> units);

}  // namespace rpc::ndr

#endif
