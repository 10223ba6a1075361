// Printer answers (built with libcups, as a printer would send them) mapped
// to the records of each data set, named by a PPD.
#include <gtest/gtest.h>

#include <cstdlib>

#include "device_records.h"
#include "installables.h"
#include "ipp_request.h"
#include "printer_state.h"
#include "support/source_tree.h"

namespace {

using vxipp::IppPtr;
using vxipp::Records;

using bidi::test::SourcePath;

// Builds one media-col collection with a nested media-size. IPP gives the dimensions in hundredths
// of a millimetre, so 21000 by 29700 is A4. A null source or type leaves that member out. The
// caller owns the result and has to release it with ippDelete.
ipp_t* Media(const char* source, const char* type, int width, int height) {
  ipp_t* size = ippNew();
  ippAddInteger(size, IPP_TAG_ZERO, IPP_TAG_INTEGER, "x-dimension", width);
  ippAddInteger(size, IPP_TAG_ZERO, IPP_TAG_INTEGER, "y-dimension", height);
  ipp_t* col = ippNew();
  ippAddCollection(col, IPP_TAG_ZERO, "media-size", size);
  // ippAddCollection took its own reference to size, so this drops the local one while col keeps
  // the collection alive.
  ippDelete(size);
  if (source != nullptr)
    ippAddString(col, IPP_TAG_ZERO, IPP_TAG_KEYWORD, "media-source", nullptr, source);
  if (type != nullptr)
    ippAddString(col, IPP_TAG_ZERO, IPP_TAG_KEYWORD, "media-type", nullptr, type);
  return col;
}

// Adds one printer attribute with a keyword value per element. libcups copies the strings, so
// neither the vector nor its texts need to outlive the call.
void AddKeywords(ipp_t* ipp, const char* name, std::vector<const char*> values) {
  ippAddStrings(ipp, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, name, static_cast<int>(values.size()),
                nullptr, values.data());
}

// A printer with two loaded trays, duplex, a second tray and mailto.
IppPtr OfficePrinter(const char* default_source = "tray-2") {
  // The IppPtr owns the message, which releases its attributes and the collections they refer to
  // when it goes.
  IppPtr ipp(ippNew());
  ipp_t* a4 = Media("main", "stationery", 21000, 29700);
  ipp_t* letter = Media("tray-2", "stationery-recycled", 21590, 27940);
  // media-col-ready becomes a two-value attribute in two steps: this call creates it with the A4
  // tray, and ippSetCollection appends Letter at index 1. The attribute is passed by address
  // because libcups may move it when it grows.
  ipp_attribute_t* ready = ippAddCollection(ipp.get(), IPP_TAG_PRINTER, "media-col-ready", a4);
  ippSetCollection(ipp.get(), &ready, 1, letter);
  // The default is A3 (29700 by 42000), a size that neither loaded tray holds. A record that says
  // A3 therefore comes from media-col-default, and one that says A4 or Letter from
  // media-col-ready.
  ipp_t* preferred = Media(default_source, "stationery", 29700, 42000);
  ippAddCollection(ipp.get(), IPP_TAG_PRINTER, "media-col-default", preferred);
  ippDelete(a4);
  ippDelete(letter);
  ippDelete(preferred);
  AddKeywords(ipp.get(), "media-source-supported", {"auto", "main", "tray-2"});
  AddKeywords(ipp.get(), "sides-supported", {"one-sided", "two-sided-long-edge"});
  // The default names the short-edge mode, which sides-supported above does not list, so the tests
  // can tell which of the two attributes a Duplex record came from.
  AddKeywords(ipp.get(), "sides-default", {"two-sided-short-edge"});
  AddKeywords(ipp.get(), "notify-schemes-supported", {"ippget", "mailto"});
  return ipp;
}

// Joins the records as key=value; in their given order, so a single string comparison checks
// names, values, order and count at once. No records give an empty string.
std::string Text(const Records& records) {
  std::string text;
  for (const vxipp::Record& record : records) text += record.key + "=" + record.value + ";";
  return text;
}

class IppRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ppd_ = vxipp::PpdNames::Load(SourcePath("tests/fixtures/sim/printer.ppd"));
    // A fatal failure here keeps the test body from running, and naming() would otherwise
    // dereference a null pointer.
    ASSERT_NE(ppd_, nullptr);
  }
  // Built anew at each call, so a test can assign aliases_ between two calls and the second one
  // uses the new aliases.
  vxipp::Naming naming() const { return {*ppd_, aliases_}; }

  std::shared_ptr<const vxipp::PpdNames> ppd_;
  vxipp::KeyAliases aliases_;
};

