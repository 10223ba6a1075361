// Owning, cloning holder of one key setting.
#include "store/key_proxy.h"

CKeyProxy::CKeyProxy(std::unique_ptr<CKeySetting> setting) : setting_(std::move(setting)) {}

CKeyProxy::CKeyProxy(const CKeyProxy& other) : setting_(CloneSetting(other.setting_.get())) {}

CKeyProxy& CKeyProxy::operator=(const CKeyProxy& other) {
  // The clone is made before our setting is released, so self-assignment
  // keeps the setting.
  setting_ = CloneSetting(other.setting_.get());
  return *this;
}

CKeyProxy::~CKeyProxy() = default;

void CKeyProxy::Reset(std::unique_ptr<CKeySetting> setting) { setting_ = std::move(setting); }
