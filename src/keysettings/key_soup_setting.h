// CKeySoupSetting: the setting of a "*StringSoup" key, whose value is a whole
// string soup carried as a soup blob of fixed size. It has no text form.
#ifndef BIDI_KEYSETTINGS_KEY_SOUP_SETTING_H
#define BIDI_KEYSETTINGS_KEY_SOUP_SETTING_H

#include "keysettings/key_base_setting.h"
#include "store/str_soup.h"

/// The value slot stays -1. The own soup is copied by Clone and otherwise
/// untouched; the value operations work on the soup they are given.
class CKeySoupSetting : public CKeyBaseSetting {
 public:
  /// \param [in] unit_count the blob is 2 x unit count bytes; negative counts as 0
  CKeySoupSetting(SoupSlotID key_slot, int32_t unit_count);
  ~CKeySoupSetting() override;

  /// Creator for string soup records (type 4): key slot = name id, unit
  /// count = the record's number. Null for a null record or another type.
  static std::unique_ptr<CKeyBaseSetting> Create(CBaseSoup* soup, const PPDParser::EntryRecord* record);

  /// Same key and unit count; the own soup is copied slot for slot.
  std::unique_ptr<CKeySetting> Clone() const override;
  using CKeySetting::Differs;
  using CKeySetting::Equals;
  /// True when \p other is a soup setting with the same key and value slot;
  /// the soups are not compared.
  bool CompareWith(const CKeySetting* other) const override;
  /// When \p buffer holds 2 x unit count bytes: zeroes all \p size bytes
  /// and serialises \p soup (when given) into them.
  /// \return 2 x unit count, always
  uint32_t GetValue(CBaseSoup* soup, uint8_t* buffer, uint32_t size) const override;
  /// When \p buffer holds 2 x unit count bytes and \p soup is given: rebuilds
  /// \p soup from the blob (a blob that does not check out leaves it as it
  /// was). \return 2 x unit count, always
  uint32_t SetValue(CBaseSoup* soup, const uint8_t* buffer, uint32_t size) override;
  /// No text form: 0.
  uint32_t GetText(CBaseSoup* soup, char16_t* buffer, uint32_t capacity) const override;
  /// No text form: 0.
  int SetText(CBaseSoup* soup, KeyForest<SoupSlotID, CKeyData, COptData>* forest, const char16_t* key_text,
              const char16_t* value_text) override;
  /// True when \p record is given; adds nothing.
  bool GetOptionList(const PPDParser::EntryRecord* record, std::vector<COptData>& list) const override;
  /// CompareWith(\p other).
  virtual bool Equals(const CKeySoupSetting* other) const;
  /// !Equals(\p other).
  virtual bool Differs(const CKeySoupSetting* other) const;

  int32_t GetUnitCount() const { return unit_count_; }
  /// The setting's own soup.
  CBaseSoup& GetOwnSoup() const { return own_soup_; }

 private:
  uint32_t BlobSize() const;

  // Has its own lock; copying into it from a const Clone is safe.
  mutable CStrSoupTmplt<LessSensitive> own_soup_;
  int32_t unit_count_;
};

#endif  // BIDI_KEYSETTINGS_KEY_SOUP_SETTING_H
