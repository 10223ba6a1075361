// IBiDiServer routines. Each stub unmarshals its [in] parameters through the
// interface tables, takes the context handle a procedure names first, runs
// the routine and marshals the [out] parameters. Every failure inside a
// routine is a result of 0 (or a null handle); bad stubs and unknown handles
// are faults raised before the routine runs.
#include "server/server_routines.h"

#include <cstdio>
#include <memory>
#include <new>

#include "interface/message.h"
#include "interface/procedure_params.h"
#include "rpc/call.h"
#include "server/bidi_server.h"
#include "server/discovery_text.h"

using bidi_interface::DiscoverParams;
using bidi_interface::MaskParams;
using bidi_interface::Message;
using bidi_interface::Op;
using bidi_interface::OpenParams;
using bidi_interface::TextParams;

namespace {

struct RoutineCall {
  rpc::Call& call;
  Message in;
  Message out;
  CBiDiConnection* connection = nullptr;  // the handle's connection, when the procedure has one
};

}  // namespace

using Routine = void (*)(RoutineCall& call);

template <Op kOp, Routine kRoutine>
static rpc::Status Stub(rpc::Call& call) {
  const bidi_interface::Layout& layout = bidi_interface::LayoutOf(kOp);
  RoutineCall routine{call, {}, {}};
  if (!bidi_interface::Pull(layout.in, call.In(), routine.in)) return rpc::Status::kBadStubData;
  if (!routine.in.handles.empty()) {
    void* user = nullptr;
    if (!call.UseHandle(routine.in.handles.front(), user)) return rpc::Status::kContextMismatch;
    routine.connection = static_cast<CBiDiConnection*>(user);
  }
  kRoutine(routine);
  if (!bidi_interface::Push(layout.out, routine.out, call.Out())) return rpc::Status::kFaultUnspec;
  return rpc::Status::kOk;
}

static void RequestToShutdown() {
  std::fputs("Request to shutdown\n", stdout);
  std::fflush(stdout);
}

static void Result(RoutineCall& call, bool result) { call.out.longs = {result ? 1 : 0}; }

static void BiDiOpen(RoutineCall& call) {
  CBiDiServer* server = GetServer();
  const OpenParams in{call.in};
  CBiDiConnection* opened = nullptr;
  try {
    auto connection = std::make_unique<CBiDiConnection>(*server, in.PpdPath().c_str(),
                                                        in.Address().c_str(), in.VPSelector().c_str());
    CBiDiConnection* listed = connection.get();
    server->AddConnection(std::move(connection));
    opened = listed;
    rpc::ContextHandle handle;
    if (call.call.NewHandle(opened, handle)) {
      call.out.handles = {handle};
      return;
    }
  } catch (const std::bad_alloc&) {
    // Out of memory is answered like any failure to open, and the
    // transport connection stays.
  }
  // A listed connection nobody can name is left to the next sweep.
  if (opened != nullptr) opened->SetClosed();
  call.out.handles = {rpc::ContextHandle{}};
}

static void BiDiClose(RoutineCall& call) {
  RequestToShutdown();
  call.connection->SetClosed();
  call.call.CloseHandle();
  call.out.handles = {rpc::ContextHandle{}};
}

static void Rundown(void* user) {
  RequestToShutdown();
  if (user) static_cast<CBiDiConnection*>(user)->SetClosed();
}

static void BiDiRequest(RoutineCall& call) {
  call.connection->RequestData(MaskParams{call.in}.Mask());
}

static void BiDiGetData(RoutineCall& call) {
  std::u16string text = call.connection->ExportSettings(MaskParams{call.in}.Mask());
  if (!text.empty()) call.out.array = std::move(text);
  Result(call, call.out.array.has_value());
}

static void BiDiIsConnected(RoutineCall& call) { Result(call, call.connection->IsConnected()); }

static void BiDiIsConnectedTo(RoutineCall& call) {
  Result(call, call.connection->IsConnected(TextParams{call.in}.Text().c_str()));
}

// Discovery belongs to the whole server: the handle only has to be valid.
static void BiDiStartDiscover(RoutineCall& call) {
  const DiscoverParams in{call.in};
  Result(call, GetServer()->StartDiscover(in.FirstText().c_str(), in.SecondText().c_str(), in.Value()));
}

static void BiDiDiscover(RoutineCall& call) {
  const DiscoverParams in{call.in};
  std::vector<char> bytes;
  if (GetServer()->Discover(in.FirstText().c_str(), in.SecondText().c_str(), in.Value(), bytes))
    call.out.array = DiscoveryText(bytes);
  Result(call, call.out.array.has_value());
}

static void BiDiStartGetPPD(RoutineCall& call) {
  Result(call, call.connection->StartGetPPD(TextParams{call.in}.Text().c_str()));
}

static void BiDiGetPPD(RoutineCall& call) {
  Result(call, call.connection->GetPPD(TextParams{call.in}.Text().c_str()));
}

static constexpr rpc::Procedure kProcedures[bidi_interface::kProcedureCount] = {
    Stub<Op::kBiDiOpen, BiDiOpen>,
    Stub<Op::kBiDiClose, BiDiClose>,
    Stub<Op::kBiDiRequest, BiDiRequest>,
    Stub<Op::kBiDiGetData, BiDiGetData>,
    Stub<Op::kBiDiIsConnected, BiDiIsConnected>,
    Stub<Op::kBiDiIsConnectedTo, BiDiIsConnectedTo>,
    Stub<Op::kBiDiStartDiscover, BiDiStartDiscover>,
    Stub<Op::kBiDiDiscover, BiDiDiscover>,
    Stub<Op::kBiDiStartGetPPD, BiDiStartGetPPD>,
    Stub<Op::kBiDiGetPPD, BiDiGetPPD>,
};

const rpc::InterfaceDefinition& BiDiServerInterface() {
  static const rpc::InterfaceDefinition definition{bidi_interface::kBiDiServerSyntax, kProcedures, Rundown};
  return definition;
}
