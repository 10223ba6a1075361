// A small interface used to prove the RPC runtime: the server stubs run in
// rpc_test_server, the client helpers in the tests and the benchmark.
//
//   0 Open([in,string] name) -> context handle
//   1 Close([in,out] handle)
//   2 Hold(handle, long want, long timeout_ms) -> long: waits until `want`
//     calls are inside Hold at once (or the timeout) and returns the most it saw
//   3 Echo([in,string] text, long repeat) -> [out] long count,
//     [out,size_is(,*count)] wchar** units (text repeated), long return = count
//   4 Block(long want, long timeout_ms) -> long: waits until `want` calls have
//     entered Block since Reset (or the timeout); returns the peak of calls
//     running at once
//   5 Stats() -> long peak calls at once, long rundowns, long open handles
//   6 Reset()
//   7 Shutdown(): stops listening
#ifndef BIDI_TESTS_RPC_TEST_INTERFACE_H
#define BIDI_TESTS_RPC_TEST_INTERFACE_H

#include <cstdint>
#include <optional>
#include <string>

#include "rpc/client.h"
#include "rpc/context_handle.h"
#include "rpc/interface.h"
#include "rpc/server.h"

namespace bidi::test {

inline constexpr rpc::SyntaxId kTestSyntax{
    rpc::Uuid::FromString("5d2c3a10-7e1f-4b8e-9c3a-2f6d1e0b4a77"), 1, 0};

enum Op : uint16_t { kOpen, kClose, kHold, kEcho, kBlock, kStats, kReset, kShutdown, kOpCount };

/// The server side, stopping \p server on Shutdown.
rpc::InterfaceDefinition TestInterface(rpc::Server& server);

struct Stats {
  int32_t peak = 0;
  int32_t rundowns = 0;
  int32_t open_handles = 0;
};

/// Client helpers: each marshals, calls and unmarshals (kBadStubData for an
/// answer that does not decode).
rpc::Status Open(rpc::Client& client, std::u16string_view name, rpc::ContextHandle& handle);
rpc::Status Close(rpc::Client& client, rpc::ContextHandle& handle);
rpc::Status Hold(rpc::Client& client, const rpc::ContextHandle& handle, int32_t want,
                 int32_t timeout_ms, int32_t& seen);
rpc::Status Echo(rpc::Client& client, std::u16string_view text, int32_t repeat,
                 std::optional<std::u16string>& units);
rpc::Status Block(rpc::Client& client, int32_t want, int32_t timeout_ms, int32_t& peak);
rpc::Status GetStats(rpc::Client& client, Stats& stats);
rpc::Status Reset(rpc::Client& client);
rpc::Status Shutdown(rpc::Client& client);

}  // namespace bidi::test

#endif
