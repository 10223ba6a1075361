// Building and checking the cache file's 218-byte header.
#include "config/cache_header.h"

#include <algorithm>

#include "store/little_endian.h"

// Keeps a header as its raw little-endian bytes, so the array that is compared is the one written
// to disk. Build fills it and Parse checks it by the same walk: slots in order, with a running end
// that gives the next present slot's offset. The getters decode fields on demand and do not check
// the directory again.
static uint32_t EntryAt(uint32_t slot) { return kCacheDirectoryOffset + kCacheDirectoryEntrySize * slot; }

static void StoreLE64(uint8_t* bytes, int64_t value) {
  const auto bits = static_cast<uint64_t>(value);
  StoreLE32(bytes, static_cast<uint32_t>(bits));
  StoreLE32(bytes + 4, static_cast<uint32_t>(bits >> 32));
}

static int64_t LoadLE64(const uint8_t* bytes) {
  return static_cast<int64_t>(uint64_t{LoadLE32(bytes)} | uint64_t{LoadLE32(bytes + 4)} << 32);
}

std::optional<CacheHeader> CacheHeader::Build(std::span<const uint32_t, kBlockSlotCount> sizes,
                                              const CacheIdentity& identity) {
  // The bytes start zeroed, which leaves the two leading bytes and the entries of absent slots at
  // the zeros Parse demands.
  CacheHeader header;
  uint8_t* bytes = header.bytes_.data();
  uint32_t end = kCacheHeaderSize;
  for (uint32_t slot = 0; slot < kBlockSlotCount; ++slot) {
    if (sizes[slot] == 0) continue;
    // The running end never passes the limit, so this subtraction cannot wrap, whereas adding the
    // size first could. Sizes 100, 0 and 50 in slots 0 to 2 give offsets 218, none and 318, and
    // the end becomes 368.
    if (kMaxCacheFileLength - end < sizes[slot]) return std::nullopt;
    StoreLE32(bytes + EntryAt(slot), slot);
    StoreLE32(bytes + EntryAt(slot) + 4, end);
    StoreLE32(bytes + EntryAt(slot) + 8, sizes[slot]);
    end += sizes[slot];
  }
  if (end == kCacheHeaderSize) return std::nullopt;
  StoreLE32(bytes + 2, kCacheDirectoryOffset);
  StoreLE32(bytes + kCacheTotalLengthAt, end);
  StoreLE32(bytes + kCacheEntryCountAt, kBlockSlotCount);
  StoreLE64(bytes + kCacheTimeAt, identity.modification_time);
  StoreLE32(bytes + kCacheCodePageAt, identity.code_page);
  StoreLE32(bytes + kCacheLocaleAt, identity.locale_id);
  // Widened as a signed value first, so -1 is stored as 0xFFFFFFFF and GetIdentity casts it back
  // to -1.
  StoreLE32(bytes + kCacheLanguageSlotAt, static_cast<uint32_t>(int32_t{identity.language_slot}));
  return header;
}

// An absent slot's entry is all zero; a present one names its own slot and
// starts where the previous present slot ended.
static bool EntryChecksOut(const uint8_t* entry, uint32_t slot, uint32_t& end) {
  const uint32_t number = LoadLE32(entry);
  const uint32_t offset = LoadLE32(entry + 4);
  const uint32_t size = LoadLE32(entry + 8);
  if (size == 0) return number == 0 && offset == 0;
  if (number != slot || offset != end || kMaxCacheFileLength - end < size) return false;
  end += size;
  return true;
}

std::optional<CacheHeader> CacheHeader::Parse(std::span<const uint8_t> bytes) {
  // The exact size is checked first because the loads below read at fixed offsets within these
  // bytes.
  if (bytes.size() != kCacheHeaderSize) return std::nullopt;
  const uint8_t* data = bytes.data();
  if (data[0] != 0 || data[1] != 0 || LoadLE32(data + 2) != kCacheDirectoryOffset ||
      LoadLE32(data + kCacheEntryCountAt) != kBlockSlotCount) {
    return std::nullopt;
  }
  uint32_t end = kCacheHeaderSize;
  for (uint32_t slot = 0; slot < kBlockSlotCount; ++slot) {
    if (!EntryChecksOut(data + EntryAt(slot), slot, end)) return std::nullopt;
  }
  // The total is compared with the directory only; CacheFile::LoadBlocks compares the slots' end
  // with the opened file's size.
  if (end == kCacheHeaderSize || LoadLE32(data + kCacheTotalLengthAt) != end) return std::nullopt;
  CacheHeader header;
  std::copy(bytes.begin(), bytes.end(), header.bytes_.begin());
  return header;
}

CacheSlotPlace CacheHeader::GetPlace(uint32_t slot) const {
  if (slot >= kBlockSlotCount) return {};
  return {LoadLE32(bytes_.data() + EntryAt(slot) + 4), LoadLE32(bytes_.data() + EntryAt(slot) + 8)};
}

uint32_t CacheHeader::GetTotalLength() const { return LoadLE32(bytes_.data() + kCacheTotalLengthAt); }

CacheIdentity CacheHeader::GetIdentity() const {
  const uint8_t* data = bytes_.data();
  return {LoadLE64(data + kCacheTimeAt), LoadLE32(data + kCacheCodePageAt), LoadLE32(data + kCacheLocaleAt),
          static_cast<int32_t>(LoadLE32(data + kCacheLanguageSlotAt))};
}
