// What a BiDiClient call reports: an error kind, the RPC status behind it
// when there is one, and Result<T>, a value or such a status. Nothing in the
// client library throws.
#ifndef BIDI_CLIENT_CLIENT_STATUS_H
#define BIDI_CLIENT_CLIENT_STATUS_H

#include <string>

#include "platform/result.h"
#include "rpc/status.h"

namespace bidi_client {

/// Why a call did not give an answer.
enum class Error {
  kNone,
  /// Nothing was sent: a text holds a NUL or is too long for the wire, the
  /// client has no endpoint, or the printer was closed.
  kInvalidArgument,
  /// No server answers at the endpoint and none could be started.
  kServerUnavailable,
  /// The server does not know this printer any more: it ended or restarted
  /// since the printer was opened. Open the printer again.
  kConnectionLost,
  /// The call broke off or the server refused it with a fault.
  kCallFailed,
  /// The server's answer does not have the form the procedure gives.
  kBadAnswer,
  /// The procedure ran and answered 0 (BiDiOpen: a null handle).
  kAnsweredZero,
  /// Nothing was sent: the runtime directory, which holds the endpoint and
  /// the share block, is unsafe or cannot be made.
  kRuntimeDirectory,
};

/// A short English description of \p error.
const char* ErrorText(Error error);

/// Success, or an Error with the RPC status that caused it (kOk when the
/// error did not come from the runtime).
class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Error error, rpc::Status rpc_status = rpc::Status::kOk)  // NOLINT: implicit on purpose
      : error_(error), rpc_status_(rpc_status) {}
  bool ok() const { return error_ == Error::kNone; }
  explicit operator bool() const { return ok(); }
  Error error() const { return error_; }
  rpc::Status rpc_status() const { return rpc_status_; }
  /// ErrorText, followed by what is wrong with the runtime directory for
  /// kRuntimeDirectory, and by the RPC status in hex when there is one.
  std::string Message() const;
  friend bool operator==(const Status&, const Status&) = default;
  /// Whether the error kind is \p error, whatever the RPC status.
  friend bool operator==(const Status& status, Error error) { return status.error_ == error; }

 private:
  Error error_ = Error::kNone;
  rpc::Status rpc_status_ = rpc::Status::kOk;
};

/// A T, or a Status that is not ok.
template <class T>
using Result = platform::Result<T, Status>;

}  // namespace bidi_client

#endif  // BIDI_CLIENT_CLIENT_STATUS_H
