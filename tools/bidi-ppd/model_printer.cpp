#include "model_printer.h"

#include <vector>

#include "config/block_slots.h"
#include "config/constraint_list.h"
#include "foundation/str_util.h"
#include "store/little_endian.h"

std::string Utf8(const char16_t* text) {
  if (text == nullptr) return {};
  StrUtil<char, char16_t> convert(65001);
  return convert.Convert(text) > 0 ? std::string(convert.Result()) : std::string();
}

static std::string Text(CBaseSoup* soup, SoupSlotID slot) { return Utf8(soup->GetString(slot)); }

static std::string Json(const std::string& text) {
  std::string quoted = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += static_cast<char>(c);
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      quoted += escape;
    } else {
      quoted += static_cast<char>(c);
    }
  }
  return quoted + "\"";
}

struct Constraint {
  SlotPair from;
  std::vector<SlotPair> targets;
};

// The constraint list of slot 11, read back with every offset checked.
static std::vector<Constraint> ReadConstraints(const CfgSettings& configuration) {
  std::vector<Constraint> constraints;
  const std::span<const uint8_t> block = configuration.GetBlock(kPageSizeConstraintSlot);
  if (block.size() < kConstraintFrameSize + kConstraintListHeaderSize) return constraints;
  const std::span<const uint8_t> list = block.subspan(kConstraintFrameSize);
  const auto slot = [&](size_t at) { return SoupSlotID(static_cast<int32_t>(LoadLE32(list.data() + at))); };
  size_t at = kConstraintListHeaderSize;
  for (uint32_t entry = 0; entry < LoadLE32(list.data() + 2) && list.size() - at >= kConstraintEntryHeadSize; ++entry) {
    const size_t count = list[at] | list[at + 1] << 8;
    if ((list.size() - at - kConstraintEntryHeadSize) / kConstraintTargetSize < count) break;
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
  for (const Constraint& constraint : ReadConstraints(configuration)) counts.constraints += constraint.targets.size();
  return counts;
}

static void PrintKeyText(CBaseSoup* soup, KVCache* settings, SoupSlotID key, const OptionForest::Entry& entry,
                         std::FILE* out) {
  const CKeySetting* setting = settings->Get(key);
  std::fprintf(out, "%s \"%s\" default=%s", Text(soup, key).c_str(),
               entry.key_data ? Text(soup, entry.key_data->GetTranslationSlot()).c_str() : "",
               setting != nullptr ? Text(soup, setting->GetValueSlot()).c_str() : "");
  if (entry.key_data && entry.key_data->GetAttributeListSlot() >= 0) {
    std::fprintf(out, " attributes=%s", Text(soup, entry.key_data->GetAttributeListSlot()).c_str());
  }
  std::fprintf(out, "\n");
  if (entry.options == nullptr) return;
  for (const COptData& option : *entry.options) {
    std::fprintf(out, "  %s \"%s\" value=%s\n", Text(soup, option.GetSlot()).c_str(),
                 Text(soup, option.GetTranslationSlot()).c_str(), Text(soup, option.GetValueSlot()).c_str());
  }
}

static void PrintKeyJson(CBaseSoup* soup, KVCache* settings, SoupSlotID key, const OptionForest::Entry& entry,
                         std::FILE* out) {
  const CKeySetting* setting = settings->Get(key);
  std::fprintf(out, "{\"key\":%s,\"display\":%s,\"default\":%s,\"attributes\":%s,\"options\":[",
               Json(Text(soup, key)).c_str(),
               Json(entry.key_data ? Text(soup, entry.key_data->GetTranslationSlot()) : "").c_str(),
               Json(setting != nullptr ? Text(soup, setting->GetValueSlot()) : "").c_str(),
               Json(entry.key_data ? Text(soup, entry.key_data->GetAttributeListSlot()) : "").c_str());
  const char* separator = "";
  if (entry.options != nullptr) {
    for (const COptData& option : *entry.options) {
      std::fprintf(out, "%s{\"option\":%s,\"display\":%s,\"value\":%s}", separator,
                   Json(Text(soup, option.GetSlot())).c_str(), Json(Text(soup, option.GetTranslationSlot())).c_str(),
                   Json(Text(soup, option.GetValueSlot())).c_str());
      separator = ",";
    }
  }
  std::fprintf(out, "]}");
}

static void PrintConstraints(CBaseSoup* soup, const std::vector<Constraint>& constraints, bool json,
                             std::FILE* out) {
  const char* separator = "";
  for (const Constraint& constraint : constraints) {
    for (const SlotPair& target : constraint.targets) {
      const std::string texts[] = {Text(soup, constraint.from.first), Text(soup, constraint.from.second),
                                   Text(soup, target.first), Text(soup, target.second)};
      if (json) {
        std::fprintf(out, "%s[%s,%s,%s,%s]", separator, Json(texts[0]).c_str(), Json(texts[1]).c_str(),
                     Json(texts[2]).c_str(), Json(texts[3]).c_str());
        separator = ",";
      } else {
        std::fprintf(out, "  %s %s -> %s %s\n", texts[0].c_str(), texts[1].c_str(), texts[2].c_str(),
                     texts[3].c_str());
      }
    }
  }
}

void PrintModel(CfgSettings& configuration, bool json, std::FILE* out) {
  CBaseSoup* soup = configuration.GetSoup();
  KVCache* settings = configuration.GetSettings();
  if (soup == nullptr || settings == nullptr) return;
  const char* separator = "";
  std::fprintf(out, json ? "{\"keys\":[" : "keys:\n");
  for (const auto& [key, entry] : *configuration.GetForest()) {
    std::fprintf(out, "%s", separator);
    if (json) {
      PrintKeyJson(soup, settings, key, entry, out);
      separator = ",";
    } else {
      PrintKeyText(soup, settings, key, entry, out);
    }
  }
  std::fprintf(out, json ? "],\"constraints\":[" : "constraints:\n");
  PrintConstraints(soup, ReadConstraints(configuration), json, out);
  std::fprintf(out, json ? "]}\n" : "");
}
