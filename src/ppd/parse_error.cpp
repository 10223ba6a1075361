// Texts of the PPD parse errors.
#include "ppd/parse_error.h"

namespace PPDParser {

const char* ParseErrorText(ParseError error) {
  switch (error) {
    case ParseError::kNone: return "parsed";
    case ParseError::kNoPlugIn: return "no reader for the source";
    case ParseError::kMalformedStatement: return "malformed statement";
    case ParseError::kTooLarge: return "source too large";
  }
  return "unknown";
}

}  // namespace PPDParser
