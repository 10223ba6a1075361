// CKeyProxy: the owning holder of one key setting. Copies clone the setting,
// so no two holders ever share one.
#ifndef BIDI_STORE_KEY_PROXY_H
#define BIDI_STORE_KEY_PROXY_H

#include <memory>

#include "store/key_setting.h"

/// Owns at most one setting and destroys it with itself.
class CKeyProxy {
 public:
  CKeyProxy() = default;
  /// Takes ownership of \p setting (may be null).
  explicit CKeyProxy(std::unique_ptr<CKeySetting> setting);
  /// Holds a clone of \p other's setting.
  CKeyProxy(const CKeyProxy& other);
  /// Replaces the setting with a clone of \p other's; self-assignment keeps it.
  CKeyProxy& operator=(const CKeyProxy& other);
  CKeyProxy(CKeyProxy&& other) noexcept = default;
  CKeyProxy& operator=(CKeyProxy&& other) noexcept = default;
  virtual ~CKeyProxy();

  /// The held setting, or null; owned by this proxy.
  CKeySetting* GetSetting() { return setting_.get(); }
  const CKeySetting* GetSetting() const { return setting_.get(); }
  /// Destroys the held setting and takes ownership of \p setting.
  void Reset(std::unique_ptr<CKeySetting> setting);

 private:
  std::unique_ptr<CKeySetting> setting_;
};

#endif  // BIDI_STORE_KEY_PROXY_H
