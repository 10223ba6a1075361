// Named [in] parameters of the IBiDiServer procedures, read from a Message
// that Pull filled with the procedure's layout (bidi_interface.h), so every
// index below exists. One view per parameter list; procedures sharing a list
// share its view.
#ifndef BIDI_INTERFACE_PROCEDURE_PARAMS_H
#define BIDI_INTERFACE_PROCEDURE_PARAMS_H

#include <cstdint>
#include <string>

#include "interface/message.h"

namespace bidi_interface {

/// BiDiOpen: PPD path, device address, VP selector.
struct OpenParams {
  const Message& in;
  const std::u16string& PpdPath() const { return in.strings[0]; }
  const std::u16string& Address() const { return in.strings[1]; }
  const std::u16string& VPSelector() const { return in.strings[2]; }
};

/// BiDiRequest and BiDiGetData: handle, data-set mask.
struct MaskParams {
  const Message& in;
  std::uint32_t Mask() const { return static_cast<std::uint32_t>(in.longs[0]); }
};

/// BiDiIsConnectedTo, BiDiStartGetPPD and BiDiGetPPD: handle, one text (the
/// address, or the PPD's target path).
struct TextParams {
  const Message& in;
  const std::u16string& Text() const { return in.strings[0]; }
};

/// BiDiStartDiscover and BiDiDiscover: handle, two texts, a value.
struct DiscoverParams {
  const Message& in;
  const std::u16string& FirstText() const { return in.strings[0]; }
  const std::u16string& SecondText() const { return in.strings[1]; }
  std::int32_t Value() const { return in.longs[0]; }
};

}  // namespace bidi_interface

#endif  // BIDI_INTERFACE_PROCEDURE_PARAMS_H
