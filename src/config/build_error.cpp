// Texts of the configuration build errors.
#include "config/build_error.h"

// Maps each build error to a fixed English phrase; the literals have static storage, so a caller
// may keep the pointer and must not free it.
const char* BuildErrorText(BuildError error) {
  switch (error) {
    case BuildError::kNone: return "built";
    case BuildError::kInvalid: return "no PPD path or cache file";
    case BuildError::kParse: return "the PPD does not parse";
    case BuildError::kNoStatement: return "the PPD is missing, unreadable or empty";
    case BuildError::kResource: return "the extension resource does not parse";
    case BuildError::kNoLanguage: return "the PPD names no language";
    case BuildError::kKeyBlocks: return "a key block does not check out";
    case BuildError::kConstraints: return "no constraint block";
    case BuildError::kTooManyStrings: return "too many strings for 16-bit slots";
  }
  // Reached only by a value that matches no enumerator, such as one made by a cast.
  return "unknown";
}
