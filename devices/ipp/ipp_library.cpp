// One context of the IPP device library: configuration, connected printers, PPD names.
#include "ipp_library.h"

#include <sys/stat.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "ppd_generator.h"

namespace vxipp {

namespace {

// What a device block holds: the owning library and the printer's id.
struct Attachment {
  // ReadAttachment compares magic and owner before a caller uses id, so a zeroed block or one
  // filled by another Library is refused.
  std::uint64_t magic;
  const Library* owner;
  std::uint64_t id;
};
// The struct is copied byte for byte into the caller's block, so it must fit there and stay
// trivially copyable.
static_assert(sizeof(Attachment) <= kVXDeviceBlockSize);
constexpr std::uint64_t kAttachmentMagic = 0x5658495050424c4bULL;

}  // namespace

// An unset or empty variable leaves the default and succeeds. Otherwise the whole text must be one
// decimal number in range: "250" passes, while "250ms" fails because parsing stops before the end,
// and "0" fails the range test. After a false return timeout_ms may hold a value out of range and
// must not be used.
static bool ReadTimeout(int& timeout_ms) {
  timeout_ms = Library::kDefaultTimeoutMs;
  const char* text = std::getenv("VXIPP_TIMEOUT_MS");
  if (text == nullptr || text[0] == '\0') return true;
  const char* end = text + std::strlen(text);
  const auto [ptr, ec] = std::from_chars(text, end, timeout_ms);
  return ec == std::errc() && ptr == end && timeout_ms > 0 && timeout_ms <= Library::kMaxTimeoutMs;
}

std::unique_ptr<Library> Library::Create() {
  int timeout_ms = 0;
  if (!ReadTimeout(timeout_ms)) {
    std::fprintf(stderr, "vxipp: VXIPP_TIMEOUT_MS must be 1 to %d\n", kMaxTimeoutMs);
    return nullptr;
  }
  Config config;
  const char* path = std::getenv("VXIPP_CONFIG");
  // Without a path the default Config stands; a path that is given but cannot be loaded ends
  // creation instead of falling back to that default.
  if (path != nullptr && path[0] != '\0') {
    std::string error;
    if (!LoadConfig(path, config, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return nullptr;
    }
  }
  return std::unique_ptr<Library>(new Library(std::move(config), timeout_ms));
}

// A hash of what the PPD generator reads: every supported value, default and
// database, and the model, but not the media loaded or the printer's state.
static std::size_t Fingerprint(ipp_t* response) {
  std::size_t hash = 0;
  std::string text;
  // This walk moves a cursor kept inside the response, so no other thread may walk the same
  // response meanwhile.
  for (ipp_attribute_t* attribute = ippFirstAttribute(response); attribute != nullptr;
       attribute = ippNextAttribute(response)) {
    const char* name = ippGetName(attribute);
    // Attributes without a name are only separators between groups.
    if (name == nullptr) continue;
    const std::string_view view(name);
    if (!view.ends_with("-supported") && !view.ends_with("-default") &&
        !view.ends_with("-database") && view != "printer-make-and-model") {
      continue;
    }
    // The first call only measures; the extra byte takes the terminator that the second call
    // writes.
    text.assign(ippAttributeString(attribute, nullptr, 0) + 1, '\0');
    ippAttributeString(attribute, text.data(), text.size());
    // Multiplying by 31 makes the order count, so the same attributes in another order lead to a
    // fresh PPD.
    hash = hash * 31 + std::hash<std::string_view>{}(view) + std::hash<std::string>{}(text);
  }
  return hash;
}

// A configured PPD is cached by path, a generated one by printer URI. The mutex covers only the
// look-up and the store, never the file read or the generation, so a slow printer does not hold up
// other calls. Two connects may therefore do the same work at once; the later store stays, and
// each caller keeps its own valid names.
std::shared_ptr<const PpdNames> Library::NamesFor(const std::string& configured_ppd,
                                                  const std::string& uri, ipp_t* response) {
  if (!configured_ppd.empty()) {
    // Read again when the file changed since.
    struct stat info {};
    // The time and size are taken before the file is read. If it is replaced in between, the new
    // names are stored under the old stamp, and the next call sees the difference and reads again.
    if (stat(configured_ppd.c_str(), &info) != 0) return nullptr;
    const std::int64_t modified_ns =
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const auto cached = configured_names_.find(configured_ppd);
      if (cached != configured_names_.end() && cached->second.modified_ns == modified_ns &&
          cached->second.size == info.st_size) {
        return cached->second.names;
      }
    }
    std::shared_ptr<const PpdNames> names = PpdNames::Load(configured_ppd);
    if (names == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    configured_names_.insert_or_assign(configured_ppd,
                                       ConfiguredNames{modified_ns, info.st_size, names});
    return names;
  }
  const std::size_t fingerprint = Fingerprint(response);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto cached = generated_names_.find(uri);
    // A changed fingerprint counts as a miss, and the entry for this URI is then overwritten
    // below.
    if (cached != generated_names_.end() && cached->second.first == fingerprint) {
      return cached->second.second;
    }
  }
  const std::optional<std::string> ppd = GeneratePpd(response);
  if (!ppd) return nullptr;
  auto names = std::make_shared<const PpdNames>(PpdNames::Parse(*ppd));
  std::lock_guard<std::mutex> lock(mutex_);
  generated_names_.insert_or_assign(uri, std::make_pair(fingerprint, names));
  return names;
}

// The slow work, asking the printer and finding the names, is done before the lock is taken. The
// table and the block change only after every step has succeeded, so a failed connect leaves both
// as they were.
bool Library::Connect(const std::string& address_text, VXDeviceBlock& block) {
  const std::optional<PrinterAddress> address = ParseAddress(address_text);
  if (!address) return false;
  IppPtr response = GetPrinterAttributes(*address, timeout_ms_);
  if (response == nullptr) return false;
  auto printer = std::make_shared<ConnectedPrinter>();
  printer->address = *address;
  printer->state = ReadPrinterState(response.get());
  const std::string uri = address->Uri();
  if (const PrinterConfig* configured = config_.Find(uri)) {
    printer->configured_ppd = configured->ppd_path;
    printer->aliases = configured->aliases;
  }
  printer->names = NamesFor(printer->configured_ppd, uri, response.get());
  if (printer->names == nullptr) return false;
  // Moved only now, because NamesFor above still reads the response.
  printer->response = std::move(response);
  std::uint64_t id = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Ids count up and are not handed out again, so a stale copy of a block cannot reach a printer
    // connected later.
    id = next_id_++;
    printers_.emplace(id, std::move(printer));
  }
  const Attachment attachment{kAttachmentMagic, this, id};
  std::memset(block.bytes, 0, sizeof block.bytes);
  std::memcpy(block.bytes, &attachment, sizeof attachment);
  return true;
}

