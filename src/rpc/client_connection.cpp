// A client's bound connection: bind, request fragments, response reassembly.
#include "rpc/client_connection.h"

#include <algorithm>

#include "platform/socket.h"
#include "rpc/negotiation.h"
#include "rpc/pdu_bind.h"
#include "rpc/pdu_call.h"
#include "rpc/wire_writer.h"

namespace rpc {

// What we propose for both directions.
static constexpr uint16_t kClientMaxFragment = kServerMaxFragment;
// The most a response's announced size (alloc_hint) reserves ahead; past it
// the stub grows with the data that really comes.
static constexpr size_t kMaxReserve = 1 << 20;

// Connects, then binds on the new socket. The caller's `connection` and `group` change only when
// both steps succeed, so Client::Take can call again with the same variables after a failure.
Status ClientConnection::Open(const Endpoint& endpoint, const SyntaxId& interface, uint32_t& group,
                              std::unique_ptr<ClientConnection>& connection) {
  platform::UniqueFd fd;
  if (Status status = Connect(endpoint, fd); status != Status::kOk) return status;
  std::unique_ptr<ClientConnection> opened(new ClientConnection(std::move(fd), endpoint.tcp));
  if (Status status = opened->BindAs(interface, group); status != Status::kOk) return status;
  connection = std::move(opened);
  return Status::kOk;
}

// Sends one bind and waits without a time limit for its answer. Every failure goes through Fail,
// and `group` is written only at the end.
Status ClientConnection::BindAs(const SyntaxId& interface, uint32_t& group) {
  BindPdu bind;
  bind.max_xmit_frag = bind.max_recv_frag = kClientMaxFragment;
  bind.assoc_group_id = group;
  bind.contexts.push_back({0, interface, {kNdr20Syntax}});
  std::vector<std::byte> bytes;
  WireWriter w(bytes);
  uint32_t call_id = next_call_id_++;
  PushBind(w, PduType::kBind, call_id, bind);
  if (!platform::SendAll(fd_.get(), bytes, platform::kWaitForever).ok())
    return Fail(Status::kServerUnavailable);

  PduHeader header;
  std::span<const std::byte> pdu;
  if (stream_.Next(platform::kWaitForever, platform::kWaitForever, header, pdu) !=
      PduStream::Outcome::kPdu)
    return Fail(Status::kServerUnavailable);
  // Any bind_nak, whatever reason it carries, becomes kAccessDenied; Client::Take reads that as an
  // unknown group and goes on to start a new one.
  if (header.type == static_cast<uint8_t>(PduType::kBindNak)) return Fail(Status::kAccessDenied);
  BindAckPdu ack;
  // The bind offered a single context, so the ack must answer this call id with exactly one
  // result.
  if (header.type != static_cast<uint8_t>(PduType::kBindAck) || header.call_id != call_id ||
      PullBindAck(pdu, ack) != DecodeError::kNone || ack.results.size() != 1 ||
      ack.max_recv_frag < kMinFragment)
    return Fail(Status::kProtocolError);
  if (ack.results[0].result != kResultAcceptance) return Fail(Status::kUnknownInterface);
  // Requests are cut to the smaller of the two limits, while the stream accepts responses up to
  // the size proposed in the bind.
  max_fragment_ = std::min(ack.max_recv_frag, kClientMaxFragment);
  stream_.SetMaxFragment(kClientMaxFragment);
  group = ack.assoc_group_id;
  return Status::kOk;
}

Status ClientConnection::Call(uint16_t opnum, std::span<const std::byte> in,
                              std::vector<std::byte>& out) {
  out.clear();
  // Cleared before the broken_ test, so a call refused here does not count as unsent and
  // Client::Call will not repeat it.
  sent_nothing_ = false;
  if (broken_) return Status::kCallFailed;
  request_.clear();
  WireWriter w(request_);
  uint32_t call_id = next_call_id_++;
  PushRequest(w, call_id, 0, opnum, in, max_fragment_);
  size_t sent = 0;
  if (!platform::SendAll(fd_.get(), request_, platform::kWaitForever, &sent).ok()) {
    // Only a count of zero permits a repeat: after even one byte, the server may have seen part of
    // the call.
    sent_nothing_ = sent == 0;
    return Fail(Status::kCallFailed);
  }
  return Receive(call_id, out);
}

// Appends fragments to `out` until one carries the last-fragment flag. A fault may arrive after
// some fragments, and `out` then still holds their data.
Status ClientConnection::Receive(uint32_t call_id, std::vector<std::byte>& out) {
  bool first = true;
  for (;;) {
    PduHeader header;
    std::span<const std::byte> pdu;
    auto outcome = stream_.Next(platform::kWaitForever, platform::kWaitForever, header, pdu);
    if (outcome == PduStream::Outcome::kClosed || outcome == PduStream::Outcome::kTimeout)
      return Fail(Status::kCallFailed);
    if (outcome != PduStream::Outcome::kPdu || header.auth_length != 0 ||
        header.call_id != call_id)
      return Fail(Status::kProtocolError);
    auto type = static_cast<PduType>(header.type);
    if (type == PduType::kFault) {
      FaultPdu fault;
      if (PullFault(pdu, fault) != DecodeError::kNone || fault.status == 0)
        return Fail(Status::kProtocolError);
      // The server closes after a protocol error; other faults keep the
      // association usable.
      if (fault.status == static_cast<uint32_t>(Status::kProtoError)) broken_ = true;
      return static_cast<Status>(fault.status);
    }
    ResponsePdu response;
    // The first-fragment flag must be set on the first response and on no later one; a missing or
    // repeated flag is a protocol error.
    if (type != PduType::kResponse || PullResponse(pdu, response) != DecodeError::kNone ||
        first != ((header.flags & kFlagFirstFrag) != 0))
      return Fail(Status::kProtocolError);
    // Subtracting from the limit cannot wrap, because `out` never grows past it. With 67108000 of
    // 67108864 bytes held, a stub of 864 still fits and one of 865 fails.
    if (kMaxResponseStub - out.size() < response.stub.size()) return Fail(Status::kProtocolError);
    // One allocation for a fragmented response instead of one per fragment.
    if (first) out.reserve(std::min<size_t>(response.alloc_hint, kMaxReserve));
    out.insert(out.end(), response.stub.begin(), response.stub.end());
    first = false;
    if (header.flags & kFlagLastFrag) return Status::kOk;
  }
}

bool ClientConnection::Broken() const {
  // Between calls the server sends nothing; anything readable means it
  // closed the connection (or broke the protocol).
  return broken_ || (check_before_use_ && platform::ReadableNow(fd_.get()));
}

// Nothing sets broken_ back to false, so Client::Call discards the connection instead of returning
// it to the pool.
Status ClientConnection::Fail(Status status) {
  broken_ = true;
  return status;
}

}  // namespace rpc
