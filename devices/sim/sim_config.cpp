// Reads the simulated device library's configuration file, line by line.
#include "sim_config.h"

#include <charconv>
#include <cstdio>
#include <memory>
#include <string_view>

#include "sim_text.h"

namespace vxsim {

// Reads a sectioned text file into a Config and words any failure as a one-line message.
// LoadConfig takes the whole file into memory, then Parser handles it line by line and stops at
// the first error. Section headers move scope_, which picks the handler for the directives that
// follow, and the handlers write into the printer or virtual printer added last. Order in the file
// therefore matters: library-wide directives come before the first section, and a virtual printer
// section needs a printer section ahead of it.
static const char* Message(ConfigError error) {
  switch (error) {
    case ConfigError::None:
      return "no error";
    case ConfigError::Open:
      return "cannot read the file";
    case ConfigError::TooLarge:
      return "file larger than 1 MiB";
    case ConfigError::LineTooLong:
      return "line longer than 4096 bytes";
    case ConfigError::BadText:
      return "text is not valid UTF-8 or holds a NUL byte";
    case ConfigError::UnknownDirective:
      return "unknown directive";
    case ConfigError::MisplacedDirective:
      return "directive not allowed in this section";
    case ConfigError::MissingArgument:
      return "missing argument";
    case ConfigError::BadSection:
      return "malformed section header";
    case ConfigError::Duplicate:
      return "given twice";
    case ConfigError::MissingEquals:
      return "expected KEY = VALUE";
    case ConfigError::EmptyKey:
      return "empty key";
    case ConfigError::TooLong:
      return "key longer than 127 or value longer than 259 UTF-16 units";
    case ConfigError::UnknownEntry:
      return "unknown entry point";
    case ConfigError::NotPerPrinter:
      return "entry point cannot be set per printer";
    case ConfigError::BadNumber:
      return "bad number";
    case ConfigError::BadYesNo:
      return "expected yes or no";
    case ConfigError::BadDiscovery:
      return "bad escape or placeholder in discovery text";
  }
  return "unknown error";
}

std::string DescribeConfigError(const std::string& path, ConfigStatus status) {
  std::string text = "vxsim: " + path + ":";
  if (status.line != 0) text += std::to_string(status.line) + ":";
  return text + " " + Message(status.error);
}

static std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  // At least one character is not blank here, so the backward search must succeed. For "  a b "
  // the first is at 2 and the last at 4, giving length 3: "a b".
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Splits off the first word; `rest` is the trimmed remainder.
static std::string_view FirstWord(std::string_view text, std::string_view& rest) {
  // Expects text without leading blanks, since a blank at the front would give an empty word.
  // "fail NAME 3" yields "fail" and leaves "NAME 3" in rest.
  const std::size_t end = text.find_first_of(" \t");
  if (end == std::string_view::npos) {
    rest = {};
    return text;
  }
  rest = Trim(text.substr(end));
  return text.substr(0, end);
}

// The whole text must be a number: from_chars skips no blanks, and stopping before the end, as
// with "10ms", is refused. Values too large for T fail through ec, smaller ones above max by the
// last test. After a false return out may already have been overwritten.
template <typename T>
static bool ParseNumber(std::string_view text, T max, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && !text.empty() && out <= max;
}

// These four calls are accounted without a printer, so an injection stored under a printer would
// not apply to them.
static bool IsPerPrinterEntry(Entry entry) {
  return entry != Entry::Initialize && entry != Entry::Terminate && entry != Entry::Discover &&
         entry != Entry::FreeDiscover;
}

// The position in the name table is cast straight to Entry, so the enumerators must stay in the
// order of kVXEntryPointNames. Names match exactly, case included.
static bool FindEntry(std::string_view name, Entry& out) {
  for (std::size_t i = 0; i < kVXEntryPointCount; ++i) {
    if (name == kVXEntryPointNames[i]) {
      out = static_cast<Entry>(i);
      return true;
    }
  }
  return false;
}

// One pass over the file's lines; knows which section it is in.
class Parser {
 public:
  Parser(std::string base_dir, Config& out) : base_dir_(std::move(base_dir)), out_(out) {}

  ConfigStatus Run(std::string_view text) {
    unsigned line_number = 0;
    while (!text.empty()) {
      ++line_number;
      const std::size_t end = text.find('\n');
      std::string_view line = text.substr(0, end);
      // A last line without a newline is still handled, and a newline at the very end does not
      // produce an extra empty line.
      text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      const ConfigError error = Line(line);
      if (error != ConfigError::None) return {error, line_number};
    }
    return {};
  }

 private:
  enum class Scope { Library, Printer, VirtualPrinter };

