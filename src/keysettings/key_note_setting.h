// CKeyNoteSetting: the setting of a key whose value is a free text (a PPD job
// note), with the job-header line and the feature block that carry the text
// into a job. The custom print size, colour-management text, password and
// watermark settings derive from it.
#ifndef BIDI_KEYSETTINGS_KEY_NOTE_SETTING_H
#define BIDI_KEYSETTINGS_KEY_NOTE_SETTING_H

#include <string>
#include <string_view>

#include "keysettings/key_base_setting.h"

/// The fields of a note that never change after construction.
struct NoteState {
  SoupSlotID default_text = -1;      ///< slot of the initial text
  SoupSlotID feature_template = -1;  ///< code template of the feature block
  SoupSlotID header_template = -1;   ///< code template of the job-header line
  int32_t max_length = 0;            ///< longest text in UTF-16 units; negative counts as 0
};

/// The value slot stays -1; the text is the value. Code templates hold the
/// placeholder "<KEY>" where the text belongs.
class CKeyNoteSetting : public CKeyBaseSetting {
 public:
  /// \param [in] text the initial text, kept whole (not cut to the maximum)
  /// \param [in] text_slot the slot last given through SetValue, -1 for none
  CKeyNoteSetting(SoupSlotID key_slot, std::u16string_view text, const NoteState& state, SoupSlotID text_slot = -1);
  ~CKeyNoteSetting() override;

  /// Creator for job note records (type 3): key slot = name id; templates,
  /// default text slot and maximum length from the record; the text is the
  /// soup's text of the default slot (empty without one). Null for a null
  /// record or another type.
  static std::unique_ptr<CKeyBaseSetting> Create(CBaseSoup* soup, const PPDParser::EntryRecord* record);

  std::unique_ptr<CKeySetting> Clone() const override;
  using CKeySetting::Differs;
  using CKeySetting::Equals;
  /// True when \p other is a note (of the same class, key and value slot)
  /// with the same text, unit for unit.
  bool CompareWith(const CKeySetting* other) const override;
  /// With \p soup: the text's slot (interned, also for a size query; -1
  /// when interning fails) as a signed 32-bit little-endian integer, 4
  /// bytes. Without: a field of 2 x maximum length bytes, zeroed, holding
  /// the first units of the text (no terminator when it fills the field).
  /// Written only when \p buffer holds the result.
  /// \return the size of the binary value
  uint32_t GetValue(CBaseSoup* soup, uint8_t* buffer, uint32_t size) const override;
  /// Reads what GetValue wrote: with \p soup the text slot (then the text
  /// becomes the soup's whole text of that slot); without, the units up to
  /// the first NUL, at most maximum length + 1 and never past \p size.
  /// \return the size of the binary value, or 0 when \p buffer is null or
  ///   smaller (nothing read; with a soup the text is still refreshed from
  ///   the text slot)
  uint32_t SetValue(CBaseSoup* soup, const uint8_t* buffer, uint32_t size) override;
  /// Key text, NUL, the text, NUL, NUL.
  /// \return the characters needed, written when \p buffer holds them; 0
  ///   without a soup or key text
  uint32_t GetText(CBaseSoup* soup, char16_t* buffer, uint32_t capacity) const override;
  /// The text becomes \p value_text cut to maximum length + 1 units.
  /// \return 1, or 0 (nothing changed) when \p soup or \p value_text is null
  int SetText(CBaseSoup* soup, KeyForest<SoupSlotID, CKeyData, COptData>* forest, const char16_t* key_text,
              const char16_t* value_text) override;
  /// The soup's text of the feature template; null without one.
  const char16_t* GetInvocation(const CKeyContext* context) const override;
  /// One line without line end. The key's first attribute among "SecPrint",
  /// "Member", "Resume", "TimeToPrint" picks a fixed line (the secure-print
  /// mark, or department password, personal password or print time
  /// followed by the text); otherwise the header template with the text
  /// filled in as is. 0 without key text or template, and for "SecPrint"
  /// with an empty text. The text and template are in the text code page:
  /// UTF-8 for the key "*VXFor" or when the PPD declares UTF-8 notes (the
  /// "*VXUTF8_Version" option of "*KORSpecialOption" at 3 or more and the
  /// key's "UTF8" attribute); else the context's.
  uint32_t GetHeaderCodeW(const CKeyContext* context, char16_t* buffer, uint32_t capacity) const override;
  uint32_t GetHeaderCodeA(const CKeyContext* context, char* buffer, uint32_t size) const override;
  /// One feature block: the text as option, the feature template with the
  /// text PostScript-escaped as code ("%%EmptyOption" without template).
  /// With the attribute "Encrypt" the text is replaced by its encrypted form
  /// (see NoteFeatureCode). 0 without key text, with the attributes
  /// "Member", "Resume", "TimeToPrint" or "NoSetupTxt", or with a template
  /// and an empty text.
  uint32_t GetFeatureCodeW(const CKeyContext* context, char16_t* buffer, uint32_t capacity) const override;
  uint32_t GetFeatureCodeA(const CKeyContext* context, char* buffer, uint32_t size) const override;
  /// True when \p record is given; adds nothing.
  bool GetOptionList(const PPDParser::EntryRecord* record, std::vector<COptData>& list) const override;
  /// CompareWith(\p other).
  virtual bool Equals(const CKeyNoteSetting* other) const;
  /// !Equals(\p other).
  virtual bool Differs(const CKeyNoteSetting* other) const;

  const std::u16string& GetNoteText() const { return text_; }
  SoupSlotID GetTextSlot() const { return text_slot_; }
  const NoteState& GetState() const { return state_; }

 protected:
  CKeyNoteSetting(const CKeyNoteSetting&) = default;
  /// The key's text in the context's soup; null without context, soup or
  /// a non-empty key text.
  const char16_t* KeyName(const CKeyContext* context) const;
  /// The soup's text of the feature template slot, or null.
  const char16_t* FeatureTemplate(const CKeyContext& context) const;
  /// The text form of GetText with \p value as the value.
  uint32_t WriteTextForm(CBaseSoup* soup, std::u16string_view value, char16_t* buffer, uint32_t capacity) const;
  void SetNoteText(std::u16string text) { text_ = std::move(text); }
  /// The text becomes \p value cut to maximum length + 1 units.
  void SetCutText(std::u16string_view value);

 private:
  template <class C>
  uint32_t HeaderCode(const CKeyContext* context, C* buffer, uint32_t capacity) const;
  template <class C>
  uint32_t FeatureCode(const CKeyContext* context, C* buffer, uint32_t capacity) const;
  uint32_t FieldBytes() const;

  std::u16string text_;
  SoupSlotID text_slot_;
  NoteState state_;
};

/// Builds a note from \p record and then one of class \p T from its key,
/// text and state; null when \p record gives no note.
template <class T>
std::unique_ptr<CKeyBaseSetting> CreateNoteSubclass(CBaseSoup* soup, const PPDParser::EntryRecord* record) {
  const std::unique_ptr<CKeyBaseSetting> base = CKeyNoteSetting::Create(soup, record);
  const auto* note = dynamic_cast<const CKeyNoteSetting*>(base.get());
  if (note == nullptr) return nullptr;
  return std::make_unique<T>(note->GetKeySlot(), note->GetNoteText(), note->GetState());
}

#endif  // BIDI_KEYSETTINGS_KEY_NOTE_SETTING_H
