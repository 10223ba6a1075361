// Command lines as people expect them: options before or after operands,
// "--value" or "--name=value", "-j4" or "-j 4", and "--" ending options.
#ifndef BIDI_TOOLS_COMMON_COMMAND_WORDS_H
#define BIDI_TOOLS_COMMON_COMMAND_WORDS_H

#include <optional>
#include <span>
#include <string>
#include <vector>

struct OptionRule {
  const char* name;         ///< long name without "--"
  char short_name;          ///< 0 for none
  bool takes_value;
};

struct CommandWords {
  struct Option {
    std::string name;  ///< the long name
    std::string value;
  };
  std::vector<Option> options;               ///< in command-line order
  std::vector<std::string> operands;         ///< before the first "--"
  bool separated = false;                    ///< a "--" was given
  std::vector<std::string> after_separator;  ///< every word after the first "--", as written

  bool Has(const char* name) const;
  /// The value of the last \p name given; nullopt when absent.
  std::optional<std::string> Value(const char* name) const;
  /// operands followed by after_separator.
  std::vector<std::string> AllOperands() const;
};

/// Splits argv (argv[0] skipped). A word "-" or one like a negative number
/// ("-5") is an operand. nullopt with \p error for an unknown option, a
/// missing value or a value given to an option that takes none.
std::optional<CommandWords> SplitCommandWords(int argc, const char* const* argv,
                                              std::span<const OptionRule> rules, std::string& error);

/// "PROGRAM: ERROR (see PROGRAM --help)" on stderr; returns 2, the usage exit status.
int UsageError(const char* program, const std::string& error);
/// "PROGRAM VERSION" on stdout; returns 0.
int PrintVersion(const char* program);

/// The version of the whole project.
extern const char kBiDiVersion[];

#endif  // BIDI_TOOLS_COMMON_COMMAND_WORDS_H
