// Reading the IPP device library's optional configuration file.
#include "ipp_config.h"

#include <fstream>
#include <iterator>
#include <string_view>

#include "ipp_address.h"

namespace vxipp {

// Reads the configuration line by line into a Config. LoadConfig loads the whole text, cuts it
// into lines and passes those that are neither blank nor comments to ParseLine, which opens a
// printer section or adds an alias or PPD path to the section opened last, so the order of lines
// matters. The first bad line ends the load with its number in the error, and the output then
// still holds the sections read before it. Find compares URIs exactly, so its argument must have
// the form PrinterAddress::Uri gives.
const PrinterConfig* Config::Find(const std::string& uri) const {
  for (const PrinterConfig& printer : printers) {
    if (printer.uri == uri) return &printer;
  }
  return nullptr;
}

static std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

static bool IsPpdKeyName(std::string_view name) {
  if (name.empty() || name.size() > 40) return false;
  for (char c : name) {
    if (c <= ' ' || c >= 0x7F || c == ':' || c == '/' || c == '*') return false;
  }
  return true;
}

// "KEY = PPDKEY" into \p aliases; a message on failure.
static const char* ParseAlias(std::string_view rest, KeyAliases& aliases) {
  const std::size_t equals = rest.find('=');
  if (equals == std::string_view::npos) return "expected alias KEY = PPDKEY";
  const std::string_view key = Trim(rest.substr(0, equals));
  const std::string_view ppd_key = Trim(rest.substr(equals + 1));
  if (!IsPpdKeyName(key) || !IsPpdKeyName(ppd_key)) return "bad key name";
  // A key given again in the same scope replaces its earlier alias.
  aliases.insert_or_assign(std::string(key), std::string(ppd_key));
  return nullptr;
}

// One line into \p config; a message on failure.
static const char* ParseLine(std::string_view line, const std::string& directory,
                             KeyAliases& global, Config& config) {
  if (line.starts_with('[')) {
    if (!line.ends_with(']') || !line.starts_with("[printer ")) return "expected [printer ADDRESS]";
    // The prefix takes 9 characters and the closing bracket 1: [printer host] has 14, so 4 are
    // taken from index 9. The checks above guarantee at least 10 characters, so the subtraction
    // cannot wrap.
    const std::string_view address_text = Trim(line.substr(9, line.size() - 10));
    const std::optional<PrinterAddress> address = ParseAddress(address_text);
    if (!address) return "bad printer address";
    // Comparing URIs catches one printer written in two ways, such as host and host:631.
    if (config.Find(address->Uri()) != nullptr) return "printer given twice";
    config.printers.push_back({address->Uri(), {}, {}});
    return nullptr;
  }
  const std::size_t blank = line.find_first_of(" \t");
  const std::string_view word = line.substr(0, blank);
  const std::string_view rest = blank == std::string_view::npos ? "" : Trim(line.substr(blank));
  if (word == "alias") {
    return ParseAlias(rest, config.printers.empty() ? global : config.printers.back().aliases);
  }
  if (word == "ppd") {
    if (config.printers.empty()) return "ppd outside a [printer] section";
    if (rest.empty()) return "missing path";
    PrinterConfig& printer = config.printers.back();
    if (!printer.ppd_path.empty()) return "ppd given twice";
    // The directory is empty or ends in a slash: conf/ipp.conf with the line ppd a.ppd gives
    // conf/a.ppd.
    printer.ppd_path = rest.starts_with('/') ? std::string(rest) : directory + std::string(rest);
    return nullptr;
  }
  return "unknown directive";
}

bool LoadConfig(const std::string& path, Config& out, std::string& error) {
  out = {};
  std::ifstream in(path, std::ios::binary);
  std::string text;
  if (in) {
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // A failed open sets failbit without eofbit and ends here. An empty file passes and gives no
  // printers.
  if (!in && !in.eof()) {
    error = "vxipp: " + path + ": cannot read the file";
    return false;
  }
  if (text.size() > kMaxConfigBytes) {
    error = "vxipp: " + path + ": file larger than 1 MiB";
    return false;
  }
  const std::size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  KeyAliases global;
  std::string_view rest = text;
  for (unsigned number = 1; !rest.empty(); ++number) {
    const std::size_t end = rest.find('\n');
    const std::string_view raw = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const char* message = nullptr;
    const std::string_view line = Trim(raw);
    // The limit counts the raw line, outer blanks included, but not its newline.
    if (raw.size() > kMaxConfigLineBytes) {
      message = "line longer than 4096 bytes";
    } else if (line.find('\0') != std::string_view::npos) {
      message = "NUL byte";
    } else if (!line.empty() && !line.starts_with('#')) {
      message = ParseLine(line, directory, global, out);
    }
    if (message != nullptr) {
      error = "vxipp: " + path + ":" + std::to_string(number) + ": " + message;
      return false;
    }
  }
  // merge adds only the keys a section lacks, so its own aliases win. It also moves entries out of
  // its source, hence a fresh copy of the global aliases for each printer.
  for (PrinterConfig& printer : out.printers) printer.aliases.merge(KeyAliases(global));
  return true;
}

}  // namespace vxipp
