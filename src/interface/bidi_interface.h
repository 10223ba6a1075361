// IBiDiServer, the one RPC interface of the server: its syntax identity, the
// operation numbers of its ten procedures and, per procedure, the kinds of
// its parameters in wire order. The marshalling in message.h walks these
// tables, so server routines and clients agree on every byte.
#ifndef BIDI_INTERFACE_BIDI_INTERFACE_H
#define BIDI_INTERFACE_BIDI_INTERFACE_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "rpc/uuid.h"

namespace bidi_interface {

/// a4f1db00-ca47-1067-b31f-00dd010662da version 1.0.
inline constexpr rpc::SyntaxId kBiDiServerSyntax{
    rpc::Uuid::FromString("a4f1db00-ca47-1067-b31f-00dd010662da"), 1, 0};

/// Operation numbers.
enum class Op : std::uint16_t {
  kBiDiOpen = 0,
  kBiDiClose = 1,
  kBiDiRequest = 2,
  kBiDiGetData = 3,
  kBiDiIsConnected = 4,
  kBiDiIsConnectedTo = 5,
  kBiDiStartDiscover = 6,
  kBiDiDiscover = 7,
  kBiDiStartGetPPD = 8,
  kBiDiGetPPD = 9,
};
inline constexpr std::size_t kProcedureCount = 10;

/// Wire kinds of parameters.
enum class Param : std::uint8_t {
  kHandle,        ///< 20-byte context handle
  kString,        ///< [in, string] wide string by reference
  kLong,          ///< 32-bit long (also the return value)
  kCountedArray,  ///< [out] long count + unique pointer to count wide characters
};

/// The parameters of one procedure: [in] ones in request order, [out] ones
/// (the return value last) in response order.
struct Layout {
  std::span<const Param> in;
  std::span<const Param> out;
};

/// The layout of \p op; \p op must be below kProcedureCount.
const Layout& LayoutOf(Op op);

}  // namespace bidi_interface

#endif  // BIDI_INTERFACE_BIDI_INTERFACE_H
