// Infers the installable options of a PPD from what the printer supports:
// a choice is ruled out when a constraint ties it to a feature the printer
// supports; among the rest, the one that explains most unsupported features
// wins. Without evidence an installable key gets no record.
#ifndef DEVICES_IPP_INSTALLABLES_H
#define DEVICES_IPP_INSTALLABLES_H

#include "device_records.h"

namespace vxipp {

Records InstallableRecords(const PrinterState& state, const Naming& naming);

}  // namespace vxipp

#endif  // DEVICES_IPP_INSTALLABLES_H
