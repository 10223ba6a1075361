// CfgSettings: the compiled form of one printer description. It owns the
// configuration's soup, the default setting of every key and the key/option
// forest, and the thirteen block slots they are rebuilt from. The blocks
// come from the cache file next to the PPD while it is current, else from
// parsing the PPD and its extension resource, after which the file is
// written again.
//
// The class is one object with four sources, one per way its blocks are
// made or read:
//   cfg_settings.cpp     slots, the cache file, and loading on demand
//   cfg_ppd_load.cpp     building every block from the PPD
//   cfg_key_blocks.cpp   entry blocks into key settings; value blocks
//   cfg_constraints.cpp  the constraint blocks 11 and 12
#ifndef BIDI_CONFIG_CFG_SETTINGS_H
#define BIDI_CONFIG_CFG_SETTINGS_H

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "config/block_slots.h"
#include "config/block_string_sink.h"
#include "config/build_error.h"
#include "config/cache_file.h"
#include "config/constraint_edges.h"
#include "platform/code_page.h"
#include "platform/file.h"
#include "ppd/parse_error.h"
#include "store/key_forest.h"
#include "store/kv_cache.h"
#include "store/str_soup.h"

namespace PPDParser {
class CBaseFileIOPlugIn;
class CFileIOPlugIn;
class CPPDSettings;
}  // namespace PPDParser
struct ResolutionContext;

/// Entry-block slots in the order they are applied.
inline constexpr uint32_t kEntrySlotOrder[] = {0, 1, 2, 5, 3, 4, 6};
/// Highest slot number a 16-bit block field can name.
inline constexpr uint32_t kMaxBlockSoupSlot = 32767;

/// Every operation is called by the one thread holding the configuration
/// (see CfgSettingsManager), except GetLoadedSoup, which threads holding it
/// shared call; the class takes no locks besides the soup's.
/// Operations of an invalid configuration (empty PPD path or no cache
/// plug-in) fail: null or 0.
class CfgSettings {
 public:
  using Soup = CStrSoupTmplt<LessSensitive>;

  /// \param [in] ppd_path copied
  /// \param [in] ppd_plugin prototype of the plug-ins the PPD is read
  ///   through (null: files); borrowed
  /// \param [in] cache_plugin bound to the cache file; borrowed
  /// \param [in] resource_name name of the extension resource; borrowed,
  ///   null for none
  /// \param [in] resource_plugin reads the extension resource; borrowed,
  ///   may be null
  /// \param [in] seed strings copied into the soup at the start of a PPD
  ///   load; may be null
  CfgSettings(const char16_t* ppd_path, const PPDParser::CBaseFileIOPlugIn* ppd_plugin,
              PPDParser::CFileIOPlugIn* cache_plugin, const char16_t* resource_name,
              const PPDParser::CBaseFileIOPlugIn* resource_plugin, CBaseSoup* seed);
  ~CfgSettings();
  CfgSettings(const CfgSettings&) = delete;
  CfgSettings& operator=(const CfgSettings&) = delete;

  /// The soup, loaded from slot 10 (read from the cache file, else built
  /// from the PPD). Returned at once when it already holds strings after a
  /// load. Null when neither source gives a soup.
  CBaseSoup* GetSoup();
  /// The soup once loaded, without loading it; null before. A read: for a
  /// caller holding the configuration shared (see CfgSettingsManager::Pin),
  /// who may only read texts from it.
  CBaseSoup* GetLoadedSoup() { return soup_loaded_ && soup_.GetCount() > 0 ? &soup_ : nullptr; }
  /// The default setting of every key, loading the entry blocks (cache file,
  /// else PPD) and the soup first. Returned at once once filled. A cache
  /// file whose blocks do not parse is dropped and the PPD parsed instead.
  /// Null on failure.
  KVCache* GetSettings();
  /// Reads entry-block slot \p slot (0-6): one setting per record the
  /// key-setting factory accepts, stored in \p cache and, with its key data
  /// and options, in \p forest (each may be null). Records that are cut
  /// short are skipped.
  /// \return 1 when the slot was present and its block checked out; 0 for
  ///   other slots, an absent slot, a block whose header does not check out
  ///   or one with a record naming a text the soup does not hold (the
  ///   records before it stay applied)
  int ApplyKeyBlock(uint32_t slot, KVCache* cache, OptionForest* forest);
  /// Empties the own cache and forest, then ApplyKeyBlock of each of
  /// \p slots into them (all are attempted).
  /// \return 1 when every call succeeded; 0 for an empty list
  int ApplyKeyBlocks(std::span<const uint32_t> slots);
  /// Parses the PPD (and the extension resource, when named) and rebuilds
  /// every slot: entry blocks, constraint blocks 11 and 12, the soup blob
  /// and the value blocks. Fails when parsing fails, the PPD gives no
  /// statement (missing, unreadable or empty), the document has no
  /// language, the builder gives no constraint block, or the soup would
  /// need more than 32768 slots; the soup is then emptied and some slots
  /// may be absent. Once failed, it fails at once until the PPD changes.
  /// \return 1 on success
  int LoadFromPPD();
  /// Frees slot \p slot; a number above 12 frees all thirteen.
  void FreeBlock(uint32_t slot);
  /// See BlockSlots::Alloc. \return 1 on success
  int AllocBlock(uint32_t slot, uint32_t size);
  /// Reads slot \p slot from the cache file (see CacheFile::LoadBlock) and
  /// takes the code page, locale and language slot from its header.
  /// \return 1 on success
  int LoadBlock(uint32_t slot);
  /// Makes the next load build the blocks from the PPD instead of reading
  /// the cache file, which records the PPD's time in whole seconds only: for
  /// a configuration that replaces one whose PPD changed.
  void SkipCacheFile() { skip_cache_ = true; }
  /// Makes slot \p slot present: read from the cache file, else every slot
  /// rebuilt from the PPD and the file written again.
  /// \return 1 when the slot is present
  int RequireBlock(uint32_t slot);
  /// Writes every present slot to the cache file (see CacheFile::Save).
  /// \return 1 on success
  int SaveCache();
  /// The binary default values of the keys of entry slot \p slot, in record
  /// order (keys without a default setting left out).
  /// \param [out] buffer null to ask for the size
  /// \return the bytes needed or written; 0 for an absent or bad block
  uint32_t WriteValues(uint32_t slot, uint8_t* buffer, uint32_t size);