// Copying the bytes out avoids any demand on the block's alignment. The id is set even when the
// result is false, so callers test the result first.
static bool ReadAttachment(const VXDeviceBlock* block, const Library* owner, std::uint64_t& id) {
  if (block == nullptr) return false;
  Attachment attachment;
  std::memcpy(&attachment, block->bytes, sizeof attachment);
  id = attachment.id;
  return attachment.magic == kAttachmentMagic && attachment.owner == owner;
}

bool Library::Disconnect(VXDeviceBlock* block) {
  std::uint64_t id = 0;
  if (!ReadAttachment(block, this, id)) return false;
  std::shared_ptr<const ConnectedPrinter> removed;  // destroyed outside the lock
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = printers_.find(id);
    // A second disconnect through a copy of the block ends here, and that copy is left unchanged.
    if (found == printers_.end()) return false;
    removed = std::move(found->second);
    printers_.erase(found);
  }
  *block = VXDeviceBlock{};
  return true;
}

// The returned pointer shares ownership, so the printer stays usable for the caller even if
// another thread disconnects it meanwhile.
std::shared_ptr<const ConnectedPrinter> Library::Find(const VXDeviceBlock* block) const {
  std::uint64_t id = 0;
  if (!ReadAttachment(block, this, id)) return nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = printers_.find(id);
  return found == printers_.end() ? nullptr : found->second;
}

}  // namespace vxipp
