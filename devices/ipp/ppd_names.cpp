// Reading the option names, defaults and constraints of the server's PPD.
#include "ppd_names.h"

#include <cups/cups.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>

#include "ipp_text.h"

namespace vxipp {

namespace {

// One statement: *KEYWORD[ OPTION][/TRANSLATION]: VALUE
struct Statement {
  // These views point into the parsed line and are valid only as long as its text. "*InputSlot
  // Tray1/Upper: x" gives InputSlot, Tray1 and x.
  std::string_view keyword;
  std::string_view option;
  std::string_view value;
};

}  // namespace

static std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  // Blank text has to leave here, because substr would throw on a start of npos.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

static std::string_view Unquote(std::string_view value) {
  // The size test keeps a single quote mark from being taken for both ends.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// Drops a "/translation" from a name.
static std::string_view NameOnly(std::string_view text) { return text.substr(0, text.find('/')); }

// Refuses comments, lines without a colon and lines that do not begin with an asterisk. A
// statement without an option, such as "*DefaultPageSize: A4", succeeds with an empty option,
// which Parse uses to tell defaults from choices.
static bool ParseStatement(std::string_view line, Statement& out) {
  if (line.size() < 2 || line[0] != '*' || line[1] == '%') return false;
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view head = line.substr(1, colon - 1);
  const std::size_t blank = head.find_first_of(" \t");
  out.keyword = head.substr(0, blank);
  out.option =
      blank == std::string_view::npos ? std::string_view() : NameOnly(Trim(head.substr(blank)));
  out.value = Trim(line.substr(colon + 1));
  return !out.keyword.empty();
}

// "*Key Choice *Key2 Choice2" (choices optional) into a constraint.
static bool ParseConstraint(std::string_view value, PpdConstraint& out) {
  std::string_view words[4];
  std::size_t count = 0;
  while (!value.empty() && count < 4) {
    value = Trim(value);
    const std::size_t end = value.find_first_of(" \t");
    words[count++] = value.substr(0, end);
    value = end == std::string_view::npos ? std::string_view() : value.substr(end);
  }
  // Text left over after four words, or fewer than two words, cannot be a constraint.
  if (!Trim(value).empty() || count < 2 || !words[0].starts_with('*')) return false;
  std::size_t second = 1;
  out.key1 = words[0].substr(1);
  // An asterisk marks a key, so its absence tells that word 1 is a choice. In "*Duplex *InputSlot
  // Tray1" the second key is word 1 and choice1 stays empty.
  if (!words[1].starts_with('*')) out.choice1 = words[second++];
  if (second >= count || !words[second].starts_with('*')) return false;
  out.key2 = words[second].substr(1);
  if (second + 1 < count) out.choice2 = words[second + 1];
  // Refuses a surplus word: "*A *B x y" has its second key at 1 and four words, and 1 + 2 is less
  // than 4.
  return second + 2 >= count && !out.key1.empty() && !out.key2.empty();
}

static bool ParseDimensions(std::string_view value, double& width, double& height) {
  value = Unquote(value);
  // sscanf needs a terminated string, which a view does not promise, hence the copy. Zero,
  // negative and huge sizes are refused.
  return std::sscanf(std::string(value).c_str(), "%lf %lf", &width, &height) == 2 && width > 0 &&
         height > 0 && width < 1e6 && height < 1e6;
}

// The pointer leads into keys_ and may dangle once another key is added, so Parse uses it at once.
PpdKey* PpdNames::MutableKey(std::string_view name) {
  for (PpdKey& key : keys_) {
    if (key.name == name) return &key;
  }
  return nullptr;
}

const PpdKey* PpdNames::FindKey(std::string_view name) const {
  for (const PpdKey& key : keys_) {
    if (key.name == name) return &key;
  }
  return nullptr;
}

bool PpdNames::IsNoneChoice(std::string_view choice) {
  return EqualsIgnoringCase(choice, "None") || EqualsIgnoringCase(choice, "False") ||
         EqualsIgnoringCase(choice, "Off");
}

std::optional<PageDimensions> PpdNames::Dimensions(const std::string& choice) const {
  const auto found = paper_dimensions_.find(choice);
  // The PPD's own size wins over the one libcups knows for that name.
  if (found != paper_dimensions_.end()) return found->second;
  const pwg_media_t* media = pwgMediaForPPD(choice.c_str());
  if (media == nullptr) return std::nullopt;
  // libcups gives hundredths of a millimetre, 2540 to the inch, and the result is in points, 72 to
  // the inch: a width of 21000 becomes about 595.3.
  return PageDimensions{media->width * 72.0 / 2540.0, media->length * 72.0 / 2540.0};
}

// Reads the text in one pass, carrying over from line to line only whether a quoted value is open
// and whether the group is InstallableOptions. Keys come into being at their OpenUI line, so a
// default or choice that stands before it is dropped. Statements that cannot be parsed are skipped
// without failing the whole text.
PpdNames PpdNames::Parse(std::string_view text) {
  PpdNames names;
  bool in_quote = false;
  bool in_installables = false;
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\r\n");
    const std::string_view line = text.substr(0, end);
    // A CR LF pair yields an additional empty line, which holds no quote and no statement and so
    // changes nothing.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.starts_with("*%")) continue;  // comments open no quoted value
    const std::size_t quotes = static_cast<std::size_t>(std::count(line.begin(), line.end(), '"'));
    if (in_quote) {
      // An odd number of quotes closes the value; an even number, none included, leaves it open.
      // Until then lines are skipped, so PostScript code in a value is not taken for statements.
      in_quote = quotes % 2 == 0;
      continue;
    }
    in_quote = quotes % 2 == 1;
    Statement statement;
    if (!ParseStatement(line, statement)) continue;
    const std::string_view keyword = statement.keyword;
    if (keyword == "OpenGroup") {
      in_installables = NameOnly(statement.value) == "InstallableOptions";
    } else if (keyword == "CloseGroup") {
      in_installables = false;
    } else if (keyword == "OpenUI" || keyword == "JCLOpenUI") {
      const std::string_view name = NameOnly(statement.option);
      // The option must be an asterisk and a name. A key opened a second time keeps its first
      // entry, and its choices gather there.
      if (name.size() < 2 || name[0] != '*' || names.FindKey(name.substr(1)) != nullptr) continue;
      names.keys_.push_back({std::string(name.substr(1)), {}, {}, in_installables});
    } else if (keyword == "UIConstraints") {
      PpdConstraint constraint;
      if (ParseConstraint(statement.value, constraint)) names.constraints_.push_back(constraint);
    } else if (keyword == "cupsIPPFinishings") {
      int value = 0;
      const auto [ptr, ec] = std::from_chars(
          statement.option.data(), statement.option.data() + statement.option.size(), value);
      PpdConstraint target;  // "*Key Choice" parses like one side of a constraint
      // For the value "*Duplex None" the text becomes "*Duplex None *_", which yields key1 Duplex
      // and choice1 None; the added key only meets the demand for two.
      const std::string pair = std::string(Unquote(statement.value)) + " *_";
      if (ec == std::errc() && ParseConstraint(pair, target) && !target.choice1.empty()) {
        names.finishings_.push_back({value, target.key1, target.choice1});
      }
    } else if (keyword == "PaperDimension") {
      PageDimensions page;
      if (ParseDimensions(statement.value, page.width, page.height)) {
        names.paper_dimensions_.emplace(statement.option, page);
      }
    } else if (keyword.starts_with("Default") && statement.option.empty()) {
      // Skips the seven letters of "Default", so DefaultDuplex looks up Duplex. A default for a
      // keyword that is no known key is ignored.
      if (PpdKey* key = names.MutableKey(keyword.substr(7))) {
        key->default_choice = NameOnly(Unquote(statement.value));
      }
    } else if (!statement.option.empty()) {
      PpdKey* key = names.MutableKey(keyword);
      // Other keywords with options are not choices unless an OpenUI named them. The cap also
      // bounds the linear search for duplicates below.
      if (key == nullptr || key->choices.size() >= 10000) continue;
      if (std::find(key->choices.begin(), key->choices.end(), statement.option) ==
          key->choices.end()) {
        key->choices.emplace_back(statement.option);
      }
    }
  }
  return names;
}

std::optional<std::string> ReadPpdFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text;
  char buffer[65536];
  // The last read usually falls short and sets the fail state, yet gcount still tells of bytes to
  // keep. The read after it gets none and ends the loop.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    // Checked after each block, so a huge file is given up early and not read whole.
    if (text.size() > PpdNames::kMaxPpdBytes) return std::nullopt;
  }
  return text;
}

std::shared_ptr<const PpdNames> PpdNames::Load(const std::string& path) {
  const std::optional<std::string> text = ReadPpdFile(path);
  // Null means the file could not be opened or was too large. A file without any usable statement
  // still gives an object, with empty lists.
  if (!text) return nullptr;
  return std::make_shared<const PpdNames>(Parse(*text));
}

}  // namespace vxipp
