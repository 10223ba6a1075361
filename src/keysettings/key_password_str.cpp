// User names and passwords as cipher text; the plain text exists only inside
// one GetText call and is wiped there.
#include "keysettings/key_password_str.h"

#include <string.h>

#include <algorithm>
#include <limits>

#include "crypto/crypto.h"
#include "crypto/pass_phrase.h"

// Cipher text takes four hexadecimal digits per UTF-16 unit.
static constexpr int64_t kCipherDigitsPerUnit = 4;

// Scales the declared maximum to cipher digits: 8 units need 32. The product is formed in 64 bits
// and capped, because from 536870912 units on it would no longer fit an int32_t; a negative
// maximum gives 0.
static NoteState WithCipherRoom(NoteState state) {
  const int64_t room = kCipherDigitsPerUnit * std::max<int64_t>(state.max_length, 0);
  state.max_length = static_cast<int32_t>(std::min<int64_t>(room, std::numeric_limits<int32_t>::max()));
  return state;
}

static Crypto PasswordCipher() { return Crypto(ConfiguredPassPhrase(), kCalgRc4, kPasswordKeyBits); }

// The base receives an empty text instead of plain_text, so the clear value never enters text_.
CKeyPasswordStr::CKeyPasswordStr(SoupSlotID key_slot, std::u16string_view plain_text, const NoteState& state,
                                 SoupSlotID text_slot)
    : CKeyNoteSetting(key_slot, u"", WithCipherRoom(state), text_slot) {
  if (plain_text.empty()) return;
  std::u16string plain(plain_text);
  SetNoteText(PasswordCipher().EncryptText(plain.c_str()).value_or(u""));
  // Unlike a plain memset before the string is freed, explicit_bzero is not optimised away.
  explicit_bzero(plain.data(), plain.size() * sizeof(char16_t));
}

CKeyPasswordStr::~CKeyPasswordStr() = default;

std::unique_ptr<CKeyBaseSetting> CKeyPasswordStr::Create(CBaseSoup* soup, const PPDParser::EntryRecord* record) {
  return CreateNoteSubclass<CKeyPasswordStr>(soup, record);
}

std::unique_ptr<CKeySetting> CKeyPasswordStr::Clone() const {
  // Copying keeps the cipher text and the scaled maximum as they are; the public constructor would
  // encrypt and scale them a second time.
  return std::unique_ptr<CKeySetting>(new CKeyPasswordStr(*this));
}

uint32_t CKeyPasswordStr::GetText(CBaseSoup* soup, char16_t* buffer, uint32_t capacity) const {
  if (soup == nullptr) return 0;
  // Declared outside the condition so that the decrypted text outlives the WriteTextForm call that
  // reads it. A size query decrypts too, because the length depends on the plain text.
  std::optional<WipedBuffer<char16_t>> plain;
  if (!GetNoteText().empty()) plain = PasswordCipher().DecryptText(GetNoteText().c_str());
  return WriteTextForm(soup, plain.has_value() ? plain->data() : u"", buffer, capacity);
}

int CKeyPasswordStr::SetText(CBaseSoup* soup, KeyForest<SoupSlotID, CKeyData, COptData>*, const char16_t*,
                             const char16_t* value_text) {
  if (soup == nullptr) return 0;
  std::optional<std::u16string> cipher;
  if (value_text != nullptr && value_text[0] != 0) cipher = PasswordCipher().EncryptText(value_text);
  // A declared length of 4 gives a maximum of 16, so the cut falls at 17 digits: a value of 4
  // units keeps its 16, one of 5 loses 3 of its 20.
  SetCutText(cipher.value_or(u""));
  return 1;
}

// Goes past CKeyNoteSetting on purpose, since its code would put the cipher text into the job.
uint32_t CKeyPasswordStr::GetHeaderCodeW(const CKeyContext* context, char16_t* buffer, uint32_t capacity) const {
  return CKeyBaseSetting::GetHeaderCodeW(context, buffer, capacity);
}

uint32_t CKeyPasswordStr::GetHeaderCodeA(const CKeyContext* context, char* buffer, uint32_t size) const {
  return CKeyBaseSetting::GetHeaderCodeA(context, buffer, size);
}

uint32_t CKeyPasswordStr::GetFeatureCodeW(const CKeyContext* context, char16_t* buffer, uint32_t capacity) const {
  return CKeyBaseSetting::GetFeatureCodeW(context, buffer, capacity);
}

uint32_t CKeyPasswordStr::GetFeatureCodeA(const CKeyContext* context, char* buffer, uint32_t size) const {
  return CKeyBaseSetting::GetFeatureCodeA(context, buffer, size);
}
