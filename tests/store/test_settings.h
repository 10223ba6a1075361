// Two minimal concrete key settings for the store's tests.
#ifndef BIDI_TESTS_STORE_TEST_SETTINGS_H
#define BIDI_TESTS_STORE_TEST_SETTINGS_H

#include <memory>

#include "store/key_setting.h"

namespace bidi::test {

/// The plainest setting: CKeySetting's behaviour with a Clone.
class PlainSetting : public CKeySetting {
 public:
  using CKeySetting::CKeySetting;
  std::unique_ptr<CKeySetting> Clone() const override {
    return std::make_unique<PlainSetting>(*this);
  }
  void SetValueSlot(SoupSlotID slot) { value_slot_ = slot; }
};

/// Same fields, another class.
class OtherSetting : public CKeySetting {
 public:
  using CKeySetting::CKeySetting;
  std::unique_ptr<CKeySetting> Clone() const override {
    return std::make_unique<OtherSetting>(*this);
  }
};

}  // namespace bidi::test

#endif  // BIDI_TESTS_STORE_TEST_SETTINGS_H
