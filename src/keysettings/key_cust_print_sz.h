// CKeyCustPrintSz: the note setting of "*CustomPrintSize", whose feature code
// is a fixed procedure call that sets the print size from the text.
#ifndef BIDI_KEYSETTINGS_KEY_CUST_PRINT_SZ_H
#define BIDI_KEYSETTINGS_KEY_CUST_PRINT_SZ_H

#include "keysettings/key_note_setting.h"

class CKeyCustPrintSz : public CKeyNoteSetting {
 public:
  CKeyCustPrintSz(SoupSlotID key_slot, std::u16string_view text, const NoteState& state, SoupSlotID text_slot = -1);
  ~CKeyCustPrintSz() override;

  /// Creator for the key "*CustomPrintSize": a note made from \p record
  /// turned into this class; null when \p record is not a job note.
  static std::unique_ptr<CKeyBaseSetting> Create(CBaseSoup* soup, const PPDParser::EntryRecord* record);

  std::unique_ptr<CKeySetting> Clone() const override;
  /// One feature block with the key and the text, whose code calls
  /// XJXKORsetpageproperties with the print size [ TEXT 0 0 1 ] when the
  /// printer defines it. The text is interned in the soup. 0 without key
  /// text, when interning fails, and for the text "False".
  /// \return length + 1 without a buffer or when \p buffer holds that many;
  ///   0 for a smaller buffer
  uint32_t GetFeatureCodeW(const CKeyContext* context, char16_t* buffer, uint32_t capacity) const override;
  /// The same with the key and text in the context's code page.
  uint32_t GetFeatureCodeA(const CKeyContext* context, char* buffer, uint32_t size) const override;

 protected:
  CKeyCustPrintSz(const CKeyCustPrintSz&) = default;

 private:
  template <class C>
  uint32_t FeatureCode(const CKeyContext* context, C* buffer, uint32_t capacity) const;
};

#endif  // BIDI_KEYSETTINGS_KEY_CUST_PRINT_SZ_H
