// Cuts the byte stream of one connection into PDUs. A PDU is delimited only
// by its frag_length; one receive may bring several PDUs or part of one.
#ifndef BIDI_RPC_PDU_STREAM_H
#define BIDI_RPC_PDU_STREAM_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "rpc/pdu_header.h"

namespace rpc {

/// Reads whole PDUs from a connected socket it does not own.
class PduStream {
 public:
  enum class Outcome {
    kPdu,        // a whole PDU
    kClosed,     // end of stream between PDUs (or a receive error)
    kTimeout,    // the peer stopped sending
    kBadHeader,  // the header is unusable (see PullHeader)
    kTooLarge,   // frag_length above the current limit
  };

  explicit PduStream(int fd);

  /// The largest PDU accepted from now on (65535 until the bind sets the
  /// negotiated fragment size).
  void SetMaxFragment(uint16_t size) { max_fragment_ = size; }

  /// Waits for the next PDU. When nothing is buffered the wait for its first
  /// byte lasts \p idle_timeout_ms; once part of a PDU is in, every further
  /// wait lasts at most \p partial_timeout_ms (negative = forever). A PDU cut
  /// off by end of stream counts as kClosed.
  /// \param [out] header valid for kPdu, kTooLarge and kBadHeader (as far as
  /// it was read). \param [out] pdu the whole PDU, valid until the next call.
  Outcome Next(int idle_timeout_ms, int partial_timeout_ms, PduHeader& header,
               std::span<const std::byte>& pdu);

  /// The first bytes of a refused header, to tell its PDU type.
  std::span<const std::byte> Buffered() const;

 private:
  int fd_;
  uint16_t max_fragment_ = UINT16_MAX;
  std::vector<std::byte> buffer_;
  size_t begin_ = 0;     // first unconsumed byte
  size_t end_ = 0;       // one past the last received byte
  size_t consumed_ = 0;  // size of the PDU handed out last
  bool timeout_set_ = false;
  int timeout_ms_ = 0;  // the socket's receive time-out, once set
};

}  // namespace rpc

#endif
