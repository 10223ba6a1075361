// CfgSettingsManager: the process-wide keeper of one configuration per PPD
// path. A configuration is built on first request and handed out locked to
// one user at a time; it is kept while anyone holds it and for a few minutes
// after, and replaced for new users once its PPD changes. The manager also
// names the PPD's two companion files (extension module and cache file).
#ifndef BIDI_CONFIG_CFG_SETTINGS_MANAGER_H
#define BIDI_CONFIG_CFG_SETTINGS_MANAGER_H

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "config/cfg_settings.h"
#include "foundation/queue_lock.h"
#include "foundation/shared_auto_mutex.h"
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
/// (lexically normalised) paths share a configuration. Exact, unit by unit:
/// on this host /p/X.ppd and /p/x.ppd are different files. Every path comparison of the manager
/// goes through here.
bool PathLess(const std::u16string& left, const std::u16string& right);

/// How long a configuration nobody holds is kept for the next user.
inline constexpr std::chrono::minutes kIdleConfigurationLifetime{3};

/// Thread safety: every operation may be called from any thread. The map
/// lock guards the map only; Acquire waits for the configuration's own lock
/// after leaving it, so a holder calling Release is never blocked by a
/// waiter. An entry lives while the map or a Pin refers to it.
class CfgSettingsManager {
  struct Entry;

 public:
  /// One user's hold on one configuration, e.g. a connection's for its
  /// life: the settings it keeps name slots of that configuration's soup, so
  /// it must go on seeing that configuration after its PPD changed and new
  /// users got a newer one. Move-only; empty when Hold refused the path.
  class Pin {
   public:
    Pin() = default;
    Pin(Pin&&) noexcept = default;
    Pin& operator=(Pin&& other) noexcept;
    ~Pin();
    explicit operator bool() const { return entry_ != nullptr; }

    /// The configuration, locked for the caller as Acquire does; null for
    /// an empty pin. (The lock is held from here to Release, which the
    /// analysis cannot follow.)
    CfgSettings* Acquire() const NO_THREAD_SAFETY_ANALYSIS;
    /// Ends a use begun by the pin's Acquire.
    void Release() const NO_THREAD_SAFETY_ANALYSIS;
    /// The configuration held shared, for reading only (settings texts of
    /// a loaded configuration): holders of one configuration read side by
    /// side and wait only for an exclusive holder. The exclusive holder
    /// itself passes. A thread must not acquire the pin again while it
    /// holds it shared. Null for an empty pin.
    CfgSettings* AcquireShared() const NO_THREAD_SAFETY_ANALYSIS;
    /// Ends a use begun by the pin's AcquireShared.
    void ReleaseShared() const NO_THREAD_SAFETY_ANALYSIS;

   private:
    friend class CfgSettingsManager;
    explicit Pin(std::shared_ptr<Entry> entry) : entry_(std::move(entry)) {}
    void Drop();
    std::shared_ptr<Entry> entry_;
  };

  CfgSettingsManager();
  /// Destroys every configuration no pin holds; pinned ones go with their
  /// last pin.
  ~CfgSettingsManager();
  CfgSettingsManager(const CfgSettingsManager&) = delete;
  CfgSettingsManager& operator=(const CfgSettingsManager&) = delete;

  /// The process-wide holder, built by the first call; its instance is null
  /// when construction failed.
  static Syncher<CfgSettingsManager>* GetManager();

  /// A hold on the configuration of \p ppd_path, created on first request.
  /// When the PPD's identity (see GetFileIdentity) differs from the one the
  /// configuration was made for, a new configuration replaces it for later
  /// users; pins on the old one keep it. The PPD is not read here.
  /// Spellings of one path that differ in ".", ".." or doubled slashes share
  /// one configuration (platform::LexicalPath); symlinks are not followed.
  /// \param [in] module_path extension module; with a null
  ///   \p resource_name (or vice versa) neither is used
  /// \param [in] resource_name copied
  /// \return an empty pin for a null path or one of kMaxPpdPath units or
  ///   more once normalised (no entry is made)
  Pin Hold(const char16_t* ppd_path, const char16_t* module_path, const char16_t* resource_name);
  /// Hold, then the pin's Acquire: the configuration locked for the caller
  /// (waiting while another thread holds it; the holding thread itself
  /// passes, see AutoMutex). Null where Hold gives an empty pin.
  CfgSettings* Acquire(const char16_t* ppd_path, const char16_t* module_path, const char16_t* resource_name);
  /// Ends the use of \p configuration begun by Acquire of \p ppd_path.
  /// Does nothing for a path and configuration no Acquire gave.
  void Release(const char16_t* ppd_path, CfgSettings* configuration);
  /// Forgets every configuration that nobody has held since
  /// \p now - kIdleConfigurationLifetime; the next user builds it again.
  void DropIdle(std::chrono::steady_clock::time_point now);
  /// How many configurations are kept for new users.
  std::size_t GetCount();

 private:
  struct Less {
    bool operator()(const std::u16string& left, const std::u16string& right) const {
      return PathLess(left, right);
    }
  };

  QueueLockWord map_lock_{nullptr};
  std::map<std::u16string, std::shared_ptr<Entry>, Less> configurations_;  // guarded by map_lock_
  std::multimap<CfgSettings*, Pin> acquired_;                               // guarded by map_lock_
};

/// Hold on the process-wide manager with the PPD's extension module and
/// kExtensionResourceName; an empty pin without a manager.
CfgSettingsManager::Pin HoldConfiguration(const char16_t* ppd_path);
/// Acquire on the process-wide manager, as HoldConfiguration names it; null
/// without a manager.
CfgSettings* AcquireConfiguration(const char16_t* ppd_path);
/// Release on the process-wide manager; nothing without one.
void ReleaseConfiguration(const char16_t* ppd_path, CfgSettings* configuration);

#endif  // BIDI_CONFIG_CFG_SETTINGS_MANAGER_H
