// HeldConfiguration: the configuration of a printer description, acquired
// (and so locked for this thread) for the life of the object and released on
// every path out, including an exception.
#ifndef BIDI_CONNECTION_HELD_CONFIGURATION_H
#define BIDI_CONNECTION_HELD_CONFIGURATION_H

#include "config/cfg_settings_manager.h"

class HeldConfiguration {
 public:
  /// \param [in] ppd_path must outlive the object
  explicit HeldConfiguration(const char16_t* ppd_path)
      : ppd_path_(ppd_path), configuration_(AcquireConfiguration(ppd_path)) {}
  ~HeldConfiguration() {
    if (configuration_) ReleaseConfiguration(ppd_path_, configuration_);
  }
  HeldConfiguration(const HeldConfiguration&) = delete;
  HeldConfiguration& operator=(const HeldConfiguration&) = delete;

  /// Null when the description has no configuration (no manager, bad path).
  CfgSettings* get() const { return configuration_; }

 private:
  const char16_t* ppd_path_;
  CfgSettings* configuration_;
};

#endif  // BIDI_CONNECTION_HELD_CONFIGURATION_H
