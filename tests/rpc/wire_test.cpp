// The sticky-error reader, the writer's alignment and UUID text parsing.
#include <gtest/gtest.h>

#include "hex.h"
#include "rpc/uuid.h"
#include "rpc/wire_reader.h"
#include "rpc/wire_writer.h"

namespace rpc {
namespace {

TEST(WireReader, ErrorIsSticky) {
  const auto bytes = bidi::test::Hex("01 02 03 04 05");
  WireReader r(bytes);
  EXPECT_EQ(r.U32(), 0x04030201u);
  EXPECT_EQ(r.U16(), 0u);  // one byte left
  EXPECT_FALSE(r.Ok());
  EXPECT_EQ(r.U8(), 0u);  // still failed, position kept
  EXPECT_EQ(r.Position(), 4u);
}

TEST(WireReader, AlignAndHugeCounts) {
  const auto bytes = bidi::test::Hex("01 00 00 00 00 00 00 00");
  WireReader r(bytes);
  r.U8();
  r.Align(4);
  EXPECT_EQ(r.Position(), 4u);
  EXPECT_TRUE(r.Bytes(SIZE_MAX).empty());
  EXPECT_FALSE(r.Ok());
  WireReader end(std::span<const std::byte>(bytes).first(5));
  end.U8();
  end.U8();
  end.Align(8);  // padding past the end
  EXPECT_FALSE(end.Ok());
}

TEST(WireWriter, AlignsFromItsOwnStart) {
  std::vector<std::byte> out(3);
  out.reserve(16);  // keeps g++ 12 -O2 from a false -Warray-bounds on the growth path
  WireWriter w(out);
  w.U8(1);
  w.Align(4);
  w.U16(0x0302);
  EXPECT_EQ(out, bidi::test::Hex("00 00 00  01 00 00 00  02 03"));
}

TEST(Uuid, ParsesTextIntoWireOrder) {
  auto uuid = Uuid::FromString("a4f1db00-ca47-1067-b31f-00dd010662da");
  EXPECT_EQ(std::vector(uuid.bytes.begin(), uuid.bytes.end()),
            bidi::test::Hex("00 db f1 a4 47 ca 67 10 b3 1f 00 dd 01 06 62 da"));
  EXPECT_EQ(Uuid::FromString("A4F1DB00-CA47-1067-B31F-00DD010662DA"), uuid);
  for (const char* bad : {"", "a4f1db00ca47-1067-b31f-00dd010662da0",
                          "a4f1db00-ca47-1067-b31f-00dd010662dg"})
    EXPECT_TRUE(Uuid::FromString(bad).IsNil()) << bad;
  EXPECT_FALSE(Uuid::Random().IsNil());
  EXPECT_NE(Uuid::Random(), Uuid::Random());
}

}  // namespace
}  // namespace rpc
