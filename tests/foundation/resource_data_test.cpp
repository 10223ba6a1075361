// LoadResourceData on a real resource-only PE module.
#include "foundation/resource_data.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

// The fixture module, built by the mingw tools from tests/fixtures/pe/r.rc.
std::string FixtureText(const char* file) {
  // Binary mode keeps line ends as they are, since the text is compared byte for byte with the
  // resource.
  std::ifstream in(std::string(BIDI_PE_SOURCES) + "/" + file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Found(const platform::PeImage& module, const char16_t* type,
                         const char16_t* name, std::uint16_t language) {
  // Starts at a value other than 0, so the check below proves that a failed lookup sets it.
  std::uint32_t size = 12345;
  const std::byte* data = LoadResourceData(&module, type, name, language, &size);
  if (data == nullptr) {
    EXPECT_EQ(size, 0u) << "no resource, no size";
    return "<none>";
  }
  // The length comes from the reported size, so the data needs no terminator and a wrong size
  // shows up as a different text.
  return std::string(reinterpret_cast<const char*>(data), size);
}

TEST(LoadResourceDataTest, FindsByLanguageWithNeutralFallback) {
  platform::Result<platform::PeImage> module = platform::PeImage::Load(BIDI_PE_FIXTURE);
  ASSERT_TRUE(module.ok());
  const std::string english = FixtureText("ext_en.ppd");
  const std::string japanese = FixtureText("ext_ja.ppd");
  // A fixture file that cannot be opened reads as an empty text; this stops the test before it
  // compares against that.
  ASSERT_FALSE(english.empty());

  EXPECT_EQ(Found(*module, u"PPD", u"IDR_PPDEXTENSIONS", 0x0409), english);
  EXPECT_EQ(Found(*module, u"PPD", u"IDR_PPDEXTENSIONS", 0x0411), japanese);
  EXPECT_EQ(Found(*module, u"ppd", u"idr_ppdextensions", 0x0411), japanese) << "names ignore case";
  // The module has no entry for 0x0407, and the neutral lookup then yields the English text.
  EXPECT_EQ(Found(*module, u"PPD", u"IDR_PPDEXTENSIONS", 0x0407), english)
      << "a missing language falls back to the neutral lookup";
  // This resource is found although the language asked for is Japanese, again through the neutral
  // lookup.
  EXPECT_EQ(Found(*module, u"PPD", u"NEUTRALONLY", 0x0411), FixtureText("ext_neutral.ppd"));
  EXPECT_EQ(Found(*module, u"PPD", u"MISSING", 0x0409), "<none>");
  // The name exists, but under type PPD only; both type and name must match.
  EXPECT_EQ(Found(*module, u"RCDATA", u"IDR_PPDEXTENSIONS", 0x0409), "<none>");
}

TEST(LoadResourceDataTest, NullArgumentsFindNothing) {
  platform::Result<platform::PeImage> module = platform::PeImage::Load(BIDI_PE_FIXTURE);
  ASSERT_TRUE(module.ok());
  std::uint32_t size = 7;
  EXPECT_EQ(LoadResourceData(nullptr, u"PPD", u"IDR_PPDEXTENSIONS", 0x0409, &size), nullptr);
  // The size is cleared even when there is no module to search.
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(LoadResourceData(&*module, nullptr, u"IDR_PPDEXTENSIONS", 0x0409, &size), nullptr);
  EXPECT_EQ(LoadResourceData(&*module, u"PPD", nullptr, 0x0409, &size), nullptr);
  EXPECT_NE(LoadResourceData(&*module, u"PPD", u"IDR_PPDEXTENSIONS", 0x0409, nullptr), nullptr)
      << "the size is optional";
}

}  // namespace
