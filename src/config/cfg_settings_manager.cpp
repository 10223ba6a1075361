// The process's configurations, one per PPD path, and who holds them.
#include "config/cfg_settings_manager.h"

#include <atomic>
#include <vector>

#include "config/file_identity.h"
#include "foundation/replace_extension.h"
#include "platform/path.h"
#include "ppd/file_io_plugin.h"
#include "ppd/res_io_plugin.h"

std::u16string CompanionPath(const char16_t* path, const char16_t* extension) {
  char16_t out[kMaxPpdPath];
  if (ReplaceExtension(out, static_cast<int>(kMaxPpdPath), path, extension) == 0) return {};
  return out;
}

bool PathLess(const std::u16string& left, const std::u16string& right) { return left < right; }

static int64_t Ticks(std::chrono::steady_clock::time_point time) { return time.time_since_epoch().count(); }

// One configuration with the plug-ins and name it borrows; the
// configuration is declared last so it goes first.
struct CfgSettingsManager::Entry {
  Entry(const char16_t* ppd_path, const char16_t* module_path, const char16_t* name,
        std::optional<platform::FileIdentity> ppd_identity)
      : identity(ppd_identity),
        resource_name(name != nullptr ? name : u""),
        resource(module_path != nullptr
                     ? std::make_unique<PPDParser::CResIOPlugIn>(module_path, kExtensionResourceType, nullptr, 0)
                     : nullptr),
        cache(CompanionPath(ppd_path, kCacheExtension).c_str()),
        configuration(std::make_unique<CfgSettings>(ppd_path, &ppd, &cache,
                                                    name != nullptr ? resource_name.c_str() : nullptr,
                                                    resource.get(), nullptr)) {}

  // The PPD this configuration was made for.
  const std::optional<platform::FileIdentity> identity;
  // When the last pin went; written by Pin without the map lock.
  std::atomic<int64_t> last_held{Ticks(std::chrono::steady_clock::now())};
  std::u16string resource_name;
  std::unique_ptr<PPDParser::CResIOPlugIn> resource;
  PPDParser::CFileIOPlugIn ppd;
  PPDParser::CFileIOPlugIn cache;
  // Exclusive to build and change the configuration, shared to read it.
  SharedAutoMutex lock;
  const std::unique_ptr<CfgSettings> configuration;
};

CfgSettingsManager::Pin& CfgSettingsManager::Pin::operator=(Pin&& other) noexcept {
  if (this != &other) {
    Drop();
    entry_ = std::move(other.entry_);
  }
  return *this;
}

CfgSettingsManager::Pin::~Pin() { Drop(); }

void CfgSettingsManager::Pin::Drop() {
  if (entry_ == nullptr) return;
  entry_->last_held.store(Ticks(std::chrono::steady_clock::now()), std::memory_order_relaxed);
  entry_.reset();
}

CfgSettings* CfgSettingsManager::Pin::Acquire() const {
  if (entry_ == nullptr) return nullptr;
  entry_->lock.Lock();
  return entry_->configuration.get();
}

void CfgSettingsManager::Pin::Release() const {
  if (entry_ != nullptr) entry_->lock.Unlock();
}

CfgSettings* CfgSettingsManager::Pin::AcquireShared() const {
  if (entry_ == nullptr) return nullptr;
  entry_->lock.LockShared();
  return entry_->configuration.get();
}

void CfgSettingsManager::Pin::ReleaseShared() const {
  if (entry_ != nullptr) entry_->lock.UnlockShared();
}

CfgSettingsManager::CfgSettingsManager() = default;
CfgSettingsManager::~CfgSettingsManager() = default;

Syncher<CfgSettingsManager>* CfgSettingsManager::GetManager() { return Syncher<CfgSettingsManager>::Global(); }

