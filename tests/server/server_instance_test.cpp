// One server per library file title, with every server a real process
// (share_helper instance) binding copies of the real simulated library.
#include "server/server_instance.h"
#include "interface/instance_names.h"

#include <gtest/gtest.h>

#include "helper_process.h"

namespace {

using bidi::test::HelperProcessTest;

// Checks how servers share one block of counts per library title, using helper processes that
// print whether they bound the library and how many servers are counted. Copies in separate
// directories keep the same file name and therefore the same title. Closing a helper's input lets
// it end and give its count back, whereas killing it does not.
class ServerInstanceTest : public HelperProcessTest {
 protected:
  // A copy of libvxsim.so at where/libvxsim.so in the scratch directory.
  std::string CopyLibrary(const std::string& where) {
    return scratch_.Copy(VXSIM_LIBRARY_PATH, where + "/libvxsim.so").string();
  }
};

// The second helper is counted but binds nothing, because the first already serves the title.
// Ending them in turn takes the count from 2 to 1 to 0.
TEST_F(ServerInstanceTest, SecondServerOfTheSameTitleLoadsNothing) {
  std::string line;
  platform::Process first = Helper({"instance", CopyLibrary("a")}, line);
  EXPECT_EQ(line, "library=1 servers=1");
  platform::Process second = Helper({"instance", CopyLibrary("b")}, line);
  EXPECT_EQ(line, "library=0 servers=2");
  EXPECT_EQ(Finish(second), 0);
  // The directory in this path does not matter: the client reaches the same block through the
  // title.
  CBiDiShare client(kBiDiShareMappingGuid, u"/elsewhere/libvxsim.so");
  EXPECT_EQ(client.ServerCount(), 1u);
  EXPECT_EQ(Finish(first), 0);
  EXPECT_EQ(client.ServerCount(), 0u);
}

TEST_F(ServerInstanceTest, KilledServerDoesNotBlockTheNext) {
  const std::string library = CopyLibrary("a");
  CBiDiShare client(kBiDiShareMappingGuid, u"/elsewhere/libvxsim.so");  // keeps the block
  std::string line;
  platform::Process killed = Helper({"instance", library}, line);
  EXPECT_EQ(line, "library=1 servers=1");
  killed.Kill();
  killed.Wait();
  // The killed process had no chance to lower the count, so it still reads 1. The next server must
  // report 1 and not 2, which shows that the stale count was dropped.
  EXPECT_EQ(client.ServerCount(), 1u);
  platform::Process next = Helper({"instance", library}, line);
  EXPECT_EQ(line, "library=1 servers=1");
  EXPECT_EQ(Finish(next), 0);
}

// Both a missing file and a library lacking an entry point give library=0, yet the process is
// still counted until it finishes.
TEST_F(ServerInstanceTest, UnusableLibraryIsCountedButNotBound) {
  const std::string cases[] = {"/nonexistent/libvxsim.so", INCOMPLETE_DEVICE_PATH};
  for (const std::string& library : cases) {
    SCOPED_TRACE(library);
    std::string line;
    platform::Process server = Helper({"instance", library}, line);
    EXPECT_EQ(line, "library=0 servers=1");
    EXPECT_EQ(Finish(server), 0);
  }
}

}  // namespace
