// Cutting a connection's byte stream into PDUs.
#include "rpc/pdu_stream.h"

#include <cstring>

#include "platform/socket.h"

namespace rpc {

// Room for the largest PDU plus what may follow it in one receive.
static constexpr size_t kBufferSize = 2 * 65536;

PduStream::PduStream(int fd) : fd_(fd), buffer_(kBufferSize) {}

std::span<const std::byte> PduStream::Buffered() const {
  return std::span<const std::byte>(buffer_).subspan(begin_, end_ - begin_);
}

PduStream::Outcome PduStream::Next(int idle_timeout_ms, int partial_timeout_ms,
                                   PduHeader& header, std::span<const std::byte>& pdu) {
  begin_ += consumed_;
  consumed_ = 0;
  if (begin_ == end_) begin_ = end_ = 0;
  for (;;) {
    size_t have = end_ - begin_;
    if (have >= kHeaderSize) {
      if (PullHeader(Buffered(), header) != DecodeError::kNone) return Outcome::kBadHeader;
      if (header.frag_length > max_fragment_) return Outcome::kTooLarge;
      if (have >= header.frag_length) {
        pdu = Buffered().first(header.frag_length);
        consumed_ = header.frag_length;
        return Outcome::kPdu;
      }
    }
    // A PDU never exceeds 65535 bytes, so after moving the partial one to the
    // front there is always room for the rest of it.
    if (buffer_.size() - end_ < 65536) {
      std::memmove(buffer_.data(), buffer_.data() + begin_, have);
      begin_ = 0;
      end_ = have;
    }
    size_t received = 0;
    // The socket's own time-out bounds the wait, so that a receive is one
    // system call, without a poll before it; it changes only between the
    // idle and the partial wait.
    int timeout = have == 0 ? idle_timeout_ms : partial_timeout_ms;
    if (!timeout_set_ || timeout != timeout_ms_) {
      if (!platform::SetReceiveTimeout(fd_, timeout).ok()) return Outcome::kClosed;
      timeout_set_ = true;
      timeout_ms_ = timeout;
    }
    auto status = platform::Receive(fd_, std::span(buffer_).subspan(end_), platform::kWaitForever,
                                    received);
    if (status == platform::ReceiveStatus::kTimeout) return Outcome::kTimeout;
    if (status != platform::ReceiveStatus::kData) return Outcome::kClosed;
    end_ += received;
  }
}

}  // namespace rpc