  ConfigError Line(std::string_view line) {
    // The limit applies to the raw line before blanks are trimmed, but after the line ending is
    // removed: 4096 bytes pass, 4097 do not.
    if (line.size() > kMaxLineBytes) return ConfigError::LineTooLong;
    // The converted text is thrown away; only the check counts. It covers comments too, and it is
    // what vouches for paths and discovery text, which are later stored as bytes without a
    // conversion of their own.
    std::u16string ignored;
    if (!Utf8ToUtf16(line, ignored)) return ConfigError::BadText;
    line = Trim(line);
    if (line.empty() || line.front() == '#') return ConfigError::None;
    if (line.front() == '[') return Section(line);
    std::string_view arg;
    const std::string_view name = FirstWord(line, arg);
    switch (scope_) {
      case Scope::Library:
        return LibraryDirective(name, arg);
      case Scope::Printer:
        return PrinterDirective(name, arg);
      case Scope::VirtualPrinter:
        return VirtualPrinterDirective(name, arg);
    }
    return ConfigError::UnknownDirective;
  }

  ConfigError Section(std::string_view line) {
    // This also turns away a lone "[", whose last character is the bracket itself. Past this point
    // the line has at least two characters, so size() - 2 below cannot wrap around.
    if (line.back() != ']') return ConfigError::BadSection;
    std::string_view arg;
    const std::string_view kind = FirstWord(Trim(line.substr(1, line.size() - 2)), arg);
    std::u16string name;
    if (!Utf8ToUtf16(arg, name)) return ConfigError::BadText;
    if (kind == "printer") {
      if (name.empty()) return ConfigError::BadSection;
      // Addresses that differ only in ASCII case count as the same printer, so "LAB1" after "lab1"
      // is a duplicate.
      for (const Printer& printer : out_.printers) {
        if (EqualsIgnoringAsciiCase(printer.address, name)) return ConfigError::Duplicate;
      }
      out_.printers.push_back({});
      out_.printers.back().address = std::move(name);
      scope_ = Scope::Printer;
      // The flag belongs to the current printer. It is needed because email_ready alone cannot
      // tell "email no" from a directive that was not given.
      email_seen_ = false;
      return ConfigError::None;
    }
    if (kind == "vp") {
      // Any scope other than Library means at least one printer exists, so back() below is valid.
      // Several virtual printers may follow one another and all join the last printer, but that
      // printer's own directives must come before the first of them.
      if (scope_ == Scope::Library) return ConfigError::MisplacedDirective;
      auto& vps = out_.printers.back().virtual_printers;
      // Selectors are compared exactly, unlike addresses. A header with no name gives an empty
      // selector, which is allowed once per printer.
      for (const VirtualPrinter& vp : vps) {
        if (vp.selector == name) return ConfigError::Duplicate;
      }
      vps.push_back({});
      vps.back().selector = std::move(name);
      scope_ = Scope::VirtualPrinter;
      return ConfigError::None;
    }
    return ConfigError::BadSection;
  }

  ConfigError LibraryDirective(std::string_view name, std::string_view arg) {
    if (name == "ppd") return PathArgument(arg, out_.ppd_path);
    if (name == "log") return PathArgument(arg, out_.log_path);
    if (name == "discover") {
      if (arg.empty()) return ConfigError::MissingArgument;
      // Repeated discover lines add up instead of counting as duplicates. The argument arrives
      // trimmed, so a blank at either end has to be written as \x20.
      return out_.discovery.AddLine(arg) ? ConfigError::None : ConfigError::BadDiscovery;
    }
    if (name == "fail" || name == "wait") return InjectionDirective(name, arg, false);
    return Known(name) ? ConfigError::MisplacedDirective : ConfigError::UnknownDirective;
  }

  ConfigError PrinterDirective(std::string_view name, std::string_view arg) {
    Printer& printer = out_.printers.back();
    if (name == "ppd") return PathArgument(arg, printer.ppd_path);
    if (name == "email") {
      if (email_seen_) return ConfigError::Duplicate;
      email_seen_ = true;
      if (arg != "yes" && arg != "no") return ConfigError::BadYesNo;
      printer.email_ready = arg == "yes";
      return ConfigError::None;
    }
    if (name == "feature") return KeyValueArgument(arg, printer.features);
    if (name == "installable") return KeyValueArgument(arg, printer.installables);
    if (name == "default") return KeyValueArgument(arg, printer.defaults);
    if (name == "fail" || name == "wait") return InjectionDirective(name, arg, true);
    return Known(name) ? ConfigError::MisplacedDirective : ConfigError::UnknownDirective;
  }

  ConfigError VirtualPrinterDirective(std::string_view name, std::string_view arg) {
    VirtualPrinter& vp = out_.printers.back().virtual_printers.back();
    if (name == "vp1") return KeyValueArgument(arg, vp.first);
    if (name == "vp2") return KeyValueArgument(arg, vp.second);
    return Known(name) ? ConfigError::MisplacedDirective : ConfigError::UnknownDirective;
  }

