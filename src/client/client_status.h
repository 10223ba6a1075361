// What a BiDiClient call reports: an error kind, the RPC status behind it
// when there is one, and Result<T>, a value or such a status. Nothing in the
// client library throws.
#ifndef BIDI_CLIENT_CLIENT_STATUS_H
#define BIDI_CLIENT_CLIENT_STATUS_H

#include <cassert>
#include <optional>
#include <string>
#include <utility>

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

 private:
  Error error_ = Error::kNone;
  rpc::Status rpc_status_ = rpc::Status::kOk;
};

/// A T, or a Status that is not ok.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: implicit on purpose
  Result(Status status) : status_(status) { assert(!status.ok() && "Result needs an error"); }
  Result(Error error) : Result(Status(error)) {}  // NOLINT: implicit on purpose
  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Status& status() const { return status_; }
  Error error() const { return status_.error(); }
  /// Only valid when ok().
  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

 private:
  std::optional<T> value_;
  Status status_;
};

}  // namespace bidi_client

#endif  // BIDI_CLIENT_CLIENT_STATUS_H
