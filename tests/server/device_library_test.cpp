// Binding the device library: the real simulated library binds and works
// through the resolved table; a library missing one entry point, or a file
// that is no library, is refused.
#include "server/device_library.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "sim_harness.h"
#include "support/scratch_dir.h"
#include "support/source_tree.h"

namespace {

using bidi::test::Wide;

// Binds a private copy of the simulated library configured with `config`.
std::unique_ptr<DeviceLibrary> LoadCopy(bidi::test::SimHarness& sim, const std::string& config) {
  // The configuration is written before the copy is loaded, so the library's first call already
  // finds it. A refused library comes back as null, which is why the callers assert on the pointer
  // before they use it.
  sim.UseConfig(config);
  return DeviceLibrary::Load(Wide(sim.LibraryCopy()).c_str());
}

// Walks the resolved table in the order the library's state needs: Initialize sets up the context,
// Connect fills the device block through it, and every later call takes both. The list is freed
// before Disconnect, and Terminate comes last because it ends the context.
TEST(DeviceLibrary, BindsTheSimulatedLibrary) {
  // The library runs inside this process, so setenv reaches it; the final 1 replaces a value
  // inherited from the caller's environment.
  setenv("VXSIM_CONFIG", bidi::test::SourcePath("tests/fixtures/sim/printer.conf").c_str(), 1);
  std::unique_ptr<DeviceLibrary> library = DeviceLibrary::Load(Wide(VXSIM_LIBRARY_PATH).c_str());
  ASSERT_NE(library, nullptr);
  const VXEntryPoints& vx = library->entries();
  std::intptr_t context = 0;
  ASSERT_EQ(vx.Initialize(&context), 0);
  VXDeviceBlock device{};
  ASSERT_EQ(vx.Connect(&context, u"192.0.2.10", &device), 0);
  VXObList features(kVXListBlockSize);
  ASSERT_EQ(vx.GetFeaturesList(&context, &device, &features, 0), 0);
  EXPECT_EQ(features.GetCount(), 4);
  // GetNext hands back the entry at the position as an untyped pointer, hence the cast to
  // VXKeyVal. Starting from the head position, it yields the first feature.
  VXObList::Position head = features.GetHeadPosition();
  EXPECT_EQ(std::u16string(static_cast<VXKeyVal*>(features.GetNext(head))->key), u"Page Size");
  EXPECT_EQ(vx.FreeFeaturesList(&context, &device, &features), 0);
  VXEmailNotification mail;
  EXPECT_EQ(vx.GetEMailNotifyInfo(&context, &device, &mail, 0), 0);
  EXPECT_EQ(mail.ready, 1);
  EXPECT_EQ(vx.Disconnect(&context, &device), 0);
  EXPECT_EQ(vx.Terminate(&context), 0);
  unsetenv("VXSIM_CONFIG");
}

// Each path fails for a different reason, yet Load answers null for all of them. The null pointer
// is tried apart from the table because a std::u16string cannot be built from it.
TEST(DeviceLibrary, RefusesWhatCannotServe) {
  const bidi::test::ScratchDir dir;
  // The file exists and can be read, so its refusal comes from its contents and not from a missing
  // path.
  const std::filesystem::path scratch = dir.Write("libnot.so", "not a shared object\n");
  // 0xdc00 is a low surrogate with no high one before it, so the text is not valid UTF-16; the
  // closing 0 ends the string.
  const char16_t lone_surrogate[] = {u'/', 0xdc00, 0};
  struct {
    const char* what;
    std::u16string path;
  } cases[] = {
      {"one entry point missing", Wide(INCOMPLETE_DEVICE_PATH)},
      {"no such file", u"/nonexistent/libvxsim.so"},
      {"not a shared object", Wide(scratch)},
      {"not a valid file name", lone_surrogate},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DeviceLibrary::Load(c.path.c_str()), nullptr);
  }
  EXPECT_EQ(DeviceLibrary::Load(nullptr), nullptr);
}

// The first two initialisations fail and the third works. The fourth call is answered from the
// kept state, so four calls to EnsureInitialised leave three entries in the log.
TEST(DeviceLibrary, FailedInitialisationIsRetriedSuccessIsKept) {
  bidi::test::SimHarness sim;
  std::unique_ptr<DeviceLibrary> library =
      LoadCopy(sim, "log calls.log\nfail VXServerInitialize 2\n");
  ASSERT_NE(library, nullptr);
  EXPECT_FALSE(library->EnsureInitialised());
  EXPECT_FALSE(library->EnsureInitialised());
  EXPECT_FALSE(library->initialised());
  EXPECT_TRUE(library->EnsureInitialised());
  EXPECT_TRUE(library->EnsureInitialised());
  EXPECT_NE(*library->context(), 0);
  const std::string log = sim.dir() + "calls.log";
  EXPECT_EQ(bidi::test::CountCalls(log, "VXServerInitialize"), 3u);

  EXPECT_TRUE(library->Terminate());
  EXPECT_FALSE(library->initialised());
  EXPECT_EQ(*library->context(), 0);
  // The context is already gone, so this second Terminate answers false without reaching the
  // library; the log still holds one call.
  EXPECT_FALSE(library->Terminate());
  EXPECT_EQ(bidi::test::CountCalls(log, "VXServerTerminate"), 1u);
}

TEST(DeviceLibrary, UnloadingTerminatesAnInitialisedContext) {
  bidi::test::SimHarness sim;
  std::unique_ptr<DeviceLibrary> library = LoadCopy(sim, "log calls.log\n");
  ASSERT_NE(library, nullptr);
  ASSERT_TRUE(library->EnsureInitialised());
  // Destroying the object is what terminates the context, so the log can only be checked after
  // this line.
  library.reset();
  EXPECT_EQ(bidi::test::CountCalls(sim.dir() + "calls.log", "VXServerTerminate"), 1u);
}

// The configured wait draws out the first initialisation so that the other threads arrive while it
// runs. All four must see success, but the library may be called once only.
TEST(DeviceLibrary, ConcurrentCallersInitialiseOnce) {
  bidi::test::SimHarness sim;
  std::unique_ptr<DeviceLibrary> library =
      LoadCopy(sim, "log calls.log\nwait VXServerInitialize 50\n");
  ASSERT_NE(library, nullptr);
  std::vector<std::thread> callers;
  for (int i = 0; i < 4; ++i) {
    callers.emplace_back([&] { EXPECT_TRUE(library->EnsureInitialised()); });
  }
  // The threads use the library by reference, so they have to end before it is destroyed and
  // before the log is counted.
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(bidi::test::CountCalls(sim.dir() + "calls.log", "VXServerInitialize"), 1u);
}

}  // namespace
