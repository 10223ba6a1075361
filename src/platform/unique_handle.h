// UniqueHandle: the single owner of one OS handle (fd, mapping, dlopen handle,
// iconv descriptor). A traits struct names the invalid value and the close
// call, so "invalid" is a sentinel and never an accidental null or zero.
#ifndef BIDI_PLATFORM_UNIQUE_HANDLE_H
#define BIDI_PLATFORM_UNIQUE_HANDLE_H

#include <cstddef>
#include <utility>

namespace platform {

/// Owns one handle of Traits::Handle. Traits provide
/// `static Handle Invalid()` and `static void Close(Handle)` (never called
/// with the invalid value). Move-only; the destructor closes.
template <class Traits>
class UniqueHandle {
 public:
  using Handle = typename Traits::Handle;

  UniqueHandle() = default;
  explicit UniqueHandle(Handle handle) : handle_(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  bool valid() const { return !(handle_ == Traits::Invalid()); }
  explicit operator bool() const { return valid(); }
  Handle get() const { return handle_; }

  /// Gives up ownership; the owner is left invalid.
  Handle release() { return std::exchange(handle_, Traits::Invalid()); }

  /// Closes the current handle (if valid) and takes \p handle.
  void reset(Handle handle = Traits::Invalid()) {
    Handle old = std::exchange(handle_, handle);
    if (!(old == Traits::Invalid())) Traits::Close(old);
  }

 private:
  Handle handle_ = Traits::Invalid();
};

/// A file descriptor; -1 is invalid.
struct FdTraits {
  using Handle = int;
  static constexpr int Invalid() { return -1; }
  static void Close(int fd);
};
using UniqueFd = UniqueHandle<FdTraits>;

/// A shared or private memory mapping: address and length.
struct Mapping {
  void* address = nullptr;
  std::size_t length = 0;
  friend bool operator==(const Mapping&, const Mapping&) = default;
};
struct MappingTraits {
  using Handle = Mapping;
  static constexpr Mapping Invalid() { return Mapping{}; }
  static void Close(Mapping mapping);
};
using UniqueMapping = UniqueHandle<MappingTraits>;

/// A dlopen handle; dlopen never returns null on success.
struct ModuleTraits {
  using Handle = void*;
  static constexpr void* Invalid() { return nullptr; }
  static void Close(void* module);
};
using UniqueModuleHandle = UniqueHandle<ModuleTraits>;

/// An iconv_t; iconv_open reports failure as (iconv_t)-1, kept as that value.
struct IconvTraits {
  using Handle = void*;
  static void* Invalid();
  static void Close(void* cd);
};
using UniqueIconv = UniqueHandle<IconvTraits>;

}  // namespace platform

#endif  // BIDI_PLATFORM_UNIQUE_HANDLE_H
