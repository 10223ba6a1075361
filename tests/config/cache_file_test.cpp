// Cache file: header layout, checks of headers read back, and loading and
// saving slots through real files next to a real PPD.
#include "config/cache_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "config/block_slots.h"
#include "config/cache_header.h"
#include "ppd/file_io_plugin.h"
#include "store/little_endian.h"
#include "support/scratch_dir.h"

namespace {

using bidi::test::ScratchDir;

// Slots left out of the list keep size 0, which marks them absent. The slot number indexes the
// array unchecked, so it has to stay below kBlockSlotCount.
std::array<uint32_t, kBlockSlotCount> SlotSizes(std::initializer_list<std::pair<uint32_t, uint32_t>> sizes) {
  std::array<uint32_t, kBlockSlotCount> result{};
  for (auto [slot, size] : sizes) result[slot] = size;
  return result;
}

// Slot data is packed straight after the 218-byte header in rising slot order, and absent slots
// take no space. With 100 bytes in slot 0 and 61 in slot 10, slot 0 starts at 218, slot 10 at 218
// + 100 = 318, and the file ends at 318 + 61 = 379.
TEST(CacheHeader, PlacesPresentSlotsInSlotOrderAfterTheHeader) {
  const auto sizes = SlotSizes({{10, 61}, {0, 100}});
  const std::optional<CacheHeader> header = CacheHeader::Build(sizes, {1700000000, 1252, 1033, 5});
  ASSERT_TRUE(header);
  EXPECT_EQ(header->GetTotalLength(), 379u);
  EXPECT_EQ(header->GetPlace(0).offset, 218u);
  EXPECT_EQ(header->GetPlace(0).size, 100u);
  EXPECT_EQ(header->GetPlace(10).offset, 318u);
  EXPECT_EQ(header->GetPlace(10).size, 61u);
  EXPECT_EQ(header->GetPlace(5).size, 0u);

  // Whatever is not filled in below stays 0, so the final comparison also requires zeros in bytes
  // 14 to 41 and in the whole entry of each absent slot, its slot number included.
  std::array<uint8_t, kCacheHeaderSize> expected{};
  const uint8_t head[] = {0, 0,             // always 0
                          42, 0, 0, 0,      // directory offset
                          0x7b, 1, 0, 0,    // total length 379
                          13, 0, 0, 0};     // directory entries
  std::memcpy(expected.data(), head, sizeof head);
  const uint8_t slot0[] = {0, 0, 0, 0, 218, 0, 0, 0, 100, 0, 0, 0};     // slot, offset, size
  const uint8_t slot10[] = {10, 0, 0, 0, 0x3e, 1, 0, 0, 61, 0, 0, 0};   // 318, 61
  std::memcpy(expected.data() + 42, slot0, sizeof slot0);
  // An entry takes 12 bytes and sits at its slot number's position even when the slots before it
  // are absent: entry 10 is at 42 + 120 = 162.
  std::memcpy(expected.data() + 42 + 12 * 10, slot10, sizeof slot10);
  // The identity follows the 13 entries, at 42 + 13 * 12 = 198. Its 8-byte time and three 4-byte
  // fields end at 218, where the first slot begins.
  const uint8_t tail[] = {0x00, 0xf1, 0x53, 0x65, 0, 0, 0, 0,  // time 1700000000
                          0xe4, 4, 0, 0,                         // code page 1252
                          9, 4, 0, 0,                            // locale 1033
                          5, 0, 0, 0};                           // language slot
  std::memcpy(expected.data() + 198, tail, sizeof tail);
  EXPECT_EQ(header->Bytes(), expected);

  // Parsing the bytes just built has to give back an equal header, so Build and Parse must change
  // together.
  const std::optional<CacheHeader> parsed = CacheHeader::Parse(header->Bytes());
  ASSERT_TRUE(parsed);
  EXPECT_EQ(*parsed, *header);
  EXPECT_EQ(parsed->GetIdentity().language_slot, 5);
  EXPECT_EQ(parsed->GetIdentity().modification_time, 1700000000);
}

// A directory needs at least one present slot. A slot that alone has the size of the file limit is
// refused because the header comes on top of it.
TEST(CacheHeader, BuildRefusesAnEmptyOrOversizedDirectory) {
  EXPECT_FALSE(CacheHeader::Build(SlotSizes({}), {1, 3, 0, -1}));
  EXPECT_FALSE(CacheHeader::Build(SlotSizes({{0, kMaxCacheFileLength}}), {1, 3, 0, -1}));
}

TEST(CacheHeader, ParseRefusesHeadersThatDoNotCheckOut) {
  // Slot 0 covers bytes 218 to 318 here and slot 10 covers 318 to 379; the bad values below are
  // chosen against these bounds.
  const std::optional<CacheHeader> good = CacheHeader::Build(SlotSizes({{0, 100}, {10, 61}}), {1, 3, 0, -1});
  ASSERT_TRUE(good);
  struct Case {
    const char* what;
    uint32_t at;
    uint32_t value;
  };
  // The total has to match the end of the last slot exactly, so 380 fails against 379. Offset 300
  // for slot 10 lies inside slot 0, which ends at 318. Size 0xfffffff0 added to 318 wraps to 302
  // in 32 bits, which would look in range, so the bounds check must not wrap.
  const Case cases[] = {
      {"leading field", 0, 1},
      {"directory offset", 2, 43},
      {"entry count", 10, 12},
      {"total length", 6, 380},
      {"slot number of entry 0", 42, 1},
      {"slot 0 offset leaves a gap", 46, 219},
      {"slot 10 overlaps slot 0", 42 + 120 + 4, 300},
      {"slot 10 beyond the length", 42 + 120 + 8, 0xfffffff0},
      {"absent entry with an offset", 42 + 12 + 4, 218},
  };
  for (const Case& c : cases) {
    // A new copy for each case keeps the changes from adding up.
    std::array<uint8_t, kCacheHeaderSize> bytes = good->Bytes();
    StoreLE32(bytes.data() + c.at, c.value);
    EXPECT_FALSE(CacheHeader::Parse(bytes)) << c.what;
  }
  // One byte less than a header is refused.
  EXPECT_FALSE(CacheHeader::Parse(std::span(good->Bytes()).first(217)));
  std::array<uint8_t, kCacheHeaderSize> empty{};
  StoreLE32(empty.data() + 2, 42);
  StoreLE32(empty.data() + 6, 218);
  StoreLE32(empty.data() + 10, 13);
  EXPECT_FALSE(CacheHeader::Parse(empty)) << "no slot present";
}

// The fixture puts a real PPD in a scratch directory, with the cache file X.PBJ next to it. Tests
// save through cache_ and mostly load through a second CacheFile, so that what they see comes from
// the file and not from the saving object.
class CacheFileTest : public testing::Test {
 protected:
  CacheFileTest()
      : ppd_(dir_.Write("X.ppd", "*PPD-Adobe: \"4.3\"\n")),
        plugin_(dir_.WidePath("X.PBJ").c_str()),
        cache_(&plugin_, dir_.WidePath("X.ppd")) {}

