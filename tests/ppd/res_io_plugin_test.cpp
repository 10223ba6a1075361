// Extension statements read from the resources of a real PE module (built
// from tests/fixtures/ppd/module by the mingw resource tools): language
// choice with the neutral fallback, includes between resources, and refusals.
#include <gtest/gtest.h>

#include <string>

#include "ppd/funct_io.h"
#include "ppd/ppd_settings.h"
#include "ppd/res_io_plugin.h"
#include "ppd/statement_reader.h"
#include "test_files.h"

namespace PPDParser {
namespace {

using bidi::test::ScratchDir;
using bidi::test::Wide;

// Reads named resources of one module at three levels: bytes through the plug-in's own Open, Read,
// Seek and Close, lines through CFunctIO, and whole statements through CPPDSettings::Parse. A
// plug-in is either built with a resource name and opened directly, or built with a null name and
// used as a prototype, to which CreateFor or Parse supplies the name. The module itself is given
// as a path or as an image that is already loaded. Each plug-in carries its own open state and
// read position, so the order of calls matters in the byte-level tests.
const std::u16string kModule = Wide(BIDI_PPD_MODULE);

// Failures come back as marker strings, so a mismatch shows whether opening or reading went wrong.
// Neither marker begins with an asterisk, so it cannot pass for one of the expected lines.
std::u16string FirstLine(CBaseIOPlugIn& plugin) {
  CFunctIO stream(&plugin);
  if (!stream.Open()) return u"<not open>";
  char16_t line[kMaxLineChars];
  return stream.ReadLine(line, kMaxLineChars, nullptr, 1252) ? std::u16string(line) : u"<no line>";
}

TEST(ResIOPlugIn, FindsByLanguageWithTheNeutralFallback) {
  struct {
    std::uint16_t language;
    std::u16string first_line;
  } cases[] = {
      {0x0411, u"*%KORUI_Staple Off/Off: \"\""},
      {0x0409, u"*%KORUI_Staple Off/Off: \"\""},
      {0x040C, u"*%KORUI_Staple Off/Off: \"\""},  // no French: found by the neutral lookup
  };
  for (const auto& c : cases) {
    CResIOPlugIn plugin(kModule.c_str(), u"PPD", u"IDR_PPDEXTENSIONS", c.language);
    EXPECT_EQ(FirstLine(plugin), c.first_line);
  }
  // The requested language 0x0411 has no such resource, so the text must again come from the
  // fallback.
  CResIOPlugIn parts(kModule.c_str(), u"PPD", u"PARTS", 0x0411);  // only stored in English
  EXPECT_EQ(FirstLine(parts), u"*%KORUI_Staple On/On: \"\"");
}

TEST(ResIOPlugIn, Refusals) {
  CResIOPlugIn plugin(kModule.c_str(), u"PPD", u"IDR_PPDEXTENSIONS", 0x0409);
  // Neither refused mode leaves the plug-in open, or the read-only Open that follows would fail.
  EXPECT_FALSE(plugin.Open(kOpenWrite));
  EXPECT_FALSE(plugin.Open(kOpenReadWrite));
  ASSERT_TRUE(plugin.Open(kOpenRead));
  // Nothing is written, even though the plug-in is open at this point.
  EXPECT_EQ(plugin.Write("x", 1), 0u);
  EXPECT_FALSE(plugin.Open(kOpenRead));  // already open: closed instead
  // The second Open has already closed the resource, so there is nothing left to close.
  EXPECT_FALSE(plugin.Close());

  // A resource that exists but is empty is refused just like a missing one.
  CResIOPlugIn empty(kModule.c_str(), u"PPD", u"EMPTY", 0);
  EXPECT_FALSE(empty.Open(kOpenRead));
  CResIOPlugIn missing(kModule.c_str(), u"PPD", u"NOSUCH", 0x0409);
  EXPECT_FALSE(missing.Open(kOpenRead));
  // With a null name the plug-in can serve only as a prototype and cannot be opened itself.
  CResIOPlugIn unnamed(kModule.c_str(), u"PPD", nullptr, 0x0409);
  EXPECT_FALSE(unnamed.Open(kOpenRead));

  ScratchDir dir;
  // The text starts with the two letters of a real executable's signature, so looking at those
  // alone would not be enough to reject it.
  auto not_pe = dir.Write("x.LAN", "MZ but not a module");
  CResIOPlugIn bad_module(Wide(not_pe).c_str(), u"PPD", u"IDR_PPDEXTENSIONS", 0x0409);
  EXPECT_FALSE(bad_module.Open(kOpenRead));
  CResIOPlugIn no_module(Wide(dir.path() / "none.LAN").c_str(), u"PPD", u"IDR_PPDEXTENSIONS", 0x0409);
  EXPECT_FALSE(no_module.Open(kOpenRead));
}

TEST(ResIOPlugIn, ReadSeekAndCreateForOnABorrowedModule) {
  platform::Result<platform::PeImage> image = platform::PeImage::Load(BIDI_PPD_MODULE);
  ASSERT_TRUE(image.ok());
  // Only a pointer to the image is handed over, so the image has to outlive the prototype and the
  // plug-ins made from it.
  CResIOPlugIn prototype(&*image, u"PPD", nullptr, 0);
  std::unique_ptr<CBaseFileIOPlugIn> plugin = prototype.CreateFor(u"PARTS", 0x0409);
  ASSERT_TRUE(plugin->Open(kOpenRead));
  // Skips the two bytes "*%" at the start of the resource.
  ASSERT_TRUE(plugin->Seek(2));
  char bytes[64];
  std::uint32_t got = plugin->Read(bytes, sizeof bytes);
  // 24 bytes arrive though 64 were asked for, which makes the resource 2 + 24 = 26 bytes long. The
  // next Read returns 0, and a Seek to 1000 lies past the end and is refused.
  EXPECT_EQ(std::string(bytes, got), "KORUI_Staple On/On: \"\"\r\n");
  EXPECT_EQ(plugin->Read(bytes, sizeof bytes), 0u);
  EXPECT_FALSE(plugin->Seek(1000));
  EXPECT_TRUE(plugin->Close());
  EXPECT_EQ(plugin->Read(bytes, sizeof bytes), 0u);
}

// The configuration's order: the PPD through files, then the extension
// resource in the language the PPD named.
TEST(ResIOPlugIn, ExtensionFollowsThePpdLanguage) {
  ScratchDir dir;
  // One prototype without a name or language serves all three documents; Parse supplies the name,
  // and the language comes from the document being parsed.
  CResIOPlugIn resources(kModule.c_str(), u"PPD", nullptr, 0);

  auto english = dir.Write("en.ppd", "*LanguageVersion: English\n*ModelName: \"E\"\n");
  CPPDSettings en(nullptr);
  ASSERT_TRUE(en.Parse(Wide(english).c_str(), nullptr));
  ASSERT_TRUE(en.Parse(u"IDR_PPDEXTENSIONS", &resources));
  ASSERT_TRUE(en.BuildEntries());
  ASSERT_EQ(en.GetEntryList(kListExtensionUI).size(), 1u);
  const CPPDEntry& staple = *en.GetEntryList(kListExtensionUI)[0];
  EXPECT_EQ(staple.vOptions.size(), 2u);  // Off, and On from the included resource
  EXPECT_NE(staple.pDefault, nullptr);

  auto japanese = dir.Write("ja.ppd", "*LanguageVersion: Japanese\n*ModelName: \"J\"\n");
  CPPDSettings ja(nullptr);
  ASSERT_TRUE(ja.Parse(Wide(japanese).c_str(), nullptr));
  // Checked before the resource is parsed, because the resource's own *LanguageVersion then
  // replaces the language that selected it.
  EXPECT_EQ(ja.GetLangId(), 0x0411);
  ASSERT_TRUE(ja.Parse(u"IDR_PPDEXTENSIONS", &resources));
  EXPECT_EQ(std::u16string(ja.GetLanguageCode()), u"fr");  // the resource's own *LanguageVersion
  EXPECT_EQ(ja.GetCodePage(), 1252);
  ASSERT_TRUE(ja.BuildEntries());
  EXPECT_EQ(ja.GetEntryList(kListExtension).size(), 1u);

  CPPDSettings missing(nullptr);
  EXPECT_TRUE(missing.Parse(u"NOSUCH", &resources));  // a missing resource adds nothing
  EXPECT_TRUE(missing.GetStatements().empty());
}

}  // namespace
}  // namespace PPDParser
