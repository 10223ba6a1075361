// The base behaviour of the job-code operations: nothing to emit.
#include "keysettings/key_base_setting.h"

#include "foundation/str_util.h"

// Supplies the neutral answers a concrete setting inherits: a null invocation, size 0 for header,
// feature and page code, and true with an untouched list for option slots. A derived class
// overrides just the operations for which it has something to emit.
CKeyBaseSetting::CKeyBaseSetting(SoupSlotID key_slot, SoupSlotID value_slot)
    : CKeySetting(key_slot, value_slot) {}

CKeyBaseSetting::~CKeyBaseSetting() = default;

std::unique_ptr<char[]> CKeyBaseSetting::NarrowText(const char16_t* text) const {
  if (text == nullptr) return nullptr;
  StrUtil<char, char16_t> converter(CP_THREAD_ACP);
  // A result of 0 counts as failure and becomes null; otherwise the caller takes ownership of the
  // converted text.
  if (converter.Convert(text, 0, true) == 0) return nullptr;
  return converter.TakeResult();
}

const char16_t* CKeyBaseSetting::GetInvocation(const CKeyContext*) const { return nullptr; }

uint32_t CKeyBaseSetting::GetHeaderCodeW(const CKeyContext*, char16_t*, uint32_t) const { return 0; }

uint32_t CKeyBaseSetting::GetHeaderCodeA(const CKeyContext*, char*, uint32_t) const { return 0; }

uint32_t CKeyBaseSetting::GetFeatureCodeW(const CKeyContext*, char16_t*, uint32_t) const { return 0; }

uint32_t CKeyBaseSetting::GetFeatureCodeA(const CKeyContext*, char*, uint32_t) const { return 0; }

uint32_t CKeyBaseSetting::GetPageCodeA() const { return 0; }

uint32_t CKeyBaseSetting::GetPageCodeW(const CKeyContext*, char16_t*, uint32_t, uint32_t) const { return 0; }

bool CKeyBaseSetting::GetOptionSlots(const PPDParser::EntryRecord*, std::vector<int32_t>&) const { return true; }