  // Reads the PPD's time at each call, so an identity taken before TouchPpd keeps the old time and
  // one taken after it has the new one.
  CacheIdentity Identity() const { return {GetModificationTime(dir_.WidePath("X.ppd")), 1252, 1033, 7}; }

  // Slot 0 of 100 bytes and slot 10 of 61, each filled with its own pattern.
  static BlockSlots TwoSlots() {
    BlockSlots slots;
    EXPECT_TRUE(slots.Alloc(0, 100));
    EXPECT_TRUE(slots.Alloc(10, 61));
    for (uint32_t slot : {0u, 10u}) {
      std::span<uint8_t> bytes = slots.Get(slot);
      // Slot 0 gets 0 to 99 and slot 10 gets 160 to 220. The ranges do not meet, so swapped or
      // shifted slots show up in a comparison.
      for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(slot * 16 + i);
    }
    return slots;
  }

  // Only the time moves, not the text. Whole seconds are used because a smaller step could vanish
  // in the recorded time.
  void TouchPpd(int seconds) {
    std::filesystem::last_write_time(ppd_, std::filesystem::last_write_time(ppd_) + std::chrono::seconds(seconds));
  }

  // Members are initialized in this order: the PPD and both paths need the directory, and the
  // cache keeps working through the plugin, so dir_ comes first and cache_ last.
  ScratchDir dir_;
  std::filesystem::path ppd_;
  PPDParser::CFileIOPlugIn plugin_;
  CacheFile cache_;
};

TEST_F(CacheFileTest, SavedSlotsLoadBackByteForByte) {
  const BlockSlots saved = TwoSlots();
  ASSERT_TRUE(cache_.Save(saved, Identity()));
  const std::vector<uint8_t> file = dir_.Read("X.PBJ");
  ASSERT_EQ(file.size(), 379u);
  EXPECT_TRUE(std::equal(saved.Get(0).begin(), saved.Get(0).end(), file.begin() + 218));
  EXPECT_TRUE(std::equal(saved.Get(10).begin(), saved.Get(10).end(), file.begin() + 318));
  EXPECT_EQ(dir_.List(), (std::vector<std::string>{"X.PBJ", "X.ppd"})) << "no temporary file stays";

  CacheFile reader(&plugin_, dir_.WidePath("X.ppd"));
  BlockSlots loaded;
  // Slot 10 is asked for before slot 0 to show that slots load on their own and in any order.
  EXPECT_EQ(reader.LoadBlock(10, loaded), CacheLoadError::kNone);
  EXPECT_EQ(reader.LoadBlock(0, loaded), CacheLoadError::kNone);
  EXPECT_EQ(reader.LoadBlock(5, loaded), CacheLoadError::kAbsentSlot);
  // Slots run from 0 to 12; a number past the end is answered like an absent slot.
  EXPECT_EQ(reader.LoadBlock(13, loaded), CacheLoadError::kAbsentSlot);
  EXPECT_TRUE(std::ranges::equal(loaded.Get(0), saved.Get(0)));
  EXPECT_TRUE(std::ranges::equal(loaded.Get(10), saved.Get(10)));
  ASSERT_TRUE(reader.GetHeader());
  EXPECT_EQ(reader.GetHeader()->GetIdentity().code_page, 1252u);
  EXPECT_EQ(reader.GetHeader()->GetIdentity().language_slot, 7);
}

TEST_F(CacheFileTest, AChangedModificationTimeMakesEverySlotStale) {
  ASSERT_TRUE(cache_.Save(TwoSlots(), Identity()));
  TouchPpd(5);
  CacheFile reader(&plugin_, dir_.WidePath("X.ppd"));
  BlockSlots loaded;
  EXPECT_EQ(reader.LoadBlock(0, loaded), CacheLoadError::kStale);
  EXPECT_EQ(reader.LoadBlock(10, loaded), CacheLoadError::kStale);
  EXPECT_FALSE(loaded.IsPresent(0));
}

// Save compares the identity's time with the PPD's time at that moment. A time of 0 stands for an
// unknown one and is refused as well.
TEST_F(CacheFileTest, SaveRefusesAnUnknownOrChangedPpdTime) {
  CacheIdentity identity = Identity();
  identity.modification_time = 0;
  EXPECT_FALSE(cache_.Save(TwoSlots(), identity));
  // The identity is taken first and the PPD touched afterwards, as when the PPD changes between
  // building the slots and saving them.
  identity = Identity();
  TouchPpd(5);
  EXPECT_FALSE(cache_.Save(TwoSlots(), identity)) << "the PPD changed while it was built";
  EXPECT_FALSE(cache_.Save(BlockSlots(), Identity())) << "no slot present";
  EXPECT_EQ(dir_.List(), (std::vector<std::string>{"X.ppd"}));
}

TEST_F(CacheFileTest, CorruptedFilesLoadNothing) {
  ASSERT_TRUE(cache_.Save(TwoSlots(), Identity()));
  const std::vector<uint8_t> good = dir_.Read("X.PBJ");
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    CacheLoadError why;
  };
  std::vector<Case> cases;
  // 200 bytes are fewer than the 218 of the header, while one byte cut from the end leaves the
  // header valid and only slot 10 short.
  cases.push_back({"cut inside the header", {good.begin(), good.begin() + 200}, CacheLoadError::kBadHeader});
  cases.push_back({"cut inside slot 10", {good.begin(), good.end() - 1}, CacheLoadError::kTruncated});
  std::vector<uint8_t> huge = good;
  StoreLE32(huge.data() + 42 + 120 + 8, 100u << 20);  // slot 10 size
  // The total length is raised along with the slot size so that the header still checks out. Only
  // the real length of the file can then expose the missing 100 MiB.
  StoreLE32(huge.data() + 6, 318 + (100u << 20));
  cases.push_back({"slot 10 announced far beyond the file", huge, CacheLoadError::kTruncated});
  std::vector<uint8_t> overlap = good;
  StoreLE32(overlap.data() + 42 + 120 + 4, 250);  // slot 10 inside slot 0
  cases.push_back({"slot 10 overlapping slot 0", overlap, CacheLoadError::kBadHeader});
  std::vector<uint8_t> zero_time = good;
  // The 8 bytes at 198 are the recorded time. Clearing them leaves a well-formed header, so the
  // answer is stale and not a bad header.
  std::fill(zero_time.begin() + 198, zero_time.begin() + 206, 0);
  cases.push_back({"unknown time", zero_time, CacheLoadError::kStale});
  for (const Case& c : cases) {
    dir_.WriteBytes("X.PBJ", c.bytes);
    CacheFile reader(&plugin_, dir_.WidePath("X.ppd"));
    BlockSlots loaded;
    EXPECT_EQ(reader.LoadBlock(10, loaded), c.why) << c.what;
    EXPECT_FALSE(loaded.IsPresent(10)) << c.what;
  }
  // Slot 0 is whole even when the file is cut inside slot 10; slot 10 is not.
  dir_.WriteBytes("X.PBJ", cases[1].bytes);
  CacheFile reader(&plugin_, dir_.WidePath("X.ppd"));
  BlockSlots loaded;
  EXPECT_EQ(reader.LoadBlock(0, loaded), CacheLoadError::kNone);
  std::filesystem::remove(dir_.Path("X.PBJ"));
  // The reader has already loaded slot 0 by now, yet it needs the file again for slot 10.
  EXPECT_EQ(reader.LoadBlock(10, loaded), CacheLoadError::kCannotOpen);
}

