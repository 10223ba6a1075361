// The miniature configuration of the text-valued settings' tests.
#include "note_test_context.h"

#include <gtest/gtest.h>

#include <vector>

#include "keysettings/key_opt_setting.h"
#include "store/key_data.h"
#include "store/opt_data.h"

namespace bidi::test {

Bytes NoteRecord(int16_t name, int16_t feature_template, int16_t header_template, int16_t default_text,
                 int16_t number) {
  // The base record is built with the name and number only. The three remaining slots are then
  // written over bytes 10 to 15, low byte first: feature template at 10, header template at 12,
  // default text at 14.
  Bytes out = JobNoteRecord(name, -1, number);
  const int16_t fields[] = {feature_template, header_template, default_text};
  for (size_t i = 0; i < std::size(fields); ++i) {
    out[10 + 2 * i] = static_cast<uint8_t>(fields[i]);
    // The cast to unsigned comes before the shift so that a negative slot shifts as plain bits: -1
    // is 0xFFFF and is stored as FF FF.
    out[11 + 2 * i] = static_cast<uint8_t>(static_cast<uint16_t>(fields[i]) >> 8);
  }
  return out;
}

std::string Label(const char16_t* text) {
  if (text == nullptr) return "(null)";
  const std::u16string_view wide(text);
  return std::string(wide.begin(), wide.end());
}

NoteTestContext::NoteTestContext() {
  // The context points at this object's own forest and soup. They must outlive each use of the
  // context, and a copied fixture would still point into the one it was copied from.
  context.forest = &forest;
  context.soup = &soup;
  // Narrow code is generated for Windows-1252 unless a test changes this.
  context.code_page = 1252;
}

int16_t NoteTestContext::Slot(const char16_t* text) { return static_cast<int16_t>(soup.Intern(text)); }

void NoteTestContext::SetAttributes(const char16_t* key, const char16_t* attributes) {
  // The forest receives slots and not strings, so the attribute text has to be interned in the
  // same soup that the context hands to the settings.
  forest.SetKeyData(Slot(key), CKeyData(Slot(key), Slot(key), Slot(attributes)));
}

void NoteTestContext::SetFlagAttributes(const char16_t* key, const char16_t* attributes) {
  const CKeyOptSetting flag(Slot(u"*DAVFlags"), Slot(key));
  // The attribute list goes in the last slot of the option data, whereas SetUtf8Version puts its
  // text in the slot before it. Unused slots are -1.
  forest.AddOption(Slot(u"*DAVFlags"), COptData(&flag, -1, -1, Slot(attributes)));
}

void NoteTestContext::SetUtf8Version(const char16_t* version) {
  const CKeyOptSetting option(Slot(u"*KORSpecialOption"), Slot(u"*VXUTF8_Version"));
  forest.AddOption(Slot(u"*KORSpecialOption"), COptData(&option, -1, Slot(version), -1));
}

CKeyNoteSetting NoteTestContext::Note(const char16_t* key, const char16_t* feature_template,
                                      const char16_t* header_template, const char16_t* text, int32_t max_length) {
  // A null template becomes slot -1 and is not interned, so it adds no string to the soup.
  const auto slot_or_none = [&](const char16_t* text) { return text != nullptr ? Slot(text) : int16_t{-1}; };
  const NoteState state{-1, slot_or_none(feature_template), slot_or_none(header_template), max_length};
  return CKeyNoteSetting(Slot(key), text, state);
}

// Sizes, writes and checks that the written length matches the result.
template <class C, class Operation>
static std::basic_string<C> Code(Operation operation) {
  // With no buffer the operation returns the size it needs, terminator included. A size of 0 means
  // no code and becomes an empty string.
  const uint32_t size = operation(static_cast<C*>(nullptr), 0);
  if (size == 0) return {};
  std::vector<C> buffer(size + 1, C{'#'});
  const uint32_t written = operation(buffer.data(), size);
  // The size query may overestimate, so the write is only required not to exceed it. The exact
  // check follows: the result must be the text's length plus one for the terminator.
  EXPECT_LE(written, size);
  const std::basic_string<C> text(buffer.data());
  EXPECT_EQ(text.size() + 1, written);
  return text;
}

std::u16string NoteTestContext::FeatureW(const CKeyBaseSetting& setting) {
  // The character type is named explicitly because Code cannot deduce it from a lambda.
  return Code<char16_t>([&](char16_t* b, uint32_t c) { return setting.GetFeatureCodeW(&context, b, c); });
}

std::string NoteTestContext::FeatureA(const CKeyBaseSetting& setting) {
  return Code<char>([&](char* b, uint32_t c) { return setting.GetFeatureCodeA(&context, b, c); });
}

std::u16string NoteTestContext::HeaderW(const CKeyBaseSetting& setting) {
  return Code<char16_t>([&](char16_t* b, uint32_t c) { return setting.GetHeaderCodeW(&context, b, c); });
}

std::string NoteTestContext::HeaderA(const CKeyBaseSetting& setting) {
  return Code<char>([&](char* b, uint32_t c) { return setting.GetHeaderCodeA(&context, b, c); });
}

}  // namespace bidi::test
