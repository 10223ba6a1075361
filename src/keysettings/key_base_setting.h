// CKeyBaseSetting: the common base of every concrete key setting. It adds to
// the value-holding interface of CKeySetting the operations that produce
// PostScript job code for the current value and the two that turn a compiled
// entry record into option data while a configuration is built.
#ifndef BIDI_KEYSETTINGS_KEY_BASE_SETTING_H
#define BIDI_KEYSETTINGS_KEY_BASE_SETTING_H

#include <cstdint>
#include <memory>
#include <vector>

#include "keysettings/key_context.h"
#include "ppd/entry_record.h"
#include "store/key_setting.h"
#include "store/opt_data.h"

/// Buffer protocol of the text and code operations: with a null buffer they
/// return the size the result needs (NUL included; some an upper bound) and
/// write nothing; with a buffer they write the result and its NUL and return
/// its size when it fits, and otherwise write nothing and return the needed
/// size or 0, as each operation states. Capacities count characters for wide
/// forms and bytes for narrow forms; 0 means there is nothing to emit.
///
/// The order of the virtual operations is fixed: CKeySetting's ten, then
/// NarrowText to GetOptionSlots below, then what each family appends.
/// Settings take no locks; see CKeySetting.
class CKeyBaseSetting : public CKeySetting {
 public:
  CKeyBaseSetting(SoupSlotID key_slot, SoupSlotID value_slot);
  ~CKeyBaseSetting() override;

  std::unique_ptr<CKeySetting> Clone() const override = 0;

  /// A narrow copy of \p text in the thread's ANSI code page, or in UTF-8
  /// when the text holds U+FEFF anywhere. Null for null text or when the
  /// conversion fails.
  virtual std::unique_ptr<char[]> NarrowText(const char16_t* text) const;
  /// The code text that selects the current value, owned by the context's
  /// soup; null here and whenever the context or its soup is null.
  virtual const char16_t* GetInvocation(const CKeyContext* context) const;
  /// Job-header code (a job-level comment line); 0 here.
  virtual uint32_t GetHeaderCodeW(const CKeyContext* context, char16_t* buffer, uint32_t capacity) const;
  virtual uint32_t GetHeaderCodeA(const CKeyContext* context, char* buffer, uint32_t size) const;
  /// Feature code ("%%BeginFeature" blocks); 0 here.
  virtual uint32_t GetFeatureCodeW(const CKeyContext* context, char16_t* buffer, uint32_t capacity) const;
  virtual uint32_t GetFeatureCodeA(const CKeyContext* context, char* buffer, uint32_t size) const;
  /// Always 0; no family redefines it.
  virtual uint32_t GetPageCodeA() const;
  /// Code emitted on page \p page (first page 1); 0 here.
  virtual uint32_t GetPageCodeW(const CKeyContext* context, char16_t* buffer, uint32_t capacity,
                                uint32_t page) const;
  /// Appends the options that \p record lists to \p list.
  /// \return false when the record is null or not of this family's type
  virtual bool GetOptionList(const PPDParser::EntryRecord* record, std::vector<COptData>& list) const = 0;
  /// Appends the option slots that \p record lists; here nothing, true.
  virtual bool GetOptionSlots(const PPDParser::EntryRecord* record, std::vector<int32_t>& list) const;

 protected:
  CKeyBaseSetting(const CKeyBaseSetting&) = default;
  CKeyBaseSetting& operator=(const CKeyBaseSetting&) = default;
};

#endif  // BIDI_KEYSETTINGS_KEY_BASE_SETTING_H
