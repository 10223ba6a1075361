// libvxipp.so behind the real bidi-server, driven by bidictl and checked with
// bidi-ppd, against an ippeveprinter on the loopback interface.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

#include "ipp_fixture.h"
#include "platform/process.h"
#include "server_process.h"
#include "support/child_process.h"

namespace {

// Shared by the tests of this program and null until the environment's SetUp has run. Changes made
// to the printer through it stay visible to later tests.
bidi::test::IppFixture* g_fixture = nullptr;

// googletest runs SetUp before the first test and TearDown after the last, so the printer is
// started once for the whole run and not during static initialisation.
class FixtureEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { g_fixture = new bidi::test::IppFixture; }
  void TearDown() override {
    delete g_fixture;
    g_fixture = nullptr;
  }
};

// The initialiser registers the environment before main runs the tests. googletest takes ownership
// of the object, so nothing here deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new FixtureEnvironment);

using ToolRun = bidi::test::ProgramRun;

// Reads in binary mode, so line ends are kept as stored. A file that cannot be opened gives an
// empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A loopback port that accepts connections, counts them and closes them at
// once: a printer that no longer speaks IPP.
class DeafPrinter {
 public:
  DeafPrinter() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Zero initialisation leaves the port at 0, which makes bind choose a free one. getsockname
    // then writes the chosen port back into address, from where it is read below.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(fd_, 8) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      ADD_FAILURE() << "cannot listen";
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      for (;;) {
        // Blocks until a client connects or the destructor shuts the socket down.
        const int peer = accept(fd_, nullptr, nullptr);
        if (peer < 0 || stop_) break;
        // Counted before the close, so a client that has seen its connection end finds it already
        // included in accepted().
        ++accepted_;
        close(peer);
      }
    });
  }
  // The order matters: stop_ is set first, shutdown then wakes the blocked accept, and the
  // descriptor is closed after the join so that the thread cannot use a number that has been given
  // to another file.
  ~DeafPrinter() {
    stop_ = true;
    shutdown(fd_, SHUT_RDWR);
    thread_.join();
    close(fd_);
  }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  int accepted() const { return accepted_; }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
  // stop_ and accepted_ are atomic because the accepting thread and the test's thread both use
  // them.
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  std::thread thread_;
};

class IppServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixture that lacks root skips the test. Any other start error passes this check and fails
    // at the assertion below with its message.
    if (g_fixture == nullptr || g_fixture->error().starts_with("the IPP fixture needs root")) {
      GTEST_SKIP() << "the IPP fixture needs root";
    }
    ASSERT_TRUE(g_fixture->running()) << g_fixture->error();
    sample_ppd_ = scratch_.CopyFixture("tests/fixtures/sim/printer.ppd", "sample.ppd");
  }
  // googletest calls this after a skipped SetUp too. Waiting here keeps a server started by one
  // test from living on into the next.
  void TearDown() override {
    // Servers started on demand stop on idleness.
    EXPECT_TRUE(bidi::test::WaitForServersToEnd(VXIPP_LIBRARY_PATH));
  }

  // Maps the fixture printer to the sample PPD.
  void ConfigureSamplePpd() {
    // The section is headed by the printer's URI, and its ppd line uses the file name that SetUp
    // gave the copy.
    config_ =
        scratch_.WriteFile("vxipp.conf", "[printer " + g_fixture->uri() + "]\nppd sample.ppd\n");
  }

  // Runs a program in the scratch directory's server environment. config_ is read at each call, so
  // ConfigureSamplePpd has to come before the first run that should use the sample PPD.
  ToolRun Tool(const std::string& path, const std::vector<std::string>& arguments) const {
    platform::SpawnOptions options;
    options.environment = scratch_.ServerEnvironment(20, 300);
    options.environment.emplace_back("VXIPP_CONFIG", config_);
    options.environment.emplace_back("VXIPP_TIMEOUT_MS", "10000");
    ToolRun run = bidi::test::RunProgram(path, arguments, options);
    std::fputs(run.err.c_str(), stderr);  // left in the test's log, as before
    return run;
  }

  // Takes the arguments by value and puts the server and library options in front, so tests write
  // just the command and what follows it.
  ToolRun Bidictl(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(),
                     {"--server", BIDI_SERVER_PATH, "--library", VXIPP_LIBRARY_PATH});
    return Tool(BIDICTL_PATH, arguments);
  }

  // Composes "session PPD ADDRESS" and the steps. A "--" starts each step, and words before the
  // first "--" belong to the session itself, as with the queue URI in the VP run.
  ToolRun Session(const std::string& ppd, const std::string& address,
                  std::vector<std::string> steps) const {
    std::vector<std::string> arguments{"session", ppd, address};
    arguments.insert(arguments.end(), steps.begin(), steps.end());
    return Bidictl(arguments);
  }

  bidi::test::ServerScratch scratch_;
  std::string sample_ppd_;
  std::string config_;
};

