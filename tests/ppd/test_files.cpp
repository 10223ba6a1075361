// Readable UTF-16 test texts and the PPD fixtures folder.
#include "test_files.h"

#include "support/source_tree.h"

namespace bidi::test {

std::string Narrow(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      out += "\\u" + std::to_string(static_cast<unsigned>(c));
    }
  }
  return out;
}

std::filesystem::path FixtureDir() { return bidi::test::SourcePath("tests/fixtures/ppd"); }

}  // namespace bidi::test
