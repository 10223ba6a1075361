// A loaded configuration's option model printed as text or JSON.
#include "model_printer.h"

#include <cstdio>
#include <vector>

#include "config/block_slots.h"
#include "config/constraint_list.h"
#include "foundation/str_util.h"
#include "json_text.h"
#include "store/little_endian.h"

// Turns a loaded configuration into text or JSON. LoadModel has to succeed first; DumpModel then
// walks the option forest, writing each key through KeyText or KeyJson, and ends with the
// constraints that ReadConstraints decodes from their block. Keys, options and values are held as
// slots of the soup, and Text looks up each one and converts it. Null text and a failed conversion
// both come out as an empty string.
std::string Utf8(const char16_t* text) {
  if (text == nullptr) return {};
  StrUtil<char, char16_t> convert(65001);
  return convert.Convert(text) > 0 ? std::string(convert.Result()) : std::string();
}

static std::string Text(CBaseSoup* soup, SoupSlotID slot) { return Utf8(soup->GetString(slot)); }

// Walks the packed list with one offset, at, that never passes the end of the list. Damaged data
// shortens the result: entries decoded before the damage are kept, and a block too short for its
// headers gives an empty list.
std::vector<Constraint> ReadConstraints(const CfgSettings& configuration) {
  std::vector<Constraint> constraints;
  const std::span<const uint8_t> block = configuration.GetBlock(kPageSizeConstraintSlot);
  if (block.size() < kConstraintFrameSize + kConstraintListHeaderSize) return constraints;
  const std::span<const uint8_t> list = block.subspan(kConstraintFrameSize);
  // Slots are stored as signed 32-bit little-endian numbers, hence the cast before SoupSlotID.
  const auto slot = [&](size_t at) { return SoupSlotID(static_cast<int32_t>(LoadLE32(list.data() + at))); };
  size_t at = kConstraintListHeaderSize;
  // The stored entry count alone does not end the loop; it also stops when the rest is too short
  // for an entry head. As at stays within the list, the unsigned subtraction cannot wrap.
  for (uint32_t entry = 0; entry < LoadLE32(list.data() + 2) && list.size() - at >= kConstraintEntryHeadSize; ++entry) {
    // Two bytes, low one first: 2C 01 is 44 + 256 = 300 targets.
    const size_t count = list[at] | list[at + 1] << 8;
    // Compares whole targets that still fit with the count: with room for 3 and a count of 4,
    // reading stops before this entry.
    if ((list.size() - at - kConstraintEntryHeadSize) / kConstraintTargetSize < count) break;
    // The head holds the target count at 0, the key slot at 2 and the option slot at 6.
    Constraint constraint{{slot(at + 2), slot(at + 6)}, {}};
    at += kConstraintEntryHeadSize;
    for (size_t target = 0; target < count; ++target, at += kConstraintTargetSize) {
      constraint.targets.emplace_back(slot(at), slot(at + 4));
    }
    constraints.push_back(std::move(constraint));
  }
  return constraints;
}

ModelCounts CountModel(CfgSettings& configuration) {
  ModelCounts counts;
  for (const auto& [key, entry] : *configuration.GetForest()) {
    ++counts.keys;
    if (entry.options != nullptr) counts.options += entry.options->size();
  }
  // Counts targets, not entries: one choice ruling out three others adds 3, matching the three
  // lines a text dump prints.
  for (const Constraint& constraint : ReadConstraints(configuration)) counts.constraints += constraint.targets.size();
  return counts;
}

static void KeyText(CBaseSoup* soup, KVCache* settings, SoupSlotID key, const OptionForest::Entry& entry,
                    std::string& out) {
  // Null for a key without a setting, whose default is then printed as empty.
  const CKeySetting* setting = settings->Get(key);
  out += Text(soup, key) + " \"" + (entry.key_data ? Text(soup, entry.key_data->GetTranslationSlot()) : "") +
         "\" default=" + (setting != nullptr ? Text(soup, setting->GetValueSlot()) : "");
  // A negative slot means no attribute list, and the word is left out. KeyJson writes the field
  // regardless, so its objects have the same members for each key.
  if (entry.key_data && entry.key_data->GetAttributeListSlot() >= 0) {
    out += " attributes=" + Text(soup, entry.key_data->GetAttributeListSlot());
  }
  out += "\n";
  if (entry.options == nullptr) return;
  for (const COptData& option : *entry.options) {
    out += "  " + Text(soup, option.GetSlot()) + " \"" + Text(soup, option.GetTranslationSlot()) +
           "\" value=" + Text(soup, option.GetValueSlot()) + "\n";
  }
}