TEST_F(IppRecordsTest, FeaturesDescribeTheDefaultSourceElseTheFirst) {
  IppPtr office = OfficePrinter();
  // The default source tray-2 matches the second ready collection, so its 21590 by 27940 sheet
  // gives Letter and its stationery-recycled gives Recycled. The A3 size of the default itself
  // plays no part.
  EXPECT_EQ(Text(vxipp::FeatureRecords(vxipp::ReadPrinterState(office.get()), naming())),
            "PageSize=Letter;InputSlot=Tray2;MediaType=Recycled;");
  // No ready collection has the source "manual", so the first one, main with A4 stationery, is
  // described.
  IppPtr elsewhere = OfficePrinter("manual");
  EXPECT_EQ(Text(vxipp::FeatureRecords(vxipp::ReadPrinterState(elsewhere.get()), naming())),
            "PageSize=A4;InputSlot=Tray1;MediaType=Plain;");
}

TEST_F(IppRecordsTest, DefaultsAndAliasesNameThePpdsKeys) {
  IppPtr office = OfficePrinter();
  const vxipp::PrinterState state = vxipp::ReadPrinterState(office.get());
  EXPECT_TRUE(state.mailto);
  // Size, source and type all come from media-col-default here: A3 and Plain, although the sheet
  // loaded in tray-2 is recycled Letter.
  EXPECT_EQ(Text(vxipp::MediaDefaultRecords(state, naming())),
            "PageSize=A3;InputSlot=Tray2;MediaType=Plain;");
  EXPECT_EQ(Text(vxipp::OtherDefaultRecords(state, naming())), "Duplex=DuplexTumble;");
  // A vendor's key through an alias; an alias to a key the PPD lacks gives nothing.
  aliases_ = {{"Duplex", "DuplexUnit"}, {"MediaType", "Nowhere"}};
  EXPECT_EQ(Text(vxipp::MediaDefaultRecords(state, naming())), "PageSize=A3;InputSlot=Tray2;");
  // InputSlot is a key this PPD does have, as the records above show, but the sides value finds no
  // choice under it, so the Duplex record is dropped as well.
  aliases_ = {{"Duplex", "InputSlot"}};
  EXPECT_EQ(Text(vxipp::OtherDefaultRecords(state, naming())), "");
}

TEST_F(IppRecordsTest, InstallablesFollowFromWhatThePrinterSupports) {
  IppPtr office = OfficePrinter();
  // Long-edge duplex and Tray2 are supported: NotInstalled is ruled out for
  // both units; nothing speaks about the hard disk.
  EXPECT_EQ(Text(vxipp::InstallableRecords(vxipp::ReadPrinterState(office.get()), naming())),
            "OptionalTray=Installed;DuplexUnit=Installed;");

  // A printer that does answer, but without tray-2 and without any two-sided mode. The lists are
  // present, so what they omit counts as evidence against the units.
  IppPtr simplex(ippNew());
  AddKeywords(simplex.get(), "media-source-supported", {"auto", "main"});
  AddKeywords(simplex.get(), "sides-supported", {"one-sided"});
  // NotInstalled explains the missing Tray2 and both missing duplex modes.
  EXPECT_EQ(Text(vxipp::InstallableRecords(vxipp::ReadPrinterState(simplex.get()), naming())),
            "OptionalTray=NotInstalled;DuplexUnit=NotInstalled;");

  // An empty answer has neither list. Missing attributes prove nothing, so no unit is reported,
  // not even as NotInstalled.
  IppPtr silent(ippNew());
  EXPECT_EQ(Text(vxipp::InstallableRecords(vxipp::ReadPrinterState(silent.get()), naming())), "");
}

