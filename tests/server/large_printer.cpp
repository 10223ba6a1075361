// Generated printers with many keys.
#include "large_printer.h"

namespace bidi::test {

// Builds a PPD and the matching simulator section in one loop, so that both number their keys
// alike from 1 to the requested count; a count of zero leaves just the two headers.
LargePrinter MakeLargePrinter(int keys, const std::string& address) {
  LargePrinter printer;
  printer.ppd =
      "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*LanguageVersion: English\n"
      "*LanguageEncoding: ISOLatin1\n*ModelName: \"Large Printer\"\n";
  printer.sim_section = "[printer " + address + "]\n";
  for (int i = 1; i <= keys; ++i) {
    const std::string key = "Option" + std::to_string(i);
    // For i = 3 this adds *Option3 with default Low, while the section reports "Option 3" as High,
    // so an applied feature differs from the default.
    printer.ppd += "*OpenUI *" + key + "/" + key + ": PickOne\n*Default" + key + ": Low\n*" + key +
                   " Low/Low: \"\"\n*" + key + " High/High: \"\"\n*CloseUI: *" + key + "\n";
    printer.sim_section += "feature Option " + std::to_string(i) + " = High\n";
  }
  return printer;
}

}  // namespace bidi::test
