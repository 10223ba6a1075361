// Error values of the platform layer: an error enum, a Status and a Result<T>
// that holds a value or an error. No exceptions cross this layer.
#ifndef BIDI_PLATFORM_RESULT_H
#define BIDI_PLATFORM_RESULT_H

#include <cassert>
#include <optional>
#include <utility>

namespace platform {

/// Why a host service failed.
enum class Error {
  kNone,             ///< no error
  kInvalidArgument,  ///< the caller's input can never succeed (bad name, bad mode)
  kNotFound,         ///< file, directory, symbol or resource missing
  kAccessDenied,     ///< the system refused permission
  kUnsafe,           ///< refused because the object is not ours, a symlink or open to others
  kBadFormat,        ///< the file's content is not what was expected
  kUnsupported,      ///< e.g. an unknown code page
  kNoMemory,         ///< allocation or resource limit
  kIo,               ///< any other system failure
};

/// Short English name of \p error, for test output and tools.
const char* ErrorName(Error error);

/// Success or one Error.
class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Error error) : error_(error) {}  // NOLINT: implicit from Error on purpose
  bool ok() const { return error_ == Error::kNone; }
  explicit operator bool() const { return ok(); }
  Error error() const { return error_; }

 private:
  Error error_ = Error::kNone;
};

/// A value of type T or an Error (never Error::kNone).
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: implicit on purpose
  Result(Error error) : error_(error) { assert(error != Error::kNone && "Result needs an error"); }
  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  /// kNone when a value is held.
  Error error() const { return error_; }
  Status status() const { return Status(error_); }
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
  Error error_ = Error::kNone;
};

}  // namespace platform

#endif  // BIDI_PLATFORM_RESULT_H
