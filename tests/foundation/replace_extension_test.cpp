// Companion file names derived from a path.
#include "foundation/replace_extension.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks ReplaceExtension, which writes a path with its last extension exchanged into the caller's
// buffer and returns 1, or 0 on failure. The table gives path, new extension and expected result:
// the dot of the new extension is optional, a null extension just removes the old one, and a dot
// in a directory name is left alone.
struct ExtensionCase {
  const char16_t* path;
  const char16_t* extension;
  const char16_t* expected;
};

TEST(ReplaceExtensionTest, KeepsDirectoryAndNameReplacesTheLastExtension) {
  const ExtensionCase cases[] = {
      {u"/drivers/X.PPD", u".LAN", u"/drivers/X.LAN"},
      {u"/drivers/X.PPD", u"PBJ", u"/drivers/X.PBJ"},
      {u"/drivers/x.tar.ppd", u".PBJ", u"/drivers/x.tar.PBJ"},
      {u"/dir.d/noext", u".LAN", u"/dir.d/noext.LAN"},
      {u"relative.ppd", u".LAN", u"relative.LAN"},
      {u"/drivers/X.PPD", nullptr, u"/drivers/X"},
      {u"/drivers/日本.ppd", u".LAN", u"/drivers/日本.LAN"},
  };
  for (const ExtensionCase& c : cases) {
    char16_t out[64] = {};
    EXPECT_EQ(ReplaceExtension(out, 64, c.path, c.extension), 1);
    EXPECT_EQ(std::u16string(out), c.expected);
  }
}

TEST(ReplaceExtensionTest, FailsCleanly) {
  // Starts as a non-empty text, so the failing call below visibly empties it.
  char16_t out[16] = {u'x'};
  // "/drivers/X.LAN" is 9 + 1 + 4 = 14 units, and the terminator makes 15.
  EXPECT_EQ(ReplaceExtension(out, 14, u"/drivers/X.PPD", u".LAN"), 0) << "needs 15 with terminator";
  EXPECT_EQ(out[0], u'\0');
  EXPECT_EQ(ReplaceExtension(out, 15, u"/drivers/X.PPD", u".LAN"), 1);
  EXPECT_EQ(ReplaceExtension(out, 16, nullptr, u".LAN"), 0);
  EXPECT_EQ(ReplaceExtension(nullptr, 16, u"/a.b", u".LAN"), 0);

  // Parts the splitter cannot hold.
  const std::u16string long_name = u"/d/" + std::u16string(256, u'n') + u".ppd";
  const std::u16string long_dir = u"/" + std::u16string(255, u'd') + u"/x.ppd";
  std::u16string big(1024, u'\0');
  EXPECT_EQ(ReplaceExtension(big.data(), 1024, long_name.c_str(), u".LAN"), 0);
  EXPECT_EQ(ReplaceExtension(big.data(), 1024, long_dir.c_str(), u".LAN"), 0);
  // The directory is 1 + 253 + 1 = 255 units with its slashes, and the name is 255 units. Both
  // still fit, while the name of 256 and the directory of 257 above do not.
  const std::u16string fits = u"/" + std::u16string(253, u'd') + u"/" + std::u16string(255, u'n');
  EXPECT_EQ(ReplaceExtension(big.data(), 1024, (fits + u".ppd").c_str(), u".LAN"), 1);
  EXPECT_EQ(std::u16string(big.c_str()), fits + u".LAN");
}

}  // namespace
