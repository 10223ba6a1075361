// Raw PDUs over a real socket against the test server: negotiation results,
// and every class of malformed input ending in a fault or a closed
// association (never a hang: the server runs with a short receive timeout).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "hex.h"
#include "platform/runtime_dir.h"
#include "platform/socket.h"
#include "rpc/ndr.h"
#include "rpc/pdu_bind.h"
#include "rpc/pdu_call.h"
#include "rpc/pdu_stream.h"
#include "test_interface.h"
#include "test_server.h"
#include "support/child_process.h"

namespace bidi::test {
namespace {

using rpc::PduType;
using rpc::Status;

// The name ties the server process to its clients: the socket path comes from it, and TearDown's
// rpc::Client connects by it.
constexpr const char* kName = "protocol-test";

// One raw connection to the test server.
class Raw {
 public:
  explicit Raw(const std::string& path) {
    // A failed connect is not reported here. fd_ then stays default-constructed, and the test
    // notices only through what Next returns.
    auto fd = platform::ConnectUnix(path);
    if (fd) fd_ = std::move(*fd);
    // The stream needs the descriptor, which is known only once the connect is done, hence the
    // optional filled in here.
    stream_.emplace(fd_.get());
  }
  // The tests leave this result unread and judge by the reply that follows, since the server may
  // close while bytes are still going out.
  bool Send(std::span<const std::byte> bytes) {
    return platform::SendAll(fd_.get(), bytes, 5000).ok();
  }
  // The next PDU's type, or -1 when the server closed the connection.
  int Next(rpc::PduHeader& header, std::vector<std::byte>& pdu) {
    std::span<const std::byte> view;
    // Every outcome but kPdu is folded into -1, so -1 alone does not tell a close from another
    // failure of the stream.
    if (stream_->Next(20000, 20000, header, view) != rpc::PduStream::Outcome::kPdu) return -1;
    // The view owns nothing, so the bytes are copied out for callers that decode them after Next
    // has returned.
    pdu.assign(view.begin(), view.end());
    return header.type;
  }
  int Next() {
    rpc::PduHeader header;
    std::vector<std::byte> pdu;
    return Next(header, pdu);
  }
  // Expects a fault with \p status; returns its pfc_flags.
  uint8_t ExpectFault(Status status) {
    // The checks here are EXPECTs because gtest's ASSERT macros only compile in functions
    // returning void. After a wrong PDU type the method therefore carries on and records further
    // failures.
    rpc::PduHeader header;
    std::vector<std::byte> pdu;
    EXPECT_EQ(Next(header, pdu), static_cast<int>(PduType::kFault));
    rpc::FaultPdu fault;
    EXPECT_EQ(rpc::PullFault(pdu, fault), rpc::DecodeError::kNone);
    EXPECT_EQ(fault.status, static_cast<uint32_t>(status));
    return header.flags;
  }

