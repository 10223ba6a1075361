// CKeyMMediaSetting: the setting of a mixed-media key, a grid of texts with
// one row per page range: column 0 holds the range's numbers, the other
// columns its properties. The texts live in a soup of the setting's own, so
// a grid survives being copied between configurations; the binary value
// translates between that soup and the configuration's.
#ifndef BIDI_KEYSETTINGS_KEY_MMEDIA_SETTING_H
#define BIDI_KEYSETTINGS_KEY_MMEDIA_SETTING_H

#include <string>
#include <vector>

#include "keysettings/key_base_setting.h"
#include "store/str_soup.h"

/// Cell (r, c) is 0 when empty, otherwise its own-soup slot + 1. The value
/// slot stays -1.
class CKeyMMediaSetting : public CKeyBaseSetting {
 public:
  /// Largest grid a setting accepts, in cells.
  static constexpr int64_t kMaxCells = 65536;

  /// An empty grid. Negative rows or columns count as 0; a grid above
  /// kMaxCells cells is made empty.
  CKeyMMediaSetting(SoupSlotID key_slot, int32_t rows, int32_t columns);
  ~CKeyMMediaSetting() override;

  /// Creator for mixed media records (type 5): rows and columns are the
  /// record's first and second numbers. Null for a null record, another
  /// type, or a grid above kMaxCells cells.
  static std::unique_ptr<CKeyBaseSetting> Create(CBaseSoup* soup, const PPDParser::EntryRecord* record);

  /// Same key and grid; cells copied as they are and the own soup slot for
  /// slot, so every cell keeps its text.
  std::unique_ptr<CKeySetting> Clone() const override;
  using CKeySetting::Differs;
  using CKeySetting::Equals;
  /// True when \p other is a mixed-media setting with the same key and value
  /// slot; the cells are not compared.
  bool CompareWith(const CKeySetting* other) const override;
  /// Cells in row-major order as 32-bit values: 0 for an empty cell or one
  /// whose text is unknown, else the slot + 1 of the cell's text interned in
  /// \p soup. The texts are interned even when nothing is written.
  /// \param [out] buffer written when not null and \p size >= GetCellBytes()
  /// \return GetCellBytes(), always
  uint32_t GetValue(CBaseSoup* soup, uint8_t* buffer, uint32_t size) const override;
  /// Copies cells written by GetValue (slots of \p soup) when \p size
  /// suffices, and translates them into own-soup slots when \p soup holds
  /// texts; cells copied without such a soup stay untranslated until a later
  /// call that copies with one. \return GetCellBytes(), always
  uint32_t SetValue(CBaseSoup* soup, const uint8_t* buffer, uint32_t size) override;
  /// Name/value pairs "*RangeNum<r>" / "*RangeProp<r>_<c-1>", each NUL-ended,
  /// for every non-empty cell, and a final NUL. Without a buffer an upper
  /// bound without the final NUL; with one, the pairs that fit (a pair is
  /// written while the room left is at least its bound) and the final NUL, and
  /// their real length. 0 for an empty grid or when no pair fits.
  uint32_t GetText(CBaseSoup* soup, char16_t* buffer, uint32_t capacity) const override;
  /// Sets one cell from a name "RangeNum<r>" or "RangeProp<r>_<p>" (prefix
  /// compared ignoring ASCII case, no leading "*"); the value is interned in
  /// the own soup before the indices are checked.
  /// \return 1, or 0 for a null name or value, another name, or a row or
  ///   column outside the grid
  int SetText(CBaseSoup* soup, KeyForest<SoupSlotID, CKeyData, COptData>* forest, const char16_t* name,
              const char16_t* value) override;
  /// One "%%EmptyOption" feature block per non-empty cell, named
  /// "RangeNum<r>" or "RangeProp<r>_<c-1>" with the cell's text as option.
  /// \return without a buffer the sum of the blocks' estimates - 1 each, + 1;
  ///   with one the written length + 1, or 0 when a block does not fit;
  ///   0 for an empty grid or without context or soup
  uint32_t GetFeatureCodeW(const CKeyContext* context, char16_t* buffer, uint32_t capacity) const override;
  uint32_t GetFeatureCodeA(const CKeyContext* context, char* buffer, uint32_t size) const override;
  /// True when \p record is given; adds nothing.
  bool GetOptionList(const PPDParser::EntryRecord* record, std::vector<COptData>& list) const override;
  /// Empties every cell.
  virtual void ClearValues();
  /// CompareWith(\p other).
  virtual bool Equals(const CKeyMMediaSetting* other) const;
  /// !Equals(\p other).
  virtual bool Differs(const CKeyMMediaSetting* other) const;

  int32_t GetRows() const { return rows_; }
  int32_t GetColumns() const { return columns_; }
  uint32_t GetCellBytes() const { return cell_bytes_; }
  /// The soup that holds the cell texts.
  CBaseSoup& GetOwnSoup() const { return own_soup_; }

 private:
  /// The own-soup text of cell \p index, or null when empty or unknown.
  const char16_t* CellText(size_t index) const;
  /// "RangeNum<r>" or "RangeProp<r>_<c-1>" for cell \p index.
  std::u16string CellName(size_t index) const;
  template <class C>
  uint32_t FeatureCode(const CKeyContext* context, C* buffer, uint32_t capacity) const;

  // Has its own lock; interning into it from const operations is safe.
  mutable CStrSoupTmplt<LessSensitive> own_soup_;
  std::vector<uint32_t> cells_;
  int32_t rows_ = 0;
  int32_t columns_ = 0;
  uint32_t cell_bytes_ = 0;
  int32_t remap_pending_ = 0;
};

#endif  // BIDI_KEYSETTINGS_KEY_MMEDIA_SETTING_H
