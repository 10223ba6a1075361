// IBiDiServer messages against the bytes of captured calls (impacket client,
// reference server): every golden stub is pulled into the expected message,
// and the message pushed gives the stub back (with our zero padding in place
// of the client's pad garbage).
#include "interface/message.h"

#include <gtest/gtest.h>

#include <cstring>

#include "rpc/hex.h"

namespace bidi_interface {
namespace {

using bidi::test::Dump;
using bidi::test::Hex;

// The handle the reference server returned in the capture.
rpc::ContextHandle CapturedHandle() {
  // Only the uuid is filled in. The bytes are copied in wire order, so the first one on the wire,
  // ee, is also the first in memory.
  rpc::ContextHandle handle;
  auto bytes = Hex("ee 22 35 38 8b 4f e7 41 ab b4 d1 06 f2 39 6e 61");
  std::memcpy(handle.uuid.bytes.data(), bytes.data(), 16);
  return handle;
}

// Twenty bytes: a four-byte field of zeros, then the same sixteen bytes as in CapturedHandle. The
// two have to be changed together, or the expected messages no longer match the stubs.
const char kHandleHex[] = "00 00 00 00 ee 22 35 38 8b 4f e7 41 ab b4 d1 06 f2 39 6e 61";

// One captured stub and the message it stands for. The request flag picks the in or the out half
// of the procedure's layout, and an empty "ours" means that Push must reproduce "wire" byte for
// byte.
struct Golden {
  const char* name;
  Op op;
  bool request;
  std::string wire;      // as captured
  std::string ours;      // as we write it, when it differs (padding)
  Message message;
};

// Message values are listed as handles, strings, integers and the optional counted text. Strings
// carry their terminator in the wire count but not in the message: /tmp/test.ppd has 13 characters
// and a count of 14. Padding appears where the next four-byte field would be misaligned: in
// OpenRequest the first string ends at byte 12 + 28 = 40, the second at 40 + 12 + 30 = 82, so two
// bytes bring the third to 84.
std::vector<Golden> Goldens() {
  // A std::string, so that the rows can append to it. Some add digits with no space between, so
  // Hex has to read digits in pairs, and it has to skip text from # to the end of the line.
  std::string handle = kHandleHex;
  return {
      {"OpenRequest", Op::kBiDiOpen, true,
       "0e 00 00 00 00 00 00 00 0e 00 00 00  # ppdPath max, offset, actual\n"
       "2f 00 74 00 6d 00 70 00 2f 00 74 00 65 00 73 00\n"
       "74 00 2e 00 70 00 70 00 64 00 00 00  # /tmp/test.ppd NUL\n"
       "0f 00 00 00 00 00 00 00 0f 00 00 00  # deviceAddress\n"
       "75 00 73 00 62 00 3a 00 2f 00 2f 00 46 00 61 00\n"
       "6b 00 65 00 2f 00 4f 00 6e 00 65 00 00 00  # usb://Fake/One NUL\n"
       "ab ab                                 # pad, client garbage\n"
       "04 00 00 00 00 00 00 00 04 00 00 00  # vpSelector\n"
       "76 00 70 00 30 00 00 00              # vp0 NUL\n",
       "0e 00 00 00 00 00 00 00 0e 00 00 00 2f 00 74 00 6d 00 70 00 2f 00 74 00 65 00 73 00\n"
       "74 00 2e 00 70 00 70 00 64 00 00 00 0f 00 00 00 00 00 00 00 0f 00 00 00\n"
       "75 00 73 00 62 00 3a 00 2f 00 2f 00 46 00 61 00 6b 00 65 00 2f 00 4f 00 6e 00 65 00 00 00\n"
       "00 00  # our pad\n"
       "04 00 00 00 00 00 00 00 04 00 00 00 76 00 70 00 30 00 00 00\n",
       {{}, {u"/tmp/test.ppd", u"usb://Fake/One", u"vp0"}, {}, {}}},
      {"OpenResponse", Op::kBiDiOpen, false, handle, "", {{CapturedHandle()}, {}, {}, {}}},
      {"CloseResponse", Op::kBiDiClose, false,
       "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", "",
       {{rpc::ContextHandle{}}, {}, {}, {}}},
      {"RequestResponse", Op::kBiDiRequest, false, "", "", {}},
      {"GetDataRequest", Op::kBiDiGetData, true, handle + " 01 00 00 00  # mask 1", "",
       {{CapturedHandle()}, {}, {1}, {}}},
      {"GetDataResponse", Op::kBiDiGetData, false,
       "0e 00 00 00  # count 14\n"
       "00 00 02 00  # referent id\n"
       "0e 00 00 00  # max_count\n"
       "2a 00 44 00 75 00 70 00 6c 00 65 00 78 00 00 00\n"
       "4e 00 6f 00 6e 00 65 00 00 00 00 00  # *Duplex NUL None NUL NUL\n"
       "00 00 00 00  # return 0\n",
       "", {{}, {}, {0}, std::u16string(u"*Duplex\0None\0\0", 14)}},
      {"DiscoverRequest", Op::kBiDiDiscover, true,
       handle +
           "01 00 00 00 00 00 00 00 01 00 00 00 00 00 ab ab  # empty text + pad\n"
           "01 00 00 00 00 00 00 00 01 00 00 00 00 00 bf bf  # empty text + pad\n"
           "00 00 00 00  # value 0\n",
       handle +
           "01 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00\n"
           "01 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00\n"
           "00 00 00 00\n",
       {{CapturedHandle()}, {u"", u""}, {0}, {}}},
      {"DiscoverNullResponse", Op::kBiDiDiscover, false,
       "00 00 00 00  00 00 00 00  00 00 00 00  # count 0, null pointer, return 0", "",
       {{}, {}, {0}, std::nullopt}},
      {"StartGetPPDRequestEndsUnaligned", Op::kBiDiStartGetPPD, true,
       handle +
           "04 00 00 00 00 00 00 00 04 00 00 00 2f 00 61 00 62 00 00 00  # /ab NUL\n"
           "",
       "", {{CapturedHandle()}, {u"/ab"}, {}, {}}},
      {"IsConnectedToResponse", Op::kBiDiIsConnectedTo, false, "01 00 00 00", "",
       {{}, {}, {1}, {}}},
  };
}

TEST(MessageTest, GoldenStubsPullAndPush) {
  for (const auto& golden : Goldens()) {
    SCOPED_TRACE(golden.name);
    const Layout& layout = LayoutOf(golden.op);
    auto params = golden.request ? layout.in : layout.out;
    auto wire = Hex(golden.wire);
    Message pulled;
    // Fatal, so the first stub that cannot be pulled ends the whole test and later rows are not
    // tried. A wrong value or wrong pushed bytes only mark the row as failed.
    ASSERT_TRUE(Pull(params, wire, pulled));
    EXPECT_EQ(pulled, golden.message);

    std::vector<std::byte> pushed;
    // Pushes the golden message and not the pulled one, so that an error in Pull cannot be
    // cancelled out by a matching one in Push.
    ASSERT_TRUE(Push(params, golden.message, pushed));
    // RequestResponse has both texts empty, which falls back to the equally empty wire and expects
    // an empty stub.
    auto expected = golden.ours.empty() ? wire : Hex(golden.ours);
    EXPECT_EQ(pushed, expected) << "pushed:\n" << Dump(pushed) << "\nexpected:\n" << Dump(expected);
  }
}

TEST(MessageTest, BadStubsFail) {
  std::string handle = kHandleHex;
  // Each row breaks one rule of a request. Strings start with max, offset and actual count: actual
  // 2 above max 1, an offset of 1, an actual count of 0 and a last unit other than NUL are all
  // refused. StringRunsPastStub claims 0x7fffffff units with a single one behind it, so the length
  // has to be checked against the bytes left before anything is read. OpenWithTwoStrings is well
  // formed but ends before the third string.
  struct Case {
    const char* name;
    Op op;
    std::string wire;
  } cases[] = {
      {"Empty", Op::kBiDiGetData, ""},
      {"HandleCut", Op::kBiDiIsConnected, "00 00 00 00 ee 22 35"},
      {"MaskMissing", Op::kBiDiGetData, handle},
      {"StringActualAboveMax", Op::kBiDiIsConnectedTo, handle + "01 00 00 00 00 00 00 00 02 00 00 00 41 00 00 00"},
      {"StringNonZeroOffset", Op::kBiDiIsConnectedTo, handle + "02 00 00 00 01 00 00 00 01 00 00 00 00 00"},
      {"StringActualZero", Op::kBiDiIsConnectedTo, handle + "01 00 00 00 00 00 00 00 00 00 00 00"},
      {"StringWithoutNul", Op::kBiDiIsConnectedTo, handle + "01 00 00 00 00 00 00 00 01 00 00 00 41 00"},
      {"StringRunsPastStub", Op::kBiDiIsConnectedTo, handle + "ff ff ff 7f 00 00 00 00 ff ff ff 7f 41 00"},
      {"SecondTextMissing", Op::kBiDiStartDiscover, handle + "01 00 00 00 00 00 00 00 01 00 00 00 00 00"},
      {"OpenWithTwoStrings", Op::kBiDiOpen,
       "01 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 01 00 00 00 00 00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Message message;
    EXPECT_FALSE(Pull(LayoutOf(c.op).in, Hex(c.wire), message));
  }

  // Replies to kBiDiGetData: count, pointer, array and return value. The rows have count 1 against
  // max_count 2, a count of -1, 16 units claimed (32 bytes) with two bytes present, and a null
  // array of count 0 with no return value after it.
  struct ResponseCase {
    const char* name;
    std::string wire;
  } responses[] = {
      {"MaxCountDiffers", "01 00 00 00 00 00 02 00 02 00 00 00 41 00 42 00 00 00 00 00"},
      {"NegativeCount", "ff ff ff ff 00 00 02 00 ff ff ff ff"},
      {"ArrayRunsPastStub", "10 00 00 00 00 00 02 00 10 00 00 00 41 00"},
      {"ReturnMissing", "00 00 00 00 00 00 00 00"},
  };
  for (const auto& c : responses) {
    SCOPED_TRACE(c.name);
    Message message;
    EXPECT_FALSE(Pull(LayoutOf(Op::kBiDiGetData).out, Hex(c.wire), message));
  }
}

TEST(MessageTest, PushRefusesMissingValues) {
  std::vector<std::byte> stub;
  EXPECT_FALSE(Push(LayoutOf(Op::kBiDiOpen).in, Message{{}, {u"a", u"b"}, {}, {}}, stub));
  // The handle is there and only the mask is missing, so a Push that wrote as it went would leave
  // twenty bytes behind. The check below requires that a refused message adds nothing to the stub.
  EXPECT_FALSE(Push(LayoutOf(Op::kBiDiGetData).in, Message{{rpc::ContextHandle{}}, {}, {}, {}}, stub));
  EXPECT_TRUE(stub.empty());
}

TEST(MessageTest, EveryProcedureRoundTrips) {
  // Holds enough handles, strings and integers for any procedure; Push takes what the layout names
  // and ignores the rest. A layout that needs more would fail the first assertion below until this
  // message is extended.
  Message full{{CapturedHandle()}, {u"first", u"second \u00e9", u"third"}, {7, -1}, u"a\0b"};
  for (std::size_t op = 0; op < kProcedureCount; ++op) {
    SCOPED_TRACE(op);
    // The cast relies on the Op values running from 0 to kProcedureCount - 1 without gaps.
    const Layout& layout = LayoutOf(static_cast<Op>(op));
    for (auto params : {layout.in, layout.out}) {
      std::vector<std::byte> stub;
      ASSERT_TRUE(Push(params, full, stub));
      Message back;
      ASSERT_TRUE(Pull(params, stub, back));
      std::vector<std::byte> again;
      ASSERT_TRUE(Push(params, back, again));
      // Stubs are compared, not messages: values the layout does not name never reach the wire, so
      // "back" may hold fewer than "full".
      EXPECT_EQ(again, stub);
    }
  }
}

}  // namespace
}  // namespace bidi_interface
