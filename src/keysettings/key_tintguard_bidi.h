// CKeyTintguardBiDi: the note setting of the four colour-management keys
// ("*~VXSimulation", "*~VXRGBOverride", "*~VXColorRendDict",
// "*~VXOutProfile"). Their texts arrive as UTF-8 bytes, one byte per
// character; a leading byte-order mark is kept as the marker "EFBBBF", and the
// feature code names the key without its "~".
#ifndef BIDI_KEYSETTINGS_KEY_TINTGUARD_BIDI_H
#define BIDI_KEYSETTINGS_KEY_TINTGUARD_BIDI_H

#include "keysettings/key_note_setting.h"

/// Marker that stands for the UTF-8 byte-order mark at the start of a text.
inline constexpr char16_t kUtf8MarkText[] = u"EFBBBF";

class CKeyTintguardBiDi : public CKeyNoteSetting {
 public:
  CKeyTintguardBiDi(SoupSlotID key_slot, std::u16string_view text, const NoteState& state,
                    SoupSlotID text_slot = -1);
  ~CKeyTintguardBiDi() override;

  /// Creator for the four colour keys: a note made from \p record turned
  /// into this class; null when \p record is not a job note.
  static std::unique_ptr<CKeyBaseSetting> Create(CBaseSoup* soup, const PPDParser::EntryRecord* record);

  std::unique_ptr<CKeySetting> Clone() const override;
  /// As the note's, after a leading U+00EF U+00BB U+00BF (the UTF-8 mark
  /// read one byte per character) is replaced by "EFBBBF".
  int SetText(CBaseSoup* soup, KeyForest<SoupSlotID, CKeyData, COptData>* forest, const char16_t* key_text,
              const char16_t* value_text) override;
  /// A narrow copy holding the low 8 bits of each unit (the text holds one
  /// byte per character); null for null text.
  std::unique_ptr<char[]> NarrowText(const char16_t* text) const override;
  /// The note's feature code with the key name less its second character
  /// and the text less a leading "EFBBBF" (or, failing that, U+FEFF), all in
  /// the context's code page. 0 without soup, forest, key text, text or
  /// feature template.
  uint32_t GetFeatureCodeW(const CKeyContext* context, char16_t* buffer, uint32_t capacity) const override;
  uint32_t GetFeatureCodeA(const CKeyContext* context, char* buffer, uint32_t size) const override;

 protected:
  CKeyTintguardBiDi(const CKeyTintguardBiDi&) = default;

 private:
  template <class C>
  uint32_t FeatureCode(const CKeyContext* context, C* buffer, uint32_t capacity) const;
};

#endif  // BIDI_KEYSETTINGS_KEY_TINTGUARD_BIDI_H