static void KeyJson(CBaseSoup* soup, KVCache* settings, SoupSlotID key, const OptionForest::Entry& entry,
                    std::string& out) {
  const CKeySetting* setting = settings->Get(key);
  out += "{\"key\":" + JsonQuote(Text(soup, key)) +
         ",\"display\":" + JsonQuote(entry.key_data ? Text(soup, entry.key_data->GetTranslationSlot()) : "") +
         ",\"default\":" + JsonQuote(setting != nullptr ? Text(soup, setting->GetValueSlot()) : "") +
         ",\"attributes\":" + JsonQuote(entry.key_data ? Text(soup, entry.key_data->GetAttributeListSlot()) : "") +
         ",\"options\":[";
  // Empty before the first option and a comma afterwards, so an empty or missing list yields a
  // valid "[]".
  const char* separator = "";
  if (entry.options != nullptr) {
    for (const COptData& option : *entry.options) {
      out += separator;
      out += "{\"option\":" + JsonQuote(Text(soup, option.GetSlot())) +
             ",\"display\":" + JsonQuote(Text(soup, option.GetTranslationSlot())) +
             ",\"value\":" + JsonQuote(Text(soup, option.GetValueSlot())) + "}";
      separator = ",";
    }
  }
  out += "]}";
}

static void ConstraintsText(CBaseSoup* soup, const std::vector<Constraint>& constraints, bool json,
                            std::string& out) {
  const char* separator = "";
  for (const Constraint& constraint : constraints) {
    // An entry is flattened to one line or one JSON array per target, repeating its from side.
    for (const SlotPair& target : constraint.targets) {
      const std::string texts[] = {Text(soup, constraint.from.first), Text(soup, constraint.from.second),
                                   Text(soup, target.first), Text(soup, target.second)};
      if (json) {
        out += separator;
        // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict)
        // on a literal plus a temporary string.
        out += '[';
        for (const std::string& text : texts) {
          // Compares addresses to spot the first element, giving ["key","option","key","option"]
          // without a leading comma.
          if (&text != texts) out += ',';
          out += JsonQuote(text);
        }
        out += ']';
        separator = ",";
      } else {
        out += "  " + texts[0] + " " + texts[1] + " -> " + texts[2] + " " + texts[3] + "\n";
      }
    }
  }
}

// The tests run left to right and stop at the first failure. GetSettings is asked again at the end
// because RequireBlock may have rebuilt the configuration in between.
bool LoadModel(CfgSettings& configuration) {
  // Loading the settings leaves the constraint blocks where they are; a
  // configuration whose block 11 the cache file cannot give is rebuilt.
  return configuration.GetSettings() != nullptr &&
         configuration.RequireBlock(kPageSizeConstraintSlot) == 1 && configuration.GetSettings() != nullptr;
}

std::string DumpModel(CfgSettings& configuration, bool json) {
  std::string out;
  CBaseSoup* soup = configuration.GetSoup();
  KVCache* settings = configuration.GetSettings();
  // Without soup or settings the result is empty, not a partial document.
  if (soup == nullptr || settings == nullptr) return out;
  const char* separator = "";
  out += json ? "{\"keys\":[" : "keys:\n";
  for (const auto& [key, entry] : *configuration.GetForest()) {
    // Stays empty in text mode, where KeyText ends its own lines.
    out += separator;
    if (json) {
      KeyJson(soup, settings, key, entry, out);
      separator = ",";
    } else {
      KeyText(soup, settings, key, entry, out);
    }
  }
  out += json ? "],\"constraints\":[" : "constraints:\n";
  ConstraintsText(soup, ReadConstraints(configuration), json, out);
  if (json) out += "]}\n";
  return out;
}
