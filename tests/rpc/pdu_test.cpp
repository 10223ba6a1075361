// Golden bytes for every PDU the runtime reads or writes, taken from real
// client captures, plus the header checks and fragmentation of calls.
#include <gtest/gtest.h>

#include "hex.h"
#include "rpc/pdu_bind.h"
#include "rpc/pdu_call.h"
#include "rpc/pdu_header.h"

namespace rpc {
namespace {

using bidi::test::Dump;
using bidi::test::Hex;

// Compares the PDU readers and writers with fixed byte sequences, mostly in both directions: a
// Push function must produce the bytes exactly, and the matching Pull function must recover the
// fields. Damaged copies of the same sequences check which DecodeError comes back, kTruncated for
// missing bytes and kBadHeader or kBadValue for wrong ones. The last test splits a large request
// into fragments and joins them again the way a receiver would, reading each header first to learn
// where its PDU ends.
constexpr SyntaxId kInterface{Uuid::FromString("a4f1db00-ca47-1067-b31f-00dd010662da"), 1, 0};

// A macro, so that a failure is reported at the line of the calling test. Both arguments are used
// twice, so pass variables and not calls with side effects.
#define EXPECT_BYTES(expected, actual) \
  EXPECT_EQ(expected, actual) << "expected:\n" << Dump(expected) << "\nactual:\n" << Dump(actual)

// impacket's bind: one context, NDR only.
const auto kBind = Hex(R"(
  05 00 0b 03 10 00 00 00 48 00 00 00 01 00 00 00  # bind, flags 03, len 72, call 1
  b8 10 b8 10 00 00 00 00                          # max_xmit 4280, max_recv 4280, group 0
  01 00 00 00                                      # 1 context element
  00 00 01 00                                      # p_cont_id 0, 1 transfer syntax
  00 db f1 a4 47 ca 67 10 b3 1f 00 dd 01 06 62 da  # abstract syntax
  01 00 00 00                                      #   v1.0
  04 5d 88 8a eb 1c c9 11 9f e8 08 00 2b 10 48 60  # NDR
  02 00 00 00                                      #   v2.0
)");

// The reference server's bind_ack with a TCP secondary address.
const auto kBindAck = Hex(R"(
  05 00 0c 03 10 00 00 00 3c 00 00 00 01 00 00 00  # bind_ack, len 60, call 1
  b8 10 b8 10 f5 da 63 4d                          # 4280/4280, group 0x4d63daf5
  06 00 34 39 39 39 39 00                          # "49999\0", ends aligned
  01 00 00 00                                      # 1 result
  00 00 00 00                                      # acceptance
  04 5d 88 8a eb 1c c9 11 9f e8 08 00 2b 10 48 60  # NDR
  02 00 00 00
)");

// frag_length covers the whole PDU including its 16-byte header: 16 + 8 + 4 + 4 + 20 + 20 = 72.
TEST(PduHeader, ReadsBindHeader) {
  PduHeader header;
  ASSERT_EQ(PullHeader(kBind, header), DecodeError::kNone);
  EXPECT_EQ(header.type, static_cast<uint8_t>(PduType::kBind));
  EXPECT_EQ(header.flags, kFlagsWhole);
  EXPECT_EQ(header.frag_length, 72);
  EXPECT_EQ(header.auth_length, 0);
  EXPECT_EQ(header.call_id, 1u);
}

// Each row changes a single byte of a good bind: 0 and 1 are the version, 4 is the data
// representation, and 8 is the low byte of frag_length, where 15 is less than the header itself.
TEST(PduHeader, RefusesBadHeaders) {
  struct Case {
    const char* name;
    size_t offset;
    uint8_t value;
    DecodeError error;
  } cases[] = {
      {"version 4", 0, 4, DecodeError::kBadHeader},
      {"minor 2", 1, 2, DecodeError::kBadHeader},
      {"big-endian", 4, 0x00, DecodeError::kBadHeader},
      {"EBCDIC", 4, 0x11, DecodeError::kBadHeader},
      {"frag_length 15", 8, 15, DecodeError::kBadHeader},
  };
  for (const auto& c : cases) {
    auto bytes = kBind;
    bytes[c.offset] = static_cast<std::byte>(c.value);
    PduHeader header;
    EXPECT_EQ(PullHeader(bytes, header), c.error) << c.name;
  }
  PduHeader header;
  // Too few bytes for a header is a different error from a wrong header, so a caller can tell
  // incomplete input from bad input.
  EXPECT_EQ(PullHeader(std::span(kBind).first(15), header), DecodeError::kTruncated);
  // Minor version 1 is accepted alongside 0; the table above shows that 2 is not.
  auto minor1 = kBind;
  minor1[1] = std::byte{1};
  EXPECT_EQ(PullHeader(minor1, header), DecodeError::kNone);
}

TEST(PduBind, PullsImpacketBindAndPushesItBack) {
  BindPdu bind;
  ASSERT_EQ(PullBind(kBind, bind), DecodeError::kNone);
  EXPECT_EQ(bind.max_xmit_frag, 4280);
  EXPECT_EQ(bind.max_recv_frag, 4280);
  EXPECT_EQ(bind.assoc_group_id, 0u);
  ASSERT_EQ(bind.contexts.size(), 1u);
  EXPECT_EQ(bind.contexts[0].id, 0);
  EXPECT_EQ(bind.contexts[0].abstract_syntax, kInterface);
  ASSERT_EQ(bind.contexts[0].transfer_syntaxes.size(), 1u);
  EXPECT_EQ(bind.contexts[0].transfer_syntaxes[0], kNdr20Syntax);

  // Pushing the parsed struct has to give the captured bytes again, so no field may be lost or
  // reordered on the way.
  std::vector<std::byte> out;
  WireWriter w(out);
  PushBind(w, PduType::kBind, 1, bind);
  EXPECT_BYTES(kBind, out);
}

TEST(PduBind, RefusesTruncatedAndPaddedBinds) {
  BindPdu bind;
  // The cuts fall just after the header, in the context count, in the abstract syntax and before
  // the last byte. The header still claims 72 bytes each time.
  for (size_t cut : {17u, 27u, 40u, 71u}) {
    auto bytes = std::vector(kBind.begin(), kBind.begin() + cut);
    EXPECT_EQ(PullBind(bytes, bind), DecodeError::kTruncated) << cut;
  }
  // One byte too many is refused as well, so callers must pass exactly one PDU.
  auto extra = kBind;
  extra.push_back(std::byte{0});
  EXPECT_EQ(PullBind(extra, bind), DecodeError::kBadValue);
  auto no_transfer = kBind;
  // Offset 0x1e holds the number of transfer syntaxes; a context that offers none is invalid.
  no_transfer[0x1e] = std::byte{0};
  EXPECT_EQ(PullBind(no_transfer, bind), DecodeError::kBadValue);
  auto many = kBind;
  many[0x18] = std::byte{200};  // 200 contexts claimed, one present
  EXPECT_EQ(PullBind(many, bind), DecodeError::kTruncated);
}

// The address length counts the NUL, so "49999" is sent as 6. With the two length bytes that makes
// 8, and the result list follows without padding.
TEST(PduBind, PushesAndPullsBindAck) {
  BindAckPdu ack;
  ack.max_xmit_frag = 4280;
  ack.max_recv_frag = 4280;
  ack.assoc_group_id = 0x4d63daf5;
  ack.secondary_address = "49999";
  ack.results.push_back({kResultAcceptance, 0, kNdr20Syntax});
  std::vector<std::byte> out;
  WireWriter w(out);
  PushBindAck(w, PduType::kBindAck, 1, ack);
  EXPECT_BYTES(kBindAck, out);

  BindAckPdu back;
  ASSERT_EQ(PullBindAck(kBindAck, back), DecodeError::kNone);
  EXPECT_EQ(back.assoc_group_id, 0x4d63daf5u);
  EXPECT_EQ(back.secondary_address, "49999");
  ASSERT_EQ(back.results.size(), 1u);
  EXPECT_EQ(back.results[0].transfer_syntax, kNdr20Syntax);
}

TEST(PduBind, EmptySecondaryAddressIsPadded) {
  // alter_context_resp as sent by us and Samba: length 0, two pad bytes, and a
  // rejected NDR64 result with a zero syntax.
  const auto expected = Hex(R"(
    05 00 0f 03 10 00 00 00 38 00 00 00 07 00 00 00  # alter_context_resp, len 56, call 7
    b8 10 b8 10 44 33 22 11                          # group 0x11223344
    00 00 00 00                                      # no secondary address, pad
    01 00 00 00                                      # 1 result
    02 00 02 00                                      # provider rejection, transfer syntaxes
    00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00
    00 00 00 00
  )");
  // The address is left empty; the length field alone ends at offset 26, and two zero bytes bring
  // the result count to 28.
  BindAckPdu ack;
  ack.max_xmit_frag = ack.max_recv_frag = 4280;
  ack.assoc_group_id = 0x11223344;
  ack.results.push_back({kResultProviderRejection, kReasonTransferSyntaxesNotSupported, {}});
  std::vector<std::byte> out;
  WireWriter w(out);
  PushBindAck(w, PduType::kAlterContextResp, 7, ack);
  EXPECT_BYTES(expected, out);
  BindAckPdu back;
  // The same pull function reads both bind_ack and alter_context_resp, which share one layout.
  EXPECT_EQ(PullBindAck(expected, back), DecodeError::kNone);
  EXPECT_TRUE(back.secondary_address.empty());
}

TEST(PduBind, BindAckAddressMustEndInNul) {
  auto bytes = kBindAck;
  // Offset 0x1f is the last of the six address bytes, which start at 0x1a, so this overwrites the
  // NUL.
  bytes[0x1f] = std::byte{'9'};
  BindAckPdu ack;
  EXPECT_EQ(PullBindAck(bytes, ack), DecodeError::kBadValue);
}

// The body is 2 bytes of reason, 1 of version count and 2 of version. That ends at 21, so three
// zero bytes fill the PDU up to 24.
TEST(PduBind, BindNak) {
  const auto expected = Hex(R"(
    05 00 0d 03 10 00 00 00 18 00 00 00 01 00 00 00  # bind_nak, len 24, call 1
    04 00 01 05 00 00 00 00                          # reason 4, 1 version 5.0, pad
  )");
  std::vector<std::byte> out;
  WireWriter w(out);
  PushBindNak(w, 1, kNakProtocolVersionNotSupported);
  EXPECT_BYTES(expected, out);
  uint16_t reason = 0;
  EXPECT_EQ(PullBindNak(expected, reason), DecodeError::kNone);
  EXPECT_EQ(reason, 4);
}

// The flags are passed in separately from the bytes, so the same request can be read both ways: 24
// stub bytes without an object, or 16 for the object and 8 for the stub.
TEST(PduCall, PullsRequestWithAndWithoutObject) {
  const auto request = Hex(R"(
    05 00 00 03 10 00 00 00 30 00 00 00 03 00 00 00  # request, len 48, call 3
    18 00 00 00 00 00 03 00                          # alloc_hint 24, ctx 0, opnum 3
    00 00 00 00 ee 22 35 38 8b 4f e7 41 ab b4 d1 06 f2 39 6e 61
    01 00 00 00
  )");
  RequestPdu pdu;
  ASSERT_EQ(PullRequest(request, kFlagsWhole, pdu), DecodeError::kNone);
  EXPECT_EQ(pdu.alloc_hint, 24u);
  EXPECT_EQ(pdu.opnum, 3);
  EXPECT_FALSE(pdu.has_object);
  EXPECT_EQ(pdu.stub.size(), 24u);
  // With PFC_OBJECT_UUID the first 16 stub bytes are the object.
  ASSERT_EQ(PullRequest(request, kFlagsWhole | kFlagObjectUuid, pdu), DecodeError::kNone);
  EXPECT_TRUE(pdu.has_object);
  EXPECT_EQ(pdu.stub.size(), 8u);
  // 30 bytes leave only 6 after the fixed fields, too few for the object. 23 bytes cut into the
  // opnum, so that read fails even without one.
  EXPECT_EQ(PullRequest(std::span(request).first(30), kFlagsWhole | kFlagObjectUuid, pdu),
            DecodeError::kTruncated);
  EXPECT_EQ(PullRequest(std::span(request).first(23), kFlagsWhole, pdu), DecodeError::kTruncated);
}

TEST(PduCall, PushesHandleResponse) {
  const auto expected = Hex(R"(
    05 00 02 03 10 00 00 00 2c 00 00 00 01 00 00 00  # response, len 44, call 1
    14 00 00 00 00 00 00 00                          # alloc_hint 20, ctx 0, cancel 0
    00 00 00 00 ee 22 35 38 8b 4f e7 41 ab b4 d1 06 f2 39 6e 61
  )");
  std::vector<std::byte> out;
  WireWriter w(out);
  // The stub begins after the 16-byte header and 8 bytes of response fields. 20 bytes fit easily
  // within 4280, so one fragment carries both the first and the last flag.
  PushResponse(w, 1, 0, std::span(expected).subspan(24), 4280);
  EXPECT_BYTES(expected, out);
  ResponsePdu back;
  ASSERT_EQ(PullResponse(expected, back), DecodeError::kNone);
  EXPECT_EQ(back.alloc_hint, 20u);
  EXPECT_EQ(back.stub.size(), 20u);
}

// A call that returns nothing still needs an answer, so an empty stub must produce one PDU with
// both flags set, not none.
TEST(PduCall, EmptyResponseIsOneFragment) {
  const auto expected = Hex(R"(
    05 00 02 03 10 00 00 00 18 00 00 00 09 00 00 00  # response, len 24, call 9
    00 00 00 00 02 00 00 00                          # alloc_hint 0, ctx 2
  )");
  std::vector<std::byte> out;
  WireWriter w(out);
  PushResponse(w, 9, 2, {}, 4280);
  EXPECT_BYTES(expected, out);
}

TEST(PduCall, PushesFaults) {
  const auto mismatch = Hex(R"(
    05 00 03 03 10 00 00 00 20 00 00 00 03 00 00 00  # fault, len 32, call 3
    18 00 00 00 00 00 00 00                          # alloc_hint 24, ctx 0, cancel 0, flags 0
    1a 00 00 1c 00 00 00 00                          # context mismatch, reserved
  )");
  std::vector<std::byte> out;
  WireWriter w(out);
  PushFault(w, 3, 0, Status::kContextMismatch, false);
  EXPECT_BYTES(mismatch, out);

  // The buffer is emptied so that out[3] below is the flags byte of the second fault and not of
  // the first.
  out.clear();
  WireWriter w2(out);
  PushFault(w2, 5, 1, Status::kOpRangeError, true);
  EXPECT_EQ(out[3], std::byte{0x23});  // FIRST | LAST | DID_NOT_EXECUTE
  FaultPdu fault;
  ASSERT_EQ(PullFault(out, fault), DecodeError::kNone);
  EXPECT_EQ(fault.status, 0x1c010002u);
  EXPECT_EQ(fault.context_id, 1);
}

// Stub bytes 0, 1, 2, ... so every piece shows where it came from.
static std::vector<std::byte> Counting(size_t n) {
  std::vector<std::byte> out(n);
  // The cast wraps every 256 bytes, so the second fragment's first byte, number 1408, holds 128.
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<std::byte>(i);
  return out;
}

TEST(PduCall, FragmentsLargeStubs) {
  // 1432-byte fragments carry 1408 stub bytes (1408 = 1432 - 24, a multiple of 8).
  EXPECT_EQ(FragmentPayload(1432), 1408u);
  EXPECT_EQ(FragmentPayload(4280), 4256u);
  EXPECT_EQ(FragmentPayload(5840), 5816u);
  // 3000 bytes split into 1408 + 1408 + 184, which gives a first, a middle and a last fragment.
  auto stub = Counting(3000);
  std::vector<std::byte> out;
  WireWriter w(out);
  PushRequest(w, 4, 1, 7, stub, 1432);

  std::span<const std::byte> rest(out);
  std::vector<std::byte> joined;
  std::vector<uint8_t> flags;
  std::vector<uint32_t> hints;
  while (!rest.empty()) {
    PduHeader header;
    // An ASSERT, because a header that cannot be read gives no length to move on by.
    ASSERT_EQ(PullHeader(rest, header), DecodeError::kNone);
    ASSERT_LE(header.frag_length, 1432);
    RequestPdu request;
    // The slice hands over exactly one PDU, since bytes of the next fragment would otherwise be
    // taken as part of this one.
    ASSERT_EQ(PullRequest(rest.first(header.frag_length), header.flags, request), DecodeError::kNone);
    EXPECT_EQ(request.opnum, 7);
    EXPECT_EQ(request.context_id, 1);
    EXPECT_EQ(header.call_id, 4u);
    flags.push_back(header.flags);
    hints.push_back(request.alloc_hint);
    joined.insert(joined.end(), request.stub.begin(), request.stub.end());
    rest = rest.subspan(header.frag_length);
  }
  EXPECT_EQ(flags, (std::vector<uint8_t>{kFlagFirstFrag, 0, kFlagLastFrag}));
  // Each hint is the number of stub bytes still to come, this fragment included: 3000, then 3000 -
  // 1408 = 1592, then 184.
  EXPECT_EQ(hints, (std::vector<uint32_t>{3000, 1592, 184}));
  EXPECT_EQ(joined, stub);
}

}  // namespace
}  // namespace rpc
