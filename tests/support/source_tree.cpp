// The source and build trees as ctest names them to the tests.
#include "support/source_tree.h"

#include <cstdlib>

namespace bidi::test {

static std::filesystem::path Tree(const char* variable, std::string_view relative) {
  const char* root = std::getenv(variable);
  return std::filesystem::path(root != nullptr ? root : ".") / relative;
}

std::filesystem::path SourcePath(std::string_view relative) { return Tree("BIDI_SOURCE_DIR", relative); }

std::filesystem::path BuildPath(std::string_view relative) { return Tree("BIDI_BINARY_DIR", relative); }

}  // namespace bidi::test
