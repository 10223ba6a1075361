// Splitting a command line into options and operands.
#include "command_words.h"

#include <cctype>
#include <cstdio>
#include <string_view>

// Sorts argv in one pass from left to right into options, operands and the words after "--". Each
// option is matched against the caller's rules and stored under its long name, whichever form was
// typed, so Has and Value look up that one name. The first error ends the pass with a message and
// no result.
const char kBiDiVersion[] = BIDI_VERSION;

bool CommandWords::Has(const char* name) const { return Value(name).has_value(); }

std::optional<std::string> CommandWords::Value(const char* name) const {
  // Searching from the back lets a repeated option override earlier ones: "--vp a --vp b" gives
  // "b".
  for (auto option = options.rbegin(); option != options.rend(); ++option)
    if (option->name == name) return option->value;
  return std::nullopt;
}

std::vector<std::string> CommandWords::AllOperands() const {
  std::vector<std::string> all = operands;
  all.insert(all.end(), after_separator.begin(), after_separator.end());
  return all;
}

// A digit after the dash always makes an operand, so a digit cannot serve as a short option. The
// cast is needed because isdigit is undefined for negative char values.
static bool IsOperand(std::string_view word) {
  return word.size() < 2 || word[0] != '-' || std::isdigit(static_cast<unsigned char>(word[1]));
}

static const OptionRule* FindLong(std::span<const OptionRule> rules, std::string_view name) {
  for (const OptionRule& rule : rules)
    if (name == rule.name) return &rule;
  return nullptr;
}

static const OptionRule* FindShort(std::span<const OptionRule> rules, char name) {
  for (const OptionRule& rule : rules)
    if (rule.short_name != 0 && rule.short_name == name) return &rule;
  return nullptr;
}

std::optional<CommandWords> SplitCommandWords(int argc, const char* const* argv,
                                              std::span<const OptionRule> rules, std::string& error) {
  CommandWords words;
  for (int at = 1; at < argc; ++at) {
    const std::string_view word = argv[at];
    if (words.separated) {
      words.after_separator.emplace_back(word);
      continue;
    }
    // Must come before the option handling, which would otherwise look up a long option with an
    // empty name.
    if (word == "--") {
      words.separated = true;
      continue;
    }
    if (IsOperand(word)) {
      words.operands.emplace_back(word);
      continue;
    }
    const OptionRule* rule = nullptr;
    std::optional<std::string> value;
    if (word.starts_with("--")) {
      const std::string_view body = word.substr(2);
      const std::size_t equals = body.find('=');
      rule = FindLong(rules, body.substr(0, equals));
      // The first '=' splits, so "--vp=a=b" has the value "a=b". "--vp=" sets an empty value,
      // which still counts as given, so the next word is not taken.
      if (equals != std::string_view::npos) value = std::string(body.substr(equals + 1));
    } else {
      rule = FindShort(rules, word[1]);
      // The rest of the word is the value, so short options cannot be bundled: "-hx" is -h with
      // the value "x" and is refused below.
      if (word.size() > 2) value = std::string(word.substr(2));
    }
    if (rule == nullptr) {
      error = "unknown option '" + std::string(word) + "'";
      return std::nullopt;
    }
    if (!rule->takes_value && value) {
      error = "option --" + std::string(rule->name) + " takes no value";
      return std::nullopt;
    }
    if (rule->takes_value && !value) {
      if (at + 1 == argc) {
        error = "option --" + std::string(rule->name) + " needs a value";
        return std::nullopt;
      }
      // The next word is taken as it stands, even if it begins with a dash or is "--"; ++at keeps
      // the loop from reading it again.
      value = argv[++at];
    }
    words.options.push_back({rule->name, value.value_or("")});
  }
  return words;
}

int UsageError(const char* program, const std::string& error) {
  std::fprintf(stderr, "%s: %s (see %s --help)\n", program, error.c_str(), program);
  return 2;
}

int PrintVersion(const char* program) {
  std::printf("%s %s\n", program, kBiDiVersion);
  return 0;
}
