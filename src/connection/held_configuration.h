// HeldConfiguration: a pinned configuration, acquired (and so locked for
// this thread) for the life of the object and released on every path out,
// including an exception.
#ifndef BIDI_CONNECTION_HELD_CONFIGURATION_H
#define BIDI_CONNECTION_HELD_CONFIGURATION_H

#include "config/cfg_settings_manager.h"

class HeldConfiguration {
 public:
  /// \param [in] pin must outlive the object
  explicit HeldConfiguration(const CfgSettingsManager::Pin& pin) : pin_(pin), configuration_(pin.Acquire()) {}
  ~HeldConfiguration() {
    if (configuration_) pin_.Release();
  }
  HeldConfiguration(const HeldConfiguration&) = delete;
  HeldConfiguration& operator=(const HeldConfiguration&) = delete;

  /// Null when the description has no configuration (no manager, bad path).
  CfgSettings* get() const { return configuration_; }

 private:
  const CfgSettingsManager::Pin& pin_;
  CfgSettings* configuration_;
};

#endif  // BIDI_CONNECTION_HELD_CONFIGURATION_H
