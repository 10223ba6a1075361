// CKeyWatermarkStr: the note setting of "*VX_WatermarkStr", whose text
// describes a watermark. Prepared once, it holds the PostScript resource that
// defines the watermark procedure (its feature code) and calls the procedure
// on the pages that get the watermark (its page code).
#ifndef BIDI_KEYSETTINGS_KEY_WATERMARK_STR_H
#define BIDI_KEYSETTINGS_KEY_WATERMARK_STR_H

#include <optional>

#include "keysettings/key_note_setting.h"
#include "keysettings/watermark_resource.h"

/// Page code that draws the prepared watermark.
inline constexpr char16_t kWatermarkPageCode[] = u"userdict /KORWaterMark get exec\r\n";

class CKeyWatermarkStr : public CKeyNoteSetting {
 public:
  /// Nothing prepared, first-page-only flag 0.
  CKeyWatermarkStr(SoupSlotID key_slot, std::u16string_view text, const NoteState& state, SoupSlotID text_slot = -1);
  ~CKeyWatermarkStr() override;

  /// Creator for the key "*VX_WatermarkStr": a note made from \p record
  /// turned into this class; null when \p record is not a job note.
  static std::unique_ptr<CKeyBaseSetting> Create(CBaseSoup* soup, const PPDParser::EntryRecord* record);

  /// A copy with the prepared resource, if any, and the flag.
  std::unique_ptr<CKeySetting> Clone() const override;
  /// The prepared resource.
  /// \return length + 1, written when \p buffer holds that many; 0 when
  ///   nothing is prepared or \p buffer is too small
  uint32_t GetFeatureCodeW(const CKeyContext* context, char16_t* buffer, uint32_t capacity) const override;
  /// The same in the thread's ANSI code page (UTF-8 when the resource holds
  /// U+FEFF), counted in bytes; 0 when the conversion fails.
  uint32_t GetFeatureCodeA(const CKeyContext* context, char* buffer, uint32_t size) const override;
  /// kWatermarkPageCode, copied when \p buffer holds more than its 33
  /// characters. \return 34 whether copied or not; 0 when nothing is
  ///   prepared, and for a page other than 1 when prepared for the first
  ///   page only
  uint32_t GetPageCodeW(const CKeyContext* context, char16_t* buffer, uint32_t capacity,
                        uint32_t page) const override;
  /// Builds the resource from the text (see ParseWatermarkDescription and
  /// FormatWatermarkResource) unless one is prepared already; later calls
  /// keep the first resource whatever their arguments.
  /// \param [in] rotate nonzero: offsets (-Y, X)
  /// \param [in] primary_language a Windows primary language id
  /// \param [in] language_code the PPD's language code, may be null
  /// \param [in] first_page_only stored as the flag when the resource is built
  /// \param [in] font_pairs \p pair_count pairs, may be null when 0
  /// \return true when a resource is prepared; false, and nothing stored,
  ///   when the description is incomplete
  virtual bool Prepare(int32_t rotate, uint32_t primary_language, const char16_t* language_code,
                       int32_t first_page_only, const WatermarkFontPair* font_pairs, uint32_t pair_count);

  bool IsPrepared() const { return resource_.has_value(); }

 protected:
  CKeyWatermarkStr(const CKeyWatermarkStr&) = default;

 private:
  std::optional<std::u16string> resource_;
  int32_t first_page_only_ = 0;
};

#endif  // BIDI_KEYSETTINGS_KEY_WATERMARK_STR_H
