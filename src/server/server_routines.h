// The server routines of IBiDiServer: one stub per procedure, in operation
// number order, with the context rundown, ready for registration with the
// RPC runtime.
#ifndef BIDI_SERVER_SERVER_ROUTINES_H
#define BIDI_SERVER_SERVER_ROUTINES_H

#include "rpc/interface.h"

/// The interface description (static storage; valid for the process).
/// Routines reach the server through GetServer.
const rpc::InterfaceDefinition& BiDiServerInterface();

#endif  // BIDI_SERVER_SERVER_ROUTINES_H