TEST_F(CacheFileTest, SlotsAreNeverMixedFromTwoFiles) {
  ASSERT_TRUE(cache_.Save(TwoSlots(), Identity()));
  CacheFile reader(&plugin_, dir_.WidePath("X.ppd"));
  BlockSlots loaded;
  ASSERT_EQ(reader.LoadBlock(0, loaded), CacheLoadError::kNone);
  // Another process rewrites the file with other slots for the same PPD.
  BlockSlots other = TwoSlots();
  // Slot 10 grows from 61 to 70 bytes while the PPD's time stays the same, so the staleness check
  // alone would accept the new file. The reader has to notice that it is not the file slot 0 came
  // from.
  ASSERT_TRUE(other.Alloc(10, 70));
  ASSERT_TRUE(cache_.Save(other, Identity()));
  EXPECT_EQ(reader.LoadBlock(10, loaded), CacheLoadError::kOtherFile);

  // Blocks built elsewhere (from the PPD) are not topped up from the file.
  CacheFile fresh(&plugin_, dir_.WidePath("X.ppd"));
  BlockSlots built;
  ASSERT_TRUE(built.Alloc(3, 8));
  EXPECT_EQ(fresh.LoadBlock(10, built), CacheLoadError::kOtherFile);
}

TEST_F(CacheFileTest, SaveReplacesTheFileWhole) {
  ASSERT_TRUE(cache_.Save(TwoSlots(), Identity()));
  BlockSlots smaller;
  ASSERT_TRUE(smaller.Alloc(4, 3));
  ASSERT_TRUE(cache_.Save(smaller, Identity()));
  // 218 + 3 = 221: nothing of the earlier 379 bytes may remain behind the new content.
  EXPECT_EQ(dir_.Read("X.PBJ").size(), 221u);
  CacheFile reader(&plugin_, dir_.WidePath("X.ppd"));
  BlockSlots loaded;
  EXPECT_EQ(reader.LoadBlock(4, loaded), CacheLoadError::kNone);
  EXPECT_EQ(reader.LoadBlock(0, loaded), CacheLoadError::kAbsentSlot);
}

