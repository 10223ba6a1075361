// bidictl run as a process against bidi-server processes on the simulated
// library: exit statuses, output formats, mask names and JSON that parses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "server_process.h"
#include "support/child_process.h"

namespace {

using bidi::test::ServerScratch;

// Drives the bidictl executable as a separate process and judges it by exit status, standard
// output and standard error. SetUp fills a scratch directory with a tiny PPD, a config for the
// simulated library and a copy of that library; Bidictl then runs the tool in the scratch's
// environment, and TearDown waits for the servers using that copy to end. Across the tests the
// statuses are 0 for success, 1 for a zero or empty answer, 2 for usage errors, 3 for an
// unreachable server, 4 for a failed call and 5 for an unusable runtime directory.
const char kPrinterConfig[] =
    "ppd device.ppd\n"
    "discover found={first}/{second}/{value}\n"
    "[printer Printer.Example]\n";

using bidi::test::ReadFile;
using bidi::test::RunProgram;
using ToolRun = bidi::test::ProgramRun;

class BiDiCtlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.WriteFile("device.ppd", "*PPD-Adobe: \"4.3\"\n");
    scratch_.UseConfig(kPrinterConfig);
    library_ = scratch_.CopySim("libvxsim.so");
    ppd_ = scratch_.dir() + "device.ppd";
  }
  void TearDown() override {
    // Started servers are not our children: let them stop on idleness.
    EXPECT_TRUE(bidi::test::WaitForServersToEnd(library_));
  }

  // Runs bidictl with \p arguments (and \p runtime_dir instead of the
  // scratch's when given).
  ToolRun Bidictl(const std::vector<std::string>& arguments,
                  const std::string& runtime_dir = "") const {
    platform::SpawnOptions options;
    options.environment = scratch_.ServerEnvironment(20, 300);
    // The variable is changed in place rather than added a second time, so the child sees just one
    // runtime directory.
    for (auto& [name, value] : options.environment) {
      if (name == "BIDI_RUNTIME_DIR" && !runtime_dir.empty()) value = runtime_dir;
    }
    options.environment.emplace_back("BIDI_LIBRARY", "");
    return RunProgram(BIDICTL_PATH, arguments, options);
  }

  // Whether \p json parses, by Python's own parser.
  bool ValidJson(const std::string& json) const {
    // json.tool exits with a nonzero status on text that does not parse, and empty output counts
    // as that too. The file out.json is rewritten on every call.
    const std::string path = scratch_.WriteFile("out.json", json);
    return RunProgram("/usr/bin/python3", {"-m", "json.tool", path}).exit_code == 0;
  }

  // Builds the arguments of a session on the test's printer. The steps must bring their own "--",
  // the first one included: {"--", "connected", "--", "get", "features"} is two steps.
  std::vector<std::string> Session(std::vector<std::string> steps) const {
    std::vector<std::string> arguments{"--library", library_, "session", ppd_, "Printer.Example"};
    arguments.insert(arguments.end(), steps.begin(), steps.end());
    return arguments;
  }

  ServerScratch scratch_;
  // Passed to bidictl as --library, and to WaitForServersToEnd to tell which servers TearDown
  // waits for.
  std::string library_;
  std::string ppd_;
};