 private:
  // Declared before stream_, so it is destroyed after it: the stream works on this descriptor
  // without owning it.
  platform::UniqueFd fd_;
  std::optional<rpc::PduStream> stream_;
};

// Builds a bind, or an alter_context when type says so, since both share one body. Group 0 asks
// for a new association group; the assoc_group_id from an earlier bind_ack asks to join that one.
std::vector<std::byte> BindBytes(const std::vector<rpc::PresentationContext>& contexts,
                                 uint32_t group = 0, PduType type = PduType::kBind) {
  rpc::BindPdu bind;
  // RequestBytes defaults to the same 4280, so its fragments fit what was negotiated unless a test
  // passes a larger max_frag on purpose.
  bind.max_xmit_frag = bind.max_recv_frag = 4280;
  bind.assoc_group_id = group;
  bind.contexts = contexts;
  std::vector<std::byte> out;
  rpc::WireWriter w(out);
  rpc::PushBind(w, type, 1, bind);
  return out;
}

// Context id 0 matches the default context_id of RequestBytes, so a plain request after this bind
// goes to the test interface.
const rpc::PresentationContext kNdrContext{0, kTestSyntax, {rpc::kNdr20Syntax}};

// The argument order, string and then repeat, is the one ServeEcho decodes. A change on either
// side has to be made on both.
std::vector<std::byte> EchoStub(std::u16string_view text, int32_t repeat) {
  std::vector<std::byte> stub;
  rpc::WireWriter w(stub);
  rpc::ndr::PushString(w, text);
  rpc::ndr::PushU32(w, static_cast<uint32_t>(repeat));
  return stub;
}

// A stub too long for max_frag comes out as several fragments back to back in the one vector,
// which OversizedReassemblyIsRefused walks through one by one.
std::vector<std::byte> RequestBytes(uint32_t call_id, uint16_t opnum,
                                    std::span<const std::byte> stub, uint16_t max_frag = 4280,
                                    uint16_t context_id = 0) {
  std::vector<std::byte> out;
  rpc::WireWriter w(out);
  rpc::PushRequest(w, call_id, context_id, opnum, stub, max_frag);
  return out;
}

// Each test gets its own runtime directory and server process. TearDown needs a clean shutdown and
// exit code 0, so every test also checks that the server outlived whatever was sent to it.
class ProtocolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The short receive timeout lets the tests with stalled peers end quickly, and --tcp opens the
    // second endpoint that the peer check test connects to.
    server_.emplace(kName, std::vector<std::string>{"--timeout", "500", "--tcp"});
    // Being fatal, this leaves SetUp before a path is looked up for a server that did not start.
    ASSERT_TRUE(server_->ok());
    path_ = *platform::RuntimeObjectPath(kName, "");
  }
  void TearDown() override {
    // Raw connections local to the test body are destroyed before TearDown runs, so they no longer
    // compete with this client for the server's connection limit.
    rpc::Client client(kName, kTestSyntax);
    EXPECT_EQ(Shutdown(client), Status::kOk);
    EXPECT_EQ(server_->Wait(), 0);
  }
  // A raw connection already bound with context 0.
  std::unique_ptr<Raw> Bound() {
    // A failed bind is recorded but the connection is still returned, as an ASSERT cannot be used
    // in a method with a return value. Later checks in the test then fail too.
    auto raw = std::make_unique<Raw>(path_);
    raw->Send(BindBytes({kNdrContext}));
    EXPECT_EQ(raw->Next(), static_cast<int>(PduType::kBindAck));
    return raw;
  }
  // Expects a working association: an Echo call is answered.
  void ExpectUsable(Raw& raw, uint32_t call_id) {
    raw.Send(RequestBytes(call_id, kEcho, EchoStub(u"ok", 1)));
    rpc::PduHeader header;
    std::vector<std::byte> pdu;
    EXPECT_EQ(raw.Next(header, pdu), static_cast<int>(PduType::kResponse));
    // Matching the call id shows that the reply belongs to this call and is not a late answer to
    // something sent earlier on the connection.
    EXPECT_EQ(header.call_id, call_id);
  }

  // Declared first, so the directory exists before SetUp starts the server and goes away only
  // after server_ has been destroyed.
  FreshRuntimeDir dir_;
  std::optional<ServerProcess> server_;
  std::string path_;
};

