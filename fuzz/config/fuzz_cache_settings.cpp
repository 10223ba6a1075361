// Loads a configuration's settings (GetSettings) from a damaged cache file
// next to a real PPD. The first input byte picks the damage: odd takes the
// rest as the whole file, even as byte patches (2-byte offset, 1-byte XOR)
// on the cache file the PPD really compiles to, so most inputs get past the
// header checks. The header's time is set to the PPD's. Whatever the file
// holds, the load either fails with nothing kept, or gives settings and
// options whose every text is in the soup: never a half-loaded model.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/cfg_settings.h"
#include "ppd/file_io_plugin.h"
#include "private_directory.h"
#include "store/little_endian.h"

namespace {

const char kPpd[] =
    "*PPD-Adobe: \"4.3\"\n"
    "*LanguageVersion: English\n"
    "*OpenUI *Duplex/Two-Sided: PickOne\n"
    "*DefaultDuplex: None\n"
    "*Duplex None/Off: \"\"\n"
    "*Duplex DuplexNoTumble/Long Edge: \"\"\n"
    "*CloseUI: *Duplex\n"
    "*OpenUI *InputSlot: PickOne\n"
    "*DefaultInputSlot: Auto\n"
    "*InputSlot Auto: \"\"\n"
    "*InputSlot Envelope: \"\"\n"
    "*CloseUI: *InputSlot\n"
    "*OpenUI *Collate: Boolean\n"
    "*DefaultCollate: True\n"
    "*Collate True: \"\"\n"
    "*Collate False: \"\"\n"
    "*CloseUI: *Collate\n"
    "*UIConstraints: *InputSlot Envelope *Duplex DuplexNoTumble\n";

std::u16string Wide(const std::filesystem::path& path) {
  const std::string text = path.string();
  return std::u16string(text.begin(), text.end());
}

struct Setup {
  std::filesystem::path directory;
  std::u16string ppd;
  std::u16string cache;
  std::vector<uint8_t> good;  // the cache file the PPD compiles to
};

const Setup& GetSetup() {
  static const Setup setup = [] {
    Setup s;
    static const PrivateDirectory directory("fuzz_cache_settings");
    s.directory = directory.path();
    std::ofstream(s.directory / "F.ppd") << kPpd;
    s.ppd = Wide(s.directory / "F.ppd");
    s.cache = Wide(s.directory / "F.PBJ");
    std::filesystem::remove(s.directory / "F.PBJ");
    PPDParser::CFileIOPlugIn plugin(s.cache.c_str());
    CfgSettings configuration(s.ppd.c_str(), nullptr, &plugin, nullptr, nullptr, nullptr);
    if (configuration.GetSettings() == nullptr) std::abort();
    std::ifstream in(s.directory / "F.PBJ", std::ios::binary);
    s.good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return s;
  }();
  return setup;
}

std::vector<uint8_t> Damage(const std::vector<uint8_t>& good, const uint8_t* data, size_t size) {
  if (size == 0 || data[0] % 2 != 0) return std::vector<uint8_t>(data + (size != 0), data + size);
  std::vector<uint8_t> file = good;
  for (size_t at = 1; at + 3 <= size; at += 3) {
    file[(data[at] | data[at + 1] << 8) % file.size()] ^= data[at + 2];
  }
  return file;
}

// -1 names no text; any other slot must be one the soup holds.
bool Known(CBaseSoup* soup, SoupSlotID slot) {
  return slot == -1 || soup->GetString(slot) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Setup& setup = GetSetup();
  std::vector<uint8_t> file = Damage(setup.good, data, size);
  if (file.size() >= kCacheTimeAt + 8) {
    const auto time = static_cast<uint64_t>(GetModificationTime(setup.ppd));
    StoreLE32(file.data() + kCacheTimeAt, static_cast<uint32_t>(time));
    StoreLE32(file.data() + kCacheTimeAt + 4, static_cast<uint32_t>(time >> 32));
  }
  std::ofstream(setup.directory / "F.PBJ", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));

  PPDParser::CFileIOPlugIn plugin(setup.cache.c_str());
  CfgSettings configuration(setup.ppd.c_str(), nullptr, &plugin, nullptr, nullptr, nullptr);
  KVCache* settings = configuration.GetSettings();
  if (settings == nullptr) {
    // The PPD always compiles, so a failed load is a fault of its own.
    std::abort();
  }
  CBaseSoup* soup = configuration.GetSoup();
  if (soup == nullptr) std::abort();
  for (const auto& [key, proxy] : *settings) {
    const CKeySetting* setting = proxy.GetSetting();
    if (setting == nullptr || setting->GetKeySlot() < 0 || !Known(soup, setting->GetKeySlot()) ||
        !Known(soup, setting->GetValueSlot())) {
      std::abort();
    }
  }
  for (const auto& [key, entry] : *configuration.GetForest()) {
    if (!Known(soup, key)) std::abort();
    if (entry.key_data && (!Known(soup, entry.key_data->GetTranslationSlot()) ||
                           !Known(soup, entry.key_data->GetAttributeListSlot()))) {
      std::abort();
    }
    if (entry.options == nullptr) continue;
    for (const COptData& option : *entry.options) {
      if (!Known(soup, option.GetSlot()) || !Known(soup, option.GetTranslationSlot()) ||
          !Known(soup, option.GetValueSlot()) || !Known(soup, option.GetAttributeListSlot())) {
        std::abort();
      }
    }
  }
  return 0;
}
