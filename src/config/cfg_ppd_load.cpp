// Building a configuration's blocks from its PPD and extension resource.
#include <memory>

#include "config/cfg_settings.h"
#include "config/file_identity.h"
#include "ppd/entry_block_writer.h"
#include "ppd/ppd_settings.h"
#include "store/property_table.h"

// Entry list of the PPD builder behind each entry-block slot.
static constexpr uint32_t kEntryListOfSlot[] = {1, 2, 3, 5, 4, 6, 7};

BuildError CfgSettings::ParseDocument(PPDParser::CPPDSettings& document) {
  if (!document.Parse(ppd_path_.c_str(), nullptr)) return BuildError::kParse;
  // The parser takes a source it cannot open as empty; a PPD without a
  // single statement (missing, unreadable or empty) describes no printer.
  if (document.GetStatements().empty()) return BuildError::kNoStatement;
  if (resource_name_ != nullptr && resource_plugin_ != nullptr &&
      !document.Parse(resource_name_, resource_plugin_)) {
    return BuildError::kResource;
  }
  document.BuildEntries();
  return BuildError::kNone;
}

bool CfgSettings::StoreEntryBlocks(const PPDParser::CPPDSettings& document, BlockStringSink& sink) {
  for (uint32_t slot : kEntrySlotOrder) {
    // The soup can no longer give 16-bit ids: stop before the next block.
    if (sink.overflow) return false;
    const uint32_t list = kEntryListOfSlot[slot];
    const uint32_t size = PPDParser::WriteEntryBlock(document, list, InternBlockString, &sink, nullptr, 0);
    if (size == 0 || !blocks_.Alloc(slot, size)) continue;
    blocks_.SetSize(slot, PPDParser::WriteEntryBlock(document, list, InternBlockString, &sink,
                                                     blocks_.Get(slot).data(), size));
  }
  return !sink.overflow;
}

void CfgSettings::StoreSoupBlock() {
  const uint32_t size = soup_.Serialize(nullptr, 0);
  if (!blocks_.Alloc(kSoupSlot, size)) return;
  blocks_.SetSize(kSoupSlot, soup_.Serialize(blocks_.Get(kSoupSlot).data(), size));
}

BuildError CfgSettings::BuildBlocks(const PPDParser::CPPDSettings& document) {
  const char16_t* language = document.GetLanguageCode();
  if (language == nullptr || soup_.InternString(language) < 0) return BuildError::kNoLanguage;
  BlockStringSink sink;
  sink.soup = &soup_;
  if (!StoreEntryBlocks(document, sink)) return BuildError::kTooManyStrings;
  if (ApplyKeyBlocks(kEntrySlotOrder) == 0) return BuildError::kKeyBlocks;
  if (!BuildConstraints(document, sink)) return BuildError::kConstraints;
  // Every slot a block holds must fit its 16-bit field.
  if (sink.overflow || soup_.GetCount() > kMaxBlockSoupStrings) return BuildError::kTooManyStrings;
  StoreSoupBlock();
  StoreValueBlocks();
  code_page_ = document.GetCodePage();
  locale_id_ = document.GetLangId();
  language_slot_ = soup_.InternString(language);
  return BuildError::kNone;
}

int CfgSettings::LoadFromPPD() {
  if (!IsValid()) {
    build_error_ = BuildError::kInvalid;
    return 0;
  }
  // Taken before parsing, so a PPD changed meanwhile is neither cached as
  // current nor remembered as bad.
  const std::optional<platform::FileIdentity> identity = GetFileIdentity(ppd_path_);
  // A remembered failure keeps the reason it was given.
  if (identity && identity == failed_ppd_) return 0;
  parse_failure_ = {};
  FreeBlock(kBlockSlotCount);
  built_ = false;
  ppd_time_ = GetModificationTime(ppd_path_);
  if (seed_.GetCount() > 0) soup_.CopyFrom(&seed_);
  seed_.Clear();
  PPDParser::CPPDSettings document(ppd_plugin_);
  build_error_ = ParseDocument(document);
  if (build_error_ == BuildError::kNone) build_error_ = BuildBlocks(document);
  if (build_error_ == BuildError::kNone) {
    built_ = true;
    skip_cache_ = false;
    return 1;
  }
  failed_ppd_ = identity;
  if (build_error_ == BuildError::kParse)
    parse_failure_ = {document.GetError(), document.GetErrorSource(), document.GetErrorOffset()};
  // A failed load leaves nothing half-built behind.
  FreeBlock(kBlockSlotCount);
  soup_.Clear();
  soup_loaded_ = false;
  settings_.Clear();
  forest_.Clear();
  return 0;
}
