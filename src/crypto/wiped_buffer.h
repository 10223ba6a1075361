// An owned array whose memory is overwritten with zeros before it is freed.
// Plain texts that came out of a cipher live in one of these, so a secret does
// not linger in freed heap memory.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

/// Owns `size()` zero-initialised elements of a trivially copyable `T`.
/// Destruction and move-assignment wipe the old storage with `explicit_bzero`,
/// which the compiler may not drop. Move-only; a moved-from buffer is empty.
/// Not synchronised: one owner at a time.
template <typename T>
class WipedBuffer {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  WipedBuffer() = default;
  /// Allocates `count` zeroed elements; only the standard allocation failure
  /// propagates.
  explicit WipedBuffer(std::size_t count) : data_(std::make_unique<T[]>(count)), size_(count) {}
  ~WipedBuffer() { Wipe(); }

  WipedBuffer(WipedBuffer&& other) noexcept
      : data_(std::move(other.data_)), size_(std::exchange(other.size_, 0)) {}
  WipedBuffer& operator=(WipedBuffer&& other) noexcept {
    if (this != &other) {
      Wipe();
      data_ = std::move(other.data_);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  WipedBuffer(const WipedBuffer&) = delete;
  WipedBuffer& operator=(const WipedBuffer&) = delete;

  T* data() { return data_.get(); }
  const T* data() const { return data_.get(); }
  std::size_t size() const { return size_; }

 private:
  void Wipe() {
    if (data_) explicit_bzero(data_.get(), size_ * sizeof(T));
  }

  std::unique_ptr<T[]> data_;
  std::size_t size_ = 0;
};
