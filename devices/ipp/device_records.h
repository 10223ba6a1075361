// The records of each data set, named by the PPD the server uses for the
// printer: a printer's state in IPP terms becomes PPD key / choice pairs. A
// value that resolves to no choice of the PPD gives no record.
#ifndef DEVICES_IPP_DEVICE_RECORDS_H
#define DEVICES_IPP_DEVICE_RECORDS_H

#include <string>
#include <vector>

#include "ipp_config.h"
#include "ppd_names.h"
#include "printer_state.h"

namespace vxipp {

/// One record as UTF-8: a PPD key (without '*') and one of its choices.
struct Record {
  std::string key;
  std::string value;
};
using Records = std::vector<Record>;

/// Everything a record needs to be named: the PPD and the key aliases.
struct Naming {
  const PpdNames& ppd;
  const KeyAliases& aliases;
};

/// Media in the default source (else the first ready one) and the ready
/// finishings.
Records FeatureRecords(const PrinterState& state, const Naming& naming);
/// Media defaults: page size, source and type.
Records MediaDefaultRecords(const PrinterState& state, const Naming& naming);
/// Every other default: sides, output bin, colour mode, quality, resolution,
/// finishings.
Records OtherDefaultRecords(const PrinterState& state, const Naming& naming);

}  // namespace vxipp

#endif  // DEVICES_IPP_DEVICE_RECORDS_H
