// The instance share block, with the other servers and clients played by real
// processes (share_helper) in a runtime directory of the test's own.
#include "interface/bidi_share.h"
#include "interface/instance_names.h"

#include <gtest/gtest.h>

#include "helper_process.h"

namespace {

using bidi::test::HelperProcessTest;

using BiDiShare = HelperProcessTest;

TEST_F(BiDiShare, NameIsTheLibraryTitleAndTheGuid) {
  struct {
    const char16_t* path;
    const char16_t* name;  // null: no name of its own
  } cases[] = {
      {u"/opt/vendor/LIB.DLL", u"LIB:{01581BEB-3E9F-4a55-9C8B-E3EF66344B5E}"},
      {u"lib/libvxsim.so", u"libvxsim:{01581BEB-3E9F-4a55-9C8B-E3EF66344B5E}"},
      {u"/a/name.with.dots.so", u"name.with.dots:{01581BEB-3E9F-4a55-9C8B-E3EF66344B5E}"},
      {nullptr, nullptr},
  };
  for (const auto& c : cases) {
    CBiDiShare share(kBiDiShareMappingGuid, c.path);
    if (c.name == nullptr) {
      EXPECT_EQ(share.Name(), nullptr);
    } else {
      ASSERT_NE(share.Name(), nullptr);
      EXPECT_EQ(std::u16string(share.Name()), c.name);
    }
    EXPECT_EQ(share.IncrementServerCount(), 1u);  // a block exists in every case
    EXPECT_EQ(share.DecrementServerCount(), 0u);
  }
}

TEST_F(BiDiShare, OverlongTitleFallsBackToTheGuidWithoutAName) {
  const std::u16string path = u"/x/" + std::u16string(256, u'a') + u".so";
  CBiDiShare share(kBiDiShareMappingGuid, path.c_str());
  EXPECT_EQ(share.Name(), nullptr);
  CBiDiShare by_guid(kBiDiShareMappingGuid, nullptr);
  EXPECT_EQ(share.IncrementServerCount(), 1u);
  EXPECT_EQ(by_guid.ServerCount(), 1u);  // the same block
}

TEST_F(BiDiShare, NoGuidMeansNoBlock) {
  CBiDiShare share(nullptr, u"/x/lib.so");
  EXPECT_EQ(share.Name(), nullptr);
  EXPECT_EQ(share.IncrementServerCount(), 0u);
  EXPECT_EQ(share.ServerCount(), 0u);
  EXPECT_EQ(share.ClientCount(), 0u);
  EXPECT_FALSE(share.ResetStaleServerCount());
}

TEST_F(BiDiShare, LibrariesOfOneTitleShareOneBlockAcrossProcesses) {
  std::string line;
  platform::Process first = Helper({"server", "/first/dir/vxlib.so"}, line);
  unsigned tick = 0;
  ASSERT_EQ(std::sscanf(line.c_str(), "claimed=1 servers=1 tick=%u", &tick), 1) << line;
  // Another directory and extension: the same block, and the creator's tick stays.
  CBiDiShare share(kBiDiShareMappingGuid, u"/second/place/vxlib.dll");
  EXPECT_EQ(share.ServerCount(), 1u);
  EXPECT_EQ(share.ReferenceTick(), tick);
  EXPECT_EQ(Finish(first), 0);
  EXPECT_EQ(share.ServerCount(), 0u);
}

TEST_F(BiDiShare, BlockCreatedByAClientKeepsItsValues) {
  std::string line;
  platform::Process client = Helper({"client", "/x/vxlib.so", "2"}, line);
  unsigned tick = 0;
  ASSERT_EQ(std::sscanf(line.c_str(), "clients=2 tick=%u", &tick), 1) << line;
  CBiDiShare server(kBiDiShareMappingGuid, u"/x/vxlib.so");
  EXPECT_EQ(server.ClientCount(), 2u);
  EXPECT_EQ(server.ReferenceTick(), tick);
  EXPECT_EQ(server.ServerCount(), 0u);
  EXPECT_EQ(Finish(client), 0);
}

TEST_F(BiDiShare, BlockEndsWithItsLastHolder) {
  std::string line;
  platform::Process client = Helper({"client", "/x/vxlib.so", "3"}, line);
  EXPECT_EQ(Finish(client), 0);
  CBiDiShare share(kBiDiShareMappingGuid, u"/x/vxlib.so");
  EXPECT_EQ(share.ClientCount(), 0u);  // created afresh
}

TEST_F(BiDiShare, CountsNeverWrapBelowZero) {
  CBiDiShare share(kBiDiShareMappingGuid, u"/x/vxlib.so");
  EXPECT_EQ(share.DecrementServerCount(), 0u);
  EXPECT_EQ(share.DecrementClientCount(), 0u);
  EXPECT_EQ(share.IncrementClientCount(), 1u);
  EXPECT_EQ(share.DecrementClientCount(), 0u);
}

TEST_F(BiDiShare, KilledServerLeavesNoStaleCount) {
  // This process plays a client that keeps the block open throughout.
  CBiDiShare client(kBiDiShareMappingGuid, u"/x/vxlib.so");
  std::string line;
  platform::Process killed = Helper({"server", "/x/vxlib.so"}, line);
  EXPECT_EQ(line.rfind("claimed=1 servers=1 ", 0), 0u) << line;

  // While it lives, its count is real and nobody may reset it.
  CBiDiShare second(kBiDiShareMappingGuid, u"/y/vxlib.so");
  EXPECT_FALSE(second.ResetStaleServerCount());
  EXPECT_EQ(second.ServerCount(), 1u);

  killed.Kill();
  EXPECT_EQ(killed.Wait(), 128 + 9);
  EXPECT_EQ(client.ServerCount(), 1u);  // left behind by the dead server

  EXPECT_TRUE(second.ResetStaleServerCount());
  EXPECT_EQ(second.ServerCount(), 0u);
  EXPECT_EQ(second.IncrementServerCount(), 1u);

  // Now this process is the live server: another one finds the count real.
  platform::Process third = Helper({"server", "/z/vxlib.so"}, line);
  EXPECT_EQ(line.rfind("claimed=0 servers=2 ", 0), 0u) << line;
  EXPECT_EQ(Finish(third), 0);
  EXPECT_EQ(client.ServerCount(), 1u);
}

TEST_F(BiDiShare, ClientCountsOfDeadKeepersAreReset) {
  // This process plays the server; it never holds a client count itself.
  CBiDiShare server(kBiDiShareMappingGuid, u"/x/vxlib.so");
  struct Case {
    const char* name;
    bool killed;  // else the keeper ends without lowering its raises
  } cases[] = {{"Killed", true}, {"EndedWithoutLowering", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string line;
    platform::Process keeper = Helper({"client", "/x/vxlib.so", "2"}, line);
    EXPECT_EQ(line.rfind("clients=2 ", 0), 0u) << line;
    // Backed by a live keeper, even beside a raise of this process.
    CBiDiShare other(kBiDiShareMappingGuid, u"/y/vxlib.so");
    EXPECT_EQ(other.IncrementClientCount(), 3u);
    EXPECT_EQ(other.DecrementClientCount(), 2u);
    EXPECT_FALSE(server.ResetUnbackedClientCount());
    EXPECT_EQ(server.ClientCount(), 2u);

    if (c.killed) {
      keeper.Kill();
      EXPECT_EQ(keeper.Wait(), 128 + 9);
    } else {
      EXPECT_EQ(Finish(keeper), 0);
    }
    EXPECT_EQ(server.ClientCount(), 2u);
    EXPECT_TRUE(server.ResetUnbackedClientCount());
    EXPECT_EQ(server.ClientCount(), 0u);
    EXPECT_FALSE(server.ResetUnbackedClientCount());
  }
}

}  // namespace
