// Named shared blocks and mutexes across real processes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/named_mutex.h"
#include "platform/process.h"
#include "platform/shared_block.h"
#include "support/scratch_dir.h"
#include "support/child_process.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Every test gets its own runtime directory, inherited by the helpers.
class NamedObjects : public ::testing::Test {
 protected:
  // The directory is set before the test body runs, because objects opened in this process and
  // helpers started later must look up names in the same place.
  void SetUp() override { dir_ = scratch_.UseAsRuntimeDir("run"); }

  // Starts the helper with \p arguments and returns it once it printed
  // \p ready_line (whose text is stored in \p first_line when given).
  static Process Helper(const std::vector<std::string>& arguments,
                        std::string* first_line = nullptr, const SpawnOptions& extra = {}) {
    std::string line;
    std::optional<Process> child = bidi::test::StartAndHear(BIDI_PLATFORM_HELPER, arguments, line, extra);
    EXPECT_FALSE(line.empty());
    if (first_line != nullptr) *first_line = line;
    // The process handle moves out of the local optional, so the caller owns the child. Helpers
    // that wait for end of input stay alive until the test calls CloseInput or Kill.
    return std::move(*child);
  }

  bidi::test::ScratchDir scratch_{"platform-named"};
  fs::path dir_;
};

// Colon and braces make this more than a plain word, and it reaches the helpers unchanged as a
// command line argument.
static const char kName[] = "LIB:{01581BEB-3E9F-4a55-9C8B-E3EF66344B5E}";

TEST_F(NamedObjects, SecondOpenerSeesCreatorsValues) {
  std::string line;
  // The helper prints the words before it stores its arguments, so the creator reports zeros.
  // 4000000000 is above the signed 32-bit maximum of 2147483647, which shows that the words are
  // kept as unsigned values.
  Process creator = Helper({"open-block", kName, "7", "8", "4000000000"}, &line);
  EXPECT_EQ(line, "created=1 0 0 0");
  // The helper says "ready" only after its stores. Opening the block before reading this line
  // could still find zeros.
  EXPECT_EQ(creator.ReadLine(), "ready");

  Result<SharedBlock> block = SharedBlock::Open(kName);
  ASSERT_TRUE(block.ok());
  EXPECT_FALSE(block->created());
  EXPECT_EQ(block->Load(0), 7u);
  EXPECT_EQ(block->Load(1), 8u);
  EXPECT_EQ(block->Load(2), 4000000000u);
  // Writing from this side checks the other direction: the next helper gets no values to store and
  // must report the 9.
  block->Store(0, 9);

  Process second = Helper({"open-block", kName}, &line);
  EXPECT_EQ(line, "created=0 9 8 4000000000");

  // The creator leaves; the block lives on while others hold it.
  creator.CloseInput();
  // Waiting for the exit ensures that the creator has let go before the third helper opens the
  // name. This process and the second helper still hold the block.
  EXPECT_EQ(creator.Wait(), 0);
  Process third = Helper({"open-block", kName}, &line);
  EXPECT_EQ(line, "created=0 9 8 4000000000");
}

TEST_F(NamedObjects, KilledLastHolderLeavesNoBlock) {
  std::string line;
  Process holder = Helper({"open-block", kName, "1", "2", "3"}, &line);
  EXPECT_EQ(line, "created=1 0 0 0");
  EXPECT_EQ(holder.ReadLine(), "ready");
  holder.Kill();
  // A child ended by a signal reports 128 plus the signal number, here 137 for SIGKILL (9). The
  // wait must come before the open below, or the dying holder might still count as one.
  EXPECT_EQ(holder.Wait(), 128 + 9);

  Result<SharedBlock> block = SharedBlock::Open(kName);
  ASSERT_TRUE(block.ok());
  EXPECT_TRUE(block->created());
  // The OR is zero only if all three words are zero, so nothing of the old 1, 2, 3 may show
  // through.
  EXPECT_EQ(block->Load(0) | block->Load(1) | block->Load(2), 0u);
}

TEST_F(NamedObjects, TwoOpenersInOneProcess) {
  Result<SharedBlock> first = SharedBlock::Open("block");
  Result<SharedBlock> second = SharedBlock::Open("block");
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_TRUE(first->created());
  EXPECT_FALSE(second->created());
  first->Store(2, 55);
  EXPECT_EQ(second->Load(2), 55u);
}

TEST_F(NamedObjects, ShortBlockFileIsRefused) {
  fs::create_directory(dir_);
  fs::permissions(dir_, fs::perms::owner_all);
  // The holder stays open while its file is cut. A name without holders starts over as a new
  // block, as the test with the killed holder shows, and the short file would not be met as a
  // block in use.
  Result<SharedBlock> holder = SharedBlock::Open("short");
  ASSERT_TRUE(holder.ok());
  // Four bytes hold one 32-bit word, while a block has at least the three words used in these
  // tests.
  fs::resize_file(dir_ / "short.shm", 4);
  EXPECT_EQ(SharedBlock::Open("short").error(), Error::kBadFormat);
}

