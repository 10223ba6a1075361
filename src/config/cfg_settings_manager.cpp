#include "config/cfg_settings_manager.h"

#include "foundation/replace_extension.h"
#include "ppd/file_io_plugin.h"
#include "ppd/res_io_plugin.h"

std::u16string CompanionPath(const char16_t* path, const char16_t* extension) {
  char16_t out[kMaxPpdPath];
  if (ReplaceExtension(out, static_cast<int>(kMaxPpdPath), path, extension) == 0) return {};
  return out;
}

bool PathLess(const std::u16string& left, const std::u16string& right) { return left < right; }

// One configuration with the plug-ins and name it borrows; the holder is
// declared last so it goes first.
struct CfgSettingsManager::Entry {
  Entry(const char16_t* ppd_path, const char16_t* module_path, const char16_t* name)
      : resource_name(name != nullptr ? name : u""),
        resource(module_path != nullptr
                     ? std::make_unique<PPDParser::CResIOPlugIn>(module_path, kExtensionResourceType, nullptr, 0)
                     : nullptr),
        cache(CompanionPath(ppd_path, kCacheExtension).c_str()),
        holder(new CfgSettings(ppd_path, &ppd, &cache, name != nullptr ? resource_name.c_str() : nullptr,
                               resource.get(), nullptr)) {}

  std::u16string resource_name;
  std::unique_ptr<PPDParser::CResIOPlugIn> resource;
  PPDParser::CFileIOPlugIn ppd;
  PPDParser::CFileIOPlugIn cache;
  Syncher<CfgSettings> holder;
};

CfgSettingsManager::CfgSettingsManager() = default;
CfgSettingsManager::~CfgSettingsManager() = default;

Syncher<CfgSettingsManager>* CfgSettingsManager::GetManager() { return Syncher<CfgSettingsManager>::Global(); }

Syncher<CfgSettings>* CfgSettingsManager::Find(const char16_t* ppd_path) {
  const auto found = configurations_.find(ppd_path);
  return found != configurations_.end() ? &found->second->holder : nullptr;
}

CfgSettings* CfgSettingsManager::Acquire(const char16_t* ppd_path, const char16_t* module_path,
                                         const char16_t* resource_name) {
  if (ppd_path == nullptr) return nullptr;
  if (module_path == nullptr || resource_name == nullptr) module_path = resource_name = nullptr;
  Syncher<CfgSettings>* holder = nullptr;
  {
    QueueLockScope scope(map_lock_);
    holder = Find(ppd_path);
    if (holder == nullptr) {
      std::u16string path(ppd_path);
      if (path.size() >= kMaxPpdPath) return nullptr;
      auto entry = std::make_unique<Entry>(ppd_path, module_path, resource_name);
      holder = &entry->holder;
      configurations_.emplace(std::move(path), std::move(entry));
    }
  }
  // Waits outside the map lock: entries are never removed, so the holder
  // stays valid.
  return holder->Get();
}

void CfgSettingsManager::Release(const char16_t* ppd_path, CfgSettings* configuration) {
  if (ppd_path == nullptr || configuration == nullptr) return;
  Syncher<CfgSettings>* holder = nullptr;
  {
    QueueLockScope scope(map_lock_);
    holder = Find(ppd_path);
  }
  if (holder != nullptr) holder->Release();
}

CfgSettings* AcquireConfiguration(const char16_t* ppd_path) {
  CfgSettingsManager* manager = CfgSettingsManager::GetManager()->Instance();
  if (manager == nullptr || ppd_path == nullptr) return nullptr;
  const std::u16string module_path = CompanionPath(ppd_path, kModuleExtension);
  return manager->Acquire(ppd_path, module_path.empty() ? nullptr : module_path.c_str(), kExtensionResourceName);
}

void ReleaseConfiguration(const char16_t* ppd_path, CfgSettings* configuration) {
  CfgSettingsManager* manager = CfgSettingsManager::GetManager()->Instance();
  if (manager != nullptr) manager->Release(ppd_path, configuration);
}
