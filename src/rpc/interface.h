// What a server registers for one interface: its syntax id, the dispatch
// table indexed by operation number, and the context rundown routine.
#ifndef BIDI_RPC_INTERFACE_H
#define BIDI_RPC_INTERFACE_H

#include <span>

#include "rpc/context_table.h"
#include "rpc/status.h"
#include "rpc/uuid.h"

namespace rpc {

class Call;

/// One operation's server stub: unmarshals Call::In(), runs the routine and
/// marshals into Call::Out(). kOk sends the response; any other status is
/// sent as a fault (kBadStubData and kContextMismatch marked as not
/// executed). Exceptions escaping it become kFaultUnspec.
using Procedure = Status (*)(Call& call);

struct InterfaceDefinition {
  SyntaxId syntax;
  std::span<const Procedure> procedures;  // index = opnum; must outlive registration
  Rundown rundown = nullptr;              // for handles left open; may be null
};

}  // namespace rpc

#endif
