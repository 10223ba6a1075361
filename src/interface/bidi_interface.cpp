// The parameter tables of IBiDiServer, as its IDL declares them.
#include "interface/bidi_interface.h"

namespace bidi_interface {

using P = Param;

static constexpr Param kStrings3[] = {P::kString, P::kString, P::kString};
static constexpr Param kHandle[] = {P::kHandle};
static constexpr Param kHandleLong[] = {P::kHandle, P::kLong};
static constexpr Param kHandleString[] = {P::kHandle, P::kString};
static constexpr Param kDiscoverIn[] = {P::kHandle, P::kString, P::kString, P::kLong};
static constexpr Param kLong[] = {P::kLong};
static constexpr Param kArrayLong[] = {P::kCountedArray, P::kLong};

static constexpr std::array<Layout, kProcedureCount> kLayouts = {{
    {kStrings3, kHandle},           // BiDiOpen: path, address, VP selector -> handle
    {kHandle, kHandle},             // BiDiClose: [in, out] handle
    {kHandleLong, {}},              // BiDiRequest: handle, mask
    {kHandleLong, kArrayLong},      // BiDiGetData: handle, mask -> count, buffer, result
    {kHandle, kLong},               // BiDiIsConnected
    {kHandleString, kLong},         // BiDiIsConnectedTo: handle, address
    {kDiscoverIn, kLong},           // BiDiStartDiscover: handle, text, text, value
    {kDiscoverIn, kArrayLong},      // BiDiDiscover: as above -> count, buffer, result
    {kHandleString, kLong},         // BiDiStartGetPPD: handle, path
    {kHandleString, kLong},         // BiDiGetPPD: handle, path
}};

const Layout& LayoutOf(Op op) { return kLayouts[static_cast<std::size_t>(op)]; }

}  // namespace bidi_interface
