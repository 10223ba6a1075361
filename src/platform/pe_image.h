// PeImage: a read-only reader of the resources of a Windows PE file (a
// module opened as data), standing in for LoadLibraryExW(AS_DATAFILE),
// FindResourceExW / FindResourceW, SizeofResource and LockResource.
//
// The file is untrusted input. It is read into memory (never mapped, never
// executable); every offset, size and directory level is checked against the
// bytes, and a truncated, corrupt or looping resource tree reads as "not
// found". Only the three-level tree type / name / language is followed.
// Left out on purpose: everything but resources (imports, code, relocations),
// "#123" strings as numbers, and case folding beyond ASCII in names.
#ifndef BIDI_PLATFORM_PE_IMAGE_H
#define BIDI_PLATFORM_PE_IMAGE_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace platform {

/// A resource type or name: a 16-bit number, or a string compared ignoring
/// ASCII case (as resource compilers store names in upper case).
class ResourceId {
 public:
  static ResourceId Number(std::uint16_t number) { return ResourceId(number, {}); }
  static ResourceId Name(std::u16string_view name) { return ResourceId(0, std::u16string(name)); }
  bool is_number() const { return name_.empty(); }
  std::uint16_t number() const { return number_; }
  const std::u16string& name() const { return name_; }

 private:
  ResourceId(std::uint16_t number, std::u16string name) : number_(number), name_(std::move(name)) {}
  std::uint16_t number_;
  std::u16string name_;
};

/// One found resource: its bytes (valid while the PeImage lives; the size is
/// SizeofResource) and the language it was stored under.
struct Resource {
  std::span<const std::byte> data;
  std::uint16_t language = 0;
};

class PeImage {
 public:
  /// Files above this size are refused.
  static constexpr std::size_t kMaxFileSize = 64u << 20;
  /// Language searched by the neutral lookup after LANG_NEUTRAL.
  static constexpr std::uint16_t kHostLanguage = 0x0409;

  /// Reads the file at \p path (UTF-8). kBadFormat when it is not a PE file
  /// or is larger than kMaxFileSize; file errors as File::Open.
  static Result<PeImage> Load(const std::string& path);
  /// Takes the bytes of a PE file; kBadFormat when the headers are not those
  /// of a PE file. A PE file without resources is valid (finds nothing).
  static Result<PeImage> Parse(std::vector<std::byte> bytes);

  /// The resource stored under exactly \p language (FindResourceExW).
  std::optional<Resource> Find(const ResourceId& type, const ResourceId& name,
                               std::uint16_t language) const;
  /// The language-neutral lookup (FindResourceW on an English host): the
  /// resource stored under LANG_NEUTRAL (0), else under kHostLanguage, else
  /// under the first language stored.
  std::optional<Resource> FindNeutral(const ResourceId& type, const ResourceId& name) const;
  /// Find, then FindNeutral.
  std::optional<Resource> FindWithFallback(const ResourceId& type, const ResourceId& name,
                                           std::uint16_t language) const;

 private:
  struct Section {
    std::uint32_t virtual_address;
    std::uint32_t raw_size;
    std::uint32_t raw_offset;
  };
  struct Entry {
    std::uint32_t id;      // the Name field: a number, or a name offset with the top bit
    std::uint32_t target;  // offset of a subdirectory or a data entry (top bit removed)
  };

  explicit PeImage(std::vector<std::byte> bytes) : bytes_(std::move(bytes)) {}
  template <class T>
  std::optional<T> View(std::span<const std::byte> bytes, std::uint64_t offset) const;
  bool ReadHeaders();
  std::optional<std::span<const std::byte>> MapRva(std::uint32_t rva, std::uint32_t size) const;
  std::span<const std::byte> ResourceBytes() const;
  std::optional<Entry> FindEntry(std::uint32_t directory, const ResourceId& id,
                                 bool want_directory) const;
  std::optional<Entry> FirstDataEntry(std::uint32_t directory) const;
  std::optional<std::uint32_t> LanguageDirectory(const ResourceId& type,
                                                 const ResourceId& name) const;
  std::optional<Resource> ReadData(const Entry& entry) const;
  bool NameEquals(std::uint32_t offset, std::u16string_view name) const;

  std::vector<std::byte> bytes_;
  std::vector<Section> sections_;
  // The resource tree: bytes_ from the root directory to the end of its section.
  std::size_t resource_offset_ = 0;
  std::size_t resource_size_ = 0;
};

}  // namespace platform

#endif  // BIDI_PLATFORM_PE_IMAGE_H
