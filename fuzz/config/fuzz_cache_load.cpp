// Feeds arbitrary bytes as a cache file next to a real PPD and loads every
// slot. The header's time field is set to the PPD's time so the input gets
// past the staleness check. A slot that loads must be exactly the bytes the
// directory names, and must lie within the file.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/block_slots.h"
#include "config/cache_file.h"
#include "ppd/file_io_plugin.h"
#include "private_directory.h"
#include "store/little_endian.h"

static const std::filesystem::path& Directory() {
  static const PrivateDirectory directory("fuzz_cache_load");
  static const std::filesystem::path& path = []() -> const std::filesystem::path& {
    std::ofstream(directory.path() / "F.ppd") << "*PPD-Adobe: \"4.3\"\n";
    return directory.path();
  }();
  return path;
}

static std::u16string Wide(const std::filesystem::path& path) {
  const std::string text = path.string();
  return std::u16string(text.begin(), text.end());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path& directory = Directory();
  const std::u16string ppd = Wide(directory / "F.ppd");
  std::vector<uint8_t> file(data, data + size);
  if (file.size() >= kCacheTimeAt + 8) {
    const auto time = static_cast<uint64_t>(GetModificationTime(ppd));
    StoreLE32(file.data() + kCacheTimeAt, static_cast<uint32_t>(time));
    StoreLE32(file.data() + kCacheTimeAt + 4, static_cast<uint32_t>(time >> 32));
  }
  std::ofstream(directory / "F.PBJ", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));

  PPDParser::CFileIOPlugIn plugin(Wide(directory / "F.PBJ").c_str());
  CacheFile cache(&plugin, ppd);
  BlockSlots slots;
  for (uint32_t slot = 0; slot <= kBlockSlotCount; ++slot) {
    if (cache.LoadBlock(slot, slots) != CacheLoadError::kNone) {
      if (slots.IsPresent(slot)) std::abort();
      continue;
    }
    const CacheSlotPlace place = cache.GetHeader()->GetPlace(slot);
    const std::span<const uint8_t> bytes = slots.Get(slot);
    if (place.size != bytes.size() || uint64_t{place.offset} + place.size > file.size()) {
      std::abort();
    }
    if (!std::equal(bytes.begin(), bytes.end(), file.begin() + place.offset)) std::abort();
  }
  return 0;
}
