// A watermark description turned, once, into job code.
#include "keysettings/key_watermark_str.h"

#include "foundation/str_util.h"
#include "keysettings/code_text.h"

// Parses the note text as a watermark description and keeps the formatted result as a resource
// that the code getters hand out. Prepare has to succeed first: until then the feature and page
// code getters return 0. The feature code delivers the stored resource, and the page code delivers
// a fixed text for the pages that show the watermark.
CKeyWatermarkStr::CKeyWatermarkStr(SoupSlotID key_slot, std::u16string_view text, const NoteState& state,
                                   SoupSlotID text_slot)
    : CKeyNoteSetting(key_slot, text, state, text_slot) {}

CKeyWatermarkStr::~CKeyWatermarkStr() = default;

std::unique_ptr<CKeyBaseSetting> CKeyWatermarkStr::Create(CBaseSoup* soup, const PPDParser::EntryRecord* record) {
  return CreateNoteSubclass<CKeyWatermarkStr>(soup, record);
}

std::unique_ptr<CKeySetting> CKeyWatermarkStr::Clone() const {
  return std::unique_ptr<CKeySetting>(new CKeyWatermarkStr(*this));
}

uint32_t CKeyWatermarkStr::GetFeatureCodeW(const CKeyContext*, char16_t* buffer, uint32_t capacity) const {
  if (!resource_.has_value()) return 0;
  return CopyCodeOut<char16_t>(*resource_, buffer, capacity);
}

uint32_t CKeyWatermarkStr::GetFeatureCodeA(const CKeyContext*, char* buffer, uint32_t size) const {
  if (!resource_.has_value()) return 0;
  // The context is ignored: conversion uses the calling thread's ANSI code page, so the bytes can
  // differ between threads.
  const std::optional<std::string> narrow = NarrowForCodePage(CP_THREAD_ACP, *resource_);
  return narrow.has_value() ? CopyCodeOut<char>(*narrow, buffer, size) : 0;
}

uint32_t CKeyWatermarkStr::GetPageCodeW(const CKeyContext*, char16_t* buffer, uint32_t capacity,
                                        uint32_t page) const {
  // Pages count from 1 here: with first_page_only_ set, page 1 gets the code and page 2 gets 0.
  if (!resource_.has_value() || (first_page_only_ != 0 && page != 1)) return 0;
  const std::u16string_view code = kWatermarkPageCode;
  // Strictly greater, to leave room for the NUL: a 10-unit code needs a capacity of 11, and 11 is
  // returned even when nothing is written.
  if (buffer != nullptr && capacity > code.size()) {
    std::copy(code.begin(), code.end(), buffer);
    buffer[code.size()] = 0;
  }
  return static_cast<uint32_t>(code.size() + 1);
}

bool CKeyWatermarkStr::Prepare(int32_t rotate, uint32_t primary_language, const char16_t* language_code,
                               int32_t first_page_only, const WatermarkFontPair* font_pairs, uint32_t pair_count) {
  // Once a resource exists, the arguments of further calls are ignored, first_page_only included.
  if (resource_.has_value()) return true;
  const std::optional<WatermarkDescription> description = ParseWatermarkDescription(GetNoteText());
  if (!description.has_value()) return false;
  const WatermarkLayout layout{rotate != 0, primary_language, language_code,
                               std::span(font_pairs, font_pairs != nullptr ? pair_count : 0)};
  std::optional<std::u16string> resource = FormatWatermarkResource(*description, layout);
  if (!resource.has_value()) return false;
  // Both members are set only after formatting succeeded, so a failed call leaves them as they
  // were and Prepare can be tried again.
  resource_ = std::move(resource);
  first_page_only_ = first_page_only;
  return true;
}
