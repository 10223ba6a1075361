// Feeds arbitrary bytes, as a cached entry block and as a constraint block,
// to the record readers and to every setting the factory makes from them.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "keysettings/key_setting_factory.h"
#include "ppd/constraint_block.h"
#include "ppd/entry_record.h"
#include "store/kv_cache.h"
#include "store/str_soup.h"

// Runs the operations a configuration and a connection use on \p setting.
static void Exercise(CKeyBaseSetting& setting, const PPDParser::EntryRecord& record, CKeyContext& context) {
  std::vector<COptData> options;
  std::vector<int32_t> slots;
  setting.GetOptionList(&record, options);
  setting.GetOptionSlots(&record, slots);
  // The size returned for a null buffer sizes the vector, and the second call fills it. SetValue
  // then gets back the bytes the setting itself reported.
  std::vector<uint8_t> value(setting.GetValue(context.soup, nullptr, 0));
  setting.GetValue(context.soup, value.data(), static_cast<uint32_t>(value.size()));
  setting.SetValue(context.soup, value.data(), static_cast<uint32_t>(value.size()));
  // One unit more than the reported length, so a length of 0 still gives a buffer of one unit. The
  // two feature code buffers below do the same.
  std::vector<char16_t> text(setting.GetText(context.soup, nullptr, 0) + 1);
  setting.GetText(context.soup, text.data(), static_cast<uint32_t>(text.size()));
  setting.SetText(context.soup, context.forest, u"RangeProp0_0", u"12.5");
  std::vector<char16_t> wide(setting.GetFeatureCodeW(&context, nullptr, 0) + 1);
  setting.GetFeatureCodeW(&context, wide.data(), static_cast<uint32_t>(wide.size()));
  std::vector<char> narrow(setting.GetFeatureCodeA(&context, nullptr, 0) + 1);
  setting.GetFeatureCodeA(&context, narrow.data(), static_cast<uint32_t>(narrow.size()));
  context.current_values->Set(&setting, false);
  // The result of Equals is dropped: this only exercises the copy and the comparison, and a
  // mismatch goes unreported.
  setting.Clone()->Equals(&setting);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  CStrSoupTmplt<LessSensitive> soup;
  for (const char16_t* text : {u"*VXScale", u"*VX_NUMCOPIES", u"*num copies", u"<*VXScale> x", u"NoMin"}) {
    soup.Intern(text);
  }
  OptionForest forest;
  KVCache values;
  // The context holds pointers to the three locals above, so they must outlive it. All settings
  // share it, so what one setting stores is still there for the next.
  CKeyContext context{&forest, &soup, 1252, &values};

  std::vector<PPDParser::EntryRecord> records;
  if (const std::optional<PPDParser::EntryBlock> block = PPDParser::EntryBlock::From(bytes)) {
    // The count comes from the input, so the cap bounds the work: a block claiming 1000 records
    // yields at most indexes 0 to 63. A record that can't be read is skipped and the loop goes on.
    for (uint32_t i = 0; i < block->RecordCount() && i < 64; ++i) {
      if (const std::optional<PPDParser::EntryRecord> record = block->Record(i)) records.push_back(*record);
    }
  } else if (const std::optional<PPDParser::EntryRecord> record = PPDParser::EntryRecord::At(bytes, 0)) {
    records.push_back(*record);
  }
  for (const PPDParser::EntryRecord& record : records) {
    const std::unique_ptr<CKeyBaseSetting> setting = CreateKeySetting(&soup, &record);
    if (setting != nullptr) Exercise(*setting, record, context);
  }
  PPDParser::ReadConstraintRows(bytes);
  return 0;
}
