// The server as a real process on a real socket, driven through the RPC
// runtime's client side, with the simulated device library behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "platform/process.h"
#include "platform/socket.h"
#include "interface/bidi_share.h"
#include "interface/instance_names.h"
#include "server_process.h"
#include "support/child_process.h"

namespace bidi::test {
namespace {

using bidi_interface::Message;
using bidi_interface::Op;

// Runs the server program as a child and checks it from three sides: the answers to its clients,
// its exit code and output, and the log of calls that reached the simulated library. A test writes
// the configuration, copies the library, starts the server and waits until it serves before
// opening handles. Disconnecting happens in a later sweep and not inside the close call, so tests
// poll the log for it. Tests of the idle stop hold a client count in the share block and drop it
// when the server may end.
const char kPrinter[] = "[printer Printer.Example]\n";

// Each test owns its scratch directory and with it a runtime directory, so servers from different
// tests do not meet although they all use the title libvxsim.
class ServerProcessTest : public ::testing::Test {
 protected:
  // A server on a copy of the simulator that stops once idle for 100 ms,
  // held serving by a client count in \p share until the test drops it.
  platform::Process StartHeld(std::optional<CBiDiShare>& share) {
    std::string library = scratch_.CopySim("libvxsim.so");
    share.emplace(kBiDiShareMappingGuid, Wide(library).c_str());
    // The count is raised before the server starts; with an idle limit of 100 ms it could
    // otherwise stop before the test has connected.
    share->IncrementClientCount();
    platform::Process server = scratch_.Start({library}, 20, 100);
    EXPECT_TRUE(BiDiCaller().WaitUntilServing());
    return server;
  }

  // A server on a copy of the simulator reading \p config.
  platform::Process StartSim(const std::string& config) {
    // Start passes on the configuration path that UseConfig stores, so this order is needed. The
    // default idle limit of 60000 ms keeps such a server from stopping by itself during a test.
    scratch_.UseConfig(config);
    return scratch_.Start({scratch_.CopySim("libvxsim.so")});
  }

