// CfgSettingsManager: the process-wide keeper of one configuration per PPD
// path. A configuration is built on first request and handed out locked to
// one user at a time for the life of the process; the manager also names
// the PPD's two companion files (extension module and cache file).
#ifndef BIDI_CONFIG_CFG_SETTINGS_MANAGER_H
#define BIDI_CONFIG_CFG_SETTINGS_MANAGER_H

#include <map>
#include <memory>
#include <string>

#include "config/cfg_settings.h"
#include "foundation/queue_lock.h"
#include "foundation/syncher.h"

/// Longest PPD path accepted, in UTF-16 units, terminator included: paths of
/// kMaxPpdPath units or more are refused.
inline constexpr size_t kMaxPpdPath = 260;
/// Extension of the cache file and of the extension module.
inline constexpr char16_t kCacheExtension[] = u".PBJ";
inline constexpr char16_t kModuleExtension[] = u".LAN";
/// Type and name of the extension resource in the extension module.
inline constexpr char16_t kExtensionResourceType[] = u"PPD";
inline constexpr char16_t kExtensionResourceName[] = u"IDR_PPDEXTENSIONS";

/// \p path with its extension replaced by \p extension (directory and file
/// name kept); empty when the result would not be shorter than kMaxPpdPath.
std::u16string CompanionPath(const char16_t* path, const char16_t* extension);

/// The order of PPD paths in the manager's map, which decides whether two
/// paths share a configuration. Exact, unit by unit: on this host /p/X.ppd
/// and /p/x.ppd are different files. Every path comparison of the manager
/// goes through here.
bool PathLess(const std::u16string& left, const std::u16string& right);

/// Thread safety: Acquire and Release may be called from any thread. The
/// map lock guards lookups and insertions only; Acquire waits for the
/// configuration's own lock after leaving it, so a holder calling Release is
/// never blocked by a waiter. Entries are never removed before destruction.
class CfgSettingsManager {
 public:
  CfgSettingsManager();
  /// Destroys every configuration, then the plug-ins they borrowed.
  virtual ~CfgSettingsManager();
  CfgSettingsManager(const CfgSettingsManager&) = delete;
  CfgSettingsManager& operator=(const CfgSettingsManager&) = delete;

  /// The process-wide holder, built by the first call; its instance is null
  /// when construction failed.
  static Syncher<CfgSettingsManager>* GetManager();

  /// The configuration of \p ppd_path, created on first request, locked for
  /// the caller (waiting while another thread holds it; the holding thread
  /// itself passes, see AutoMutex). The PPD is not checked here.
  /// \param [in] module_path extension module; with a null
  ///   \p resource_name (or vice versa) neither is used
  /// \param [in] resource_name copied
  /// \return null for a null path or one of kMaxPpdPath units or more (no
  ///   entry is made)
  CfgSettings* Acquire(const char16_t* ppd_path, const char16_t* module_path, const char16_t* resource_name);
  /// Ends the use of \p ppd_path's configuration begun by Acquire. The path
  /// decides what is released; \p configuration only has to be non-null.
  /// Does nothing for an unknown path.
  void Release(const char16_t* ppd_path, CfgSettings* configuration);

 private:
  struct Entry;
  struct Less {
    bool operator()(const std::u16string& left, const std::u16string& right) const {
      return PathLess(left, right);
    }
  };

  Syncher<CfgSettings>* Find(const char16_t* ppd_path);

  QueueLockWord map_lock_{nullptr};
  std::map<std::u16string, std::unique_ptr<Entry>, Less> configurations_;  // guarded by map_lock_
};

/// Acquire on the process-wide manager with the PPD's extension module and
/// kExtensionResourceName; null without a manager.
CfgSettings* AcquireConfiguration(const char16_t* ppd_path);
/// Release on the process-wide manager; nothing without one.
void ReleaseConfiguration(const char16_t* ppd_path, CfgSettings* configuration);

#endif  // BIDI_CONFIG_CFG_SETTINGS_MANAGER_H
