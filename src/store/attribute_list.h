// Attribute lists: the soup texts such as NoSetupTxt|NoMin that give a key
// or an option its flags. Parsed into a map from the slot of each attribute
// name to its value text, built lazily per key or option record.
#ifndef BIDI_STORE_ATTRIBUTE_LIST_H
#define BIDI_STORE_ATTRIBUTE_LIST_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "store/soup_slot_id.h"

class CBaseSoup;

/// Attribute name slot -> value text (empty when the item gives none).
using AttributeMap = std::map<int32_t, std::u16string>;

/// Parses \p text. Items are separated by "|" with optional blanks (space,
/// tab) around them; an item is a name, or a name, a double quote and a value
/// with no closing quote (Mode"Fast). A name ends at CR, LF or a double
/// quote, a value at CR, LF or a double quote, and an item at a blank or "|".
/// Each valid item's name is interned in \p soup; a repeated name keeps the
/// last value. When any item or separator is malformed (a closing quote, a
/// CR, a second word after blanks) the whole map is empty, though names of
/// valid items stay interned.
/// \return empty for a null \p soup or \p text
AttributeMap ParseAttributeList(CBaseSoup* soup, const char16_t* text);

/// The attribute map of one record, built from the record's attribute-list
/// text at most once. Copies start unbuilt and build their own.
class LazyAttributes {
 public:
  LazyAttributes() = default;
  LazyAttributes(const LazyAttributes&) {}
  /// Discards this map; the copy builds its own on demand.
  LazyAttributes& operator=(const LazyAttributes&);
  LazyAttributes(LazyAttributes&&) noexcept = default;
  LazyAttributes& operator=(LazyAttributes&&) noexcept = default;

  /// 1 when the map holds \p attribute, else 0. An unbuilt map is built
  /// first from the text of \p list_slot when \p soup is given and
  /// \p list_slot >= 0 (a slot without text builds an empty map).
  int Has(CBaseSoup* soup, SoupSlotID list_slot, SoupSlotID attribute);

 private:
  std::unique_ptr<AttributeMap> map_;
};

#endif  // BIDI_STORE_ATTRIBUTE_LIST_H