TEST_F(ProtocolTest, BindAckGrantsNdrAndRefusesNdr64PerContext) {
  Raw raw(path_);
  // Context 0 offers only NDR64 and is refused for its transfer syntax. Context 1 offers both and
  // gets NDR although it is listed second. Context 2 uses the NDR64 identifier as an interface,
  // which the server does not serve.
  raw.Send(BindBytes({{0, kTestSyntax, {rpc::kNdr64Syntax}},
                      {1, kTestSyntax, {rpc::kNdr64Syntax, rpc::kNdr20Syntax}},
                      {2, rpc::kNdr64Syntax, {rpc::kNdr20Syntax}}}));
  rpc::PduHeader header;
  std::vector<std::byte> pdu;
  ASSERT_EQ(raw.Next(header, pdu), static_cast<int>(PduType::kBindAck));
  rpc::BindAckPdu ack;
  ASSERT_EQ(rpc::PullBindAck(pdu, ack), rpc::DecodeError::kNone);
  EXPECT_EQ(ack.max_xmit_frag, 4280);
  EXPECT_EQ(ack.max_recv_frag, 4280);
  // The bind proposed group 0, so a nonzero id here is one that the server assigned.
  EXPECT_NE(ack.assoc_group_id, 0u);
  ASSERT_EQ(ack.results.size(), 3u);
  EXPECT_EQ(ack.results[0].result, rpc::kResultProviderRejection);
  EXPECT_EQ(ack.results[0].reason, rpc::kReasonTransferSyntaxesNotSupported);
  EXPECT_EQ(ack.results[1].result, rpc::kResultAcceptance);
  EXPECT_EQ(ack.results[1].transfer_syntax, rpc::kNdr20Syntax);
  EXPECT_EQ(ack.results[2].reason, rpc::kReasonAbstractSyntaxNotSupported);
  // Calls on a refused context fault without running; the accepted one works.
  raw.Send(RequestBytes(2, kEcho, EchoStub(u"x", 1), 4280, 0));
  // The mask ignores the other flags of the fault, such as those marking a first and last
  // fragment.
  EXPECT_EQ(raw.ExpectFault(Status::kUnknownInterfaceFault) & rpc::kFlagDidNotExecute,
            rpc::kFlagDidNotExecute);
  raw.Send(RequestBytes(3, kEcho, EchoStub(u"x", 1), 4280, 1));
  EXPECT_EQ(raw.Next(), static_cast<int>(PduType::kResponse));
}

TEST_F(ProtocolTest, AlterContextAddsAndRefusesContexts) {
  auto raw = Bound();
  // These join the context 0 that Bound negotiated. Results come back in the order proposed: index
  // 0 answers context 1, index 1 answers context 2.
  raw->Send(BindBytes({{1, kTestSyntax, {rpc::kNdr20Syntax}}, {2, kTestSyntax, {rpc::kNdr64Syntax}}},
                      0, PduType::kAlterContext));
  rpc::PduHeader header;
  std::vector<std::byte> pdu;
  ASSERT_EQ(raw->Next(header, pdu), static_cast<int>(PduType::kAlterContextResp));
  rpc::BindAckPdu response;
  ASSERT_EQ(rpc::PullBindAck(pdu, response), rpc::DecodeError::kNone);
  ASSERT_EQ(response.results.size(), 2u);
  EXPECT_EQ(response.results[0].result, rpc::kResultAcceptance);
  EXPECT_EQ(response.results[1].reason, rpc::kReasonTransferSyntaxesNotSupported);
  // The call names context 1, so a response proves the added context is in use and not just
  // acknowledged.
  raw->Send(RequestBytes(5, kEcho, EchoStub(u"x", 1), 4280, 1));
  EXPECT_EQ(raw->Next(), static_cast<int>(PduType::kResponse));
  // Re-proposing a context for the same interface is fine; for another
  // one it breaks the association.
  raw->Send(BindBytes({kNdrContext}, 0, PduType::kAlterContext));
  EXPECT_EQ(raw->Next(), static_cast<int>(PduType::kAlterContextResp));
  // Context 1 was accepted above for kTestSyntax. Binding the same id to another interface is a
  // protocol error for the whole association, unlike a new id with an unknown interface, which
  // only earns a refusal in its own result.
  raw->Send(BindBytes({{1, rpc::kNdr64Syntax, {rpc::kNdr20Syntax}}}, 0, PduType::kAlterContext));
  raw->ExpectFault(Status::kProtoError);
  EXPECT_EQ(raw->Next(), -1);
}

