// The soup used from several threads at once: its lock must keep slots,
// texts, the index and resolved property slots consistent.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "store/str_soup.h"

namespace {

using Soup = CStrSoupTmplt<LessSensitive>;

TEST(SoupThreadsTest, ConcurrentInternFindAndSerialize) {
  Soup soup;
  constexpr int kThreads = 4;
  constexpr int kTexts = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&soup, t] {
      for (int i = 0; i < kTexts; ++i) {
        // Every thread interns the same texts, in its own order.
        const std::u16string text = u"text" + std::u16string(1, u'A' + (i * (t + 1)) % 26) +
                                    std::u16string(1, u'a' + i % 7);
        const SoupSlotID slot = soup.InternString(text);
        ASSERT_GE(slot, 0);
        ASSERT_EQ(std::u16string(soup.GetString(slot)), text);
        const SoupSlotID none = soup.GetPropertySlot(VX_PROP_NONE, true);
        ASSERT_EQ(std::u16string(soup.GetString(none)), u"None");
        if (i % 50 == 0) {
          std::vector<uint8_t> blob(soup.Serialize(nullptr, 0));
          soup.Serialize(blob.data(), static_cast<uint32_t>(blob.size()));
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  // An intern is one locked step: racing interns never give a text two slots.
  for (uint32_t slot = 0; slot < soup.GetCount(); ++slot) {
    EXPECT_EQ(soup.Find(soup.GetString(static_cast<int32_t>(slot))), static_cast<int32_t>(slot));
  }
}

// Resolved property slots are read without the lock while another thread
// empties the soup and so forgets them.
TEST(SoupThreadsTest, PropertySlotsWhileTheSoupIsCleared) {
  Soup soup;
  std::thread clearer([&soup] {
    for (int i = 0; i < 200; ++i) {
      soup.Clear();
      soup.InternString(u"filler" + std::u16string(1, u'a' + i % 26));
    }
  });
  for (int i = 0; i < 2000; ++i) ASSERT_GE(soup.GetPropertySlot(VX_PROP_NONE, true), 0);
  clearer.join();
  const SoupSlotID none = soup.GetPropertySlot(VX_PROP_NONE, true);
  EXPECT_EQ(std::u16string(soup.GetString(none)), u"None");
}

TEST(SoupThreadsTest, CopyWhileTheSourceGrows) {
  Soup source;
  Soup copy;
  std::thread writer([&source] {
    for (int i = 0; i < 500; ++i) source.Add(u"x");
  });
  for (int i = 0; i < 20; ++i) {
    copy.CopyFrom(&source);
    for (uint32_t slot = 0; slot < copy.GetCount(); ++slot) {
      ASSERT_EQ(std::u16string(copy.GetString(static_cast<int32_t>(slot))), u"x");
    }
  }
  writer.join();
}

// Readers take no lock: every slot they can see already names its whole
// text while a writer keeps adding (past several chunks of the slot table).
TEST(SoupThreadsTest, ReadersSeeWholeTextsWhileAWriterAdds) {
  Soup soup;
  constexpr int kTexts = 3000;
  auto text_of = [](uint32_t slot) { return u"text" + std::u16string(slot % 50 + 1, u'a' + slot % 26); };
  std::atomic<bool> written{false};
  std::thread writer([&] {
    for (uint32_t slot = 0; slot < kTexts; ++slot) EXPECT_EQ(soup.Add(text_of(slot).c_str()), int32_t(slot));
    written = true;
  });
  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r) {
    readers.emplace_back([&] {
      uint32_t seen = 0;
      for (bool last = false; !last;) {
        last = written.load();
        const uint32_t count = soup.GetCount();
        for (; seen < count; ++seen) {
          ASSERT_EQ(std::u16string(soup.GetString(static_cast<int32_t>(seen))), text_of(seen));
        }
        EXPECT_EQ(soup.GetString(static_cast<int32_t>(kTexts)), nullptr);
      }
      EXPECT_EQ(seen, uint32_t{kTexts});
    });
  }
  writer.join();
  for (std::thread& reader : readers) reader.join();
}

}  // namespace