// One line on standard error, naming the tool.
void ExpectOneErrorLine(const ToolRun& run) {
  // The prefix and the count of newlines together demand exactly one complete line: a second
  // message or a missing final newline fails the test.
  EXPECT_TRUE(run.err.starts_with("bidictl: ")) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

TEST_F(BiDiCtlTest, UsageErrorsExitTwoWithOneLine) {
  // Two of the numbers sit just past a limit: 0x1ffffffff needs 33 bits, so it cannot be a 32-bit
  // mask, and 2147483648 is one more than the largest signed 32-bit value. The session cases cover
  // a missing "--", no step after it, an unknown second step and a step with too many arguments.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"--bogus", "open", "p", "a"},
      {"--library"},
      {"--library", library_, "open", "p"},
      {"--library", library_, "open", "p", "a", "vp", "extra"},
      {"open", "p", "a"},  // no library
      {"--library", library_, "get", "features"},  // no printer
      {"--library", library_, "--address", "a", "get"},
      {"--library", library_, "--address", "a", "get", "features,bogus"},
      {"--library", library_, "--address", "a", "request", "0x1ffffffff"},
      {"--library", library_, "discover", "a", "b", "seven"},
      {"--library", library_, "discover", "a", "b", "2147483648"},
      {"--library", library_, "session", "p", "a"},
      {"--library", library_, "session", "p", "a", "--"},
      {"--library", library_, "session", "p", "a", "--", "get", "features", "--", "fly"},
      {"--library", library_, "session", "p", "a", "--", "connected", "x", "y"},
      {"--library", library_, "open", "p", "a", "--bogus"},
      {"--library=" + library_, "--json=yes", "open", "p", "a"},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    ToolRun run = Bidictl(arguments);
    EXPECT_EQ(run.exit_code, 2);
    // Standard output stays empty even when an earlier step was well formed, as in the session
    // ending in "fly": the steps are checked before the first one prints.
    EXPECT_EQ(run.out, "");
    ExpectOneErrorLine(run);
  }
  ToolRun help = Bidictl({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_TRUE(help.out.starts_with("usage: bidictl")) << help.out;
  // Here open lacks its arguments, yet --version wins over the usage error.
  ToolRun version = Bidictl({"open", "--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_TRUE(version.out.starts_with("bidictl ")) << version.out;
}

TEST_F(BiDiCtlTest, OptionsMayFollowTheCommand) {
  // The value -7 begins like an option but has to be taken as a number. This run sets the output
  // that the other orders must reproduce.
  const ToolRun first = Bidictl({"--library", library_, "--address", "Printer.Example", "--ppd", ppd_, "discover",
                                 "a", "b", "-7"});
  ASSERT_EQ(first.exit_code, 0) << first.err;
  EXPECT_EQ(first.out, "found=a/b/-7\n");
  // These put options after the command, between its arguments, and before a "--" that closes the
  // options; both the "--name value" and "--name=value" spellings appear.
  const std::vector<std::vector<std::string>> orders = {
      {"discover", "a", "b", "-7", "--library", library_, "--address=Printer.Example", "--ppd", ppd_},
      {"--address", "Printer.Example", "discover", "a", "--library=" + library_, "b", "-7"},
      {"--library", library_, "--", "discover", "a", "b", "-7"},
  };
  for (const auto& arguments : orders) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    const ToolRun run = Bidictl(arguments);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, first.out);
  }
  // In a session the first "--" ends the options too: what follows is steps.
  const ToolRun session = Bidictl({"session", ppd_, "--json", "Printer.Example", "--library", library_, "--",
                                   "connected", "--", "discover", "x", "y", "-1"});
  EXPECT_EQ(session.exit_code, 0) << session.err;
  EXPECT_TRUE(ValidJson(session.out)) << session.out;
  EXPECT_NE(session.out.find("x/y/-1"), std::string::npos) << session.out;
}

TEST_F(BiDiCtlTest, SessionRunsEveryStepOnOneConnection) {
  const std::string target = scratch_.dir() + "fetched.ppd";
  // Seven steps, each announced by a bracketed heading. The start steps print "started" and the
  // later discover or getppd prints the result; request prints nothing below its heading. The
  // printer's name in capitals must still match the connected one.
  ToolRun run = Bidictl(Session({"--", "request", "features", "--", "connected", "--", "connected",
                             "PRINTER.EXAMPLE", "--", "startdiscover", "a", "b", "7", "--",
                             "discover", "a", "b", "7", "--", "startgetppd", target, "--", "getppd",
                             target}));
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "[request features]\n"
                     "[connected]\nconnected\n"
                     "[connected PRINTER.EXAMPLE]\nconnected\n"
                     "[startdiscover a b 7]\nstarted\n"
                     "[discover a b 7]\nfound=a/b/7\n"
                     "[startgetppd " + target + "]\nstarted\n"
                     "[getppd " + target + "]\nfetched\n");
  EXPECT_EQ(run.err, "");
  // The word "fetched" alone proves little, so the file itself is compared with the PPD the
  // simulated library was configured with.
  EXPECT_EQ(ReadFile(target), ReadFile(ppd_));
  // One connect for all seven steps shows that the session did not reconnect between them.
  EXPECT_EQ(scratch_.CallsOf("VXServerConnect"), 1);
}

TEST_F(BiDiCtlTest, GetPrintsOneKeyValueLinePerSetting) {
  // This config has no ppd line, as the test passes its own PPD with --ppd. The option names are
  // written with spaces here, and the output shows them as PPD keywords: "Hard Disk" becomes
  // *HardDisk.
  scratch_.UseConfig(
      "[printer Printer.Example]\nemail yes\nfeature Page Size = Letter\n"
      "installable Hard Disk = True\n");
  const std::string ppd = scratch_.CopyFixture("tests/fixtures/sim/printer.ppd", "sample.ppd");
  const std::vector<std::string> get{"--library", library_, "--address", "Printer.Example", "--ppd",
                                     ppd, "get"};
  std::vector<std::string> text = get;
  text.push_back("features");
  ToolRun run = Bidictl(text);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // Settings come in key-slot order, which the option model decides.
  EXPECT_TRUE(run.out == "*HardDisk=True\n*PageSize=Letter\n" ||
              run.out == "*PageSize=Letter\n*HardDisk=True\n")
      << run.out;

  std::vector<std::string> json{"--json"};
  json.insert(json.end(), get.begin(), get.end());
  json.push_back("email,features");
  ToolRun json_run = Bidictl(json);
  EXPECT_EQ(json_run.exit_code, 0) << json_run.err;
  EXPECT_TRUE(ValidJson(json_run.out)) << json_run.out;
  // Members are searched for one at a time, so their order does not matter. The mask of 6 is the
  // two names joined, email and features, each being one bit: 2 | 4 = 6.
  for (const char* member : {"\"*BIDI_EmailReady\":\"Yes\"", "\"*PageSize\":\"Letter\"",
                             "\"*HardDisk\":\"True\"", "\"mask\":6"})
    EXPECT_NE(json_run.out.find(member), std::string::npos) << member << " in " << json_run.out;
}

TEST_F(BiDiCtlTest, ZeroAnswersExitOneAndTheSessionGoesOn) {
  // Three steps come back empty or negative and the last one succeeds. The status is still 1, so a
  // later success does not hide an earlier zero answer, and the final "connected" proves that the
  // session went on.
  ToolRun run = Bidictl(Session({"--", "get", "features", "--", "connected", "other", "--", "getppd",
                             scratch_.dir() + "no/dir/x.ppd", "--", "connected"}));
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "[get features]\n[connected other]\nnot connected\n[getppd " + scratch_.dir() +
                         "no/dir/x.ppd]\n[connected]\nconnected\n");
  // The reasons go to standard error with the step named, while standard output keeps just the
  // heading for a step without a result.
  EXPECT_NE(run.err.find("bidictl: get features: no settings"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("bidictl: getppd "), std::string::npos) << run.err;

  // The address comes from a range reserved for documentation, so no real device should answer.
  // Outside a session no heading is printed.
  ToolRun single = Bidictl({"--library", library_, "--address", "192.0.2.250", "connected"});
  EXPECT_EQ(single.exit_code, 1);
  EXPECT_EQ(single.out, "not connected\n");
}

TEST_F(BiDiCtlTest, JsonParsesAndReportsMasks) {
  // Quotes, backslashes and control characters reach the JSON through discovery.
  ToolRun run = Bidictl({"--json", "--library", library_, "session", ppd_, "Printer.Example", "--", "get",
                     "FEATURES,Email", "--", "get", "0x6", "--", "get", "2,4", "--", "connected", "--",
                     "discover", "q\"b\\s\tt", "x", "-1"});
  EXPECT_EQ(run.exit_code, 1);  // no settings yet
  EXPECT_TRUE(ValidJson(run.out)) << run.out;
  EXPECT_TRUE(run.out.starts_with("[{\"step\":\"get FEATURES,Email\",\"mask\":6,\"settings\":{}},"))
      << run.out;
  EXPECT_NE(run.out.find("{\"step\":\"get 0x6\",\"mask\":6,"), std::string::npos);
  EXPECT_NE(run.out.find("{\"step\":\"get 2,4\",\"mask\":6,"), std::string::npos);
  EXPECT_NE(run.out.find("\"result\":\"found=q\\\"b\\\\s\\u0009t/x/-1\"}]"), std::string::npos)
      << run.out;

  // Only the shape is checked here, not the status: whatever the outcome, a single command prints
  // one JSON text on one line.
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {"--json", "--library", library_, "open", ppd_, "Printer.Example"},
           {"--json", "--library", library_, "--address", "Printer.Example", "connected"},
           {"--json", "--library", library_, "--endpoint", "nobody", "open", ppd_, "x"}}) {
    ToolRun single = Bidictl(arguments);
    EXPECT_TRUE(ValidJson(single.out)) << single.out;
    EXPECT_EQ(std::count(single.out.begin(), single.out.end(), '\n'), 1) << single.out;
  }
}

