// Texts of the client's errors and statuses.
#include "client/client_status.h"

#include <cstdio>

#include "platform/runtime_dir.h"

namespace bidi_client {

// Builds the English text for a failed call: Status::Message starts from ErrorText and appends
// what is wrong with the runtime directory, the RPC status, or both, when there is something to
// add.
const char* ErrorText(Error error) {
  switch (error) {
    case Error::kNone:
      return "no error";
    case Error::kInvalidArgument:
      return "invalid argument";
    case Error::kServerUnavailable:
      return "server unreachable";
    case Error::kConnectionLost:
      return "the server no longer knows this printer connection";
    case Error::kCallFailed:
      return "call failed";
    case Error::kBadAnswer:
      return "malformed answer from the server";
    case Error::kAnsweredZero:
      return "the server answered 0";
    case Error::kRuntimeDirectory:
      return "the runtime directory cannot be used";
  }
  return "unknown error";
}

std::string Status::Message() const {
  std::string text = ErrorText(error_);
  if (error_ == Error::kRuntimeDirectory) {
    // Asked now, not when the error arose, so the answer can be empty by this time and then adds
    // nothing.
    const std::string problem = platform::RuntimeDirectoryProblem();
    if (!problem.empty()) text += ": " + problem;
  }
  if (rpc_status_ != rpc::Status::kOk) {
    // The longest text is 24 characters, eight of them hex digits, plus the NUL, so 32 bytes hold
    // it.
    char code[32];
    std::snprintf(code, sizeof code, " (RPC status 0x%08x)", static_cast<unsigned>(rpc_status_));
    text += code;
  }
  return text;
}

}  // namespace bidi_client