TEST(BlockSlots, AllocFreeAndSize) {
  BlockSlots slots;
  EXPECT_FALSE(slots.Alloc(3, 0));
  EXPECT_FALSE(slots.Alloc(13, 4));
  ASSERT_TRUE(slots.Alloc(3, 8));
  EXPECT_FALSE(slots.Alloc(3, 0)) << "size 0 leaves the slot as it was";
  EXPECT_EQ(slots.Get(3).size(), 8u);
  slots.SetSize(3, 5);
  EXPECT_EQ(slots.Get(3).size(), 5u);
  // The array from Alloc has 8 bytes, so 9 is ignored and the size stays 5.
  slots.SetSize(3, 9);
  EXPECT_EQ(slots.Get(3).size(), 5u) << "never beyond the array";
  // Two slots sharing one array keep it alive until both are freed.
  std::shared_ptr<uint8_t[]> shared(new uint8_t[5]{1, 2, 3, 4, 5});
  ASSERT_TRUE(slots.Share(5, shared, std::span(shared.get(), 2)));
  ASSERT_TRUE(slots.Share(6, shared, std::span(shared.get() + 2, 3)));
  EXPECT_FALSE(slots.Share(5, shared, {})) << "no bytes leaves the slot as it was";
  // Drops the test's own reference; from here on only slots 5 and 6 keep the array alive.
  shared.reset();
  slots.Free(5);
  EXPECT_EQ(slots.Get(5).size(), 0u);
  ASSERT_EQ(slots.Get(6).size(), 3u);
  EXPECT_EQ(slots.Get(6)[2], 5);
  ASSERT_TRUE(slots.Alloc(11, 2));
  // Freeing 13, one past the last slot, empties the slots still held, as slots 3 and 11 show.
  slots.Free(13);
  EXPECT_FALSE(slots.IsPresent(3));
  EXPECT_FALSE(slots.IsPresent(11));
}

}  // namespace