TEST_F(ProtocolTest, AssociationRefusalsAreBindNaks) {
  auto bind = BindBytes({kNdrContext});
  auto big_endian = bind;
  // Byte 4 starts the data representation label, where zero in the high half means big-endian
  // integers. Only the label changes; the fields stay as they were written.
  big_endian[4] = std::byte{0};
  auto with_auth = bind;
  // Byte 10 is the low byte of auth_length. It now claims 8 bytes of credentials although none
  // were appended.
  with_auth[10] = std::byte{8};
  struct Case {
    const char* name;
    std::vector<std::byte> bytes;
    uint16_t reason;
  } cases[] = {
      {"unknown group", BindBytes({kNdrContext}, 0x12345678), rpc::kNakNotSpecified},
      {"no contexts", BindBytes({}), rpc::kNakNotSpecified},
      {"big-endian", big_endian, rpc::kNakProtocolVersionNotSupported},
      {"auth requested", with_auth, rpc::kNakAuthTypeNotRecognized},
  };
  for (const auto& c : cases) {
    Raw raw(path_);
    raw.Send(c.bytes);
    rpc::PduHeader header;
    std::vector<std::byte> pdu;
    ASSERT_EQ(raw.Next(header, pdu), static_cast<int>(PduType::kBindNak)) << c.name;
    // A start value that PullBindNak has to overwrite for the comparison below to hold.
    uint16_t reason = 99;
    EXPECT_EQ(rpc::PullBindNak(pdu, reason), rpc::DecodeError::kNone) << c.name;
    EXPECT_EQ(reason, c.reason) << c.name;
    EXPECT_EQ(raw.Next(), -1) << c.name;
  }
  // The first bind succeeded here, so it is the repetition that is refused. Further contexts have
  // to go through alter_context.
  auto raw = Bound();
  raw->Send(BindBytes({kNdrContext}));
  EXPECT_EQ(raw->Next(), static_cast<int>(PduType::kBindNak)) << "second bind";
  EXPECT_EQ(raw->Next(), -1);
}