TEST_F(IppServerTest, SamplePpdNamesEveryDataSet) {
  ConfigureSamplePpd();
  // A bare HOST:PORT finds the printer's section by its URI.
  const std::string bare = "127.0.0.1:" + std::to_string(g_fixture->port());
  // Three steps share one session, so the connection must serve features, defaults and the email
  // query in turn.
  ToolRun run = Session(sample_ppd_, bare,
                        {"--", "get", "features", "--", "get", "defaults", "--", "get", "email"});
  EXPECT_EQ(run.exit_code, 0);
  for (const char* line :
       {"*PageSize=A4\n", "*InputSlot=Tray1\n", "*MediaType=Plain\n", "*OptionalTray=Installed\n",
        "*DuplexUnit=Installed\n", "*Duplex=DuplexNoTumble\n", "*BIDI_EmailReady=Yes\n"}) {
    // The leading star and the final newline are part of the search text, so A4 is not satisfied
    // by a longer value that merely starts with A4.
    EXPECT_NE(run.out.find(line), std::string::npos) << line << " in\n" << run.out;
  }
  // The printer says nothing about a hard disk, so neither Installed nor NotInstalled may be
  // printed.
  EXPECT_EQ(run.out.find("*HardDisk="), std::string::npos) << "no evidence, no record";

  // The VP lists of a queue named by its URI: media defaults, then the others.
  ToolRun vp =
      Session(sample_ppd_, bare, {g_fixture->uri(), "--", "get", "vp1", "--", "get", "vp2"});
  EXPECT_EQ(vp.exit_code, 0);
  EXPECT_NE(vp.out.find("[get vp1]\n"), std::string::npos) << vp.out;
  EXPECT_NE(vp.out.find("*InputSlot=Tray1\n"), std::string::npos) << vp.out;
  // The heading and the record are searched as one text, which proves that Duplex comes first in
  // vp2 and not somewhere in vp1.
  EXPECT_NE(vp.out.find("[get vp2]\n*Duplex=DuplexNoTumble\n"), std::string::npos) << vp.out;
}

TEST_F(IppServerTest, GeneratedPpdCompilesAndCarriesThePrintersDefaults) {
  const std::string target = scratch_.dir() + "printer.ppd";
  ToolRun fetched = Bidictl({"--address", g_fixture->uri(), "getppd", target});
  // Fatal, since the steps below read, compile and connect with the fetched file.
  ASSERT_EQ(fetched.exit_code, 0) << fetched.out;
  const std::string ppd = ReadFile(target);
  // These names belong to the generated PPD: the tray is Main here, while the sample PPD calls the
  // same tray Tray1.
  for (const char* line : {"*DefaultDuplex: DuplexNoTumble\n", "*DefaultcupsPrintQuality: High\n",
                           "*DefaultPageSize: A4\n", "*DefaultInputSlot: Main\n",
                           "*DefaultOutputBin: FaceDown\n", "*DefaultColorModel: Gray\n"}) {
    EXPECT_NE(ppd.find(line), std::string::npos) << line;
  }
  ToolRun compiled = Tool(BIDI_PPD_PATH, {"compile", target});
  EXPECT_EQ(compiled.exit_code, 0) << compiled.out;

  // The same printer over TLS (its first handshake may take seconds).
  std::string secure = g_fixture->uri();
  secure.replace(0, 3, "ipps");
  ToolRun tls = Bidictl({"--address", secure, "connected"});
  EXPECT_EQ(tls.out, "connected\n");

  // Without a configuration the records use the generated PPD's names.
  ToolRun run =
      Session(target, g_fixture->uri(), {"--", "get", "features", "--", "get", "defaults"});
  EXPECT_EQ(run.exit_code, 0) << run.out;
  for (const char* line :
       {"*InputSlot=Main\n", "*MediaType=Stationery\n", "*StapleLocation=SinglePortrait\n",
        "*cupsPrintQuality=High\n", "*OutputBin=FaceDown\n"}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << " in\n" << run.out;
  }
}