  // Tells a directive used in the wrong section from a misspelled one. A new directive must be
  // added here as well as to its handler, or misplacing it is reported as unknown.
  static bool Known(std::string_view name) {
    for (std::string_view known : {"ppd", "log", "discover", "fail", "wait", "email", "feature",
                                   "installable", "default", "vp1", "vp2"}) {
      if (name == known) return true;
    }
    return false;
  }

  // An empty out means the path has not been given yet, which works because a stored path is never
  // empty. In a file under /etc/sim/, "ppds/a.ppd" becomes "/etc/sim/ppds/a.ppd", while a path
  // starting with a slash is kept as written.
  ConfigError PathArgument(std::string_view arg, std::string& out) {
    if (arg.empty()) return ConfigError::MissingArgument;
    if (!out.empty()) return ConfigError::Duplicate;
    out = arg.front() == '/' ? std::string(arg) : base_dir_ + std::string(arg);
    return ConfigError::None;
  }

  static ConfigError KeyValueArgument(std::string_view arg, std::vector<KeyValue>& list) {
    // Only the first equals sign splits, so "A = b=c" gives key "A" and value "b=c". The value may
    // be empty, and a repeated key adds another record in file order.
    const std::size_t equals = arg.find('=');
    if (equals == std::string_view::npos) return ConfigError::MissingEquals;
    KeyValue record;
    if (!Utf8ToUtf16(Trim(arg.substr(0, equals)), record.key) ||
        !Utf8ToUtf16(Trim(arg.substr(equals + 1)), record.value)) {
      return ConfigError::BadText;
    }
    if (record.key.empty()) return ConfigError::EmptyKey;
    // Lengths count UTF-16 units, so a character stored as a surrogate pair uses two. Reaching the
    // limit is already too long.
    if (record.key.size() >= kVXKeyChars || record.value.size() >= kVXValueChars) {
      return ConfigError::TooLong;
    }
    list.push_back(std::move(record));
    return ConfigError::None;
  }

  // "fail ENTRY [CALLS]" or "wait ENTRY MS".
  ConfigError InjectionDirective(std::string_view name, std::string_view arg, bool per_printer) {
    std::string_view number;
    const std::string_view entry_name = FirstWord(arg, number);
    if (entry_name.empty()) return ConfigError::MissingArgument;
    Entry entry;
    if (!FindEntry(entry_name, entry)) return ConfigError::UnknownEntry;
    if (per_printer && !IsPerPrinterEntry(entry)) return ConfigError::NotPerPrinter;
    Injection& injection = (per_printer ? out_.printers.back().injections
                                        : out_.injections)[static_cast<std::size_t>(entry)];
    if (name == "fail") {
      // Any nonzero count marks the directive as given. That is one reason an explicit 0 is
      // refused below; it would also ask for no failure at all.
      if (injection.fail_calls != 0) return ConfigError::Duplicate;
      // Stands as the result when no count follows; "fail NAME 3" overwrites it with 3.
      injection.fail_calls = kFailAlways;
      if (number.empty()) return ConfigError::None;
      return ParseNumber(number, kMaxFailCalls, injection.fail_calls) && injection.fail_calls > 0
                 ? ConfigError::None
                 : ConfigError::BadNumber;
    }
    if (number.empty()) return ConfigError::MissingArgument;
    if (injection.wait_ms != 0) return ConfigError::Duplicate;
    // Accepts delays up to and including kMaxWaitMs, so 600000 passes and 600001 is a bad number.
    return ParseNumber(number, kMaxWaitMs, injection.wait_ms) ? ConfigError::None
                                                              : ConfigError::BadNumber;
  }

  // Either empty or ending in a slash, so a relative path can be appended directly.
  std::string base_dir_;
  Config& out_;
  Scope scope_ = Scope::Library;
  bool email_seen_ = false;
};

// Lets unique_ptr close the file on every return path. It does not call the deleter for a null
// pointer, so a failed fopen never reaches fclose.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Reads at most kMaxConfigBytes; one byte more means the file is too large.
static ConfigError ReadFile(const std::string& path, std::string& out) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rbe"));
  if (!file) return ConfigError::Open;
  out.resize(kMaxConfigBytes + 1);
  const std::size_t read = std::fread(out.data(), 1, out.size(), file.get());
  // Checked before the size because opening can succeed where reading fails, as with a directory
  // on Linux.
  if (std::ferror(file.get())) return ConfigError::Open;
  if (read > kMaxConfigBytes) return ConfigError::TooLarge;
  out.resize(read);
  return ConfigError::None;
}

ConfigStatus LoadConfig(const std::string& path, Config& out) {
  std::string text;
  const ConfigError error = ReadFile(path, text);
  if (error != ConfigError::None) return {error, 0};
  // The slash stays in the prefix. A path without one gives an empty prefix, so relative names
  // then resolve against the working directory.
  const std::size_t slash = path.rfind('/');
  std::string base_dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  return Parser(std::move(base_dir), out).Run(text);
}

}  // namespace vxsim
