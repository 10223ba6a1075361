// The server side of one call as a stub sees it: the reassembled request
// stub, the response stub being built, and the context handles of the
// caller's association group.
#ifndef BIDI_RPC_CALL_H
#define BIDI_RPC_CALL_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "rpc/context_handle.h"
#include "rpc/context_table.h"
#include "rpc/interface.h"

namespace rpc {

/// Lives for one dispatch on the connection's thread; not shared.
class Call {
 public:
  /// The response stub is built in \p out, emptied first (a buffer the
  /// connection reuses from call to call).
  Call(ContextTable& table, uint32_t group, const InterfaceDefinition& definition,
       std::span<const std::byte> in, std::vector<std::byte>& out)
      : table_(table), group_(group), definition_(definition), in_(in), out_(out) {
    out_.clear();
  }
  /// Gives back the handle taken by UseHandle.
  ~Call();
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  std::span<const std::byte> In() const { return in_; }
  /// The response stub; alignment is relative to its first byte.
  std::vector<std::byte>& Out() { return out_; }

  /// Takes the [in] context handle \p handle for this call, waiting while
  /// another call uses it. False for a null, unknown, closed or foreign
  /// handle or one of another interface: the stub then answers
  /// kContextMismatch. At most one handle per call.
  [[nodiscard]] bool UseHandle(const ContextHandle& handle, void*& user);
  /// Makes a new handle for \p user in the caller's group (an [out] handle).
  /// False when the group holds too many handles.
  [[nodiscard]] bool NewHandle(void* user, ContextHandle& handle);
  /// Destroys the handle taken by UseHandle, without rundown, when the call
  /// ends (the routine nulled an [in, out] handle).
  void CloseHandle() { close_ = true; }

 private:
  ContextTable& table_;
  uint32_t group_;
  const InterfaceDefinition& definition_;
  std::span<const std::byte> in_;
  std::vector<std::byte>& out_;
  bool holds_ = false;
  bool close_ = false;
  ContextHandle held_;
};

}  // namespace rpc

#endif
