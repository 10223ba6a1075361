// The test interface's server stubs and client helpers.
#include "test_interface.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "rpc/call.h"
#include "rpc/ndr.h"

namespace bidi::test {

using rpc::Status;
using rpc::WireReader;
using rpc::WireWriter;
namespace ndr = rpc::ndr;

namespace {

// Server-side state of the test interface.
struct State {
  // Guards the counters below. Handlers run on several threads at once, so each access to them
  // takes this lock.
  std::mutex mutex;
  std::condition_variable changed;
  // Counts Hold calls on all handles together, which is how calls on two different handles can
  // meet.
  int32_t inside_hold = 0;
  int32_t hold_round = 0;  // bumped each time `want` Hold calls were inside at once
  // Counts entries and is not lowered when a call leaves; only Reset clears it. A 21st call
  // wanting 20 therefore passes straight through.
  int32_t entered_block = 0;
  int32_t running = 0;
  // The highest value of running since the last Reset. Only Hold and Block create a Running, so
  // other calls do not show up here.
  int32_t peak = 0;
  int32_t rundowns = 0;
  // Raised by ServeOpen and lowered by either ServeClose or Rundown, whichever ends the handle.
  int32_t open_handles = 0;
  // Not owned. TestInterface sets it while building the definition through which ServeShutdown is
  // reached.
  rpc::Server* server = nullptr;
};

State& TheState() {
  static State state;
  return state;
}

// Counts a call as running for Stats' peak.
class Running {
 public:
  Running() {
    std::lock_guard lock(TheState().mutex);
    TheState().peak = std::max(TheState().peak, ++TheState().running);
  }
  ~Running() {
    std::lock_guard lock(TheState().mutex);
    --TheState().running;
  }
};

// The object behind a context handle. ServeOpen allocates it, and ServeClose or Rundown deletes
// it.
struct Record {
  std::u16string name;
};

// Ends a handle that its client never closed. It does the bookkeeping of ServeClose and also
// counts in rundowns, which is how a test tells the two endings apart.
void Rundown(void* user) {
  delete static_cast<Record*>(user);
  std::lock_guard lock(TheState().mutex);
  ++TheState().rundowns;
  --TheState().open_handles;
}

Status ServeOpen(rpc::Call& call) {
  WireReader r(call.In());
  std::u16string name;
  ndr::PullString(r, name);
  if (!r.Ok()) return Status::kBadStubData;
  auto* record = new Record{name};
  rpc::ContextHandle handle;
  // On failure the record still belongs to this function and is deleted here. The call itself
  // succeeds with a null handle, so clients have to check IsNull as well as the status.
  if (!call.NewHandle(record, handle)) {
    delete record;
    handle = {};
  } else {
    std::lock_guard lock(TheState().mutex);
    ++TheState().open_handles;
  }
  WireWriter w(call.Out());
  ndr::PushContextHandle(w, handle);
  return Status::kOk;
}

Status ServeClose(rpc::Call& call) {
  WireReader r(call.In());
  rpc::ContextHandle handle;
  ndr::PullContextHandle(r, handle);
  void* user = nullptr;
  if (!r.Ok()) return Status::kBadStubData;
  if (!call.UseHandle(handle, user)) return Status::kContextMismatch;
  // UseHandle supplied the record and also selected the handle that CloseHandle ends, which is why
  // the latter takes no argument.
  delete static_cast<Record*>(user);
  call.CloseHandle();
  {
    std::lock_guard lock(TheState().mutex);
    --TheState().open_handles;
  }
  WireWriter w(call.Out());
  // The null handle overwrites the caller's copy in the Close helper, so a closed handle reads as
  // null afterwards.
  ndr::PushContextHandle(w, {});
  return Status::kOk;
}

// Waits on the state until \p done holds or \p timeout_ms pass.
template <class Done>
void WaitFor(std::unique_lock<std::mutex>& lock, int32_t timeout_ms, Done done) {
  // A negative timeout becomes 0 and anything above a minute is cut to 60000 ms. The result of the
  // wait is dropped, so callers look at the state again to learn whether they met or timed out.
  TheState().changed.wait_for(lock, std::chrono::milliseconds(std::clamp(timeout_ms, 0, 60000)),
                              done);
}

// Reports how many Hold calls met. With want 2, the first call sees 1 and waits; the second sees
// 2, starts a new round and wakes it, and both return 2. If nobody joins in time, the first
// returns 1.
Status ServeHold(rpc::Call& call) {
  WireReader r(call.In());
  rpc::ContextHandle handle;
  ndr::PullContextHandle(r, handle);
  auto want = static_cast<int32_t>(ndr::PullU32(r));
  auto timeout = static_cast<int32_t>(ndr::PullU32(r));
  if (!r.Ok()) return Status::kBadStubData;
  void* user = nullptr;
  if (!call.UseHandle(handle, user)) return Status::kContextMismatch;
  // Created after the handle check, so a refused call does not count as running.
  Running running;
  State& s = TheState();
  int32_t seen;
  {
    std::unique_lock lock(s.mutex);
    // Read before the round can be bumped below, so the call that completes the group finds it
    // changed and does not wait itself.
    int32_t round = s.hold_round;
    seen = ++s.inside_hold;
    if (seen >= want) {
      ++s.hold_round;
      s.changed.notify_all();
    }
    // A round, not the count inside, so a waiter that wakes after the
    // others left still knows they met.
    WaitFor(lock, timeout, [&] { return s.hold_round != round; });
    // An early waiter counted only those inside when it arrived. Once the round has changed, at
    // least want calls had met.
    if (s.hold_round != round) seen = std::max(seen, want);
    --s.inside_hold;
  }
  WireWriter w(call.Out());
  ndr::PushU32(w, static_cast<uint32_t>(seen));
  return Status::kOk;
}

Status ServeEcho(rpc::Call& call) {
  WireReader r(call.In());
  std::u16string text;
  ndr::PullString(r, text);
  auto repeat = static_cast<int32_t>(ndr::PullU32(r));
  // The upper bound limits how large a reply one small request can demand.
  if (!r.Ok() || repeat < 0 || repeat > 65536) return Status::kBadStubData;
  WireWriter w(call.Out());
  if (repeat == 0) {
    // Zero repeats send an absent array, which the client sees as nullopt. An empty text repeated
    // once or more sends a present array of length 0.
    ndr::PushCountedArray(w, std::nullopt);
    ndr::PushU32(w, 0);
    return Status::kOk;
  }
  std::u16string out;
  for (int32_t i = 0; i < repeat; ++i) out += text;
  ndr::PushCountedArray(w, out);
  ndr::PushU32(w, static_cast<uint32_t>(out.size()));
  return Status::kOk;
}

Status ServeBlock(rpc::Call& call) {
  WireReader r(call.In());
  auto want = static_cast<int32_t>(ndr::PullU32(r));
  auto timeout = static_cast<int32_t>(ndr::PullU32(r));
  if (!r.Ok()) return Status::kBadStubData;
  Running running;
  State& s = TheState();
  int32_t peak;
  {
    std::unique_lock lock(s.mutex);
    ++s.entered_block;
    // Every arrival wakes the waiters, each of which then compares the count with its own want.
    s.changed.notify_all();
    WaitFor(lock, timeout, [&] { return s.entered_block >= want; });
    peak = s.peak;
  }
  WireWriter w(call.Out());
  ndr::PushU32(w, static_cast<uint32_t>(peak));
  return Status::kOk;
}

Status ServeStats(rpc::Call& call) {
  std::lock_guard lock(TheState().mutex);
  WireWriter w(call.Out());
  // GetStats reads the three values in this same order.
  ndr::PushU32(w, static_cast<uint32_t>(TheState().peak));
  ndr::PushU32(w, static_cast<uint32_t>(TheState().rundowns));
  ndr::PushU32(w, static_cast<uint32_t>(TheState().open_handles));
  return Status::kOk;
}

Status ServeReset(rpc::Call&) {
  std::lock_guard lock(TheState().mutex);
  // running, inside_hold and open_handles are left alone because they describe calls and handles
  // that still exist and will lower them later.
  TheState().peak = 0;
  TheState().entered_block = 0;
  TheState().rundowns = 0;
  return Status::kOk;
}

Status ServeShutdown(rpc::Call&) {
  return TheState().server->StopListening() == Status::kOk ? Status::kOk : Status::kFaultUnspec;
}

// Indexed by operation number, so the order has to match the constants used by the client helpers
// below.
constexpr rpc::Procedure kProcedures[kOpCount] = {ServeOpen,  ServeClose, ServeHold,
                                                  ServeEcho,  ServeBlock, ServeStats,
                                                  ServeReset, ServeShutdown};

// The reader remembers a failed read, so a helper can pull all its values first and check once at
// the end.
Status Checked(const WireReader& r) { return r.Ok() ? Status::kOk : Status::kBadStubData; }

}  // namespace

// The state is one per process, so a second server in the same process would replace the first as
// the target of Shutdown.
rpc::InterfaceDefinition TestInterface(rpc::Server& server) {
  TheState().server = &server;
  return {kTestSyntax, kProcedures, Rundown};
}

Status Open(rpc::Client& client, std::u16string_view name, rpc::ContextHandle& handle) {
  std::vector<std::byte> in, out;
  WireWriter w(in);
  ndr::PushString(w, name);
  // A failed call returns before the handle is touched; the other helpers treat their outputs the
  // same way.
  if (Status s = client.Call(kOpen, in, out); s != Status::kOk) return s;
  WireReader r(out);
  ndr::PullContextHandle(r, handle);
  return Checked(r);
}

Status Close(rpc::Client& client, rpc::ContextHandle& handle) {
  std::vector<std::byte> in, out;
  WireWriter w(in);
  ndr::PushContextHandle(w, handle);
  if (Status s = client.Call(kClose, in, out); s != Status::kOk) return s;
  WireReader r(out);
  ndr::PullContextHandle(r, handle);
  return Checked(r);
}

Status Hold(rpc::Client& client, const rpc::ContextHandle& handle, int32_t want,
            int32_t timeout_ms, int32_t& seen) {
  std::vector<std::byte> in, out;
  WireWriter w(in);
  ndr::PushContextHandle(w, handle);
  ndr::PushU32(w, static_cast<uint32_t>(want));
  ndr::PushU32(w, static_cast<uint32_t>(timeout_ms));
  if (Status s = client.Call(kHold, in, out); s != Status::kOk) return s;
  WireReader r(out);
  seen = static_cast<int32_t>(ndr::PullU32(r));
  return Checked(r);
}

Status Echo(rpc::Client& client, std::u16string_view text, int32_t repeat,
            std::optional<std::u16string>& units) {
  std::vector<std::byte> in, out;
  WireWriter w(in);
  ndr::PushString(w, text);
  ndr::PushU32(w, static_cast<uint32_t>(repeat));
  if (Status s = client.Call(kEcho, in, out); s != Status::kOk) return s;
  WireReader r(out);
  ndr::PullCountedArray(r, units);
  uint32_t count = ndr::PullU32(r);
  // The count sent after the array has to agree with it, and an absent array goes with 0. After a
  // failed read the count means nothing, so Checked reports that case.
  if (r.Ok() && count != (units ? units->size() : 0)) return Status::kBadStubData;
  return Checked(r);
}

Status Block(rpc::Client& client, int32_t want, int32_t timeout_ms, int32_t& peak) {
  std::vector<std::byte> in, out;
  WireWriter w(in);
  ndr::PushU32(w, static_cast<uint32_t>(want));
  ndr::PushU32(w, static_cast<uint32_t>(timeout_ms));
  if (Status s = client.Call(kBlock, in, out); s != Status::kOk) return s;
  WireReader r(out);
  peak = static_cast<int32_t>(ndr::PullU32(r));
  return Checked(r);
}

Status GetStats(rpc::Client& client, Stats& stats) {
  std::vector<std::byte> out;
  // Stats keeps its earlier values on failure, so a polling caller still holds the last good ones.
  if (Status s = client.Call(kStats, {}, out); s != Status::kOk) return s;
  WireReader r(out);
  stats.peak = static_cast<int32_t>(ndr::PullU32(r));
  stats.rundowns = static_cast<int32_t>(ndr::PullU32(r));
  stats.open_handles = static_cast<int32_t>(ndr::PullU32(r));
  return Checked(r);
}

Status Reset(rpc::Client& client) {
  std::vector<std::byte> out;
  return client.Call(kReset, {}, out);
}

Status Shutdown(rpc::Client& client) {
  std::vector<std::byte> out;
  return client.Call(kShutdown, {}, out);
}

}  // namespace bidi::test
