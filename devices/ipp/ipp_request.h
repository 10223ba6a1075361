// Get-Printer-Attributes over libcups with a time-out and a bound on the size
// of the answer.
#ifndef DEVICES_IPP_IPP_REQUEST_H
#define DEVICES_IPP_IPP_REQUEST_H

#include <cups/ipp.h>

#include <memory>

#include "ipp_address.h"

namespace vxipp {

struct IppDeleter {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using IppPtr = std::unique_ptr<ipp_t, IppDeleter>;

/// Largest answer read.
inline constexpr std::size_t kMaxAnswerBytes = 16 << 20;

/// Asks the printer at \p address for all its attributes plus
/// media-col-database and notify-schemes-supported. \p timeout_ms bounds the
/// connect and every wait for data. Null unless the printer answers a
/// successful status with a well-formed message of at most kMaxAnswerBytes.
IppPtr GetPrinterAttributes(const PrinterAddress& address, int timeout_ms);

}  // namespace vxipp

#endif  // DEVICES_IPP_IPP_REQUEST_H
