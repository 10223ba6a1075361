// The sixteen entry points of the real libvxsim.so: what each answers from the
// configuration, the injected failures and delays, and the release of
// everything the library hands out (AddressSanitizer reports any leak).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "sim_harness.h"

namespace bidi::test {
namespace {

using Pairs = std::vector<std::pair<std::u16string, std::u16string>>;

// Widens byte by byte, which is right for ASCII alone. A UTF-8 sequence would become several wrong
// units, so callers add other characters as a char16_t literal.
std::u16string Ascii16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// A library with one or two printers, initialised; terminated at the end.
class SimEntryPoints : public testing::Test {
 protected:
  // Writes the configuration and initialises the library, and a test calls it before any entry
  // point that needs a context. A fatal failure in here ends this helper and not the calling test.
  void Start(const std::string& config) {
    sim_.UseConfig(config);
    std::string errors;
    ASSERT_EQ(sim_.Initialize(context_, &errors), 0) << errors;
  }
  // Tests that never start the library, or that terminate it themselves, leave context_ at 0 and
  // are skipped here, since Terminate fails on a zero context.
  void TearDown() override {
    if (context_ != 0) {
      EXPECT_EQ(vx().Terminate(&context_), 0);
    }
  }
  const EntryPoints& vx() { return sim_.Load(); }
  // The default address is the first printer of kTwoPrinters, so a test with another configuration
  // must name a printer of that name or pass its own address.
  void Connect(VXDeviceBlock& device, const char16_t* address = u"printer.local") {
    ASSERT_EQ(vx().Connect(&context_, address, &device), 0);
  }