  ServerScratch scratch_;
};

// Each row is one complete run of the program. Wrong command lines must exit with 2, while a
// server that cannot serve exits with 0; rows that name no code expect 0 through the field's
// default.
TEST_F(ServerProcessTest, UnservableProcessesExitZeroSayingWhyAndUsageErrorsTwo) {
  namespace fs = std::filesystem;
  scratch_.UseConfig(kPrinter);
  const std::string sim = scratch_.CopySim("libvxsim.so");
  const std::string run = scratch_.dir() + "run/";
  const std::string open_dir = scratch_.dir() + "open";
  fs::create_directory(open_dir);
  // Read, write and execute for the owner and read and execute for the rest make 755, the mode the
  // last row expects in the message. Setting it explicitly keeps the result independent of the
  // umask.
  fs::permissions(open_dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
  // This path is never created by the test, so the links to it dangle. A server that followed one
  // while making its lock file would bring the path into being, which the check after each run
  // would notice.
  const std::string elsewhere = scratch_.dir() + "elsewhere";
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string symlink;      // made in the runtime directory, pointing elsewhere
    std::string runtime_dir;  // instead of the scratch's
    const char* says;         // in the one line on standard error
    int exit_code = 0;
  } cases[] = {
      {"NoArgument", {}, "", "", "no device library given", 2},
      {"TwoLibraries", {"a.so", "b.so"}, "", "", "only one device library", 2},
      {"UnknownOption", {"--bogus", "a.so"}, "", "", "unknown option '--bogus'", 2},
      {"MissingFile", {scratch_.dir() + "absent/libvxsim.so"}, "", "", "absent/libvxsim.so"},
      {"NotALibrary", {scratch_.WriteFile("libtext.so", "not a shared object")}, "", "",
       "cannot load the device library"},
      {"EntryPointMissing", {INCOMPLETE_DEVICE_PATH}, "", "", "lacks the entry point VXServer"},
      {"InstanceLockIsASymlink", {sim}, "{DEADE49F-0F51-48a6-9853-84DBE9985AFF}.lock", "",
       "instance lock file"},
      {"PresenceLockIsASymlink", {sim}, std::string(kSimEndpoint) + ".server.lock", "",
       "presence lock file"},
      {"RuntimeDirectoryOpenToOthers", {sim}, "", open_dir,
       "is open to group or others (mode 755)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.symlink.empty()) {
      fs::remove(run + c.symlink);  // left by the cases before
      // Creating a link throws when the name is taken, so an existing lock file has to be removed
      // first.
      fs::create_symlink(elsewhere, run + c.symlink);
    }
    auto environment = scratch_.ServerEnvironment();
    for (auto& [name, value] : environment) {
      // Replaces the runtime directory in this row's copy of the environment; other rows keep the
      // scratch directory's own.
      if (name == "BIDI_RUNTIME_DIR" && !c.runtime_dir.empty()) value = c.runtime_dir;
    }
    platform::SpawnOptions options;
    options.environment = environment;
    const bidi::test::ProgramRun server = bidi::test::RunProgram(BIDI_SERVER_PATH, c.arguments, options);
    EXPECT_EQ(server.exit_code, c.exit_code);
    const std::string& err = server.err;
    if (c.says != nullptr) {
      EXPECT_TRUE(err.starts_with("bidi-server: ")) << err;
      // One newline means the reason was given in a single line with nothing printed after it.
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
      EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
    // Nothing was made through the link.
    EXPECT_FALSE(fs::exists(elsewhere));
    // Removes the link itself and not its target. Left in place, it would make the following rows
    // fail for the wrong reason.
    if (!c.symlink.empty()) fs::remove(run + c.symlink);
  }
}

// The title leaves out directory and extension, so a/libvxsim.so and b/libvxsim.dll compete for
// the same one.
TEST_F(ServerProcessTest, SecondServerForSameTitleExitsAndCountReturns) {
  scratch_.UseConfig(kPrinter);
  std::string first = scratch_.CopySim("a/libvxsim.so");
  std::string second = scratch_.CopySim("b/libvxsim.dll");
  CBiDiShare share(kBiDiShareMappingGuid, Wide(first).c_str());
  platform::Process server = scratch_.Start({first});
  BiDiCaller caller;
  ASSERT_TRUE(caller.WaitUntilServing());
  EXPECT_EQ(share.ServerCount(), 1u);

  platform::Process other = scratch_.Start({second});
  // Waiting for the exit first makes the next count final: the second process has left and just
  // the first remains.
  EXPECT_EQ(other.Wait(), 0);
  EXPECT_EQ(share.ServerCount(), 1u);
  // The first one still serves.
  EXPECT_FALSE(caller.Open(u"/x.ppd", u"Printer.Example").IsNull());
}

// Checks that a starter can wait on the pipe in place of retrying calls. The server is detached,
// so there is no child to wait for, and its end is observed through the share block.
TEST_F(ServerProcessTest, ReadyPipeClosesOnceTheEndpointTakesCalls) {
  scratch_.UseConfig(kPrinter);
  const std::string library = scratch_.CopySim("libvxsim.so");
  platform::UniqueFd ready;
  platform::DetachedOptions options;
  options.environment = scratch_.ServerEnvironment(20, 100);
  options.discard_output = true;
  options.ready = &ready;
  ASSERT_TRUE(platform::SpawnDetached(BIDI_SERVER_PATH, {library}, options).ok());
  const int wait_for[] = {ready.get()};
  // A pipe whose other end was closed counts as readable, so the wait returns index 0, the only
  // descriptor in the list.
  platform::Result<int> woke = platform::WaitReadable(wait_for, 20000);
  ASSERT_TRUE(woke.ok() && *woke == 0) << "the server never reported";
  // The first call after the report is answered: no retry.
  Message out;
  EXPECT_EQ(BiDiCaller().Call(Op::kBiDiIsConnected, Message{{rpc::ContextHandle{}}, {}, {}, {}}, out),
            rpc::Status::kContextMismatch);
  // Idle for 100 ms, it stops by itself.
  EXPECT_TRUE(WaitForServersToEnd(library));
}

TEST_F(ServerProcessTest, IdleStopOnlyWithoutClients) {
  scratch_.UseConfig(kPrinter);
  std::optional<CBiDiShare> share;
  platform::Process server = StartHeld(share);
  BiDiCaller caller;
  // Many idle intervals pass: a held client count keeps it serving, also
  // with a connection open.
  rpc::ContextHandle handle = caller.Open(u"/x.ppd", u"Printer.Example");
  ASSERT_FALSE(handle.IsNull());
  // 600 ms covers six idle limits of 100 ms, enough for a server that ignored the client count to
  // have stopped.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_EQ(caller.LongCall(Op::kBiDiIsConnected, handle), 1);

  share->DecrementClientCount();
  // The share count and the log are read after the exit, when neither can change any more.
  EXPECT_EQ(server.Wait(), 0);
  EXPECT_EQ(share->ServerCount(), 0u);
  // Exit destroyed the open connection: disconnected, then terminated.
  EXPECT_EQ(scratch_.CallsOf("VXServerDisconnect"), 1);
  EXPECT_EQ(scratch_.CallsOf("VXServerTerminate"), 1);
}

// The server stops while a worker still fetches a VP list; destroying the
// server at exit waits for that fetch, which applies the list through the
// configuration manager: the manager must outlive the server.
TEST_F(ServerProcessTest, ExitWhileAFetchIsInFlight) {
  // The wait holds the attribute call long enough for the server to be told to stop while the
  // fetch is still running.
  scratch_.UseConfig(std::string(kPrinter) + "wait VXServerGetVPAttributes 400\n[vp]\nvp1 Media Type = Thick\n");
  // The configuration is built from this PPD, so a real file is needed here, unlike the made-up
  // /x.ppd of other tests.
  const std::string ppd = scratch_.CopyFixture("tests/fixtures/datasets/printer.ppd", "printer.ppd");
  std::optional<CBiDiShare> share;
  platform::Process server = StartHeld(share);
  BiDiCaller caller;
  rpc::ContextHandle handle = caller.Open(Wide(ppd), u"Printer.Example");
  // A first fetch builds the configuration (and the manager) before the VP one.
  Message out;
  ASSERT_EQ(caller.Call(Op::kBiDiGetData, Message{{handle}, {}, {2}, {}}, out), rpc::Status::kOk);
  ASSERT_EQ(caller.Call(Op::kBiDiRequest, Message{{handle}, {}, {16}, {}}, out), rpc::Status::kOk);
  // The client count may only be dropped once the library has been asked for the attributes, or
  // the server could stop with no fetch under way. The poll lasts up to 500 times 10 ms, or 5 s.
  for (int i = 0; i < 500 && scratch_.CallsOf("VXServerGetVPAttributes") == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  share->DecrementClientCount();
  EXPECT_EQ(server.Wait(), 0);
  EXPECT_EQ(share->ServerCount(), 0u);
  // The fetch ran to its end before the library was terminated.
  const std::vector<std::string> log = scratch_.CallLog();
  const auto freed = std::find(log.begin(), log.end(), "VXServerFreeVPAttributes");
  EXPECT_NE(freed, log.end());
  // Both names are turned into positions in the log, and the smaller one was called earlier: the
  // list must be freed before the library is terminated.
  EXPECT_LT(freed - log.begin(), std::find(log.begin(), log.end(), "VXServerTerminate") - log.begin());
}

TEST_F(ServerProcessTest, FailingInitializeKeepsServingAndAnswersZero) {
  // Without a number after the name, the initialisation fails every time and not just for the
  // first few calls.
  scratch_.UseConfig(std::string("fail VXServerInitialize\nppd printer.ppd\n") + kPrinter);
  // The PPD is present, so the 0 from BiDiGetPPD below is due to the failed initialisation and not
  // to a missing file.
  scratch_.WriteFile("printer.ppd", "*PPD-Adobe: \"4.3\"\n");
  platform::Process server = scratch_.Start({scratch_.CopySim("libvxsim.so")});
  BiDiCaller caller;
  ASSERT_TRUE(caller.WaitUntilServing());
  // Two rounds open two connections, which lets the log show that the second one tries the
  // initialisation again.
  for (int round = 0; round < 2; ++round) {
    rpc::ContextHandle handle = caller.Open(u"/x.ppd", u"Printer.Example");
    ASSERT_FALSE(handle.IsNull());
    EXPECT_EQ(caller.LongCall(Op::kBiDiIsConnected, handle), 0);
    EXPECT_EQ(caller.LongCall(Op::kBiDiIsConnectedTo, handle, {u"Printer.Example"}), 0);
    EXPECT_EQ(caller.LongCall(Op::kBiDiGetPPD, handle, {Wide(scratch_.dir() + "got.ppd")}), 0);
    Message out;
    // The call itself succeeds; the failure is in its contents, a long of 0 and no array.
    ASSERT_EQ(caller.Call(Op::kBiDiGetData, Message{{handle}, {}, {2}, {}}, out), rpc::Status::kOk);
    EXPECT_EQ(out.longs, std::vector<std::int32_t>{0});
    EXPECT_FALSE(out.array.has_value());
  }
  // Initialisation was tried again by the second connection.
  EXPECT_GE(scratch_.CallsOf("VXServerInitialize"), 2);
  // Connecting needs an initialised context, so the library is never asked for it.
  EXPECT_EQ(scratch_.CallsOf("VXServerConnect"), 0);
}

// Closing and disconnecting are separate steps: the close answers at once with a null handle, and
// the library's disconnect follows when the sweep finds the connection.
TEST_F(ServerProcessTest, CloseNullsTheHandleAndTheSweepDisconnects) {
  platform::Process server = StartSim(kPrinter);
  BiDiCaller caller;
  ASSERT_TRUE(caller.WaitUntilServing());
  rpc::ContextHandle handle = caller.Open(u"/x.ppd", u"Printer.Example");
  ASSERT_FALSE(handle.IsNull());
  // This makes the server connect to the device, so there is something for the sweep to
  // disconnect.
  ASSERT_EQ(caller.LongCall(Op::kBiDiIsConnected, handle), 1);

  Message out;
  ASSERT_EQ(caller.Call(Op::kBiDiClose, Message{{handle}, {}, {}, {}}, out), rpc::Status::kOk);
  EXPECT_TRUE(out.handles.at(0).IsNull());
  EXPECT_EQ(server.ReadLine(), "Request to shutdown");
  // The null handle came back in the answer, while this variable keeps the old value. Using it
  // again must be refused.
  EXPECT_EQ(caller.Call(Op::kBiDiIsConnected, Message{{handle}, {}, {}, {}}, out),
            rpc::Status::kContextMismatch);
  // The sweep runs on its own interval, so the log is polled for up to 5 s.
  for (int i = 0; i < 500 && scratch_.CallsOf("VXServerDisconnect") == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(scratch_.CallsOf("VXServerDisconnect"), 1);
}

TEST_F(ServerProcessTest, KilledClientIsRunDownAndSwept) {
  platform::Process server = StartSim(kPrinter);
  BiDiCaller caller;
  ASSERT_TRUE(caller.WaitUntilServing());
  std::string line;
  auto client = bidi::test::StartAndHear(TEST_CLIENT_PATH, {"Printer.Example"}, line);
  ASSERT_TRUE(client);
  // The client prints this line once its handle is open; killing it earlier could leave nothing to
  // run down.
  ASSERT_EQ(line, "open");
  client->Kill();
  // A process ended by a signal is reported as 128 plus the signal number, and SIGKILL is 9, so
  // 137 is expected.
  EXPECT_EQ(client->Wait(), 128 + 9);

  // The client sent no close, yet the same line appears as after one: losing the connection
  // releases its handle in the same way.
  EXPECT_EQ(server.ReadLine(), "Request to shutdown");
  for (int i = 0; i < 500 && scratch_.CallsOf("VXServerDisconnect") == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(scratch_.CallsOf("VXServerDisconnect"), 1);
  // Others are still served.
  rpc::ContextHandle handle = caller.Open(u"/x.ppd", u"printer.example");
  EXPECT_EQ(caller.LongCall(Op::kBiDiIsConnected, handle), 1);
}

TEST_F(ServerProcessTest, IsConnectedToIgnoresCaseAndFailedConnectIsNotRetried) {
  platform::Process server = StartSim(kPrinter);
  BiDiCaller caller;
  ASSERT_TRUE(caller.WaitUntilServing());
  rpc::ContextHandle handle = caller.Open(u"/x.ppd", u"Printer.Example");
  // The comparison covers the whole address and ignores case, so a missing last letter or an empty
  // text gives 0.
  struct Case {
    std::u16string address;
    int expected;
  } cases[] = {{u"Printer.Example", 1}, {u"PRINTER.EXAMPLE", 1}, {u"printer.example", 1},
               {u"printer.exampl", 0}, {u"other", 0}, {u"", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(caller.LongCall(Op::kBiDiIsConnectedTo, handle, {c.address}), c.expected);
  // Six questions on one handle led to a single connect; the result is kept with the connection.
  EXPECT_EQ(scratch_.CallsOf("VXServerConnect"), 1);

  // An unreachable device: opening succeeds, connecting fails once and for good.
  rpc::ContextHandle unreachable = caller.Open(u"/x.ppd", u"192.0.2.200");
  ASSERT_FALSE(unreachable.IsNull());
  // The configuration describes only Printer.Example, so this address cannot be reached. The first
  // question tries to connect, and the next two calls are answered from that failure.
  EXPECT_EQ(caller.LongCall(Op::kBiDiIsConnected, unreachable), 0);
  EXPECT_EQ(caller.LongCall(Op::kBiDiIsConnected, unreachable), 0);
  EXPECT_EQ(caller.LongCall(Op::kBiDiStartGetPPD, unreachable, {u"/tmp/never.ppd"}), 0);
  // One connect for the reachable printer and one for the other make 2; a retry would raise the
  // number.
  EXPECT_EQ(scratch_.CallsOf("VXServerConnect"), 2);
}

TEST_F(ServerProcessTest, GetPPDFetchesOnceForItsPath) {
  const std::string ppd = "*PPD-Adobe: \"4.3\"\n*ModelName: \"Sample\"\n";
  scratch_.WriteFile("printer.ppd", ppd);
  platform::Process server = StartSim(std::string("ppd printer.ppd\n") + kPrinter);
  BiDiCaller caller;
  ASSERT_TRUE(caller.WaitUntilServing());
  rpc::ContextHandle handle = caller.Open(u"/x.ppd", u"Printer.Example");
  std::u16string target = Wide(scratch_.dir() + "fetched.ppd");

  // The first path given to a handle settles what it fetches. Asking again for that path answers 1
  // without a new fetch, and another path is refused with 0, so the log holds one call.
  EXPECT_EQ(caller.LongCall(Op::kBiDiStartGetPPD, handle, {target}), 1);
  EXPECT_EQ(caller.LongCall(Op::kBiDiGetPPD, handle, {target}), 1);
  EXPECT_EQ(caller.LongCall(Op::kBiDiGetPPD, handle, {target}), 1);
  EXPECT_EQ(caller.LongCall(Op::kBiDiGetPPD, handle, {target + u"x"}), 0);
  EXPECT_EQ(caller.LongCall(Op::kBiDiStartGetPPD, handle, {target + u"x"}), 0);
  EXPECT_EQ(scratch_.CallsOf("VXServerGetPPD"), 1);
  // The size equals that of the source text, so the file was written in full.
  EXPECT_EQ(std::filesystem::file_size(scratch_.dir() + "fetched.ppd"), ppd.size());

  // A failed fetch keeps failing for its path.
  rpc::ContextHandle second = caller.Open(u"/x.ppd", u"Printer.Example");
  // The directories in this path do not exist, so the PPD cannot be written there.
  std::u16string bad = Wide(scratch_.dir() + "no/such/dir/fetched.ppd");
  EXPECT_EQ(caller.LongCall(Op::kBiDiGetPPD, second, {bad}), 0);
  EXPECT_EQ(caller.LongCall(Op::kBiDiGetPPD, second, {bad}), 0);
  // The second handle fetches for itself, adding one call to the earlier one. Its repeated
  // question adds none, since the failure is remembered.
  EXPECT_EQ(scratch_.CallsOf("VXServerGetPPD"), 2);
}

// Eight threads with ten rounds each make 80 connections, and each must be connected, closed and
// disconnected without disturbing the rest.
TEST_F(ServerProcessTest, ConcurrentClientsOpenUseAndClose) {
  platform::Process server = StartSim(kPrinter);
  ASSERT_TRUE(BiDiCaller().WaitUntilServing());
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&failures] {
      // Every thread has a client of its own, so the calls reach the server over separate
      // connections at the same time.
      BiDiCaller caller;
      for (int i = 0; i < 10; ++i) {
        rpc::ContextHandle handle = caller.Open(u"/x.ppd", u"Printer.Example");
        Message out;
        // A failed open gives a null handle, which makes this call return -1, so it is counted as
        // a failure here and needs no check of its own.
        if (caller.LongCall(Op::kBiDiIsConnectedTo, handle, {u"printer.EXAMPLE"}) != 1 ||
            caller.Call(Op::kBiDiClose, Message{{handle}, {}, {}, {}}, out) != rpc::Status::kOk)
          ++failures;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  // The sweep may still be working through closed handles after the threads have ended. Polling
  // stops at 80, and the exact comparison afterwards also notices a connection that was
  // disconnected twice.
  for (int i = 0; i < 500 && scratch_.CallsOf("VXServerDisconnect") < 80; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(scratch_.CallsOf("VXServerDisconnect"), 80);
}

TEST_F(ServerProcessTest, DiscoveryConvertsTheResultForTheWire) {
  // The doubled backslash puts the four characters \xe9 into the configuration. The simulator
  // turns them into one byte, and the client must receive it as the single character U+00E9.
  platform::Process server =
      StartSim(std::string("discover found={first}/{second}/{value} caf\\xe9\n") + kPrinter);
  BiDiCaller caller;
  ASSERT_TRUE(caller.WaitUntilServing());
  rpc::ContextHandle handle = caller.Open(u"/x.ppd", u"Printer.Example");
  EXPECT_EQ(caller.LongCall(Op::kBiDiStartDiscover, handle, {u"a", u"b"}, {7}), 1);
  // The texts match the discovery already started, so this request joins it although its value
  // differs. The 8 is dropped, and the answer below names 7.
  EXPECT_EQ(caller.LongCall(Op::kBiDiStartDiscover, handle, {u"a", u"b"}, {8}), 1);
  // A different second text is refused while the first result has not been collected.
  EXPECT_EQ(caller.LongCall(Op::kBiDiStartDiscover, handle, {u"a", u"c"}, {7}), 0);
  Message out;
  ASSERT_EQ(caller.Call(Op::kBiDiDiscover, Message{{handle}, {u"a", u"b"}, {7}, {}}, out),
            rpc::Status::kOk);
  EXPECT_EQ(out.longs, std::vector<std::int32_t>{1});
  EXPECT_EQ(out.array, u"found=a/b/7 caf\u00e9");
  // Two accepted starts and one collection share a single library call.
  EXPECT_EQ(scratch_.CallsOf("VXServerDiscover"), 1);
}

// Without a discover line in the configuration the library finds nothing. The client then sees 0
// and no array, the same shape as a failure, although the library was asked.
TEST_F(ServerProcessTest, EmptyDiscoveryAnswersZero) {
  platform::Process server = StartSim(kPrinter);
  BiDiCaller caller;
  ASSERT_TRUE(caller.WaitUntilServing());
  rpc::ContextHandle handle = caller.Open(u"/x.ppd", u"Printer.Example");
  Message out;
  ASSERT_EQ(caller.Call(Op::kBiDiDiscover, Message{{handle}, {u"", u""}, {0}, {}}, out),
            rpc::Status::kOk);
  // Comparing the whole message also rules out stray handles or strings. The extra parentheses
  // keep the macro from splitting the braces at their commas.
  EXPECT_EQ(out, (Message{{}, {}, {0}, std::nullopt}));
  EXPECT_EQ(scratch_.CallsOf("VXServerDiscover"), 1);
}

}  // namespace
}  // namespace bidi::test
