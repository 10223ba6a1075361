// KeyForest: an ordered map from a key to its key data and its option list,
// both owned. A configuration's keys and options live in a
// KeyForest<SoupSlotID,CKeyData,COptData>; constraints use the instance
// keyed by (key, option) pairs (opt_constraints.h).
#ifndef BIDI_STORE_KEY_FOREST_H
#define BIDI_STORE_KEY_FOREST_H

#include <iterator>
#include <map>
#include <memory>
#include <vector>

#include "store/key_data.h"
#include "store/opt_data.h"
#include "store/soup_slot_id.h"

/// One key's entry: key data and option list, each absent (null) until set.
template <class KD, class OD>
struct KeyForestEntry {
  std::unique_ptr<KD> key_data;
  std::unique_ptr<std::vector<OD>> options;  ///< in insertion order
};

/// Keys ordered by K's less-than. The forest owns everything it holds and
/// stores copies of what it is given. Pointers it returns stay valid until
/// the entry's key data or list is replaced or the forest is cleared;
/// pointers to single options are also invalidated by adding to their list.
/// Not copyable (options own settings); takes no locks.
template <class K, class KD, class OD>
class KeyForest {
 public:
  using Entry = KeyForestEntry<KD, OD>;
  using const_iterator = typename std::map<K, Entry>::const_iterator;

  KeyForest() = default;
  KeyForest(const KeyForest&) = delete;
  KeyForest& operator=(const KeyForest&) = delete;
  KeyForest(KeyForest&&) noexcept = default;
  KeyForest& operator=(KeyForest&&) noexcept = default;
  ~KeyForest() { Clear(); }

  /// Stores a copy of \p data as the key's data, replacing an earlier one;
  /// creates the entry when absent and keeps an existing option list.
  void SetKeyData(const K& key, const KD& data) {
    entries_[key].key_data = std::make_unique<KD>(data);
  }

  /// Appends a copy of \p option to the key's list, creating the entry
  /// (without key data) and the list when absent.
  void AddOption(const K& key, const OD& option) {
    std::unique_ptr<std::vector<OD>>& options = entries_[key].options;
    if (options == nullptr) options = std::make_unique<std::vector<OD>>();
    options->push_back(option);
  }

  /// AddOption of each of \p options, in order.
  void AddOptions(const K& key, const std::vector<OD>& options) {
    for (const OD& option : options) AddOption(key, option);
  }
  /// The same, moving the options in (a list the key lacks is taken whole).
  void AddOptions(const K& key, std::vector<OD>&& options) {
    std::unique_ptr<std::vector<OD>>& list = entries_[key].options;
    if (list == nullptr) {
      list = std::make_unique<std::vector<OD>>(std::move(options));
      return;
    }
    list->insert(list->end(), std::make_move_iterator(options.begin()), std::make_move_iterator(options.end()));
  }

  /// The key's data, or null when the key or its data is absent.
  KD* GetKeyData(const K& key) { return Lookup(&Entry::key_data, key); }
  const KD* GetKeyData(const K& key) const { return Lookup(&Entry::key_data, key); }

  /// The key's option list, or null when the key or its list is absent.
  std::vector<OD>* GetOptions(const K& key) { return Lookup(&Entry::options, key); }
  const std::vector<OD>* GetOptions(const K& key) const { return Lookup(&Entry::options, key); }

  /// The first option of the key, in list order, whose slot is \p slot
  /// (IsNotSlot false); null when there is none.
  OD* FindOption(const K& key, SoupSlotID slot) {
    std::vector<OD>* options = GetOptions(key);
    if (options == nullptr) return nullptr;
    for (OD& option : *options) {
      if (!option.IsNotSlot(slot)) return &option;
    }
    return nullptr;
  }

  /// Destroys the key's option list, keeping the entry and its key data.
  /// An absent key is not created.
  void ClearOptions(const K& key) {
    const auto found = entries_.find(key);
    if (found != entries_.end()) found->second.options.reset();
  }

  /// Destroys all key data, options and lists and empties the forest.
  void Clear() { entries_.clear(); }

  /// Entries in key order; within an entry, options in insertion order.
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  /// Number of keys.
  size_t size() const { return entries_.size(); }

 private:
  template <class Member>
  auto Lookup(std::unique_ptr<Member> Entry::*member, const K& key) const -> Member* {
    const auto found = entries_.find(key);
    return found != entries_.end() ? (found->second.*member).get() : nullptr;
  }

  std::map<K, Entry> entries_;
};

/// A configuration's keys and options, keyed by the key's slot.
using OptionForest = KeyForest<SoupSlotID, CKeyData, COptData>;

#endif  // BIDI_STORE_KEY_FOREST_H
