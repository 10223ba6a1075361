// CBaseSoup: the string store behind every slot number of a configuration.
// It owns the interned texts, numbers them, guards them with its own lock,
// writes and reads them as a soup blob and resolves property numbers; the
// lookup index is left to the concrete soup (CStrSoupTmplt).
#ifndef BIDI_STORE_BASE_SOUP_H
#define BIDI_STORE_BASE_SOUP_H

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/auto_mutex.h"
#include "store/property_table.h"
#include "store/published_texts.h"
#include "store/soup_slot_id.h"

/// Interned wide texts, numbered 0, 1, 2, ... in the order they were added.
///
/// Thread safety: every operation takes the soup's own lock, except that
/// GetString and GetCount never lock (texts are published, see
/// published_texts.h) and GetPropertySlot reads an already resolved slot
/// without it. Intern is one
/// locked step, so two threads interning the same new text at once get the
/// same slot; Add always appends, so a text may still hold several slots
/// (Find then names the newest).
///
/// Pointers returned by GetString stay valid until the next Clear,
/// Deserialize or CopyFrom, or the soup's destruction.
class CBaseSoup {
 public:
  /// Slots reserved up front.
  static constexpr size_t kReservedSlots = 512;

  CBaseSoup();
  virtual ~CBaseSoup();
  CBaseSoup(const CBaseSoup&) = delete;
  CBaseSoup& operator=(const CBaseSoup&) = delete;

  /// The slot of \p text, adding the text when the soup does not hold it.
  /// \param [in] text NUL-terminated; null gives -1
  virtual SoupSlotID Intern(const char16_t* text);
  /// Intern of the characters of \p text up to its first NUL, with no copy
  /// made when the text is present.
  SoupSlotID Intern(std::u16string_view text);
  /// The stored text of \p slot, or null for a negative or unknown slot.
  /// Takes no lock: safe beside writers, so readers of one soup never wait
  /// for each other.
  virtual const char16_t* GetString(int32_t slot);
  /// Intern of the characters of \p text (up to its first NUL).
  virtual SoupSlotID InternString(std::u16string text);
  /// The slot in this soup of the text of property \p property
  /// (kFirstPropertyNumber ...). The slot is cached per soup and forgotten
  /// when the soup is emptied; a cached slot is read without the lock.
  /// \param [in] create true: intern the text when absent; false: only look
  ///   it up
  /// \return -1 for a number without a row, or an absent text and !create
  virtual SoupSlotID GetPropertySlot(int32_t property, bool create);
  /// Writes the soup blob (see soup_blob.h).
  /// \param [out] buffer null to ask for the size
  /// \param [in] size bytes available at \p buffer
  /// \return with a null buffer, the size the whole blob needs; when \p size
  ///   cannot hold header and offset table, that minimum and nothing is
  ///   written; otherwise the bytes written. Strings that no longer fit are
  ///   left out with table entry 0. Saturates at UINT32_MAX.
  virtual uint32_t Serialize(uint8_t* buffer, uint32_t size);
  /// Replaces the soup's texts with those of a blob, slot for slot (texts
  /// listed twice keep both slots). The blob is untrusted: a blob that does
  /// not check out (see soup_blob.h) is rejected and the soup is unchanged.
  /// \return 1 on success, 0 when rejected
  virtual int Deserialize(const uint8_t* buffer, uint32_t size);
  /// Frees every text; slot numbering restarts at 0.
  virtual void Clear();
  /// Number of slots; takes no lock.
  virtual uint32_t GetCount();
  /// The slot of \p text (the newest one if it was added twice), or -1.
  /// Never allocates. Null text gives -1.
  virtual SoupSlotID Find(const char16_t* text) = 0;
  /// Appends a private copy of \p text as a new slot, even when the text is
  /// already present. \return the new slot, or -1 when the copy cannot be
  /// allocated or the soup is full (nothing changes then)
  virtual SoupSlotID Add(const char16_t* text) = 0;

  /// Makes this soup a copy of \p source: every slot of the source names the
  /// same text here. Null \p source, or this soup itself, does nothing.
  void CopyFrom(CBaseSoup* source);
  /// Sum of (length + 1) of all stored texts.
  uint32_t GetTotalChars();