  SimHarness sim_;
  std::intptr_t context_ = 0;
};

const char kTwoPrinters[] =
    "ppd shared.ppd\n"
    "[printer printer.local]\n"
    "email yes\n"
    "feature Media Type = Plain\n"
    "feature Page Size = A4\n"
    "installable Optional Tray = Installed\n"
    "default LDAP_server = ldap.example.org\n"
    "[vp]\n"
    "vp1 Page Size = A4\n"
    "[vp office]\n"
    "vp1 Page Size = Letter\n"
    "vp1 Duplex = None\n"
    "vp2 Media Type = Thick\n"
    "[printer other.local]\n"
    "ppd own.ppd\n";

TEST_F(SimEntryPoints, ListsReportTheirRecordsInOrderAndFreeEmptiesThem) {
  Start(kTwoPrinters);
  VXDeviceBlock device{};
  Connect(device);
  // Pairs each get function with its own free function, so one loop can run the same checks over
  // features, installables and defaults.
  struct {
    VXServerGetFeaturesListFn get;
    VXServerFreeFeaturesListFn free;
    Pairs expected;
  } lists[] = {
      {vx().GetFeaturesList,
       vx().FreeFeaturesList,
       {{u"Media Type", u"Plain"}, {u"Page Size", u"A4"}}},
      {vx().GetInstallablesList, vx().FreeInstallablesList, {{u"Optional Tray", u"Installed"}}},
      {vx().GetMultipleDefaults,
       vx().FreeMultipleDefaults,
       {{u"LDAP_server", u"ldap.example.org"}}},
  };
  for (auto& list : lists) {
    VXObList records;
    ASSERT_EQ(list.get(&context_, &device, &records, 0), 0);
    // The order must be that of the configuration: Media Type stands before Page Size in the file
    // and in the list.
    EXPECT_EQ(Records(records), list.expected);
    // The list object is the caller's and lives on the stack. Free releases the records and leaves
    // the list empty, with no head position.
    EXPECT_EQ(list.free(&context_, &device, &records), 0);
    EXPECT_EQ(records.GetCount(), 0);
    EXPECT_EQ(records.GetHeadPosition(), nullptr);
  }
  // A printer that lists nothing reports empty lists.
  VXDeviceBlock other{};
  // other.local has just a ppd line, so the call succeeds with a count of 0 instead of failing.
  Connect(other, u"other.local");
  VXObList empty;
  EXPECT_EQ(vx().GetFeaturesList(&context_, &other, &empty, 0), 0);
  EXPECT_EQ(empty.GetCount(), 0);
}

TEST_F(SimEntryPoints, ConnectMatchesAddressesIgnoringCase) {
  Start(kTwoPrinters);
  VXDeviceBlock device{};
  EXPECT_LT(vx().Connect(&context_, u"unknown.local", &device), 0);
  // Null addresses and null blocks are answered with an error, the same as an address that is not
  // configured.
  EXPECT_LT(vx().Connect(&context_, nullptr, &device), 0);
  EXPECT_LT(vx().Connect(&context_, u"printer.local", nullptr), 0);
  Connect(device, u"PRINTER.Local");
  VXEmailNotification mail;
  EXPECT_EQ(vx().GetEMailNotifyInfo(&context_, &device, &mail, 0), 0);
  EXPECT_EQ(mail.ready, 1);
  EXPECT_EQ(vx().Disconnect(&context_, &device), 0);
  // A cleared, zeroed or forged block names no printer.
  VXObList list;
  // Disconnect has cleared the block, so it is refused although it belonged to a connection a
  // moment ago.
  EXPECT_LT(vx().GetFeaturesList(&context_, &device, &list, 0), 0);
  VXDeviceBlock forged;
  // Fills the block with a pattern that no Connect produced. The library must recognise this and
  // not treat the bytes as a connection.
  for (auto& byte : forged.bytes) byte = 0x5a;
  EXPECT_LT(vx().GetEMailNotifyInfo(&context_, &forged, &mail, 0), 0);
  // A second Disconnect with the cleared block is an error and not a silent success.
  EXPECT_LT(vx().Disconnect(&context_, &device), 0);
}

TEST_F(SimEntryPoints, CallsWithoutAContextFail) {
  // Start is not called, so the library is loaded but not initialised, and TearDown finds context_
  // still 0.
  const EntryPoints& entries = vx();
  // A zero context stands for an uninitialised library. The calls must refuse it before they look
  // at the other arguments, which are valid here.
  std::intptr_t none = 0;
  VXDeviceBlock device{};
  VXObList list;
  EXPECT_LT(entries.Connect(&none, u"printer.local", &device), 0);
  EXPECT_LT(entries.GetFeaturesList(&none, &device, &list, 0), 0);
  EXPECT_LT(entries.Terminate(&none), 0);
  EXPECT_LT(entries.Terminate(nullptr), 0);
  EXPECT_LT(entries.Initialize(nullptr), 0);
}

TEST_F(SimEntryPoints, InitializeTwiceFails) {
  Start(kTwoPrinters);
  // The second Initialize gets a copy, so TearDown still has the real context whatever the call
  // does to its argument. The copy must come back unchanged.
  std::intptr_t copy = context_;
  EXPECT_LT(vx().Initialize(&copy), 0);
  EXPECT_EQ(copy, context_);
}

TEST_F(SimEntryPoints, VirtualPrinterListsFollowTheSelector) {
  Start(kTwoPrinters);
  VXDeviceBlock device{};
  Connect(device);
  // The empty selector has no vp2 records and must give an empty second list. "office" returns its
  // own lines alone: Letter and None, without the A4 of the plain section.
  struct {
    const char16_t* selector;
    Pairs first;
    Pairs second;
  } cases[] = {
      {u"", {{u"Page Size", u"A4"}}, {}},
      {u"office", {{u"Page Size", u"Letter"}, {u"Duplex", u"None"}}, {{u"Media Type", u"Thick"}}},
  };
  for (const auto& c : cases) {
    VXObList first;
    VXObList second;
    ASSERT_EQ(vx().GetVPAttributes(&context_, &device, c.selector, &first, &second), 0);
    EXPECT_EQ(Records(first), c.first);
    EXPECT_EQ(Records(second), c.second);
    EXPECT_EQ(vx().FreeVPAttributes(&context_, &device, &first, &second), 0);
    EXPECT_EQ(first.GetCount() + second.GetCount(), 0);
  }
  VXObList first;
  VXObList second;
  // Selectors are compared with case, unlike printer addresses, so "Office" does not find [vp
  // office].
  EXPECT_LT(vx().GetVPAttributes(&context_, &device, u"Office", &first, &second), 0);
  EXPECT_LT(vx().GetVPAttributes(&context_, &device, nullptr, &first, &second), 0);
  // The two lists must be different objects. Passing the same one twice is refused, and the count
  // below shows that no refused call added a record.
  EXPECT_LT(vx().GetVPAttributes(&context_, &device, u"", &first, &first), 0);
  EXPECT_EQ(first.GetCount() + second.GetCount(), 0);
}

TEST_F(SimEntryPoints, GetRefusesAListThatIsNotEmpty) {
  Start(kTwoPrinters);
  VXDeviceBlock device{};
  Connect(device);
  // This record belongs to the test and not to the library. Refusing a list that already holds
  // something keeps the two kinds of owner from mixing in one list.
  VXKeyVal own;
  VXObList list;
  list.AddTail(&own);
  EXPECT_LT(vx().GetFeaturesList(&context_, &device, &list, 0), 0);
  // The refused call leaves the caller's record where it was.
  EXPECT_EQ(list.GetCount(), 1);
  EXPECT_LT(vx().GetFeaturesList(&context_, &device, nullptr, 0), 0);
}

TEST_F(SimEntryPoints, FailInjectionCountsCallsPerScope) {
  Start(
      "fail VXServerGetFeaturesList 2\n"
      "fail VXServerDiscover\n"
      "[printer a]\n"
      "fail VXServerGetInstallablesList 1\n"
      "[printer b]\n");
  VXDeviceBlock a{};
  VXDeviceBlock b{};
  Connect(a, u"a");
  Connect(b, u"b");
  // One list serves all calls below without being freed: neither printer has records, so a
  // successful call leaves it empty and ready for the next.
  VXObList list;
  // Library-wide: the first two calls fail, whichever printer makes them.
  EXPECT_LT(vx().GetFeaturesList(&context_, &a, &list, 0), 0);
  // The second failure is spent by printer b, which shows that a library-wide count is shared. The
  // third call, from a again, succeeds.
  EXPECT_LT(vx().GetFeaturesList(&context_, &b, &list, 0), 0);
  EXPECT_EQ(vx().GetFeaturesList(&context_, &a, &list, 0), 0);
  // Per printer: only printer a's first call fails.
  EXPECT_EQ(vx().GetInstallablesList(&context_, &b, &list, 0), 0);
  // The successful call from b did not use up the count of a, so the first call from a still fails
  // and its second succeeds.
  EXPECT_LT(vx().GetInstallablesList(&context_, &a, &list, 0), 0);
  EXPECT_EQ(vx().GetInstallablesList(&context_, &a, &list, 0), 0);
  // Without a count every call fails.
  std::uint32_t size = 0;
  char* bytes = nullptr;
  for (int i = 0; i < 3; ++i) {
    EXPECT_LT(vx().Discover(&context_, &size, &bytes, u"", u"", 0), 0);
  }
  // A failed Discover hands out no buffer, so there is nothing to free.
  EXPECT_EQ(bytes, nullptr);
}

TEST_F(SimEntryPoints, InjectedInitializeFailureIsRetried) {
  sim_.UseConfig("fail VXServerInitialize 1\n");
  EXPECT_LT(sim_.Initialize(context_), 0);
  EXPECT_EQ(context_, 0);
  // The count of 1 was spent by the first attempt, so it must survive a failed Initialize for the
  // second to succeed. TearDown then terminates the context.
  EXPECT_EQ(sim_.Initialize(context_), 0);
  EXPECT_NE(context_, 0);
}

TEST_F(SimEntryPoints, FreeToldToFailStillReleases) {
  Start(
      "fail VXServerFreeFeaturesList\n"
      "fail VXServerFreeVPAttributes\n"
      "fail VXServerFreeDiscover\n"
      "fail VXServerTerminate\n"
      "discover x\n"
      "[printer printer.local]\n"
      "feature A = B\n"
      "[vp]\n"
      "vp1 C = D\n"
      "vp2 E = F\n");
  VXDeviceBlock device{};
  Connect(device);
  VXObList list;
  ASSERT_EQ(vx().GetFeaturesList(&context_, &device, &list, 0), 0);
  // The call reports the injected error but has still emptied the list. Callers therefore must not
  // free again after a failure.
  EXPECT_LT(vx().FreeFeaturesList(&context_, &device, &list), 0);
  EXPECT_EQ(list.GetCount(), 0);
  VXObList first;
  VXObList second;
  ASSERT_EQ(vx().GetVPAttributes(&context_, &device, u"", &first, &second), 0);
  EXPECT_LT(vx().FreeVPAttributes(&context_, &device, &first, &second), 0);
  EXPECT_EQ(first.GetCount() + second.GetCount(), 0);
  std::uint32_t size = 0;
  char* bytes = nullptr;
  ASSERT_EQ(vx().Discover(&context_, &size, &bytes, u"", u"", 0), 0);
  // The same rule for the discovery buffer: an error is returned, yet the buffer is released and
  // the pointer is null.
  EXPECT_LT(vx().FreeDiscover(&context_, &bytes), 0);
  EXPECT_EQ(bytes, nullptr);
  EXPECT_LT(vx().Terminate(&context_), 0);
  // Terminate clears the context even when told to fail, so TearDown does not terminate a second
  // time.
  EXPECT_EQ(context_, 0);
}

TEST_F(SimEntryPoints, WaitDelaysTheCall) {
  Start(
      "wait VXServerConnect 150\n"
      "[printer printer.local]\n"
      "wait VXServerConnect 100\n");
  VXDeviceBlock device{};
  // Taken after Start, so the time spent on initialisation does not count towards the delay.
  const auto start = std::chrono::steady_clock::now();
  // The library waits 150 ms and the printer adds 100 ms, hence the lower bound of 250. There is
  // no upper bound, so a slow machine cannot fail the test.
  Connect(device);
  // Library and printer delays add up.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
}

TEST_F(SimEntryPoints, DiscoveryExpandsItsTemplate) {
  Start(
      "discover host={first} model={second} n={value}\n"
      "discover tab\\x09back\\\\slash \\x7bfirst}\n");
  std::uint32_t size = 0;
  char* bytes = nullptr;
  ASSERT_EQ(vx().Discover(&context_, &size, &bytes, u"net\u00e4", u"any", -3), 0);
  ASSERT_NE(bytes, nullptr);
  // Built with the reported size, so the comparison does not rely on a terminating NUL. The
  // discover lines are joined by a newline with none at the end, and the two-byte character comes
  // back as UTF-8.
  EXPECT_EQ(std::string(bytes, size), "host=net\xc3\xa4 model=any n=-3\ntab\tback\\slash {first}");
  EXPECT_EQ(vx().FreeDiscover(&context_, &bytes), 0);
  EXPECT_EQ(bytes, nullptr);
  EXPECT_LT(vx().Discover(&context_, nullptr, &bytes, u"", u"", 0), 0);
  EXPECT_LT(vx().Discover(&context_, &size, &bytes, nullptr, u"", 0), 0);
  // A high surrogate without its partner has no UTF-8 form, so the call must fail instead of
  // returning damaged text.
  const char16_t lone_surrogate[] = {0xd800, 0};
  EXPECT_LT(vx().Discover(&context_, &size, &bytes, lone_surrogate, u"", 0), 0);
}

TEST_F(SimEntryPoints, DiscoveryWithoutTextAnswersZeroBytes) {
  Start("");
  // Starts at 99 so that the check below proves the call wrote 0 and did not just leave the
  // variable alone.
  std::uint32_t size = 99;
  char* bytes = nullptr;
  ASSERT_EQ(vx().Discover(&context_, &size, &bytes, u"a", u"b", 1), 0);
  EXPECT_EQ(size, 0u);
  // Even an answer of zero bytes is handed back through FreeDiscover, which must accept whatever
  // pointer Discover left.
  EXPECT_EQ(vx().FreeDiscover(&context_, &bytes), 0);
}

TEST_F(SimEntryPoints, GetPPDCopiesThePrintersFile) {
  sim_.WriteFile("shared.ppd", "*PPD-Adobe: \"4.3\"\n*% shared\n");
  // Far longer than the shared file, so that a copy which stops early would show in the
  // comparison.
  sim_.WriteFile("own.ppd", std::string(200000, 'x'));
  Start(kTwoPrinters);
  VXDeviceBlock shared{};
  VXDeviceBlock own{};
  Connect(shared);
  Connect(own, u"other.local");
  // The same path in two encodings: this one for reading the result back, target16 for the call.
  // The character outside ASCII checks that the library converts the UTF-16 name correctly.
  const std::string target = sim_.dir() + "fetched \u00e4.ppd";
  const std::u16string target16 = Ascii16(sim_.dir()) + u"fetched \u00e4.ppd";
  EXPECT_LT(vx().GetPPD(&context_, &shared, u""), 0);
  EXPECT_LT(vx().GetPPD(&context_, &shared, nullptr), 0);
  ASSERT_EQ(vx().GetPPD(&context_, &shared, target16.c_str()), 0);
  EXPECT_EQ(ReadFile(target), "*PPD-Adobe: \"4.3\"\n*% shared\n");
  // Writes over the file fetched a moment before, so the new contents must replace the old and not
  // be added to them.
  ASSERT_EQ(vx().GetPPD(&context_, &own, target16.c_str()), 0);
  EXPECT_EQ(ReadFile(target), std::string(200000, 'x'));
  // target16 is a regular file by now, so a path that goes through it as a directory cannot be
  // created.
  std::u16string unreachable = target16 + u"/missing/dir.ppd";
  EXPECT_LT(vx().GetPPD(&context_, &own, unreachable.c_str()), 0);
}

TEST_F(SimEntryPoints, GetPPDWithoutAFileFails) {
  Start("[printer printer.local]\n");
  VXDeviceBlock device{};
  Connect(device);
  // The target is writable and the printer is connected, so the missing ppd line is what makes
  // this call fail.
  EXPECT_LT(vx().GetPPD(&context_, &device, (Ascii16(sim_.dir()) + u"out.ppd").c_str()), 0);
}

TEST_F(SimEntryPoints, LogRecordsEveryCall) {
  Start(
      "log calls.log\n"
      "[printer printer.local]\n");
  VXDeviceBlock device{};
  EXPECT_LT(vx().Connect(&context_, u"nowhere", &device), 0);
  Connect(device);
  VXEmailNotification mail;
  EXPECT_EQ(vx().GetEMailNotifyInfo(&context_, &device, &mail, 0), 0);
  EXPECT_EQ(mail.ready, 0);
  EXPECT_EQ(vx().Disconnect(&context_, &device), 0);
  // The log is read while the library is still open, so lines must reach the file as the calls are
  // made. The refused Connect is logged with its address, and Terminate is absent because TearDown
  // calls it later.
  EXPECT_EQ(ReadFile(sim_.dir() + "calls.log"),
            "VXServerInitialize\n"
            "VXServerConnect nowhere\n"
            "VXServerConnect printer.local\n"
            "VXServerGetEMailNotifyInfo printer.local\n"
            "VXServerDisconnect printer.local\n");
}

TEST_F(SimEntryPoints, UnopenableLogFailsInitialize) {
  sim_.UseConfig("log missing/dir/calls.log\n");
  std::string errors;
  EXPECT_LT(sim_.Initialize(context_, &errors), 0);
  // The relative log path is resolved against the directory of the configuration, and the message
  // names the resulting path without a line number.
  EXPECT_EQ(errors, "vxsim: " + sim_.dir() + "missing/dir/calls.log: cannot open the log file\n");
}

TEST_F(SimEntryPoints, ConnectionsAndDiscoveryRunConcurrently) {
  // The discover line has to come first, because it is not allowed once a printer section has
  // begun.
  Start("discover found\n" + std::string(kTwoPrinters));
  // Each thread has its own block and lists and shares just the context. The lambda returns
  // nothing, as fatal assertions require, and such a failure ends that thread's work but not the
  // test.
  auto fetch = [this](const char16_t* address) {
    VXDeviceBlock device{};
    ASSERT_EQ(vx().Connect(&context_, address, &device), 0);
    for (int i = 0; i < 200; ++i) {
      VXObList list;
      ASSERT_EQ(vx().GetFeaturesList(&context_, &device, &list, 0), 0);
      EXPECT_EQ(vx().FreeFeaturesList(&context_, &device, &list), 0);
    }
  };
  auto discover = [this] {
    for (int i = 0; i < 200; ++i) {
      std::uint32_t size = 0;
      char* bytes = nullptr;
      // The loop index is passed as the value argument, which this template does not use, so each
      // answer has the same text.
      ASSERT_EQ(vx().Discover(&context_, &size, &bytes, u"", u"", i), 0);
      EXPECT_EQ(vx().FreeDiscover(&context_, &bytes), 0);
    }
  };
  std::thread one(fetch, u"printer.local");
  std::thread two(fetch, u"other.local");
  std::thread three(discover);
  // The joins must come before the test ends, because TearDown terminates the context the threads
  // are using.
  one.join();
  two.join();
  three.join();
}

}  // namespace
}  // namespace bidi::test
