// The IPP device library's parsers: addresses, UTF-8 text, its configuration
// file, the PPD names it reads and how IPP keywords resolve to PPD choices.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "choice_names.h"
#include "ipp_address.h"
#include "ipp_config.h"
#include "ipp_text.h"
#include "ppd_names.h"
#include "support/scratch_dir.h"
#include "support/source_tree.h"

namespace {

using vxipp::ParseAddress;
using vxipp::PpdNames;

using bidi::test::SourcePath;

TEST(IppAddressTest, AcceptedFormsGiveTheirUri) {
  // A bare host gets port 631 and the path /ipp/print. A full URI keeps its own path and still
  // gets the port if it has none. The scheme is put in lower case, and IPv6 addresses keep their
  // brackets.
  const std::pair<const char*, const char*> cases[] = {
      {"printer.example", "ipp://printer.example:631/ipp/print"},
      {"127.0.0.1:8631", "ipp://127.0.0.1:8631/ipp/print"},
      {"[::1]:8631", "ipp://[::1]:8631/ipp/print"},
      {"ipp://127.0.0.1/printers/q", "ipp://127.0.0.1:631/printers/q"},
      {"IPPS://host:443/ipp/print", "ipps://host:443/ipp/print"},
      {"ipp://[fe80::1]:10/x", "ipp://[fe80::1]:10/x"},
  };
  for (const auto& [text, uri] : cases) {
    const auto address = ParseAddress(text);
    ASSERT_TRUE(address) << text;
    EXPECT_EQ(address->Uri(), uri);
  }
}

TEST(IppAddressTest, MalformedAddressesAreRefused) {
  for (const char* text :
       {"", "host:", "host:0", "host:65536", "host:12x", "http://host/ipp", "ipp://host",
        "ipp://user@host/ipp", "ipp://host/ipp?x=1", "ipp://host/a b", "ipp:///ipp", "host/ipp",
        "[::1", "[]:80", "[::1]x", "ho st", "host\n", "ipp://host:80:81/x"}) {
    EXPECT_FALSE(ParseAddress(text)) << text;
  }
  // Plain letters make a valid host in short texts, so it is the length that is refused here.
  EXPECT_FALSE(ParseAddress(std::string(1025, 'a')));
}

TEST(IppTextTest, ConvertsValidUtf8AndRefusesTheRest) {
  std::u16string wide;
  // One character each of one, two, three and four bytes. The last needs a surrogate pair, so 10
  // bytes become 5 units, and the way back has to join the pair again.
  ASSERT_TRUE(vxipp::Utf8ToUtf16("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x96\xA8", wide));
  EXPECT_EQ(wide, u"A\u00e9\u20ac\U0001F5A8");
  std::string narrow;
  ASSERT_TRUE(vxipp::Utf16ToUtf8(wide.c_str(), narrow));
  EXPECT_EQ(narrow, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x96\xA8");
  // In order: an overlong zero, an encoded surrogate, a value above U+10FFFF, a sequence cut
  // short, an embedded zero and a stray continuation byte. The length 3 is given because the
  // literal would otherwise end at its zero.
  for (std::string bad :
       {std::string("\xC0\x80"), std::string("\xED\xA0\x80"), std::string("\xF4\x90\x80\x80"),
        std::string("\xE2\x82"), std::string("a\0b", 3), std::string("\x80")}) {
    EXPECT_FALSE(vxipp::Utf8ToUtf16(bad, wide)) << bad;
  }
  // A high surrogate followed by an ordinary letter has no partner, so there is no character to
  // encode.
  EXPECT_FALSE(vxipp::Utf16ToUtf8(u"\xD800x", narrow));
  EXPECT_FALSE(vxipp::Utf16ToUtf8(nullptr, narrow));
}

class IppConfigTest : public ::testing::Test {
 protected:
  // Writes to one fixed name, so a second call in a test replaces the first text and the returned
  // path equals path_.
  std::string Write(const std::string& text) { return scratch_.Write("vxipp.conf", text).string(); }
  bidi::test::ScratchDir scratch_{"vxipp-config"};
  // Has to stay below scratch_: members are initialised in the order they are declared, and this
  // one asks scratch_ for its path.
  const std::string path_ = scratch_.Path("vxipp.conf").string();
};

TEST_F(IppConfigTest, SectionsMatchByPrinterUriAndMergeAliases) {
  vxipp::Config config;
  std::string error;
  // Aliases before the first section apply to each printer, and a section's own alias of the same
  // key wins over them. The ppd line ends in CR LF to show that the CR does not become part of the
  // file name.
  ASSERT_TRUE(vxipp::LoadConfig(Write("# printers\n"
                                      "alias InputSlot = EFMediaSource\n"
                                      "alias Duplex = EFDuplex\n"
                                      "[printer 127.0.0.1:8631]\n"
                                      "ppd office.ppd\r\n"
                                      "alias Duplex = XRDuplex\n"
                                      "[printer ipps://host/q]\n"),
                                config, error))
      << error;
  // The section is written as a short address but looked up by its full URI, so both sides have to
  // go through the same normal form.
  const vxipp::PrinterConfig* office = config.Find("ipp://127.0.0.1:8631/ipp/print");
  ASSERT_NE(office, nullptr);
  // A relative PPD path is taken from the directory of the configuration file, not from the
  // working directory.
  EXPECT_EQ(office->ppd_path, scratch_.Path("office.ppd").string());
  EXPECT_EQ(office->aliases.at("Duplex"), "XRDuplex");
  EXPECT_EQ(office->aliases.at("InputSlot"), "EFMediaSource");
  // The ipps scheme gets port 631 too when none is written. This section has no lines of its own,
  // so its path is empty and the general alias shows through.
  const vxipp::PrinterConfig* other = config.Find("ipps://host:631/q");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->ppd_path, "");
  EXPECT_EQ(other->aliases.at("Duplex"), "EFDuplex");
}

TEST_F(IppConfigTest, ErrorsNameTheLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"ppd x.ppd\n", ":1: ppd outside a [printer] section"},
      {"[printer a]\n[printer ipp://a:631/ipp/print]\n", ":2: printer given twice"},
      {"[printer a b]\n", ":1: bad printer address"},
      {"[printer a]\nppd\n", ":2: missing path"},
      {"[printer a]\nppd a\nppd b\n", ":3: ppd given twice"},
      {"alias Duplex\n", ":1: expected alias KEY = PPDKEY"},
      {"alias Dup lex = X\n", ":1: bad key name"},
      {"\n\nbogus\n", ":3: unknown directive"},
      {"[queue a]\n", ":1: expected [printer ADDRESS]"},
  };
  for (const auto& [text, message] : cases) {
    vxipp::Config config;
    std::string error;
    EXPECT_FALSE(vxipp::LoadConfig(Write(text), config, error)) << text;
    EXPECT_EQ(error, "vxipp: " + path_ + message);
  }
  vxipp::Config config;
  std::string error;
  // The line would be a comment, yet the length limit applies to it all the same.
  EXPECT_FALSE(vxipp::LoadConfig(Write(std::string(5000, '#')), config, error));
  EXPECT_EQ(error, "vxipp: " + path_ + ":1: line longer than 4096 bytes");
  // A file that cannot be read has no line to name, so the message carries the path alone.
  EXPECT_FALSE(vxipp::LoadConfig(path_ + ".missing", config, error));
  EXPECT_EQ(error, "vxipp: " + path_ + ".missing: cannot read the file");
}

