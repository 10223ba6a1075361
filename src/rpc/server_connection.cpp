// One accepted connection: association state, calls and faults.
#include "rpc/server_connection.h"

#include "platform/socket.h"
#include "rpc/call.h"
#include "rpc/negotiation.h"
#include "rpc/pdu_bind.h"
#include "rpc/pdu_call.h"
#include "rpc/wire_writer.h"

namespace rpc {

// Accepted presentation contexts per connection.
static constexpr size_t kMaxContexts = 16;

// Reply buffers stay with the connection for the next call up to this size;
// an unusually large reply's are given back once it is sent.
static constexpr size_t kKeptBuffer = 64 * 1024;

static void ReleaseIfLarge(std::vector<std::byte>& buffer) {
  if (buffer.capacity() > kKeptBuffer) buffer = std::vector<std::byte>();
}

// Flags a request may carry. PENDING_CANCEL (we never cancel), the reserved
// bit, CONC_MPX (never negotiated, so calls stay sequential) and MAYBE are
// ignored; DID_NOT_EXECUTE belongs to faults only.
static constexpr uint8_t kRequestFlags = kFlagFirstFrag | kFlagLastFrag | kFlagPendingCancel |
                                         kFlagReserved | kFlagConcMpx | kFlagMaybe |
                                         kFlagObjectUuid;

ServerConnection::ServerConnection(ServerShared shared, platform::UniqueFd fd,
                                   std::string secondary_address)
    : shared_(shared),
      fd_(std::move(fd)),
      fd_number_(fd_.get()),
      secondary_address_(std::move(secondary_address)),
      stream_(fd_number_),
      reassembler_(shared.options.max_request_stub) {}

ServerConnection::~ServerConnection() = default;

void ServerConnection::Run() {
  const int timeout = shared_.options.receive_timeout_ms;
  for (;;) {
    // Between calls a bound client may stay silent as long as its group
    // holds a context handle.
    bool idle = group_ != 0 && !reassembler_.InProgress();
    PduHeader header;
    std::span<const std::byte> pdu;
    auto outcome =
        stream_.Next(idle ? shared_.options.idle_timeout_ms : timeout, timeout, header, pdu);
    if (outcome == PduStream::Outcome::kTimeout && idle && stream_.Buffered().empty() &&
        shared_.contexts.HandleCount(group_) > 0)
      continue;
    if (outcome == PduStream::Outcome::kBadHeader) RefuseHeader();
    if (outcome == PduStream::Outcome::kTooLarge) ProtocolError(header.call_id);
    if (outcome != PduStream::Outcome::kPdu || !Handle(header, pdu)) break;
  }
  {
    // The peer sees the close before any rundown runs.
    platform::CheckedLock lock(fd_mutex_);
    fd_.reset();
  }
  if (group_ != 0) shared_.contexts.LeaveGroup(group_);
}

void ServerConnection::Refuse() {
  const int timeout = shared_.options.receive_timeout_ms;
  PduHeader header;
  std::span<const std::byte> pdu;
  if (stream_.Next(timeout, timeout, header, pdu) == PduStream::Outcome::kPdu &&
      static_cast<PduType>(header.type) == PduType::kBind) {
    Nak(header.call_id, kNakLocalLimitExceeded);
  }
  platform::CheckedLock lock(fd_mutex_);
  fd_.reset();
}

void ServerConnection::Shutdown() {
  platform::CheckedLock lock(fd_mutex_);
  if (fd_) platform::ShutdownReceive(fd_.get());
}

void ServerConnection::RefuseHeader() {
  // A bind in a version or data representation we do not speak gets the
  // version answer; anything else unreadable is just dropped.
  auto head = stream_.Buffered();
  if (head.size() > 2 && head[2] == static_cast<std::byte>(PduType::kBind))
    Nak(0, kNakProtocolVersionNotSupported);
}

bool ServerConnection::Handle(const PduHeader& header, std::span<const std::byte> pdu) {
  auto type = static_cast<PduType>(header.type);
  if (type == PduType::kBind) return HandleBind(header, pdu);
  if (header.auth_length != 0) return ProtocolError(header.call_id);
  switch (type) {
    case PduType::kRequest:
      return HandleRequest(header, pdu);
    case PduType::kAlterContext:
      return HandleAlter(header, pdu);
    case PduType::kCoCancel:
      return true;  // nothing to cancel: calls run to completion
    case PduType::kOrphaned:
      reassembler_.Orphan(header.call_id);
      return true;
    default:
      // auth3 without authentication, PDUs only a server sends, and the
      // connectionless or unknown types.
      return ProtocolError(header.call_id);
  }
}

bool ServerConnection::HandleBind(const PduHeader& header, std::span<const std::byte> pdu) {
  if (group_ != 0) return Nak(header.call_id, kNakNotSpecified);  // one bind per connection
  if (header.auth_length != 0) return Nak(header.call_id, kNakAuthTypeNotRecognized);
  BindPdu bind;
  if ((header.flags & kFlagsWhole) != kFlagsWhole || PullBind(pdu, bind) != DecodeError::kNone ||
      bind.contexts.empty())
    return Nak(header.call_id, kNakNotSpecified);
  if (bind.assoc_group_id == 0) {
    group_ = shared_.contexts.CreateGroup();
    if (group_ == 0) return Nak(header.call_id, kNakLocalLimitExceeded);
  } else if (shared_.contexts.JoinGroup(bind.assoc_group_id)) {
    group_ = bind.assoc_group_id;
  } else {
    return Nak(header.call_id, kNakNotSpecified);  // unknown group, as Samba
  }
  BindAckPdu ack;
  if (!Negotiate(bind.contexts, ack.results)) return ProtocolError(header.call_id);
  max_fragment_ = NegotiateFragment(bind.max_xmit_frag, bind.max_recv_frag);
  stream_.SetMaxFragment(max_fragment_);
  ack.max_xmit_frag = ack.max_recv_frag = max_fragment_;
  ack.assoc_group_id = group_;
  ack.secondary_address = secondary_address_;
  WireWriter w(out_);
  PushBindAck(w, PduType::kBindAck, header.call_id, ack);
  return Send();
}

bool ServerConnection::HandleAlter(const PduHeader& header, std::span<const std::byte> pdu) {
  if (group_ == 0) return ProtocolError(header.call_id);
  BindPdu alter;
  if ((header.flags & kFlagsWhole) != kFlagsWhole || PullBind(pdu, alter) != DecodeError::kNone)
    return ProtocolError(header.call_id);
  BindAckPdu response;
  if (!Negotiate(alter.contexts, response.results)) return ProtocolError(header.call_id);
  response.max_xmit_frag = response.max_recv_frag = max_fragment_;
  response.assoc_group_id = group_;
  WireWriter w(out_);
  PushBindAck(w, PduType::kAlterContextResp, header.call_id, response);
  return Send();
}

bool ServerConnection::Negotiate(const std::vector<PresentationContext>& proposed,
                                 std::vector<ContextResult>& results) {
  auto interfaces = shared_.interfaces.Syntaxes();
  for (const auto& context : proposed) {
    std::optional<SyntaxId> accepted;
    ContextResult result = NegotiateContext(context, interfaces, accepted);
    auto existing = contexts_.find(context.id);
    if (existing != contexts_.end()) {
      // Re-proposing an id for another interface is a protocol error.
      if (!accepted || !(existing->second == *accepted)) return false;
    } else if (accepted && contexts_.size() >= kMaxContexts) {
      result = {kResultProviderRejection, kReasonLocalLimitExceeded, {}};
      accepted.reset();
    }
    if (accepted) contexts_[context.id] = *accepted;
    results.push_back(result);
  }
  return true;
}

bool ServerConnection::HandleRequest(const PduHeader& header, std::span<const std::byte> pdu) {
  RequestPdu request;
  if (group_ == 0 || (header.flags & ~kRequestFlags) != 0 ||
      PullRequest(pdu, header.flags, request) != DecodeError::kNone)
    return ProtocolError(header.call_id);
  bool complete = false;
  DecodeError error = reassembler_.Add(header, request, complete);
  if (error != DecodeError::kNone) {
    // A broken sequence is reported on the call that was in progress.
    uint32_t call_id = reassembler_.InProgress() ? reassembler_.CallId() : header.call_id;
    Fault(call_id, request.context_id, FaultFor(error), false);
    return false;
  }
  return complete ? Dispatch() : true;
}

bool ServerConnection::Dispatch() {
  uint32_t call_id = reassembler_.CallId();
  uint16_t context_id = reassembler_.ContextId();
  uint16_t opnum = reassembler_.Opnum();
  auto context = contexts_.find(context_id);
  std::optional<InterfaceDefinition> definition;
  if (context != contexts_.end()) definition = shared_.interfaces.Find(context->second);
  if (!definition) return Fault(call_id, context_id, Status::kUnknownInterfaceFault, true);
  if (opnum >= definition->procedures.size())
    return Fault(call_id, context_id, Status::kOpRangeError, true);
  if (!shared_.limiter.Acquire()) return Fault(call_id, context_id, Status::kServerTooBusy, true);
  Status status;
  {
    Call call(shared_.contexts, group_, *definition, reassembler_.Stub(), reply_stub_);
    try {
      status = definition->procedures[opnum](call);
    } catch (...) {
      status = Status::kFaultUnspec;
    }
  }
  // The slot and the handle are given back before sending: a client that
  // does not read its response must not hold either.
  shared_.limiter.Release();
  reassembler_.Reset();
  if (status != Status::kOk) {
    bool rejected = status == Status::kBadStubData || status == Status::kContextMismatch;
    return Fault(call_id, context_id, status, rejected);
  }
  WireWriter w(out_);
  PushResponse(w, call_id, context_id, reply_stub_, max_fragment_);
  ReleaseIfLarge(reply_stub_);
  return Send();
}

bool ServerConnection::Nak(uint32_t call_id, uint16_t reason) {
  WireWriter w(out_);
  PushBindNak(w, call_id, reason);
  Send();
  return false;
}

bool ServerConnection::Fault(uint32_t call_id, uint16_t context_id, Status status,
                             bool did_not_execute) {
  reassembler_.Reset();
  WireWriter w(out_);
  PushFault(w, call_id, context_id, status, did_not_execute);
  return Send();
}

bool ServerConnection::ProtocolError(uint32_t call_id) {
  Fault(call_id, 0, Status::kProtoError, false);
  return false;
}

bool ServerConnection::Send() {
  // All fragments of a response leave in one write.
  bool sent = platform::SendAll(fd_number_, out_, shared_.options.receive_timeout_ms).ok();
  out_.clear();
  ReleaseIfLarge(out_);
  return sent;
}

}  // namespace rpc
