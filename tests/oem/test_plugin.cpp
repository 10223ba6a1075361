// A small OEM plug-in built in several variants to drive the plug-in manager
// through real dlopen. BIDI_OEM_TEST_VARIANT names the behaviour of its table;
// BIDI_OEM_TEST_INERT leaves out the required entry point.
#include <cstdint>
#include <cstring>
#include <string>

#include "oem/oem_plugin_abi.h"

enum Variant {
  kNormal,     // a well-behaved table with two spellings of the DES key name
  kFailing,    // every call fails
  kOversized,  // reports absurd sizes
  kSloppy,     // writes no terminators and inflates its figures when filling
};
static constexpr Variant kVariant = BIDI_OEM_TEST_VARIANT;

struct Entry {
  const char16_t* name;
  const char16_t* value;
};

static const Entry kTable[] = {
    {u"Other", u"FFFF"},
    {u"evld_2", u"0011223344556677"},
    {u"Evld_2", u"0123456789abcdef"},
    {u"Short", u"0A0B"},
};
static constexpr std::uint32_t kCount = sizeof kTable / sizeof kTable[0];
static constexpr std::uint32_t kLongest = 16;

static void Copy(char16_t* out, const char16_t* text) {
  std::memcpy(out, text, (std::char_traits<char16_t>::length(text) + 1) * sizeof(char16_t));
}

static void FillNormal(char16_t** names, char16_t** values, std::uint32_t* count,
                       std::uint32_t* value_length) {
  if (names) {
    for (std::uint32_t i = 0; i < kCount && i < *count; ++i) {
      Copy(names[i], kTable[i].name);
      Copy(values[i], kTable[i].value);
    }
  }
  *count = kCount;
  *value_length = kLongest;
}

static void FillSloppy(char16_t** names, char16_t** values, std::uint32_t* count,
                       std::uint32_t* value_length) {
  if (names) {
    // Buffers filled to their last unit without a NUL; the key comes last, so
    // reading past its value would leave the caller's memory.
    for (std::uint32_t i = 0; i < kOEMNameCapacity; ++i) names[0][i] = u'N';
    Copy(names[1], u"Evld_2");
    for (std::uint32_t e = 0; e < 2; ++e) {
      for (std::uint32_t i = 0; i <= *value_length; ++i) values[e][i] = u"0123456789ABCDEF"[i % 16];
    }
  }
  *count = names ? 1000 : 2;
  *value_length = names ? 9999 : 8;
}

extern "C" {

#ifndef BIDI_OEM_TEST_INERT
std::int32_t OEMGetPrinterBitmapInfo() { return 1; }
#endif
std::int32_t GetBufferEx() { return 0; }
std::int32_t GetBuffer() { return 0; }

std::int32_t GetEncryptionData(char16_t** names, char16_t** values, std::uint32_t* count,
                               std::uint32_t* value_length) {
  switch (kVariant) {
    case kNormal:
      FillNormal(names, values, count, value_length);
      return 1;
    case kFailing:
      return 0;
    case kOversized:
      *count = 0xFFFFFFFF;
      *value_length = 0xFFFFFFF0;
      return 1;
    case kSloppy:
      FillSloppy(names, values, count, value_length);
      return 1;
  }
  return 0;
}

}  // extern "C"
