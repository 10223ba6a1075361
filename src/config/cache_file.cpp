// The cache file: reasons a load fails, reading slots through the file
// plug-in and writing the file whole by rename.
#include "config/cache_file.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>
#include <vector>

#include "platform/file.h"
#include "platform/path.h"
#include "ppd/file_io_plugin.h"

int64_t GetModificationTime(const std::u16string& path) {
  const platform::Result<std::string> native = platform::NativePath(path);
  if (!native.ok()) return 0;
  const platform::Result<int64_t> time = platform::ModificationTime(*native);
  return time.ok() ? *time : 0;
}

const char* CacheLoadErrorText(CacheLoadError error) {
  switch (error) {
    case CacheLoadError::kNone: return "read";
    case CacheLoadError::kNoFile: return "no cache file";
    case CacheLoadError::kCannotOpen: return "missing or cannot be opened";
    case CacheLoadError::kBadHeader: return "header cut short or damaged";
    case CacheLoadError::kStale: return "does not record the PPD's current modification time";
    case CacheLoadError::kOtherFile: return "not the file the other blocks came from";
    case CacheLoadError::kAbsentSlot: return "a wanted block is not in the file";
    case CacheLoadError::kTruncated: return "holds less than its header announces";
    case CacheLoadError::kNoMemory: return "out of memory";
    case CacheLoadError::kBadBlock: return "a block in the file does not check out";
  }
  return "unknown";
}

// Closes the plug-in on every path out of a call.
class PlugInOpening {
 public:
  PlugInOpening(PPDParser::CFileIOPlugIn& plugin, int mode) : plugin_(plugin), open_(plugin.Open(mode)) {}
  ~PlugInOpening() { plugin_.Close(); }
  PlugInOpening(const PlugInOpening&) = delete;
  PlugInOpening& operator=(const PlugInOpening&) = delete;
  bool IsOpen() const { return open_; }

 private:
  PPDParser::CFileIOPlugIn& plugin_;
  bool open_;
};

CacheFile::CacheFile(PPDParser::CFileIOPlugIn* plugin, std::u16string ppd_path)
    : plugin_(plugin), ppd_path_(std::move(ppd_path)) {}

// Called with the plug-in open for reading.
platform::Result<CacheHeader, CacheLoadError> CacheFile::ReadCurrentHeader() {
  std::array<uint8_t, kCacheHeaderSize> bytes{};
  if (plugin_->Read(bytes.data(), kCacheHeaderSize) != kCacheHeaderSize) return CacheLoadError::kBadHeader;
  std::optional<CacheHeader> header = CacheHeader::Parse(bytes);
  if (!header) return CacheLoadError::kBadHeader;
  // A time of 0 is "unknown"; an unknown time never proves the file current.
  const int64_t recorded = header->GetIdentity().modification_time;
  if (recorded == 0 || recorded != GetModificationTime(ppd_path_)) return CacheLoadError::kStale;
  return *header;
}

static bool AnyPresent(const BlockSlots& slots) {
  for (uint32_t size : slots.Sizes()) {
    if (size != 0) return true;
  }
  return false;
}

CacheLoadError CacheFile::LoadBlock(uint32_t slot, BlockSlots& slots) {
  return LoadBlocks(std::span(&slot, 1), slots);
}

CacheLoadError CacheFile::LoadBlocks(std::span<const uint32_t> wanted, BlockSlots& slots) {
  if (plugin_ == nullptr || wanted.empty()) return CacheLoadError::kNoFile;
  PlugInOpening opening(*plugin_, PPDParser::kOpenRead);
  if (!opening.IsOpen()) return CacheLoadError::kCannotOpen;
  platform::Result<CacheHeader, CacheLoadError> header = ReadCurrentHeader();
  if (!header) return header.error();
  // Blocks of one configuration come from one file: not from a file other
  // than the earlier slots' (rewritten meanwhile), nor on top of blocks
  // built from the PPD and never saved.
  if (header_ ? !(*header_ == *header) : AnyPresent(slots)) return CacheLoadError::kOtherFile;
  // Slots lie one after the other from the header on: one read up to the
  // end of the last wanted one gives them all.
  uint64_t end = kCacheHeaderSize;
  for (uint32_t slot : wanted) {
    const CacheSlotPlace place = slot < kBlockSlotCount ? header->GetPlace(slot) : CacheSlotPlace{};
    end = std::max(end, uint64_t{place.offset} + place.size);
  }
  // The file must hold them before anything is allocated, so a directory
  // announcing more than the file holds costs no memory.
  if (end == kCacheHeaderSize) return CacheLoadError::kAbsentSlot;
  if (end > plugin_->GetOpenedSize()) return CacheLoadError::kTruncated;
  const auto length = static_cast<uint32_t>(end - kCacheHeaderSize);
  // One array for them all, shared by the slots read from it.
  std::shared_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[length]);
  if (bytes == nullptr) return CacheLoadError::kNoMemory;
  if (plugin_->Read(bytes.get(), length) != length) return CacheLoadError::kTruncated;
  CacheLoadError result = CacheLoadError::kNone;
  for (uint32_t slot : wanted) {
    const CacheSlotPlace place = slot < kBlockSlotCount ? header->GetPlace(slot) : CacheSlotPlace{};
    if (place.size == 0 ||
        !slots.Share(slot, bytes, std::span(bytes.get() + (place.offset - kCacheHeaderSize), place.size))) {
      result = CacheLoadError::kAbsentSlot;
      continue;
    }
    if (!header_) header_ = *header;
  }
  return result;
}

// A name in the cache file's own directory (so the rename stays on one file
// system) that nobody can guess in advance.
static std::string TemporaryName(const std::string& path) {
  // Kept per thread: opening the generator costs more than drawing from it.
  thread_local std::random_device random;
  const uint64_t tag = uint64_t{random()} << 32 | random();
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%016" PRIx64 ".tmp", tag);
  return path + suffix;
}

static bool WriteTo(const std::string& path, const CacheHeader& header, const BlockSlots& slots) {
  platform::Result<platform::File> file = platform::File::Open(path, platform::FileMode::kCreateWrite);
  if (!file.ok()) return false;
  // The whole file in one write.
  std::vector<uint8_t> bytes(header.Bytes().begin(), header.Bytes().end());
  bytes.reserve(header.GetTotalLength());
  for (uint32_t slot = 0; slot < kBlockSlotCount; ++slot) {
    const std::span<const uint8_t> block = slots.Get(slot);
    bytes.insert(bytes.end(), block.begin(), block.end());
  }
  return file->Write(std::as_bytes(std::span(bytes))).ok();
}

bool CacheFile::Save(const BlockSlots& slots, const CacheIdentity& identity) {
  if (plugin_ == nullptr || plugin_->GetName().empty()) return false;
  if (identity.modification_time == 0 || identity.modification_time != GetModificationTime(ppd_path_)) {
    return false;
  }
  std::optional<CacheHeader> header = CacheHeader::Build(slots.Sizes(), identity);
  if (!header) return false;
  const platform::Result<std::string> to = platform::NativePath(plugin_->GetName());
  if (!to.ok()) return false;
  const std::string from = TemporaryName(*to);
  std::error_code error;
  if (!WriteTo(from, *header, slots)) {
    std::filesystem::remove(from, error);
    return false;
  }
  std::filesystem::rename(from, *to, error);
  if (error) {
    std::filesystem::remove(from, error);
    return false;
  }
  header_ = std::move(header);
  return true;
}