TEST_F(IppServerTest, TrayContentsChangedBetweenConnectionsChangeTheFeatures) {
  ConfigureSamplePpd();
  const std::vector<std::string> steps{"--", "get", "features"};
  // Each Session is a separate bidictl run with its own connect, so the run after the change has
  // to read the trays again.
  ToolRun before = Session(sample_ppd_, g_fixture->uri(), steps);
  EXPECT_NE(before.out.find("*PageSize=A4\n"), std::string::npos) << before.out;
  // Form fields count the trays of media-source-supported: main is 1, tray-2 is 3.
  const std::string tray2 = "&size3=na_letter_8.5x11in&type3=stationery-recycled&level3=250";
  // Loads the main tray with recycled Letter in place of A4. Main is the tray the features
  // describe, so PageSize and MediaType should both change.
  ASSERT_TRUE(
      g_fixture->SetMedia("size1=na_letter_8.5x11in&type1=stationery-recycled&level1=250" + tray2));
  ToolRun after = Session(sample_ppd_, g_fixture->uri(), steps);
  // Puts A4 stationery back before the results are checked, because the fixture is shared and
  // other tests expect A4 in the main tray.
  ASSERT_TRUE(g_fixture->SetMedia("size1=iso_a4_210x297mm&type1=stationery&level1=250" + tray2));
  EXPECT_NE(after.out.find("*PageSize=Letter\n"), std::string::npos) << after.out;
  EXPECT_NE(after.out.find("*MediaType=Recycled\n"), std::string::npos) << after.out;
}

TEST_F(IppServerTest, UnreachablePrintersFailTheConnectOnce) {
  DeafPrinter deaf;
  // Three steps follow one failed connect. The last still answers "not connected", and the count
  // of 1 shows that the steps did not dial the printer again.
  ToolRun run = Session(sample_ppd_, deaf.address(),
                        {"--", "get", "features", "--", "get", "defaults", "--", "connected"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.out.find("[connected]\nnot connected\n"), std::string::npos) << run.out;
  EXPECT_EQ(deaf.accepted(), 1) << "a failed connect is not retried";

  // A closed port, and an address that does not parse.
  std::string closed;
  {
    // Lives just long enough to obtain a port. At the end of the block its destructor closes the
    // socket, and the saved address then refuses connections.
    DeafPrinter gone;
    closed = gone.address();
  }
  for (const std::string& address : {closed, std::string("ipp://host name/x")}) {
    ToolRun refused = Session(sample_ppd_, address, {"--", "connected"});
    EXPECT_EQ(refused.exit_code, 1) << address;
    // The whole output is compared, so a refused connect may print nothing beyond the answer to
    // the step.
    EXPECT_EQ(refused.out, "[connected]\nnot connected\n");
  }
}

TEST_F(IppServerTest, DiscoveryFindsThePrinterByName) {
  ToolRun run = Bidictl({"discover", "fixture-" + std::to_string(g_fixture->port()), "", "5000"});
  EXPECT_EQ(run.exit_code, 0);
  const std::string authority = "127.0.0.1:" + std::to_string(g_fixture->port());
  // Name, address, URI and model must stand together in one printed entry. The check below wants
  // the same printer listed with its TLS URI too.
  EXPECT_NE(run.out.find("printer=" + g_fixture->name() + " address=" + authority + " uri=ipp://" +
                         authority + "/ipp/print model=\"Example LaserJet 500\""),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("uri=ipps://" + authority + "/ipp/print"), std::string::npos) << run.out;
  // A name that matches nothing gives no printer entry, so the name argument really filters.
  ToolRun none = Bidictl({"discover", "no such printer", "", "1000"});
  EXPECT_EQ(none.out.find("printer="), std::string::npos) << none.out;
}

}  // namespace
