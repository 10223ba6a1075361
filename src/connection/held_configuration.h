// HeldConfiguration: a pinned configuration, acquired for the life of the
// object and released on every path out, including an exception. Held
// exclusively to build it and apply device lists to it, shared to read
// settings texts from it.
#ifndef BIDI_CONNECTION_HELD_CONFIGURATION_H
#define BIDI_CONNECTION_HELD_CONFIGURATION_H

#include "config/cfg_settings_manager.h"

enum class HoldMode { kExclusive, kShared };

class HeldConfiguration {
 public:
  /// \param [in] pin must outlive the object
  /// \param [in] mode kShared: the holder only reads a loaded configuration
  explicit HeldConfiguration(const CfgSettingsManager::Pin& pin, HoldMode mode = HoldMode::kExclusive)
      : pin_(pin), mode_(mode), configuration_(mode == HoldMode::kShared ? pin.AcquireShared() : pin.Acquire()) {}
  ~HeldConfiguration() {
    if (configuration_ == nullptr) return;
    if (mode_ == HoldMode::kShared) {
      pin_.ReleaseShared();
    } else {
      pin_.Release();
    }
  }
  HeldConfiguration(const HeldConfiguration&) = delete;
  HeldConfiguration& operator=(const HeldConfiguration&) = delete;

  /// Null when the description has no configuration (no manager, bad path).
  CfgSettings* get() const { return configuration_; }

 private:
  const CfgSettingsManager::Pin& pin_;
  const HoldMode mode_;
  CfgSettings* configuration_;
};

#endif  // BIDI_CONNECTION_HELD_CONFIGURATION_H
