// Names of the platform error values.
#include "platform/result.h"

namespace platform {

// Maps each error value to a constant string the caller need not free. The switch has no default,
// so compilers can warn about an unhandled enumerator; a value outside the enum gives "?".
const char* ErrorName(Error error) {
  switch (error) {
    case Error::kNone:
      return "none";
    case Error::kInvalidArgument:
      return "invalid argument";
    case Error::kNotFound:
      return "not found";
    case Error::kAccessDenied:
      return "access denied";
    case Error::kUnsafe:
      return "unsafe";
    case Error::kBadFormat:
      return "bad format";
    case Error::kUnsupported:
      return "unsupported";
    case Error::kNoMemory:
      return "out of memory";
    case Error::kIo:
      return "i/o error";
  }
  return "?";
}

}  // namespace platform
