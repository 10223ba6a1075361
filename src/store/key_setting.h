// CKeySetting: the interface of a holder of one key's current value (a key
// slot and a value slot in a configuration's soup). Every key setting family
// derives from it through CKeyBaseSetting, which appends its own operations
// after Hook; the order of the operations below is fixed.
#ifndef BIDI_STORE_KEY_SETTING_H
#define BIDI_STORE_KEY_SETTING_H

#include <cstdint>
#include <memory>

#include "store/soup_slot_id.h"

class CBaseSoup;
class CKeyData;
class COptData;
template <class K, class KD, class OD>
class KeyForest;

/// A setting's value as a slot. Settings keep no pointer to the soup or
/// forest they were built with; operations that need them take them as
/// arguments, and a setting's slots mean something only in that soup.
/// Settings take no locks; they are used under their owner's lock.
class CKeySetting {
 public:
  /// \param [in] key_slot the key's name
  /// \param [in] value_slot the current option, -1 for none
  CKeySetting(SoupSlotID key_slot, SoupSlotID value_slot);

  /// A new setting of the same dynamic class with equal fields; the caller
  /// owns it.
  virtual std::unique_ptr<CKeySetting> Clone() const = 0;
  virtual ~CKeySetting();
  /// CompareWith(\p other).
  virtual bool Equals(const CKeySetting* other) const;
  /// !Equals(\p other).
  virtual bool Differs(const CKeySetting* other) const;
  /// True when \p other is not null and has the same dynamic class, key slot
  /// and value slot.
  virtual bool CompareWith(const CKeySetting* other) const;
  /// Binary form of the value: the value slot as a signed 32-bit
  /// little-endian integer (any negative slot as -1).
  /// \param [out] buffer written when not null and \p size >= 4
  /// \return the bytes the value needs, always 4
  virtual uint32_t GetValue(CBaseSoup* soup, uint8_t* buffer, uint32_t size) const;
  /// Reads a value written by GetValue; a negative value reads as -1.
  /// \return 4, or 0 (nothing changed) when \p buffer is null or \p size < 4
  virtual uint32_t SetValue(CBaseSoup* soup, const uint8_t* buffer, uint32_t size);
  /// Text form: key text, NUL, value text, NUL, NUL. A negative or unknown
  /// slot reads as the empty text.
  /// \param [out] buffer written only when not null, the result is not 0 and
  ///   the result <= \p capacity
  /// \return the characters needed (whether written or not); 0 when the key
  ///   text is empty
  virtual uint32_t GetText(CBaseSoup* soup, char16_t* buffer, uint32_t capacity) const;
  /// Sets the value from its text. The text is interned in \p soup even when
  /// the call then fails.
  /// \param [in] key_text unused here; families may use it
  /// \return 1 when \p forest holds an option of this key with that text's
  ///   slot (the value slot becomes it); 0 when \p soup, \p forest or
  ///   \p value_text is null or the text is not an option (value unchanged)
  virtual int SetText(CBaseSoup* soup, KeyForest<SoupSlotID, CKeyData, COptData>* forest,
                      const char16_t* key_text, const char16_t* value_text);
  /// Does nothing.
  virtual void Hook();

  SoupSlotID GetKeySlot() const { return key_slot_; }
  SoupSlotID GetValueSlot() const { return value_slot_; }

 protected:
  CKeySetting(const CKeySetting&) = default;
  CKeySetting& operator=(const CKeySetting&) = default;

  SoupSlotID key_slot_;
  SoupSlotID value_slot_;
};

/// A clone of \p setting owned by the caller, or null for a null setting.
std::unique_ptr<CKeySetting> CloneSetting(const CKeySetting* setting);

#endif  // BIDI_STORE_KEY_SETTING_H
