// Lookup of keyword rows by keyword text, over a hash index of the keyword
// table built once per process.
#ifndef BIDI_PPD_STMT_INFO_H
#define BIDI_PPD_STMT_INFO_H

#include <string_view>

#include "ppd/keyword_table.h"
#include "ppd/ppd_statement.h"

namespace PPDParser {

/// Stateless. Thread-safe: the first lookup in the process builds the index
/// (once, whatever the number of threads); every lookup is a hash probe.
/// Keywords compare ASCII case-insensitively (A-Z as a-z, nothing else folded).
class CPPDStmtInfo {
 public:
  ~CPPDStmtInfo() = default;

  /// The row of `keyword` (with its *), or null when it is not in the table.
  static const KeywordInfo* GetInfo(std::u16string_view keyword);
  /// The row of the statement's keyword as written, or null.
  static const KeywordInfo* GetInfo(const PPDStatement& statement);
};

}  // namespace PPDParser

#endif  // BIDI_PPD_STMT_INFO_H
