// CacheFile: reading and writing a configuration's blocks in its cache file
// (the PPD's path with the extension ".PBJ"). The file is only used while
// it records the PPD's current modification time; otherwise the
// configuration rebuilds its blocks from the PPD and writes the file again.
#ifndef BIDI_CONFIG_CACHE_FILE_H
#define BIDI_CONFIG_CACHE_FILE_H

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "config/block_slots.h"
#include "config/cache_header.h"
#include "platform/result.h"

namespace PPDParser {
class CFileIOPlugIn;
}

/// The modification time of the file at wide \p path, 0 when its status
/// cannot be read.
int64_t GetModificationTime(const std::u16string& path);

/// Why a cache file gave no (or not every wanted) slot.
enum class CacheLoadError {
  kNone,         ///< every wanted slot was read
  kNoFile,       ///< no cache plug-in, or no slot asked for
  kCannotOpen,   ///< the file is missing or cannot be opened
  kBadHeader,    ///< the header is cut short or does not check out
  kStale,        ///< the file does not record the PPD's current, known modification time
  kOtherFile,    ///< not the file earlier slots came from, or blocks built from the PPD are held
  kAbsentSlot,   ///< a wanted slot is not in the file
  kTruncated,    ///< the file holds less than its header places the slots in
  kNoMemory,     ///< no memory for the slots' bytes
  kBadBlock,     ///< a block read from the file does not check out
};

/// Short English text of \p error, for tools.
const char* CacheLoadErrorText(CacheLoadError error);

/// One configuration's view of its cache file. The file is untrusted input:
/// a header that does not check out (see CacheHeader::Parse), a slot whose
/// bytes the file does not hold, or a header other than the one earlier
/// slots came from, loads nothing. Single-threaded (used under the
/// configuration's lock).
class CacheFile {
 public:
  /// \param [in] plugin the file plug-in bound to the cache path; borrowed,
  ///   may be null (every operation then fails)
  /// \param [in] ppd_path the PPD whose modification time the file records
  CacheFile(PPDParser::CFileIOPlugIn* plugin, std::u16string ppd_path);

  /// Reads slot \p slot from the file into \p slots when the file records
  /// the PPD's current, known modification time. The plug-in is opened for
  /// the call and closed before it returns.
  /// \return kNone when the slot was read; otherwise the slot stays absent
  CacheLoadError LoadBlock(uint32_t slot, BlockSlots& slots);
  /// LoadBlock of each of \p wanted, with the file opened and its header
  /// checked once.
  /// \return kNone when every one was read; those that were stay read
  CacheLoadError LoadBlocks(std::span<const uint32_t> wanted, BlockSlots& slots);
  /// Writes the header and every present slot of \p slots to a new file in
  /// the cache file's directory and renames it over the cache file, so no
  /// reader ever sees a torn file.
  /// \param [in] identity what the header records; a modification time of
  ///   0 (unknown) is never cached
  /// \return false when no slot is present, the time is 0, the PPD's
  ///   current time differs from it (the PPD changed while it was built), or
  ///   any write or the rename fails; the old file then stays
  bool Save(const BlockSlots& slots, const CacheIdentity& identity);
  /// The header the loaded or saved slots came from, if any.
  const std::optional<CacheHeader>& GetHeader() const { return header_; }
  /// Forgets the header (the slots it described were freed).
  void Forget() { header_.reset(); }

 private:
  platform::Result<CacheHeader, CacheLoadError> ReadCurrentHeader();

  PPDParser::CFileIOPlugIn* plugin_;
  std::u16string ppd_path_;
  std::optional<CacheHeader> header_;
};

#endif  // BIDI_CONFIG_CACHE_FILE_H