TEST_F(NamedObjects, KilledHolderReleasesMutex) {
  // Helper returns after the child has printed "locked", so the mutex is surely held from here on.
  Process holder = Helper({"hold-mutex", kName});
  Result<std::unique_ptr<NamedMutex>> mutex = NamedMutex::Open(kName);
  ASSERT_TRUE(mutex.ok());
  EXPECT_EQ((*mutex)->Lock(milliseconds(0)), WaitResult::kTimeout);
  EXPECT_EQ((*mutex)->Lock(milliseconds(30)), WaitResult::kTimeout);
  // A thread that does not own the mutex gets false.
  EXPECT_FALSE((*mutex)->Unlock());
  holder.Kill();
  // There is no wait for the child's exit first, so this call may begin while the holder is still
  // dying. Its death counts as an ordinary release, reported as kAcquired.
  EXPECT_EQ((*mutex)->Lock(kInfinite), WaitResult::kAcquired);

  std::string line;
  Process other = Helper({"try-mutex", kName}, &line);
  EXPECT_EQ(line, "timeout");
  EXPECT_TRUE((*mutex)->Unlock());
  Process again = Helper({"try-mutex", kName}, &line);
  EXPECT_EQ(line, "acquired");
}

TEST_F(NamedObjects, ReleasedByHolderThenAcquired) {
  Process holder = Helper({"hold-mutex", kName});
  Result<std::unique_ptr<NamedMutex>> mutex = NamedMutex::Open(kName);
  ASSERT_TRUE(mutex.ok());
  // The helper unlocks and exits once its input ends. That may happen before or during the Lock
  // below, and both orders must end in kAcquired. The ten seconds turn a lost release into a
  // failure instead of a hang.
  std::thread releaser([&] { holder.CloseInput(); });
  EXPECT_EQ((*mutex)->Lock(milliseconds(10000)), WaitResult::kAcquired);
  releaser.join();
  // The helper exits with 0 only if its own Unlock succeeded; otherwise it returns 3.
  EXPECT_EQ(holder.Wait(), 0);
  EXPECT_TRUE((*mutex)->Unlock());
}

TEST_F(NamedObjects, MutexIsRecursiveAndOwned) {
  Result<std::unique_ptr<NamedMutex>> mutex = NamedMutex::Open("m");
  ASSERT_TRUE(mutex.ok());
  NamedMutex& m = **mutex;
  // The hold count goes 1, 2, then 1 after the first Unlock. The alias takes it to 2 and back to
  // 1, so the mutex is still held when the other thread tries it.
  ASSERT_EQ(m.Lock(), WaitResult::kAcquired);
  ASSERT_EQ(m.Lock(milliseconds(0)), WaitResult::kAcquired);
  EXPECT_TRUE(m.Unlock());
  // A second object of the same name is the same mutex to this thread.
  Result<std::unique_ptr<NamedMutex>> alias = NamedMutex::Open("m");
  ASSERT_TRUE(alias.ok());
  EXPECT_EQ((*alias)->Lock(milliseconds(0)), WaitResult::kAcquired);
  EXPECT_TRUE((*alias)->Unlock());
  // Both variables start with the opposite of the expected result, so they pass only if the thread
  // really wrote them.
  bool other_unlock = true;
  WaitResult other_lock = WaitResult::kAcquired;
  std::thread([&] {
    other_unlock = m.Unlock();
    other_lock = m.Lock(milliseconds(0));
  }).join();
  EXPECT_FALSE(other_unlock);
  EXPECT_EQ(other_lock, WaitResult::kTimeout);
  EXPECT_TRUE(m.Unlock());
  EXPECT_FALSE(m.Unlock());
}

// Threads sharing one object and threads with their own objects both
// exclude each other.
TEST_F(NamedObjects, MutexExcludesThreads) {
  Result<std::unique_ptr<NamedMutex>> shared = NamedMutex::Open("count");
  ASSERT_TRUE(shared.ok());
  // These are plain integers guarded only by the mutex under test. If two threads were ever inside
  // together, worst could reach 2.
  int inside = 0;
  int worst = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      std::unique_ptr<NamedMutex> own;
      // Threads 1 and 3 open their own object, while 0 and 2 use the shared one, so both kinds
      // compete for one name.
      if (t % 2 == 1) own = std::move(NamedMutex::Open("count").value());
      NamedMutex& m = own ? *own : **shared;
      for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(m.Lock(), WaitResult::kAcquired);
        worst = std::max(worst, ++inside);
        --inside;
        ASSERT_TRUE(m.Unlock());
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(worst, 1);
}

TEST_F(NamedObjects, AnsiCodePageSetting) {
  // Each pair is a setting and the code page expected from it. 932 and 65001 are kept, while 3,
  // 437, a number with trailing text and an empty value all give 1252.
  const std::pair<const char*, const char*> cases[] = {
      {"932", "932"}, {"65001", "65001"}, {"3", "1252"}, {"437", "1252"}, {"12x", "1252"}, {"", "1252"}};
  for (auto [value, expected] : cases) {
    SpawnOptions options;
    options.environment = {{"BIDI_ANSI_CODEPAGE", value}};
    std::string line;
    Process child = Helper({"acp"}, &line, options);
    EXPECT_EQ(line, expected) << value;
    // The acp command does not wait for its input, so the child ends without CloseInput.
    EXPECT_EQ(child.Wait(), 0);
  }
}

}  // namespace
}  // namespace platform
