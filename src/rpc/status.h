// Status codes of the runtime: DCE fault statuses that travel in fault PDUs,
// local failures the client side reports, and the one decoder error enum with
// its mapping to a fault status.
#ifndef BIDI_RPC_STATUS_H
#define BIDI_RPC_STATUS_H

#include <cstdint>

namespace rpc {

/// A 32-bit RPC status. Named values cover what this runtime produces; a fault
/// from a peer may carry any other value, which is kept as is.
enum class Status : uint32_t {
  kOk = 0,
  kAccessDenied = 0x00000005,
  // Local client-side failures (Windows RPC numbering).
  kInvalidEndpoint = 0x000006AA,     // endpoint text is not usable
  kServerUnavailable = 0x000006BA,   // cannot connect
  kUnknownInterface = 0x000006B5,    // the server refused our presentation context
  kCallFailed = 0x000006BE,          // the connection broke during the call
  kProtocolError = 0x000006C0,       // the server sent something malformed
  kAlreadyRegistered = 0x000006AF,
  kAlreadyListening = 0x000006B1,
  kNoEndpoints = 0x000006B2,         // listen without a registered endpoint
  kCantCreateEndpoint = 0x000006B8,
  kNotListening = 0x000006B3,
  kBadStubData = 0x000006F7,
  // Fault statuses (nca_s_*).
  kContextMismatch = 0x1C00001A,
  kFaultUnspec = 0x1C000012,
  kOpRangeError = 0x1C010002,
  kUnknownInterfaceFault = 0x1C010003,
  kProtoError = 0x1C01000B,
  kServerTooBusy = 0x1C010014,
};

/// What a PDU or stub decoder found wrong; turned into a wire status only by
/// FaultFor().
enum class DecodeError {
  kNone,
  kTruncated,        // fewer bytes than the fields need
  kBadHeader,        // version, data representation or frag_length unusable
  kBadFlags,         // pfc_flags not allowed for this PDU type
  kUnsupportedAuth,  // an auth trailer or auth-only PDU
  kBadValue,         // a field out of its allowed range
  kTooLarge,         // a peer-controlled size beyond our cap
  kBadStub,          // NDR stub data inconsistent with its counts
};

/// The fault status a server sends for a decode error.
Status FaultFor(DecodeError error);

}  // namespace rpc

#endif
