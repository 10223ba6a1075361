// Resource lookups in a PE module, and modules cut short or malformed.
#include "platform/pe_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace platform {
namespace {

const ResourceId kPpd = ResourceId::Name(u"PPD");
const ResourceId kExtensions = ResourceId::Name(u"IDR_PPDEXTENSIONS");
const ResourceId kNeutralOnly = ResourceId::Name(u"NEUTRALONLY");
const ResourceId kRcData = ResourceId::Number(10);
const ResourceId kNumbered = ResourceId::Number(101);

std::vector<std::byte> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::byte> bytes(chars.size());
  std::memcpy(bytes.data(), chars.data(), chars.size());
  return bytes;
}

std::string Text(const Resource& resource) {
  return std::string(reinterpret_cast<const char*>(resource.data.data()), resource.data.size());
}

std::string Source(const char* name) {
  std::vector<std::byte> bytes = ReadAll(std::string(BIDI_PE_SOURCES) + "/" + name);
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Every lookup the tests make, as (text or "-" when not found).
std::vector<std::string> AllLookups(const PeImage& image) {
  std::vector<std::optional<Resource>> found = {
      image.Find(kPpd, kExtensions, 0x0409),     image.Find(kPpd, kExtensions, 0x0411),
      image.FindNeutral(kPpd, kExtensions),      image.FindWithFallback(kPpd, kNeutralOnly, 0x0409),
      image.FindNeutral(kRcData, kNumbered),     image.FindWithFallback(kPpd, kExtensions, 0x040C),
  };
  std::vector<std::string> texts;
  for (const std::optional<Resource>& resource : found) texts.push_back(resource ? Text(*resource) : "-");
  return texts;
}

class PeImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bytes_ = ReadAll(BIDI_PE_FIXTURE);
    ASSERT_GT(bytes_.size(), 1024u);
    english_ = Source("ext_en.ppd");
    japanese_ = Source("ext_ja.ppd");
    neutral_ = Source("ext_neutral.ppd");
  }
  std::vector<std::byte> bytes_;
  std::string english_, japanese_, neutral_;
};

TEST_F(PeImageTest, FindsByTypeNameAndLanguage) {
  Result<PeImage> image = PeImage::Load(BIDI_PE_FIXTURE);
  ASSERT_TRUE(image.ok()) << ErrorName(image.error());
  std::optional<Resource> en = image->Find(kPpd, kExtensions, 0x0409);
  ASSERT_TRUE(en.has_value());
  EXPECT_EQ(Text(*en), english_);
  EXPECT_EQ(en->language, 0x0409);
  std::optional<Resource> ja = image->Find(kPpd, kExtensions, 0x0411);
  ASSERT_TRUE(ja.has_value());
  EXPECT_EQ(Text(*ja), japanese_);
  EXPECT_EQ(ja->language, 0x0411);
  // Names compare ignoring ASCII case.
  std::optional<Resource> lower =
      image->Find(ResourceId::Name(u"ppd"), ResourceId::Name(u"idr_ppdExtensions"), 0x0411);
  ASSERT_TRUE(lower.has_value());
  EXPECT_EQ(Text(*lower), japanese_);

  EXPECT_FALSE(image->Find(kPpd, kExtensions, 0x040C).has_value());
  EXPECT_FALSE(image->Find(kPpd, kExtensions, 0).has_value());
  EXPECT_FALSE(image->Find(kPpd, ResourceId::Name(u"IDR_PPDEXTENSION"), 0x0409).has_value());
  EXPECT_FALSE(image->Find(ResourceId::Name(u"PP"), kExtensions, 0x0409).has_value());
  EXPECT_FALSE(image->Find(ResourceId::Number(23), kExtensions, 0x0409).has_value());
}

TEST_F(PeImageTest, LanguageNeutralFallback) {
  Result<PeImage> image = PeImage::Parse(bytes_);
  ASSERT_TRUE(image.ok());
  // Only a neutral copy: found through the fallback, not by language.
  EXPECT_FALSE(image->Find(kPpd, kNeutralOnly, 0x0411).has_value());
  std::optional<Resource> neutral = image->FindWithFallback(kPpd, kNeutralOnly, 0x0411);
  ASSERT_TRUE(neutral.has_value());
  EXPECT_EQ(Text(*neutral), neutral_);
  EXPECT_EQ(neutral->language, 0);
  // No neutral copy: the host language (English) is next.
  std::optional<Resource> french = image->FindWithFallback(kPpd, kExtensions, 0x040C);
  ASSERT_TRUE(french.has_value());
  EXPECT_EQ(Text(*french), english_);
  // An exact match wins over the fallback.
  EXPECT_EQ(Text(*image->FindWithFallback(kPpd, kExtensions, 0x0411)), japanese_);
  // Numbered type and name.
  std::optional<Resource> numbered = image->FindNeutral(kRcData, kNumbered);
  ASSERT_TRUE(numbered.has_value());
  EXPECT_EQ(Text(*numbered), japanese_);
  EXPECT_FALSE(image->FindNeutral(kRcData, ResourceId::Number(102)).has_value());
}

TEST_F(PeImageTest, NotPeFilesAreRefused) {
  EXPECT_EQ(PeImage::Load(std::string(BIDI_PE_SOURCES) + "/r.rc").error(), Error::kBadFormat);
  EXPECT_EQ(PeImage::Load(std::string(BIDI_PE_SOURCES) + "/missing.LAN").error(),
            Error::kNotFound);
  EXPECT_EQ(PeImage::Parse({}).error(), Error::kBadFormat);
  std::vector<std::byte> mz_only(bytes_.begin(), bytes_.begin() + 0x40);
  EXPECT_EQ(PeImage::Parse(mz_only).error(), Error::kBadFormat);
}

// Every prefix of the module either fails to parse or finds each resource
// whole and unchanged; never a partial or misplaced resource.
TEST_F(PeImageTest, TruncatedCopies) {
  const std::vector<std::string> whole = AllLookups(*PeImage::Parse(bytes_));
  for (std::size_t length = 0; length < bytes_.size(); ++length) {
    Result<PeImage> image =
        PeImage::Parse(std::vector<std::byte>(bytes_.begin(), bytes_.begin() + length));
    if (!image) continue;
    std::vector<std::string> found = AllLookups(*image);
    for (std::size_t i = 0; i < found.size(); ++i) {
      if (found[i] == "-") continue;
      EXPECT_EQ(found[i], whole[i]) << "length " << length << " lookup " << i;
    }
  }
  EXPECT_EQ(whole[0], english_);
}

// Overwrites every aligned 32-bit word with values that make offsets point
// back at the root (a loop), far away, or make counts and sizes huge.
TEST_F(PeImageTest, CorruptedCopies) {
  const std::uint32_t nasty[] = {0, 0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 0x80000010u, 0x10u,
                                 0x00FF00FFu};
  const std::vector<std::string> whole = AllLookups(*PeImage::Parse(bytes_));
  std::size_t parsed = 0;
  std::size_t changed = 0;
  for (std::size_t offset = 0; offset + 4 <= bytes_.size(); offset += 4) {
    for (std::uint32_t value : nasty) {
      std::vector<std::byte> copy = bytes_;
      std::memcpy(copy.data() + offset, &value, 4);
      Result<PeImage> image = PeImage::Parse(std::move(copy));
      if (!image) continue;
      ++parsed;
      // Must neither crash nor read out of bounds.
      if (AllLookups(*image) != whole) ++changed;
    }
  }
  EXPECT_GT(parsed, 0u);
  EXPECT_GT(changed, 0u);  // the sweep reached the resource tree
}

}  // namespace
}  // namespace platform