TEST_F(BiDiCtlTest, UnreachableServerAndFailedCallsHaveTheirOwnStatus) {
  ToolRun absent = Bidictl({"--library", library_, "--server", scratch_.dir() + "no-server", "open", ppd_,
                        "Printer.Example"});
  EXPECT_EQ(absent.exit_code, 3);
  ExpectOneErrorLine(absent);
  EXPECT_NE(absent.err.find("server unreachable"), std::string::npos) << absent.err;
  EXPECT_NE(absent.err.find("libvxsim:{01581BEB"), std::string::npos) << absent.err;

  // A server of another interface refuses the binding: the call fails.
  std::string line;
  auto other = bidi::test::StartAndHear(RPC_TEST_SERVER_PATH, {"other-interface"}, line);
  ASSERT_TRUE(other);
  // The server's first line is awaited before bidictl runs; otherwise the call could find nobody
  // there and end as unreachable, status 3, instead of refused, status 4.
  ASSERT_TRUE(line.starts_with("ready"));
  ToolRun refused = Bidictl({"--endpoint", "other-interface", "open", ppd_, "Printer.Example"});
  EXPECT_EQ(refused.exit_code, 4);
  ExpectOneErrorLine(refused);
}

TEST_F(BiDiCtlTest, UnusableRuntimeDirectoryHasItsOwnStatusAndSaysWhy) {
  namespace fs = std::filesystem;
  const std::string open_dir = scratch_.dir() + "open";
  fs::create_directory(open_dir);
  // Owner rights plus execute for others is 0700 | 0001 = 0701, the mode the message must quote; a
  // single extra bit is enough for a refusal.
  fs::permissions(open_dir, fs::perms::owner_all | fs::perms::others_exec);
  const std::string link = scratch_.dir() + "link";
  // The link is refused for being a link, whatever it points to.
  fs::create_directory_symlink(scratch_.dir() + "run", link);
  const std::string theirs = scratch_.dir() + "theirs";
  fs::create_directory(theirs);
  fs::permissions(theirs, fs::perms::owner_all);
  // Giving a directory to another user takes privilege, so the test stops here without it. The
  // mode was set to 0700 first, which leaves the owner as the only thing to object to.
  ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
  // Pairs a runtime directory with the reason bidictl must give for it. The last case lacks its
  // parent directory as well, and that must be reported rather than created.
  struct Case {
    std::string dir;
    const char* says;
  } cases[] = {
      {open_dir, "is open to group or others (mode 701)"},
      {link, "is a symlink"},
      {scratch_.WriteFile("plain", ""), "is not a directory"},
      {theirs, "belongs to user 65534"},
      {scratch_.dir() + "missing/deeper", "cannot be created"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    // The directory is tried with a server named by library and with one named by endpoint, since
    // both ways have to report it.
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"--library", library_, "open", ppd_, "Printer.Example"},
             {"--endpoint", "named", "open", ppd_, "Printer.Example"}}) {
      ToolRun run = Bidictl(arguments, c.dir);
      EXPECT_EQ(run.exit_code, 5);
      ExpectOneErrorLine(run);
      EXPECT_NE(run.err.find("runtime directory " + c.dir + " " + c.says), std::string::npos)
          << run.err;
    }
  }
}

}  // namespace
