// Joins the request fragments of one call into its stub. Fragment
// boundaries ignore NDR alignment, so the stub is only unmarshalled once it
// is whole.
#ifndef BIDI_RPC_REASSEMBLER_H
#define BIDI_RPC_REASSEMBLER_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "rpc/pdu_call.h"
#include "rpc/pdu_header.h"
#include "rpc/status.h"

namespace rpc {

/// Reassembly state of one connection (calls on a connection are strictly
/// sequential: no concurrent multiplexing).
class Reassembler {
 public:
  /// \p max_stub caps the joined stub size.
  explicit Reassembler(size_t max_stub) : max_stub_(max_stub) {}

  /// Adds one request fragment. Returns kBadValue when the sequence is
  /// broken (a first fragment while a call is half received, or a
  /// continuation of no or another call) and kTooLarge when the stub or its
  /// announced alloc_hint passes the cap; the partial call is kept so the
  /// caller can fault it. \p complete is set once the last fragment is in.
  [[nodiscard]] DecodeError Add(const PduHeader& header, const RequestPdu& request, bool& complete);

  /// Drops the partial call \p call_id, if it is the one in progress
  /// (orphaned PDU).
  void Orphan(uint32_t call_id);
  /// Forgets the current call (after it was dispatched or faulted).
  void Reset();

  bool InProgress() const { return in_progress_; }
  uint32_t CallId() const { return call_id_; }
  uint16_t ContextId() const { return context_id_; }
  uint16_t Opnum() const { return opnum_; }
  std::span<const std::byte> Stub() const { return stub_; }

 private:
  size_t max_stub_;
  bool in_progress_ = false;
  uint32_t call_id_ = 0;
  uint16_t context_id_ = 0;
  uint16_t opnum_ = 0;
  std::vector<std::byte> stub_;
};

}  // namespace rpc

#endif