TEST_F(IppRecordsTest, FinishingsGoThroughThePpdsFinishingLines) {
  // Finishing 20 leads to a declared choice, 21 leads to the undeclared choice Missing, and 3 has
  // no cupsIPPFinishings line. Of the three ready values just 20 can therefore give a record.
  const vxipp::PpdNames stapler = vxipp::PpdNames::Parse(
      "*OpenGroup: InstallableOptions\n"
      "*OpenUI *Stapler: Boolean\n*Stapler True: \"\"\n*Stapler False: \"\"\n"
      "*CloseGroup: InstallableOptions\n"
      "*OpenUI *StapleLocation: PickOne\n"
      "*StapleLocation None: \"\"\n*StapleLocation SinglePortrait: \"\"\n"
      "*cupsIPPFinishings 20/staple-top-left: \"*StapleLocation SinglePortrait\"\n"
      "*cupsIPPFinishings 21/staple-bottom-left: \"*StapleLocation Missing\"\n"
      "*UIConstraints: *Stapler False *StapleLocation\n");
  const vxipp::Naming names{stapler, aliases_};
  IppPtr ipp(ippNew());
  const int ready[] = {3, 20, 21};
  ippAddIntegers(ipp.get(), IPP_TAG_PRINTER, IPP_TAG_ENUM, "finishings-ready", 3, ready);
  ippAddInteger(ipp.get(), IPP_TAG_PRINTER, IPP_TAG_ENUM, "finishings-default", 20);
  ippAddInteger(ipp.get(), IPP_TAG_PRINTER, IPP_TAG_ENUM, "finishings-supported", 20);
  const vxipp::PrinterState state = vxipp::ReadPrinterState(ipp.get());
  EXPECT_EQ(Text(vxipp::FeatureRecords(state, names)), "StapleLocation=SinglePortrait;");
  EXPECT_EQ(Text(vxipp::OtherDefaultRecords(state, names)), "StapleLocation=SinglePortrait;");
  // Finishing 20 is supported, so StapleLocation=SinglePortrait must be possible. The constraint
  // forbids StapleLocation together with Stapler False, which leaves True.
  EXPECT_EQ(Text(vxipp::InstallableRecords(state, names)), "Stapler=True;");
}

TEST_F(IppRecordsTest, ValuesOfTheWrongTypeOrOutOfBoundsAreSkipped) {
  IppPtr odd(ippNew());
  // The first attributes carry well-known names with a wrong value type: an integer for a keyword,
  // then keywords for a collection and for an enum. They must read as absent.
  ippAddInteger(odd.get(), IPP_TAG_PRINTER, IPP_TAG_INTEGER, "sides-default", 4);
  ippAddString(odd.get(), IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "media-col-ready", nullptr, "a4");
  ippAddString(odd.get(), IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "finishings-ready", nullptr, "staple");
  // The type is right here but the unit is dots per centimetre, and the expected resolution is 0
  // rather than a converted value.
  ippAddResolution(odd.get(), IPP_TAG_PRINTER, "printer-resolution-default", IPP_RES_PER_CM, 300,
                   300);
  ippAddString(odd.get(), IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "media-type", nullptr,
               std::string(5000, 'x').c_str());
  // Mixes good and bad members in one collection: a usable source and height, a negative width and
  // a 5000-byte type. The temporary string lives until the call returns, and libcups has copied it
  // by then.
  ipp_t* huge = Media("main", std::string(5000, 'y').c_str(), -5, 29700);
  ippAddCollection(odd.get(), IPP_TAG_PRINTER, "media-col-default", huge);
  ippDelete(huge);
  std::vector<const char*> many(1000, "tray-2");
  AddKeywords(odd.get(), "media-source-supported", many);
  const vxipp::PrinterState state = vxipp::ReadPrinterState(odd.get());
  EXPECT_EQ(state.sides_default, "");
  EXPECT_TRUE(state.media_ready.empty());
  EXPECT_TRUE(state.finishings_ready.empty());
  EXPECT_EQ(state.resolution_x, 0);
  // Fatal, because the next lines dereference the optional.
  ASSERT_TRUE(state.media_default);
  // An overlong text is cut to the limit rather than dropped, and the list of 1000 sources below
  // is likewise cut to kMaxValues.
  EXPECT_EQ(state.media_default->type.size(), vxipp::kMaxTextBytes);
  EXPECT_EQ(state.media_default->width, 0);
  EXPECT_EQ(state.sources_supported.size(), static_cast<std::size_t>(vxipp::kMaxValues));
  // The bad width costs the PageSize record and the cut type names no MediaType, but the valid
  // source main still gives its own record.
  EXPECT_EQ(Text(vxipp::MediaDefaultRecords(state, naming())), "InputSlot=Tray1;");
  // A null message is accepted and reads as a state that yields no feature records.
  EXPECT_EQ(Text(vxipp::FeatureRecords(vxipp::ReadPrinterState(nullptr), naming())), "");
}

}  // namespace