 protected:
  /// The soup's lock; subclasses hold it around their index.
  AutoMutex& GetLock() RETURN_CAPABILITY(lock_) { return lock_; }
  /// The texts of the slots, slot n at index n. Caller holds the lock.
  const std::vector<std::u16string_view>& TextsLocked() const REQUIRES(lock_) { return strings_; }
  /// Stores a copy of \p text as a new slot and indexes it. \return the
  /// slot, or -1 when the copy cannot be allocated or the soup is full.
  /// Caller holds the lock.
  int32_t AddLocked(std::u16string_view text) REQUIRES(lock_);
  /// AddLocked without indexing the new slot; the caller indexes it.
  int32_t AppendCopyLocked(std::u16string_view text) REQUIRES(lock_);
  /// The slot of \p text (the newest one), or -1. Caller holds the lock.
  virtual int32_t FindLocked(std::u16string_view text) REQUIRES(lock_) = 0;
  /// The slot of \p text, adding it when absent. Caller holds the lock.
  virtual int32_t InternLocked(std::u16string_view text) REQUIRES(lock_) = 0;
  /// Points the index entry of the text of \p slot at \p slot. Caller holds
  /// the lock. Slots appended without it (a blob read) are indexed by the
  /// concrete soup before its next lookup.
  virtual void IndexLocked(int32_t slot) REQUIRES(lock_) = 0;
  /// Forgets every index entry. Caller holds the lock.
  virtual void ClearIndexLocked() REQUIRES(lock_) = 0;

 private:
  /// Empties the soup, then adds each of \p texts in order, all under one
  /// hold of the lock.
  void ReplaceWith(std::span<const std::u16string_view> texts);
  /// Frees every text and forgets the index and the resolved property
  /// slots. Caller holds the lock.
  void ClearLocked() REQUIRES(lock_);
  /// A copy of \p text with its NUL in the text arena, or null when no
  /// room can be had.
  const char16_t* StoreLocked(std::u16string_view text) REQUIRES(lock_);
  /// Appends \p stored (a text the soup already holds, NUL after its end)
  /// as a new slot, not indexed. \return the slot, or -1 when the soup is
  /// full.
  int32_t AppendStoredLocked(std::u16string_view stored) REQUIRES(lock_);
  /// Starts an arena block of at least \p units. \return false when it
  /// cannot be allocated.
  bool NewBlockLocked(size_t units) REQUIRES(lock_);
  /// Notes, for the slots added since the last call, which property texts
  /// they hold. Caller holds the lock.
  void ScanPropertiesLocked() REQUIRES(lock_);

  // Slot n names strings_[n]; every view ends before a NUL in blocks_.
  std::vector<std::u16string_view> strings_ GUARDED_BY(lock_);
  // The same texts for readers that take no lock.
  PublishedTexts published_;
  // The text arena: texts are packed into few large blocks, so filling a
  // soup costs a handful of allocations rather than one per text. Blocks
  // never move, which keeps GetString pointers valid.
  std::vector<std::unique_ptr<char16_t[]>> blocks_ GUARDED_BY(lock_);
  // The texts of the last blob read, kept as decoded (not copied again).
  std::u16string read_texts_ GUARDED_BY(lock_);
  char16_t* free_ GUARDED_BY(lock_) = nullptr;
  size_t free_units_ GUARDED_BY(lock_) = 0;
  uint32_t total_chars_ GUARDED_BY(lock_) = 0;
  AutoMutex lock_;
  // Resolved property slots of this soup, -1 until resolved. Kept per soup:
  // a slot is only meaningful in the soup that issued it. Written under the
  // lock; read without it once resolved.
  std::array<std::atomic<int32_t>, kPropertyCount> property_slots_;
  // The newest slot holding each property text among the first
  // property_scanned_ slots, -1 for none. Resolving a property reads it, so
  // a soup read from a blob needs no index until other texts are looked up.
  std::array<int32_t, kPropertyCount> property_newest_;
  size_t property_scanned_ = 0;
};

#endif  // BIDI_STORE_BASE_SOUP_H