TEST_F(ProtocolTest, ConnectionsPastTheLimitGetABindNak) {
  // The limit is read from the defaults and not repeated as a number, so the test follows a change
  // there. It relies on the test server running with that default.
  const rpc::ServerOptions defaults;
  std::vector<std::unique_ptr<Raw>> served;
  // Bound waits for each bind_ack, so all of these connections are established and counted before
  // the extra one arrives.
  for (size_t i = 0; i < defaults.max_connections; ++i) served.push_back(Bound());
  // The lambda returns nothing, which ASSERT_EQ needs; a fatal failure leaves only the lambda and
  // not the test.
  const auto expect_refused = [&] {
    Raw raw(path_);
    raw.Send(BindBytes({kNdrContext}));
    rpc::PduHeader header;
    std::vector<std::byte> pdu;
    ASSERT_EQ(raw.Next(header, pdu), static_cast<int>(PduType::kBindNak));
    uint16_t reason = 99;
    EXPECT_EQ(rpc::PullBindNak(pdu, reason), rpc::DecodeError::kNone);
    EXPECT_EQ(reason, rpc::kNakLocalLimitExceeded);
    EXPECT_EQ(raw.Next(), -1);
  };
  expect_refused();
  // The second round shows that a refusal neither stops the server from accepting nor changes how
  // the next connection is treated.
  expect_refused();
  ExpectUsable(*served.back(), 2);
  // A connection that ends makes room again.
  served.pop_back();
  bool bound = false;
  // The server learns of the closed connection in its own time, so an early attempt may still be
  // refused. 100 attempts with 20 ms pauses allow at least 2 seconds.
  for (int attempt = 0; attempt < 100 && !bound; ++attempt) {
    Raw raw(path_);
    raw.Send(BindBytes({kNdrContext}));
    bound = raw.Next() == static_cast<int>(PduType::kBindAck);
    if (!bound) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(bound);
}

TEST_F(ProtocolTest, SecondConnectionJoinsTheGroupAndSharesHandles) {
  Raw first(path_);
  first.Send(BindBytes({kNdrContext}));
  rpc::PduHeader header;
  std::vector<std::byte> pdu;
  ASSERT_EQ(first.Next(header, pdu), static_cast<int>(PduType::kBindAck));
  rpc::BindAckPdu ack;
  ASSERT_EQ(rpc::PullBindAck(pdu, ack), rpc::DecodeError::kNone);
  std::vector<std::byte> open_stub;
  rpc::WireWriter w(open_stub);
  rpc::ndr::PushString(w, u"shared");
  first.Send(RequestBytes(2, kOpen, open_stub));
  ASSERT_EQ(first.Next(header, pdu), static_cast<int>(PduType::kResponse));
  // The stub of a response starts at byte 24, after the 16-byte common header and 8 bytes of
  // response fields. Open returns nothing but the handle, so the rest of the PDU is the handle as
  // encoded.
  auto handle = std::vector(pdu.begin() + 24, pdu.end());

  Raw second(path_);
  // Joining by the id from the first bind_ack is what makes the handle known here. With group 0
  // this connection would get a group of its own and Hold would end in kContextMismatch.
  second.Send(BindBytes({kNdrContext}, ack.assoc_group_id));
  ASSERT_EQ(second.Next(), static_cast<int>(PduType::kBindAck));
  auto hold = handle;
  hold.insert(hold.end(), {std::byte{1}, {}, {}, {}, {}, {}, {}, {}});  // want 1, timeout 0
  second.Send(RequestBytes(2, kHold, hold));
  EXPECT_EQ(second.Next(), static_cast<int>(PduType::kResponse));
}

TEST_F(ProtocolTest, MalformedPdusEndInAFaultAndAClose) {
  auto echo = EchoStub(u"x", 1);
  auto request = RequestBytes(7, kEcho, echo);
  // Everything but the type byte remains a valid request, so the type alone decides the outcome.
  auto with_type = [&](uint8_t type) {
    auto bytes = request;
    bytes[2] = std::byte{type};
    return bytes;
  };
  // 3000 characters take 6000 bytes, which fit in one fragment of up to 8000 but exceed the 4280
  // agreed in the bind.
  auto oversized = RequestBytes(7, kEcho, EchoStub(std::u16string(3000, u'y'), 1), 8000);
  auto continuation = request;
  // With only the last-fragment flag set, this is the tail of a call whose beginning was never
  // sent.
  continuation[3] = std::byte{rpc::kFlagLastFrag};
  auto auth = request;
  auth[10] = std::byte{8};
  auto huge_hint = request;
  // Bytes 16 to 19 hold alloc_hint, which becomes 4294967295. That is a limit being exceeded and
  // not a broken PDU, hence kAccessDenied in the table, the status that
  // OversizedReassemblyIsRefused also expects.
  for (int i = 16; i < 20; ++i) huge_hint[i] = std::byte{0xff};
  auto first_only = request;
  first_only[3] = std::byte{rpc::kFlagFirstFrag};
  auto twice = first_only;
  // Both copies are first fragments, so the second opens a call while the first is still waiting
  // for its remainder.
  twice.insert(twice.end(), first_only.begin(), first_only.end());
  auto other_call = first_only;
  auto next = continuation;
  next[12] = std::byte{8};  // call id 8 continues call 7
  other_call.insert(other_call.end(), next.begin(), next.end());
  auto did_not_execute = request;
  // 0x23 is the first and last fragment flags, 0x03, plus DID_NOT_EXECUTE, 0x20, which has a
  // meaning only in a fault.
  did_not_execute[3] = std::byte{0x23};
  struct Case {
    const char* name;
    std::vector<std::byte> bytes;
    Status status;
  } cases[] = {
      {"fragment above the negotiated size", oversized, Status::kProtoError},
      {"continuation without a first fragment", continuation, Status::kProtoError},
      {"new call while one is half received", twice, Status::kProtoError},
      {"continuation of another call id", other_call, Status::kProtoError},
      {"auth trailer", auth, Status::kProtoError},
      {"absurd alloc_hint", huge_hint, Status::kAccessDenied},
      {"request flag DID_NOT_EXECUTE", did_not_execute, Status::kProtoError},
      {"connectionless type", with_type(1), Status::kProtoError},
      {"response from a client", with_type(2), Status::kProtoError},
      {"bind_ack from a client", with_type(12), Status::kProtoError},
      {"auth3", with_type(16), Status::kProtoError},
      {"rts", with_type(20), Status::kProtoError},
      {"unknown type", with_type(99), Status::kProtoError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case closes its association, so each needs a new one.
    auto raw = Bound();
    raw->Send(c.bytes);
    raw->ExpectFault(c.status);
    EXPECT_EQ(raw->Next(), -1);
  }
  // The same request bytes are valid on a bound connection. Before a bind they are answered with a
  // fault, not with a bind_nak.
  Raw unbound(path_);
  unbound.Send(request);
  unbound.ExpectFault(Status::kProtoError);
  EXPECT_EQ(unbound.Next(), -1);
}

TEST_F(ProtocolTest, OversizedReassemblyIsRefused) {
  auto raw = Bound();
  // 1 MiB is the cap; alloc_hint 0 hides the size until the data arrives.
  std::vector<std::byte> stub(1100000);
  // 1,100,000 bytes exceed the cap of 1,048,576 by 51,424, so the limit is crossed some fragments
  // before the end.
  auto bytes = RequestBytes(9, kEcho, stub);
  // Steps from fragment to fragment by the little-endian frag_length at bytes 8 and 9: b8 10 gives
  // 0x10b8, or 4280. The hint has to be cleared in each fragment, as any one left in place could
  // reveal the size early.
  for (size_t at = 0; at < bytes.size();) {
    bytes[at + 16] = bytes[at + 17] = bytes[at + 18] = bytes[at + 19] = std::byte{0};
    at += static_cast<uint8_t>(bytes[at + 8]) | static_cast<uint8_t>(bytes[at + 9]) << 8;
  }
  raw->Send(bytes);
  raw->ExpectFault(Status::kAccessDenied);
  EXPECT_EQ(raw->Next(), -1);
}

TEST_F(ProtocolTest, BadHeadersAndStalledPeersAreDropped) {
  // None of these earns a fault, only a close. The first sends 9 of the 16 header bytes. The
  // second announces 0x30, or 48, bytes and sends 18. The third claims 15, less than the header
  // itself. The fourth is consistent at 24 bytes except for its version.
  struct Case {
    const char* name;
    std::vector<std::byte> bytes;
  } cases[] = {
      {"short header, then silence", bidi::test::Hex("05 00 00 03 10 00 00 00 30")},
      {"frag_length beyond the data", bidi::test::Hex("05 00 00 03 10 00 00 00 30 00 00 00 01 00 00 00 18 00")},
      {"frag_length below 16", bidi::test::Hex("05 00 00 03 10 00 00 00 0f 00 00 00 01 00 00 00")},
      {"version 4", bidi::test::Hex("04 00 00 03 10 00 00 00 18 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00")},
      {"first fragment, then silence", std::vector<std::byte>()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto raw = Bound();
    auto bytes = c.bytes;
    // Empty bytes mark the case built here: a complete request relabelled as a first fragment
    // only, so the server waits for a continuation until its receive timeout.
    if (bytes.empty()) {
      bytes = RequestBytes(3, kEcho, EchoStub(u"x", 1));
      bytes[3] = std::byte{rpc::kFlagFirstFrag};
    }
    raw->Send(bytes);
    EXPECT_EQ(raw->Next(), -1);
  }
  // An unbound peer that never speaks is dropped as well.
  Raw silent(path_);
  EXPECT_EQ(silent.Next(), -1);
}

TEST_F(ProtocolTest, FaultsThatKeepTheAssociation) {
  auto raw = Bound();
  raw->Send(RequestBytes(2, 200, {}));
  // Compared whole and not masked: the fault is a single fragment, 0x03, and says that the call
  // did not execute, 0x20.
  EXPECT_EQ(raw->ExpectFault(Status::kOpRangeError), 0x23);
  // The stub ends before a whole string and the repeat count could be read, so ServeEcho reports
  // bad stub data.
  raw->Send(RequestBytes(3, kEcho, bidi::test::Hex("05 00 00 00 01 00 00 00")));
  raw->ExpectFault(Status::kBadStubData);
  // 28 bytes are a 20-byte handle, want and timeout. The stub decodes in full, so the refusal
  // comes from the handle lookup and not from the decoder.
  raw->Send(RequestBytes(4, kHold, std::vector<std::byte>(28)));  // null handle
  raw->ExpectFault(Status::kContextMismatch);
  // Reused call ids, a cancel and an orphaned half call are all tolerated.
  auto half = RequestBytes(5, kEcho, EchoStub(u"x", 1));
  half[3] = std::byte{rpc::kFlagFirstFrag};
  // The orphaned PDU that follows has to discard this half call. Otherwise the next request would
  // count as a new call while one is half received, which closes the association.
  raw->Send(half);
  raw->Send(bidi::test::Hex("05 00 13 03 10 00 00 00 10 00 00 00 05 00 00 00"));  // orphaned
  raw->Send(bidi::test::Hex("05 00 12 03 10 00 00 00 10 00 00 00 05 00 00 00"));  // co_cancel
  // Call id 4 was already used above and is lower than 5, so neither repeated nor falling ids may
  // be rejected.
  ExpectUsable(*raw, 4);
  ExpectUsable(*raw, 4);
}

TEST_F(ProtocolTest, TinyUnalignedFragmentsAndObjectUuid) {
  auto raw = Bound();
  auto stub = EchoStub(u"fragmented text", 2);
  // Five-byte pieces, as a client with a tiny fragment size sends them.
  std::vector<std::byte> bytes;
  rpc::WireWriter w(bytes);
  // Five-byte pieces cut through integers and characters: the first fragment ends one byte into
  // the second 4-byte integer. The server can only decode after joining the pieces without
  // padding.
  for (size_t at = 0; at < stub.size(); at += 5) {
    size_t piece = std::min<size_t>(5, stub.size() - at);
    // The two conditions are independent, so a stub of five bytes or fewer would carry both flags
    // in its only fragment.
    uint8_t flags = (at == 0 ? rpc::kFlagFirstFrag : 0) |
                    (at + piece == stub.size() ? rpc::kFlagLastFrag : 0);
    // All fragments share one buffer, so each is finished by its own start offset.
    size_t start = rpc::PushHeader(w, PduType::kRequest, flags, 11);
    w.U32(static_cast<uint32_t>(stub.size()));  // the total in every fragment
    w.U16(0);
    w.U16(kEcho);
    w.Bytes(std::span(stub).subspan(at, piece));
    rpc::FinishPdu(w, start);
  }
  raw->Send(bytes);
  rpc::PduHeader header;
  std::vector<std::byte> pdu;
  ASSERT_EQ(raw->Next(header, pdu), static_cast<int>(PduType::kResponse));
  rpc::WireReader r(std::span<const std::byte>(pdu).subspan(24));
  std::optional<std::u16string> units;
  rpc::ndr::PullCountedArray(r, units);
  EXPECT_EQ(units, u"fragmented textfragmented text");

  auto with_object = RequestBytes(12, kEcho, EchoStub(u"o", 1));
  with_object[3] = std::byte{rpc::kFlagsWhole | rpc::kFlagObjectUuid};
  // The object UUID sits between the request fields and the stub, at byte 24, and is announced by
  // the flag set above. A server that ignored the flag would decode these 16 bytes as the start of
  // the string.
  with_object.insert(with_object.begin() + 24, 16, std::byte{0x42});
  // The PDU stays under 256 bytes, so the low byte of frag_length is enough. Left at the old
  // value, the last 16 bytes would be taken for the start of another PDU.
  with_object[8] = static_cast<std::byte>(with_object.size());
  raw->Send(with_object);
  EXPECT_EQ(raw->Next(), static_cast<int>(PduType::kResponse));
}

TEST_F(ProtocolTest, SilentConnectionsHoldingNoHandleAreClosed) {
  constexpr const char* kIdleName = "idle-test";
  // A second server beside the fixture's own, as only this test wants the idle limit. It has to be
  // shut down here, since TearDown knows only server_.
  ServerProcess idle(kIdleName, {"--idle", "300", "--tcp"});
  ASSERT_TRUE(idle.ok());
  const std::string path = *platform::RuntimeObjectPath(kIdleName, "");
  // Both connections bind alike. Only holder goes on to open a handle, so that is the one
  // difference between them when the idle limit strikes.
  Raw holder(path), bare(path);
  for (Raw* raw : {&holder, &bare}) {
    raw->Send(BindBytes({kNdrContext}));
    ASSERT_EQ(raw->Next(), static_cast<int>(PduType::kBindAck));
  }
  std::vector<std::byte> open_stub;
  rpc::WireWriter w(open_stub);
  rpc::ndr::PushString(w, u"held");
  holder.Send(RequestBytes(2, kOpen, open_stub));
  ASSERT_EQ(holder.Next(), static_cast<int>(PduType::kResponse));

  rpc::Client client(kIdleName, kTestSyntax);
  rpc::Client tcp_client("127.0.0.1:" + std::to_string(idle.tcp_port()), kTestSyntax);
  std::optional<std::u16string> units;
  // One call each leaves both clients with an open connection and no handle, ready to be closed as
  // idle.
  for (rpc::Client* each : {&client, &tcp_client}) ASSERT_EQ(Echo(*each, u"a", 1, units), Status::kOk);

  // Waiting for this close also makes sure that the idle limit has really taken effect.
  EXPECT_EQ(bare.Next(), -1);
  // Several idle periods later the connection whose group holds a handle
  // still serves, and a client whose pooled connection was closed makes its
  // next call on a new one: on the Unix socket the send fails before a byte
  // goes out, on TCP the close is seen before use.
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  ExpectUsable(holder, 3);
  for (rpc::Client* each : {&client, &tcp_client}) {
    EXPECT_EQ(Echo(*each, u"b", 1, units), Status::kOk);
    EXPECT_EQ(units, u"b");
  }
  EXPECT_EQ(Shutdown(client), Status::kOk);
  EXPECT_EQ(idle.Wait(), 0);
}

TEST_F(ProtocolTest, OtherUsersAreRefusedBeforeBindOnEitherEndpoint) {
  // Open the directory and socket up so only the peer check stands between
  // another user and the server.
  namespace fs = std::filesystem;
  // Others get only the right to pass through the directory, which is enough to reach a socket by
  // its full path.
  fs::permissions(fs::path(path_).parent_path(), fs::perms::owner_all | fs::perms::others_exec);
  fs::permissions(path_, fs::perms::all);
  // An argument made only of digits is taken as a TCP port, anything else as a socket path. A
  // reset or broken pipe counts as closed, because the server may hang up before the bytes are
  // sent. A timeout is not caught, so a hang prints neither word and fails the comparison.
  std::string script =
      "import socket,sys\n"
      "if sys.argv[1].isdigit():\n"
      "  s=socket.socket(); s.connect(('127.0.0.1', int(sys.argv[1])))\n"
      "else:\n"
      "  s=socket.socket(socket.AF_UNIX); s.connect(sys.argv[1])\n"
      "s.settimeout(20)\n"
      "try:\n"
      "  s.sendall(bytes.fromhex(sys.argv[2])); print('answered' if s.recv(100) else 'closed')\n"
      "except (BrokenPipeError, ConnectionResetError):\n"
      "  print('closed')\n";
  std::string bind_hex;
  for (auto b : BindBytes({kNdrContext})) {
    // Two hex digits and the terminating NUL.
    char buf[3];
    std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned>(b));
    bind_hex += buf;
  }
  const std::string tcp = std::to_string(server_->tcp_port());
  // Changing the user id takes privileges, so the cases using this prefix depend on the test
  // running as root.
  const std::vector<std::string> other_user{"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                            "--clear-groups"};
  // The last case is the control: the same script and bind get an answer under our own user, so
  // "closed" in the others is due to the user and not to the bytes or the endpoint.
  struct Case {
    const char* name;
    std::vector<std::string> as_user;
    std::string endpoint;
    const char* outcome;
  } cases[] = {
      {"OtherUserOnUnixSocket", other_user, path_, "closed"},
      {"OtherUserOnTcp", other_user, tcp, "closed"},
      {"OurUserOnTcp", {}, tcp, "answered"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> command = c.as_user;
    command.insert(command.end(), {"/usr/bin/python3", "-c", script, c.endpoint, bind_hex});
    // The first element is the program and the rest its arguments. That is setpriv when a prefix
    // is present, which then starts python3, or python3 directly.
    const bidi::test::ProgramRun run =
        bidi::test::RunProgram(command.front(), std::vector<std::string>(command.begin() + 1, command.end()));
    EXPECT_EQ(run.out, std::string(c.outcome) + "\n") << run.err;
  }
  fs::permissions(fs::path(path_).parent_path(), fs::perms::owner_all);
}

}  // namespace
}  // namespace bidi::test