CfgSettingsManager::Pin CfgSettingsManager::Hold(const char16_t* ppd_path, const char16_t* module_path,
                                                 const char16_t* resource_name) {
  if (ppd_path == nullptr) return {};
  // Two spellings of one path share one configuration and so one cache file.
  std::u16string path = platform::LexicalPath(ppd_path);
  if (path.size() >= kMaxPpdPath) return {};
  if (module_path == nullptr || resource_name == nullptr) module_path = resource_name = nullptr;
  // Read before the map lock: a slow file system must not stall other paths.
  const std::optional<platform::FileIdentity> identity = GetFileIdentity(path);
  std::shared_ptr<Entry> replaced;  // destroyed after the map lock, when nobody pins it
  QueueLockScope scope(map_lock_);
  auto found = configurations_.find(path);
  if (found != configurations_.end() && found->second->identity != identity) {
    replaced = std::move(found->second);
    configurations_.erase(found);
    found = configurations_.end();
  }
  if (found == configurations_.end()) {
    auto entry = std::make_shared<Entry>(path.c_str(), module_path, resource_name, identity);
    // The cache file may record the same second for the changed PPD.
    if (replaced != nullptr) entry->configuration->SkipCacheFile();
    found = configurations_.emplace(std::move(path), std::move(entry)).first;
  }
  return Pin(found->second);
}

CfgSettings* CfgSettingsManager::Acquire(const char16_t* ppd_path, const char16_t* module_path,
                                         const char16_t* resource_name) {
  Pin pin = Hold(ppd_path, module_path, resource_name);
  // Waits outside the map lock: the pin keeps the configuration.
  CfgSettings* configuration = pin.Acquire();
  if (configuration == nullptr) return nullptr;
  QueueLockScope scope(map_lock_);
  acquired_.emplace(configuration, std::move(pin));
  return configuration;
}

void CfgSettingsManager::Release(const char16_t* ppd_path, CfgSettings* configuration) {
  if (ppd_path == nullptr || configuration == nullptr) return;
  Pin pin;  // dropped after the map lock
  {
    QueueLockScope scope(map_lock_);
    // Found, the configuration is pinned and can be read.
    const auto found = acquired_.find(configuration);
    if (found == acquired_.end() || configuration->GetPPDPath() != platform::LexicalPath(ppd_path)) return;
    pin = std::move(found->second);
    acquired_.erase(found);
  }
  pin.Release();
}

void CfgSettingsManager::DropIdle(std::chrono::steady_clock::time_point now) {
  const int64_t latest = Ticks(now - kIdleConfigurationLifetime);
  std::vector<std::shared_ptr<Entry>> dropped;  // destroyed after the map lock
  QueueLockScope scope(map_lock_);
  // Only the map refers to an entry of use count 1, and new references are
  // made under the map lock: nobody can take it meanwhile.
  for (auto item = configurations_.begin(); item != configurations_.end();) {
    std::shared_ptr<Entry>& entry = item->second;
    if (entry.use_count() != 1 || entry->last_held.load(std::memory_order_relaxed) > latest) {
      ++item;
      continue;
    }
    dropped.push_back(std::move(entry));
    item = configurations_.erase(item);
  }
}

std::size_t CfgSettingsManager::GetCount() {
  QueueLockScope scope(map_lock_);
  return configurations_.size();
}

// The process-wide manager, with \p ppd_path's extension module in
// \p module_path; null without a manager or path.
static CfgSettingsManager* ProcessManager(const char16_t* ppd_path, std::u16string& module_path) {
  CfgSettingsManager* manager = CfgSettingsManager::GetManager()->Instance();
  if (manager == nullptr || ppd_path == nullptr) return nullptr;
  module_path = CompanionPath(ppd_path, kModuleExtension);
  return manager;
}

CfgSettingsManager::Pin HoldConfiguration(const char16_t* ppd_path) {
  std::u16string module_path;
  CfgSettingsManager* manager = ProcessManager(ppd_path, module_path);
  if (manager == nullptr) return {};
  return manager->Hold(ppd_path, module_path.empty() ? nullptr : module_path.c_str(), kExtensionResourceName);
}

CfgSettings* AcquireConfiguration(const char16_t* ppd_path) {
  std::u16string module_path;
  CfgSettingsManager* manager = ProcessManager(ppd_path, module_path);
  if (manager == nullptr) return nullptr;
  return manager->Acquire(ppd_path, module_path.empty() ? nullptr : module_path.c_str(), kExtensionResourceName);
}

void ReleaseConfiguration(const char16_t* ppd_path, CfgSettings* configuration) {
  CfgSettingsManager* manager = CfgSettingsManager::GetManager()->Instance();
  if (manager != nullptr) manager->Release(ppd_path, configuration);
}
