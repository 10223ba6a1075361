// The instance share block on the platform's named shared block.
#include "interface/bidi_share.h"

#include <string_view>

#include "platform/clock.h"
#include "platform/path.h"

// Keeps counters and a tick in a shared block and judges whether a nonzero count still has a
// living owner. The constructor derives the block's name, opens it and stamps the tick if it
// created the block. Both counts then change through Add, which relies on the instance mutex its
// callers hold. Two presence locks, named after the block, back the counts: the reset methods
// clear a count only after finding its lock free.
static constexpr std::size_t kClientCountWord = 0;
static constexpr std::size_t kServerCountWord = 1;
static constexpr std::size_t kReferenceTickWord = 2;

// The title had to fit a 256-unit buffer with its terminator.
static constexpr std::size_t kMaxTitleUnits = 255;

CBiDiShare::CBiDiShare(const char16_t* mapping_guid, const char16_t* library_path) {
  if (mapping_guid == nullptr) return;
  std::u16string mapping_name = mapping_guid;
  if (library_path != nullptr) {
    const std::u16string title =
        platform::SplitPath<char16_t>(std::u16string_view(library_path)).file_name;
    // A title of 255 units still becomes part of the name; one of 256 leaves the bare GUID set
    // above. For a title "abc" the name is "abc:" followed by the GUID.
    if (title.size() <= kMaxTitleUnits) {
      mapping_name = title + u":" + mapping_guid;
      has_name_ = true;
    }
  }
  platform::Result<std::string> native = platform::NativePath(mapping_name);
  // A failed name conversion is carried on as an error result, so the single check below covers
  // both failures.
  platform::Result<platform::SharedBlock> block =
      native ? platform::SharedBlock::Open(*native)
             : platform::Result<platform::SharedBlock>(native.error());
  if (!block) {
    has_name_ = false;
    return;
  }
  block_.emplace(std::move(block).value());
  // Kept for a block named by the GUID alone too, because both presence lock names are built from
  // it.
  native_name_ = std::move(native).value();
  if (has_name_) name_ = std::move(mapping_name);
  // Only the creator stamps the tick; a later opener doing so would make an idle server look
  // recently used.
  if (block_->created()) block_->Store(kReferenceTickWord, platform::TickCount());
}

CBiDiShare::~CBiDiShare() {
  if (presence_ != nullptr) presence_->Unlock();
}

std::uint32_t CBiDiShare::ClientCount() const {
  return block_ ? block_->Load(kClientCountWord) : 0;
}

std::uint32_t CBiDiShare::ServerCount() const {
  return block_ ? block_->Load(kServerCountWord) : 0;
}

std::uint32_t CBiDiShare::ReferenceTick() const {
  return block_ ? block_->Load(kReferenceTickWord) : 0;
}

// Load and store are separate steps, so two callers without the instance mutex could lose an
// update.
std::uint32_t CBiDiShare::Add(std::size_t word, int delta) {
  if (!block_) return 0;
  std::uint32_t value = block_->Load(word);
  if (delta > 0) {
    ++value;
  } else if (value > 0) {
    --value;
  }
  block_->Store(word, value);
  return value;
}

std::uint32_t CBiDiShare::IncrementServerCount() { return Add(kServerCountWord, +1); }
std::uint32_t CBiDiShare::DecrementServerCount() { return Add(kServerCountWord, -1); }
// The lock file of the clients that keep this library's server alive.
static std::string ClientPresenceName(const std::string& native_name) {
  return native_name + ".clients";
}

std::uint32_t CBiDiShare::IncrementClientCount() {
  if (!block_) return 0;
  // Only the first of this object's raises takes the lock; later ones just add to both counts.
  if (own_client_raises_ == 0) {
    // Held before the raise, so no server can find the raise unbacked.
    if (!client_presence_) {
      platform::Result<platform::PresenceLock> opened =
          platform::PresenceLock::Open(ClientPresenceName(native_name_));
      if (opened) client_presence_.emplace(std::move(opened).value());
    }
    if (client_presence_) client_presence_->Hold();
  }
  ++own_client_raises_;
  return Add(kClientCountWord, +1);
}

std::uint32_t CBiDiShare::DecrementClientCount() {
  // The shared count drops before the lock is released, so it never shows this object's raise
  // without its backing. After two raises, the first lowering keeps the lock and the second
  // releases it.
  const std::uint32_t count = Add(kClientCountWord, -1);
  if (own_client_raises_ > 0 && --own_client_raises_ == 0 && client_presence_)
    client_presence_->Release();
  return count;
}

bool CBiDiShare::ResetUnbackedClientCount() {
  if (!block_ || ClientCount() == 0) return false;
  platform::Result<platform::PresenceLock> probe =
      platform::PresenceLock::Open(ClientPresenceName(native_name_));
  // A probe that cannot be opened proves nothing about the holders, so the count stays.
  if (!probe || !probe->Unheld()) return false;
  block_->Store(kClientCountWord, 0);
  return true;
}

void CBiDiShare::RefreshReferenceTick() {
  if (block_) block_->Store(kReferenceTickWord, platform::TickCount());
}

const char16_t* CBiDiShare::Name() const { return has_name_ ? name_.c_str() : nullptr; }

// The native name is the UTF-8 form of the mapping name, which opened the block.
std::string CBiDiShare::Endpoint() const { return has_name_ ? native_name_ : std::string(); }

bool CBiDiShare::ResetStaleServerCount() {
  // A repeated call must not clear the count again, since it may by now include this object's own
  // raise.
  if (presence_ != nullptr) return true;
  if (!block_) return false;
  platform::Result<std::unique_ptr<platform::NamedMutex>> presence =
      platform::NamedMutex::Open(native_name_ + ".server");
  if (!presence) return false;
  // Polling: a live server holds the lock for its whole life.
  if ((*presence)->Lock(platform::Milliseconds(0)) != platform::WaitResult::kAcquired) {
    return false;
  }
  presence_ = std::move(presence).value();
  block_->Store(kServerCountWord, 0);
  return true;
}
