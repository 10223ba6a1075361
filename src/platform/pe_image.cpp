// Reading the resource directory of a PE file, every offset checked.
#include "platform/pe_image.h"

#include <bit>
#include <cstring>
#include <type_traits>

#include "platform/file.h"

namespace platform {

// Finds resources in a PE image held whole in memory. Load reads the file and Parse checks the
// headers, after which the lookups work from bytes_, sections_ and the recorded place of the
// resource tree. A lookup walks three levels, type, name and language, then turns the data entry's
// address into file bytes. Two kinds of position are in play: offsets within the tree, read
// through ResourceBytes, and image addresses (RVAs), which MapRva translates through the section
// table.
static_assert(std::endian::native == std::endian::little, "PE fields are read as native");

namespace {

// Raw PE structures, little-endian and without padding.
struct CoffHeader {
  std::uint16_t machine;
  std::uint16_t section_count;
  std::uint32_t time_stamp;
  std::uint32_t symbol_table;
  std::uint32_t symbol_count;
  std::uint16_t optional_header_size;
  std::uint16_t characteristics;
};
// View copies these structs straight from file bytes, so padding would shift the fields after it.
static_assert(sizeof(CoffHeader) == 20);

struct DataDirectory {
  std::uint32_t rva;
  std::uint32_t size;
};

// Only virtual_address, raw_size and raw_offset are used; the other fields are there to keep the
// layout.
struct SectionHeader {
  char name[8];
  std::uint32_t virtual_size;
  std::uint32_t virtual_address;
  std::uint32_t raw_size;
  std::uint32_t raw_offset;
  std::uint32_t relocations;
  std::uint32_t line_numbers;
  std::uint16_t relocation_count;
  std::uint16_t line_number_count;
  std::uint32_t characteristics;
};
static_assert(sizeof(SectionHeader) == 40);

// Its entries follow at once, named_count + id_count of them, 8 bytes each.
struct ResourceDirectory {
  std::uint32_t characteristics;
  std::uint32_t time_stamp;
  std::uint16_t major_version;
  std::uint16_t minor_version;
  std::uint16_t named_count;
  std::uint16_t id_count;
};
static_assert(sizeof(ResourceDirectory) == 16);

// The high bit of name marks the offset of a name string, otherwise name is a number. The high bit
// of offset marks a subdirectory, otherwise it leads to a data entry. Both offsets count from the
// start of the tree.
struct ResourceEntry {
  std::uint32_t name;
  std::uint32_t offset;
};

// Unlike the offsets in ResourceEntry, rva is an image address, so ReadData passes it to MapRva.
struct ResourceDataEntry {
  std::uint32_t rva;
  std::uint32_t size;
  std::uint32_t code_page;
  std::uint32_t reserved;
};

constexpr std::uint16_t kDosMagic = 0x5A4D;         // "MZ"
constexpr std::uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;
constexpr std::uint32_t kResourceDirectoryIndex = 2;
constexpr std::uint32_t kHighBit = 0x80000000u;

}  // namespace

// The one way into the file's bytes: a copy of a T at \p offset, or nothing
// when the T would not lie wholly inside \p bytes. The comparison is written
// so that it cannot wrap.
template <class T>
std::optional<T> PeImage::View(std::span<const std::byte> bytes, std::uint64_t offset) const {
  static_assert(std::is_trivially_copyable_v<T>);
  // With 10 bytes, a 4-byte T at offset 8 is refused, since only 2 remain. The first test keeps
  // the subtraction from wrapping.
  if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return std::nullopt;
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

Result<PeImage> PeImage::Load(const std::string& path) {
  Result<File> file = File::Open(path, FileMode::kRead);
  if (!file) return file.error();
  std::vector<std::byte> bytes;
  std::byte chunk[16384];
  // Reads until end of file rather than relying on SizeAtOpen, since the file may change size
  // meanwhile.
  for (;;) {
    Result<std::size_t> n = file->Read(chunk);
    if (!n) return n.error();
    if (*n == 0) break;
    // Checked before the insert, so bytes never grows past the limit; a file of exactly
    // kMaxFileSize passes.
    if (kMaxFileSize - bytes.size() < *n) return Error::kBadFormat;
    bytes.insert(bytes.end(), chunk, chunk + *n);
  }
  return Parse(std::move(bytes));
}

Result<PeImage> PeImage::Parse(std::vector<std::byte> bytes) {
  if (bytes.size() > kMaxFileSize) return Error::kBadFormat;
  PeImage image(std::move(bytes));
  if (!image.ReadHeaders()) return Error::kBadFormat;
  return image;
}

// False means a malformed file, which Parse reports as kBadFormat. A well-formed file without
// resources returns true and leaves the tree's place unset.
bool PeImage::ReadHeaders() {
  std::span<const std::byte> file(bytes_);
  auto magic = View<std::uint16_t>(file, 0);
  auto pe_offset = View<std::uint32_t>(file, 0x3C);
  if (!magic || *magic != kDosMagic || !pe_offset) return false;
  auto signature = View<std::uint32_t>(file, *pe_offset);
  // The COFF header follows the 4 signature bytes. Widening first keeps an offset near the top of
  // 32 bits from wrapping back into the file.
  auto coff = View<CoffHeader>(file, std::uint64_t{*pe_offset} + 4);
  if (!signature || *signature != kPeSignature || !coff) return false;

  const std::uint64_t optional_offset = std::uint64_t{*pe_offset} + 4 + sizeof(CoffHeader);
  auto optional_magic = View<std::uint16_t>(file, optional_offset);
  if (!optional_magic) return false;
  std::uint64_t count_offset;
  if (*optional_magic == kPe32Magic) {
    count_offset = 92;
  } else if (*optional_magic == kPe32PlusMagic) {
    // The four stack and heap sizes before the count take 8 bytes each here instead of 4: 92 + 16
    // = 108.
    count_offset = 108;
  } else {
    return false;
  }
  auto directory_count = View<std::uint32_t>(file, optional_offset + count_offset);
  if (!directory_count) return false;

  // The declared header size sets where the sections start, as the optional header varies in
  // length.
  const std::uint64_t section_table = optional_offset + coff->optional_header_size;
  for (std::uint32_t i = 0; i < coff->section_count; ++i) {
    auto header = View<SectionHeader>(file, section_table + std::uint64_t{i} * sizeof(SectionHeader));
    if (!header) return false;
    sections_.push_back({header->virtual_address, header->raw_size, header->raw_offset});
  }

  // The directory must lie inside the optional header the file declares.
  const std::uint64_t directory_offset =
      optional_offset + count_offset + 4 + kResourceDirectoryIndex * sizeof(DataDirectory);
  // In PE32 the resource slot starts at 92 + 4 + 2 * 8 = 112 and ends at 120, so a smaller
  // optional header has no room for it. A count of 2 covers only slots 0 and 1.
  if (*directory_count <= kResourceDirectoryIndex ||
      directory_offset + sizeof(DataDirectory) > section_table) {
    return true;  // no resources
  }
  auto directory = View<DataDirectory>(file, directory_offset);
  if (!directory) return false;
  if (directory->rva == 0) return true;
  // The tree may reach to the end of its section; offsets inside it are
  // checked against that span.
  auto tree = MapRva(directory->rva, 0);
  if (!tree) return true;  // a dangling directory reads as "no resources"
  // Kept as an offset, not a pointer, so it stays right when the image and its bytes_ are moved.
  resource_offset_ = static_cast<std::size_t>(tree->data() - bytes_.data());
  resource_size_ = tree->size();
  return true;
}

// The file bytes of [rva, rva + size) when they lie in one section's raw
// data, extended to the end of that section when \p size is 0 (for the tree).
std::optional<std::span<const std::byte>> PeImage::MapRva(std::uint32_t rva,
                                                          std::uint32_t size) const {
  // For a section at address 0x2000 with raw_offset 0x400 and raw_size 0x200, rva 0x2010 maps to
  // file offset 0x410, and the tree form runs to 0x600. The span points into bytes_ and is good
  // only as long as that buffer.
  for (const Section& section : sections_) {
    if (rva < section.virtual_address) continue;
    const std::uint64_t into = std::uint64_t{rva} - section.virtual_address;
    // Addresses past the raw data have no bytes in the file. The first test also keeps the
    // subtraction from wrapping.
    if (into >= section.raw_size || section.raw_size - into < size) continue;
    const std::uint64_t start = std::uint64_t{section.raw_offset} + into;
    const std::uint64_t end =
        size == 0 ? std::uint64_t{section.raw_offset} + section.raw_size : start + size;
    if (start > bytes_.size()) return std::nullopt;
    const std::uint64_t clamped_end = std::min<std::uint64_t>(end, bytes_.size());
    // A section may claim more than the file holds. The tree is cut at the end of the file, but a
    // sized request must be met in full.
    if (size != 0 && clamped_end != end) return std::nullopt;
    return std::span<const std::byte>(bytes_).subspan(static_cast<std::size_t>(start),
                                                      static_cast<std::size_t>(clamped_end - start));
  }
  return std::nullopt;
}

std::span<const std::byte> PeImage::ResourceBytes() const {
  return std::span<const std::byte>(bytes_).subspan(resource_offset_, resource_size_);
}

// Resource names are a 16-bit length followed by that many UTF-16 units.
bool PeImage::NameEquals(std::uint32_t offset, std::u16string_view name) const {
  auto length = View<std::uint16_t>(ResourceBytes(), offset);
  if (!length || *length != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    auto unit = View<char16_t>(ResourceBytes(), std::uint64_t{offset} + 2 + 2 * i);
    if (!unit) return false;
    // Folds only ASCII letters: "Icon" equals "ICON", while other characters must match exactly.
    auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
    if (upper(*unit) != upper(name[i])) return false;
  }
  return true;
}

// The entry of \p directory that matches \p id and whose target is a
// subdirectory (\p want_directory) or a data entry. Requiring the kind per
// level keeps the walk at three levels, so a tree that points back at itself
// can never loop.
std::optional<PeImage::Entry> PeImage::FindEntry(std::uint32_t directory, const ResourceId& id,
                                                 bool want_directory) const {
  auto header = View<ResourceDirectory>(ResourceBytes(), directory);
  if (!header) return std::nullopt;
  // Widened before adding, since two 16-bit counts can reach 131070. Named and numbered entries
  // are scanned together, so their order does not matter.
  const std::uint32_t count = std::uint32_t{header->named_count} + header->id_count;
  for (std::uint32_t i = 0; i < count; ++i) {
    auto entry = View<ResourceEntry>(
        ResourceBytes(), std::uint64_t{directory} + sizeof(ResourceDirectory) + i * 8ull);
    if (!entry) return std::nullopt;  // truncated table
    const bool is_name = (entry->name & kHighBit) != 0;
    const bool matches = id.is_number()
                             ? !is_name && entry->name == id.number()
                             : is_name && NameEquals(entry->name & ~kHighBit, id.name());
    if (!matches) continue;
    // The first match decides: if it is of the wrong kind the search ends, even if a later entry
    // has the same id.
    if (((entry->offset & kHighBit) != 0) != want_directory) return std::nullopt;
    return Entry{entry->name, entry->offset & ~kHighBit};
  }
  return std::nullopt;
}

// Looks at the first entry in file order only; if that is named or a subdirectory, the later ones
// are not tried.
std::optional<PeImage::Entry> PeImage::FirstDataEntry(std::uint32_t directory) const {
  auto header = View<ResourceDirectory>(ResourceBytes(), directory);
  if (!header || std::uint32_t{header->named_count} + header->id_count == 0) return std::nullopt;
  auto entry = View<ResourceEntry>(ResourceBytes(),
                                   std::uint64_t{directory} + sizeof(ResourceDirectory));
  if (!entry || (entry->offset & kHighBit) != 0 || (entry->name & kHighBit) != 0) {
    return std::nullopt;
  }
  return Entry{entry->name, entry->offset};
}

// Walks the first two levels, type and then name, and returns the tree offset of the directory
// whose entries are languages.
std::optional<std::uint32_t> PeImage::LanguageDirectory(const ResourceId& type,
                                                        const ResourceId& name) const {
  if (resource_size_ == 0) return std::nullopt;
  std::optional<Entry> by_type = FindEntry(0, type, true);
  if (!by_type) return std::nullopt;
  std::optional<Entry> by_name = FindEntry(by_type->target, name, true);
  if (!by_name) return std::nullopt;
  return by_name->target;
}

std::optional<Resource> PeImage::ReadData(const Entry& entry) const {
  auto data = View<ResourceDataEntry>(ResourceBytes(), entry.target);
  if (!data) return std::nullopt;
  auto bytes = MapRva(data->rva, data->size);
  if (!bytes) return std::nullopt;
  // MapRva takes size 0 as "to the end of the section", so an empty resource must be cut back to
  // no bytes.
  if (data->size == 0) bytes = bytes->first(0);
  return Resource{*bytes, static_cast<std::uint16_t>(entry.id)};
}

std::optional<Resource> PeImage::Find(const ResourceId& type, const ResourceId& name,
                                      std::uint16_t language) const {
  std::optional<std::uint32_t> languages = LanguageDirectory(type, name);
  if (!languages) return std::nullopt;
  std::optional<Entry> entry = FindEntry(*languages, ResourceId::Number(language), false);
  if (!entry) return std::nullopt;
  return ReadData(*entry);
}

std::optional<Resource> PeImage::FindNeutral(const ResourceId& type,
                                             const ResourceId& name) const {
  std::optional<std::uint32_t> languages = LanguageDirectory(type, name);
  if (!languages) return std::nullopt;
  // Tries language 0, then kHostLanguage, then whatever entry comes first. An entry that is found
  // settles the choice: if its data cannot be read, the next language is not tried.
  for (std::uint16_t language : {std::uint16_t{0}, kHostLanguage}) {
    std::optional<Entry> entry = FindEntry(*languages, ResourceId::Number(language), false);
    if (entry) return ReadData(*entry);
  }
  std::optional<Entry> first = FirstDataEntry(*languages);
  if (!first) return std::nullopt;
  return ReadData(*first);
}

std::optional<Resource> PeImage::FindWithFallback(const ResourceId& type, const ResourceId& name,
                                                  std::uint16_t language) const {
  std::optional<Resource> exact = Find(type, name, language);
  // The fallback also runs when the exact language exists but its data cannot be read, because
  // Find returns nothing in both cases.
  return exact ? exact : FindNeutral(type, name);
}

}  // namespace platform
