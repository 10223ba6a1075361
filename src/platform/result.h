// Error values of the platform layer: an error enum, a Status, and the one
// Result<T, E> every layer uses to hold a value or an error. No exceptions
// cross this layer.
#ifndef BIDI_PLATFORM_RESULT_H
#define BIDI_PLATFORM_RESULT_H

#include <cassert>
#include <optional>
#include <type_traits>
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

/// A value of type T or an error of type E. E's default value means "no
/// error" (Error::kNone here; layers above bring their own error type), and
/// a Result never holds it.
template <class T, class E = Error>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: implicit on purpose
  Result(E error) : error_(std::move(error)) {   // NOLINT: implicit on purpose
    assert(!(error_ == E{}) && "Result needs an error");
  }
  /// From anything E is made of (a layer's error kind into its status).
  template <class U>
    requires(std::is_constructible_v<E, U> && !std::is_same_v<std::remove_cvref_t<U>, E> &&
             !std::is_constructible_v<T, U>)
  Result(U&& error) : Result(E(std::forward<U>(error))) {}  // NOLINT: implicit on purpose
  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  /// E{} when a value is held.
  const E& error() const { return error_; }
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
  E error_{};
};

}  // namespace platform

#endif  // BIDI_PLATFORM_RESULT_H