// Puts malformed statements beside good ones, such as a finishing numbered x and a constraint with
// a single key, to show that the parser drops them and reads on. Two tests use it; its Postcard
// choice has no PaperDimension on purpose of the size lookups at the end.
constexpr char kFinishingPpd[] =
    "*PPD-Adobe: \"4.3\"\n"
    "*OpenGroup: InstallableOptions/Options Installed\n"
    "*OpenUI *Stapler/Stapler: Boolean\n"
    "*DefaultStapler: False\n"
    "*Stapler True/Installed: \"\"\n"
    "*Stapler False/Not Installed: \"\"\n"
    "*CloseUI: *Stapler\n"
    "*CloseGroup: InstallableOptions\n"
    "*OpenUI *StapleLocation/Staple: PickOne\n"
    "*DefaultStapleLocation: None\n"
    "*StapleLocation None/None: \"\"\n"
    "*StapleLocation SinglePortrait/Top Left: \"\n"
    "*StapleLocation Fake/Not a choice: x\n"
    "\"\n"
    "*CloseUI: *StapleLocation\n"
    "*cupsIPPFinishings 20/staple-top-left: \"*StapleLocation SinglePortrait\"\n"
    "*cupsIPPFinishings x/bad: \"*StapleLocation SinglePortrait\"\n"
    "*UIConstraints: *Stapler False *StapleLocation\n"
    "*UIConstraints: *StapleLocation *Stapler False\n"
    "*UIConstraints: *Bad\n"
    "*OpenUI *PageSize: PickOne\n"
    "*PageSize Custom.A/Odd: \"\"\n"
    "*PageSize Postcard/Postcard: \"\"\n"
    "*PaperDimension Custom.A/Odd: \"100 200\"\n";

