// PPDs generated from a printer's attributes, defaults set to the printer's own.
#include "ppd_generator.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <mutex>

#include "cupsfilters_ppd.h"
#include "device_records.h"
#include "logical_keys.h"

namespace vxipp {

// Has libcupsfilters write a PPD to a temporary file, takes its text into memory and rewrites the
// default lines from the printer's attributes. This mutex is held from the generator call until
// its file is read and removed; the defaults are applied afterwards on the caller's own text.
// Writing a PPD to its final place is a separate step that shares no state with this.
static std::mutex g_generator_mutex;

static std::optional<std::string> ReadAndRemove(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::string text;
  if (in) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // The file is removed even when it could not be read, so no failure leaves it behind.
  unlink(path);
  if (text.empty()) return std::nullopt;
  return text;
}

// Replaces the value of "*DefaultKEY:" lines.
static void SetDefault(std::string& text, const std::string& key, const std::string& choice) {
  // The newline ties the match to the start of a line, and the colon keeps PageSize from matching
  // a longer key that begins the same way.
  const std::string prefix = "\n*Default" + key + ":";
  const std::size_t at = text.find(prefix);
  if (at == std::string::npos) return;
  const std::size_t begin = at + prefix.size();
  // Stopping at the line end keeps the file's own line endings.
  const std::size_t end = text.find_first_of("\r\n", begin);
  text.replace(begin, end == std::string::npos ? std::string::npos : end - begin, " " + choice);
}

// The generator picks its own defaults for some keys (one-sided, normal
// quality); the printer's defaults are what a user of this PPD expects.
static void ApplyPrinterDefaults(std::string& text, ipp_t* response) {
  const PpdNames ppd = PpdNames::Parse(text);
  const KeyAliases no_aliases;
  const Naming naming{ppd, no_aliases};
  const PrinterState state = ReadPrinterState(response);
  Records records = MediaDefaultRecords(state, naming);
  const Records others = OtherDefaultRecords(state, naming);
  records.insert(records.end(), others.begin(), others.end());
  for (const Record& record : records) {
    SetDefault(text, record.key, record.value);
    if (record.key != kPageSize) continue;
    // A PPD names the default page under four keywords, which have to agree.
    for (const char* same : {"PageRegion", "ImageableArea", "PaperDimension"}) {
      SetDefault(text, same, record.value);
    }
  }
}

std::optional<std::string> GeneratePpd(ipp_t* response) {
  if (response == nullptr) return std::nullopt;
  char path[1024] = {};
  std::optional<std::string> text;
  {
    std::lock_guard<std::mutex> lock(g_generator_mutex);
    if (ppdCreateFromIPP(path, sizeof path, response, nullptr, nullptr, 0, 0) == nullptr) {
      return std::nullopt;
    }
    text = ReadAndRemove(path);
  }
  if (text) ApplyPrinterDefaults(*text, response);
  return text;
}

bool WriteFileAtomically(const std::string& target, const std::string& text) {
  // The temporary lies in the target's directory, so the rename stays within one file system.
  std::string temporary = target + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  // mkstemp creates the file readable by its owner only.
  bool ok = fchmod(fd, 0644) == 0;
  for (std::size_t written = 0; ok && written < text.size();) {
    // write may take only part of the text, so the loop goes on from where it stopped.
    const ssize_t n = write(fd, text.data() + written, text.size() - written);
    ok = n > 0;
    if (ok) written += static_cast<std::size_t>(n);
  }
  // close comes first in the expression so that it runs even after a failed write, and its own
  // error counts too.
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) unlink(temporary.c_str());
  return ok;
}

}  // namespace vxipp
