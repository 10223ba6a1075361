// The wire form of a context handle: a 32-bit attribute word and a UUID,
// 20 bytes in all. All zero is the null handle. The runtime treats the 20
// bytes as an opaque key.
#ifndef BIDI_RPC_CONTEXT_HANDLE_H
#define BIDI_RPC_CONTEXT_HANDLE_H

#include <cstdint>

#include "rpc/uuid.h"

namespace rpc {

struct ContextHandle {
  uint32_t attributes = 0;
  Uuid uuid;

  bool IsNull() const { return attributes == 0 && uuid.IsNil(); }
  friend bool operator==(const ContextHandle&, const ContextHandle&) = default;
};

}  // namespace rpc

#endif