TEST(PpdNamesTest, ReadsKeysGroupsConstraintsAndFinishings) {
  const PpdNames names = PpdNames::Parse(kFinishingPpd);
  const vxipp::PpdKey* stapler = names.FindKey("Stapler");
  ASSERT_NE(stapler, nullptr);
  // The flag comes from the enclosing InstallableOptions group, so it has to end at CloseGroup:
  // StapleLocation, opened after that, is not installable.
  EXPECT_TRUE(stapler->installable);
  EXPECT_EQ(stapler->default_choice, "False");
  EXPECT_EQ(stapler->choices, (std::vector<std::string>{"True", "False"}));
  const vxipp::PpdKey* staple = names.FindKey("StapleLocation");
  ASSERT_NE(staple, nullptr);
  EXPECT_FALSE(staple->installable);
  // A quoted value running over lines hides what looks like statements in it.
  EXPECT_EQ(staple->choices, (std::vector<std::string>{"None", "SinglePortrait"}));
  // The entry numbered x is dropped because its value is not a number. The choice is the second
  // word of the quoted value.
  ASSERT_EQ(names.finishings().size(), 1u);
  EXPECT_EQ(names.finishings()[0].value, 20);
  EXPECT_EQ(names.finishings()[0].choice, "SinglePortrait");
  // An option may be left out on either side of a constraint and is then empty. In the second one
  // the word after *StapleLocation starts with an asterisk, so it has to be read as the next key
  // and not as an option.
  ASSERT_EQ(names.constraints().size(), 2u);
  EXPECT_EQ(names.constraints()[0].choice2, "");
  EXPECT_EQ(names.constraints()[1].key2, "Stapler");
  const auto odd = names.Dimensions("Custom.A");
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->width, 100);
  EXPECT_FALSE(names.Dimensions("Nowhere"));
}

TEST(ChoiceNamesTest, KeywordsResolveByNameCaseSynonymAndSize) {
  const std::shared_ptr<const PpdNames> names =
      PpdNames::Load(SourcePath("tests/fixtures/sim/printer.ppd"));
  ASSERT_NE(names, nullptr);
  // A null third field means that no choice may be found; the loop compares it as "(none)", so
  // that a mismatch prints as text.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"InputSlot", "Tray1", "Tray1"},   // exact
      {"InputSlot", "tray-2", "Tray2"},  // case and punctuation
      {"InputSlot", "main", "Tray1"},    // synonym
      {"InputSlot", "auto", "Auto"},     // the second synonym of auto
      {"MediaType", "stationery-recycled", "Recycled"},
      {"Duplex", "two-sided-short-edge", "DuplexTumble"},
      {"Duplex", "one-sided", "None"},
      {"InputSlot", "tray-9", nullptr},
      {"MediaType", "", nullptr},
  };
  for (const auto& [key, keyword, expected] : cases) {
    // FindKey's result is used without a check, so a key added to the table has to exist in the
    // fixture's PPD.
    const std::optional<std::string> choice = vxipp::ResolveChoice(*names->FindKey(key), keyword);
    EXPECT_EQ(choice.value_or("(none)"), expected == nullptr ? "(none)" : expected) << keyword;
  }
  const vxipp::PpdKey& page_size = *names->FindKey("PageSize");
  EXPECT_EQ(vxipp::ResolveSizeName(*names, page_size, "iso_a3_297x420mm").value_or(""), "A3");
  // A properly formed size name that matches no choice gives nothing rather than the nearest size.
  EXPECT_FALSE(vxipp::ResolveSizeName(*names, page_size, "na_legal_8.5x14in"));
  EXPECT_FALSE(vxipp::ResolveSizeName(*names, page_size, "bogus"));
  // Dimensions are in hundredths of a millimetre: 21590 by 27940 is 215.9 by 279.4 mm, or 8.5 by
  // 11 inches.
  EXPECT_EQ(vxipp::ResolveSizeDimensions(*names, page_size, 21590, 27940).value_or(""), "Letter");
  EXPECT_FALSE(vxipp::ResolveSizeDimensions(*names, page_size, 0, 27940));

  // Without a standard name, the dimensions decide (within a point).
  const PpdNames odd = PpdNames::Parse(kFinishingPpd);
  const vxipp::PpdKey& odd_sizes = *odd.FindKey("PageSize");
  // In points, value * 72 / 2540, 3563 by 7056 is about 101.0 by 200.0, just within one point of
  // the 100 by 200 of Custom.A. A height of 7100 is about 201.3 and falls outside.
  EXPECT_EQ(vxipp::ResolveSizeDimensions(odd, odd_sizes, 3563, 7056).value_or(""), "Custom.A");
  EXPECT_FALSE(vxipp::ResolveSizeDimensions(odd, odd_sizes, 3563, 7100));
  // Postcard has no dimensions in this PPD, so the match has to come from the name hagaki and
  // cannot come from the size.
  EXPECT_EQ(vxipp::ResolveSizeName(odd, odd_sizes, "jpn_hagaki_100x148mm").value_or(""),
            "Postcard");
}

}  // namespace