  /// The bytes of slot \p slot; empty when absent.
  std::span<const uint8_t> GetBlock(uint32_t slot) const { return blocks_.Get(slot); }
  /// The key/option forest filled by GetSettings.
  OptionForest* GetForest() { return &forest_; }
  uint32_t GetCodePage() const { return code_page_; }
  uint32_t GetLocaleId() const { return locale_id_; }
  SoupSlotID GetLanguageSlot() const { return language_slot_; }
  const std::u16string& GetPPDPath() const { return ppd_path_; }
  bool IsValid() const { return valid_ != 0; }
  /// Why the last LoadFromPPD failed; kNone after a success.
  BuildError GetBuildError() const { return build_error_; }
  /// Where and why the PPD did not parse when GetBuildError() is kParse.
  const PPDParser::ParseFailure& GetParseFailure() const { return parse_failure_; }
  /// Why the blocks were last built from the PPD instead of read from the
  /// cache file; kNone while nothing was rebuilt.
  CacheLoadError GetRebuildReason() const { return rebuild_reason_; }

 private:
  bool Rebuild(CacheLoadError reason);
  // True while the blocks came from the cache file: neither built from the
  // PPD nor left absent by a rebuild that failed.
  bool ReadFromCache() const { return !built_ && rebuild_reason_ == CacheLoadError::kNone; }
  CacheLoadError LoadBlocks(std::span<const uint32_t> slots);
  bool LoadSlots(std::span<const uint32_t> slots);
  bool FillSoup();
  bool FillSettings();
  BuildError ParseDocument(PPDParser::CPPDSettings& document);
  BuildError BuildBlocks(const PPDParser::CPPDSettings& document);
  bool StoreEntryBlocks(const PPDParser::CPPDSettings& document, BlockStringSink& sink);
  bool BuildConstraints(const PPDParser::CPPDSettings& document, BlockStringSink& sink);
  void StoreConstraintBlock(const ResolutionContext& context, const ConstraintEdges& resolved, uint32_t slot,
                            int32_t from_property, int32_t to_property);
  void StoreSoupBlock();
  void StoreValueBlocks();

  Soup soup_;
  Soup seed_;
  KVCache settings_;
  OptionForest forest_;
  int32_t valid_ = 0;
  BlockSlots blocks_;
  std::u16string ppd_path_;
  const PPDParser::CBaseFileIOPlugIn* ppd_plugin_;
  const char16_t* resource_name_;
  const PPDParser::CBaseFileIOPlugIn* resource_plugin_;
  CacheFile cache_;
  uint32_t code_page_ = platform::kThreadAnsiCodePage;
  uint32_t locale_id_ = 0;
  SoupSlotID language_slot_ = -1;
  // The PPD's modification time the blocks stand for; 0 unknown.
  int64_t ppd_time_ = 0;
  // True while the soup holds what slot 10 says (loaded or just built).
  bool soup_loaded_ = false;
  // True once the blocks were built from the PPD rather than read.
  bool built_ = false;
  // The PPD as it was when parsing it last failed: unchanged, it fails at
  // once instead of being parsed on every request.
  std::optional<platform::FileIdentity> failed_ppd_;
  // Set by SkipCacheFile until a load from the PPD succeeds.
  bool skip_cache_ = false;
  BuildError build_error_ = BuildError::kNone;
  PPDParser::ParseFailure parse_failure_;
  CacheLoadError rebuild_reason_ = CacheLoadError::kNone;
};

#endif  // BIDI_CONFIG_CFG_SETTINGS_H
