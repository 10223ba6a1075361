// Why a configuration could not be built from its PPD.
#ifndef BIDI_CONFIG_BUILD_ERROR_H
#define BIDI_CONFIG_BUILD_ERROR_H

enum class BuildError {
  kNone,
  kInvalid,         ///< no PPD path or no cache plug-in
  kParse,           ///< the PPD does not parse (the document's ParseError says why)
  kNoStatement,     ///< the PPD is missing, unreadable or empty
  kResource,        ///< the extension resource does not parse
  kNoLanguage,      ///< the document names no language
  kKeyBlocks,       ///< an entry block does not check out
  kConstraints,     ///< no constraint block could be built
  kTooManyStrings,  ///< a block would name a string beyond its 16-bit field
};

/// Short English text of \p error, for tools.
const char* BuildErrorText(BuildError error);

#endif  // BIDI_CONFIG_BUILD_ERROR_H
