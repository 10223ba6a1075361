// Context state of the simulated device library.
#include "sim_library.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "sim_text.h"

namespace vxsim {

// Library-wide calls per entry point, for the whole process: a failure
// injected into VXServerInitialize must count calls made before any context
// exists.
static std::atomic<std::uint64_t> g_library_calls[kVXEntryPointCount];

// What Attach writes at the start of a device block.
struct Attachment {
  // Holds kAttachmentMagic once Attach has run, so a block of zeros does not pass for an attached
  // one.
  std::uint64_t magic;
  // Only compared with `this`, never dereferenced.
  const Library* owner;
  std::size_t printer;
};
// Attach and PrinterOf copy a whole Attachment, so it has to fit in a device block.
static_assert(sizeof(Attachment) <= kVXDeviceBlockSize);
static constexpr std::uint64_t kAttachmentMagic = 0x5653494d4c494e4bULL;

// config_ is declared before printer_calls_, so it is already filled when the table is sized from
// it. make_unique starts the counters at zero.
Library::Library(Config config)
    : config_(std::move(config)),
      printer_calls_(std::make_unique<std::atomic<std::uint64_t>[]>(config_.printers.size() *
                                                                    kVXEntryPointCount)) {}

std::unique_ptr<Library> Library::Load(const std::string& config_path) {
  Config config;
  const ConfigStatus status = LoadConfig(config_path, config);
  if (status.error != ConfigError::None) {
    std::fprintf(stderr, "%s\n", DescribeConfigError(config_path, status).c_str());
    return nullptr;
  }
  std::unique_ptr<Library> library(new Library(std::move(config)));
  // With no log path, log_ stays invalid and Enter skips logging.
  if (!library->config_.log_path.empty()) {
    library->log_ = OpenLog(library->config_.log_path);
    if (!library->log_.valid()) {
      std::fprintf(stderr, "vxsim: %s: cannot open the log file\n",
                   library->config_.log_path.c_str());
      return nullptr;
    }
  }
  return library;
}

std::string Library::ConfigPath() {
  const char* configured = std::getenv("VXSIM_CONFIG");
  // A variable that is set but empty counts as unset.
  if (configured != nullptr && configured[0] != '\0') return configured;
  Dl_info info{};
  std::string directory;
  if (dladdr(reinterpret_cast<void*>(&VXServerInitialize), &info) != 0 &&
      info.dli_fname != nullptr) {
    directory = info.dli_fname;
    const std::size_t slash = directory.rfind('/');
    // Keeps the slash: "/opt/x/lib.so" becomes "/opt/x/". Without a slash nothing is left, and the
    // result is relative to the working directory.
    directory.resize(slash == std::string::npos ? 0 : slash + 1);
  }
  return directory + "vxsim.conf";
}

bool Library::Enter(Entry entry, std::size_t printer, std::string_view detail) {
  const auto index = static_cast<std::size_t>(entry);
  if (log_.valid()) {
    std::string line = kVXEntryPointNames[index];
    std::string address;
    // If the address does not convert, the line is still logged without it.
    if (printer != kNoPrinter && Utf16ToUtf8(config_.printers[printer].address.c_str(), address)) {
      line.append(" ").append(address);
    }
    if (!detail.empty()) line.append(" ").append(detail);
    AppendLine(log_, line);
  }

  const Injection& library = config_.injections[index];
  // The increment yields this call's number, counted from 1: with fail_calls 2, calls 1 and 2 fail
  // and call 3 passes, while 0 fails none.
  bool fail = ++g_library_calls[index] <= library.fail_calls;
  std::uint32_t wait_ms = library.wait_ms;
  if (printer != kNoPrinter) {
    const Injection& own = config_.printers[printer].injections[index];
    // `|=` does not short-circuit, so the printer's counter advances even when the library-wide
    // injection already fails the call.
    fail |= ++printer_calls_[printer * kVXEntryPointCount + index] <= own.fail_calls;
    wait_ms += own.wait_ms;
  }
  if (wait_ms != 0) std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
  return !fail;
}

std::size_t Library::FindPrinter(std::u16string_view address) const {
  for (std::size_t i = 0; i < config_.printers.size(); ++i) {
    // The first match wins if two printers share an address.
    if (EqualsIgnoringAsciiCase(config_.printers[i].address, address)) return i;
  }
  return kNoPrinter;
}

void Library::Attach(VXDeviceBlock& block, std::size_t index) const {
  const Attachment attachment{kAttachmentMagic, this, index};
  std::memset(block.bytes, 0, sizeof block.bytes);
  std::memcpy(block.bytes, &attachment, sizeof attachment);
}

std::size_t Library::PrinterOf(const VXDeviceBlock* block) const {
  if (block == nullptr) return kNoPrinter;
  Attachment attachment;
  std::memcpy(&attachment, block->bytes, sizeof attachment);
  // The range check lets a caller index config_.printers with any result other than kNoPrinter.
  if (attachment.magic != kAttachmentMagic || attachment.owner != this ||
      attachment.printer >= config_.printers.size()) {
    return kNoPrinter;
  }
  return attachment.printer;
}

}  // namespace vxsim
