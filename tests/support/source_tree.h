// Where the tests find the source tree's fixtures and the programs built
// beside them: the directories ctest names in BIDI_SOURCE_DIR and
// BIDI_BINARY_DIR (the current directory when run by hand without them).
#ifndef BIDI_TESTS_SUPPORT_SOURCE_TREE_H
#define BIDI_TESTS_SUPPORT_SOURCE_TREE_H

#include <filesystem>
#include <string_view>

namespace bidi::test {

/// \p relative inside the source tree, e.g. "tests/fixtures/sim/printer.ppd".
std::filesystem::path SourcePath(std::string_view relative);
/// \p relative inside the build tree.
std::filesystem::path BuildPath(std::string_view relative);

}  // namespace bidi::test

#endif  // BIDI_TESTS_SUPPORT_SOURCE_TREE_H
