// A printer's IPP state as the PPD key / choice records of each data set.
#include "device_records.h"

#include <algorithm>

#include "choice_names.h"
#include "logical_keys.h"

namespace vxipp {

// Turns a printer's state into lists of PPD key and choice pairs, one function per data set.
// Keywords are led from a logical key to the PPD's key and then to one of its choices, while
// finishings are looked up by number. Everything is added through AddRecord, which drops
// unresolved values and keeps the first record of a key, so the order of the calls decides which
// value wins.
static void AddRecord(Records& records, const PpdKey* key,
                      const std::optional<std::string>& choice) {
  if (key == nullptr || !choice) return;
  const bool known = std::any_of(records.begin(), records.end(),
                                 [&](const Record& record) { return record.key == key->name; });
  if (!known) records.push_back({key->name, *choice});
}

static void AddKeyword(Records& records, const Naming& naming, std::string_view logical_key,
                       const std::string& keyword) {
  const PpdKey* key = FindLogicalKey(naming, logical_key);
  // A PPD without this key, or a printer that reported no value, simply yields no record.
  if (key == nullptr || keyword.empty()) return;
  AddRecord(records, key, ResolveChoice(*key, keyword));
}

static void AddMedia(Records& records, const Naming& naming, const MediaEntry& media) {
  if (const PpdKey* key = FindLogicalKey(naming, kPageSize)) {
    std::optional<std::string> size;
    if (!media.size_name.empty()) size = ResolveSizeName(naming.ppd, *key, media.size_name);
    // Reached when the name is missing or matches no choice, so a size can still be found by its
    // measurements.
    if (!size) size = ResolveSizeDimensions(naming.ppd, *key, media.width, media.height);
    AddRecord(records, key, size);
  }
  AddKeyword(records, naming, kInputSlot, media.source);
  AddKeyword(records, naming, kMediaType, media.type);
}

static void AddFinishings(Records& records, const Naming& naming, const std::vector<int>& values) {
  for (int value : values) {
    for (const PpdFinishing& finishing : naming.ppd.finishings()) {
      // The search goes on after a match, because one value may stand for choices of several keys.
      if (finishing.value != value) continue;
      const PpdKey* key = naming.ppd.FindKey(finishing.key);
      // Guards against a finishing whose choice the key does not list.
      if (key != nullptr && std::find(key->choices.begin(), key->choices.end(), finishing.choice) !=
                                key->choices.end()) {
        AddRecord(records, key, finishing.choice);
      }
    }
  }
}

Records FeatureRecords(const PrinterState& state, const Naming& naming) {
  Records records;
  const MediaEntry* chosen = nullptr;
  // Prefers the loaded media in the default source: with a default of "main", the first ready
  // entry from "main" is chosen, even if others precede it.
  if (state.media_default && !state.media_default->source.empty()) {
    for (const MediaEntry& media : state.media_ready) {
      if (media.source == state.media_default->source) {
        chosen = &media;
        break;
      }
    }
  }
  // Falls back to the first ready entry. With none ready, only finishings can give records.
  if (chosen == nullptr && !state.media_ready.empty()) chosen = &state.media_ready.front();
  if (chosen != nullptr) AddMedia(records, naming, *chosen);
  AddFinishings(records, naming, state.finishings_ready);
  return records;
}

Records MediaDefaultRecords(const PrinterState& state, const Naming& naming) {
  Records records;
  if (state.media_default) AddMedia(records, naming, *state.media_default);
  return records;
}

Records OtherDefaultRecords(const PrinterState& state, const Naming& naming) {
  Records records;
  AddKeyword(records, naming, kDuplex, state.sides_default);
  AddKeyword(records, naming, kOutputBin, state.output_bin_default);
  AddKeyword(records, naming, kColorModel, state.color_mode_default);
  AddKeyword(records, naming, kPrintQuality, state.quality_default);
  if (const PpdKey* key = FindLogicalKey(naming, kResolution);
      key != nullptr && state.resolution_x > 0) {
    const std::string x = std::to_string(state.resolution_x);
    const std::string y = std::to_string(state.resolution_y);
    // Equal resolutions try the short form first: 600 by 600 asks for "600dpi", while 600 by 1200
    // asks for "600x1200dpi".
    std::optional<std::string> choice =
        ResolveChoice(*key, x == y ? x + "dpi" : x + "x" + y + "dpi");
    // Catches PPDs that spell an equal resolution in full, as "600x600dpi".
    if (!choice) choice = ResolveChoice(*key, x + "x" + y + "dpi");
    AddRecord(records, key, choice);
  }
  // Added last, so a finishing cannot displace a record already made for the same key.
  AddFinishings(records, naming, state.finishings_default);
  return records;
}

}  // namespace vxipp
