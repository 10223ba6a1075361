// A generated printer with many keys: its PPD and the simulator lines that
// make its features list report one value for every key. For tests and
// benchmarks that need a large data set.
#ifndef TESTS_SERVER_LARGE_PRINTER_H
#define TESTS_SERVER_LARGE_PRINTER_H

#include <string>

namespace bidi::test {

struct LargePrinter {
  /// A PPD with keys *Option1 ... *OptionN, options Low and High, default Low.
  std::string ppd;
  /// A "[printer ADDRESS]" section whose features list sets every key to High
  /// (device keys "Option 1" ... with a space, as devices write them).
  std::string sim_section;
};

/// \p keys keys for the printer at \p address.
LargePrinter MakeLargePrinter(int keys, const std::string& address);

}  // namespace bidi::test

#endif  // TESTS_SERVER_LARGE_PRINTER_H
