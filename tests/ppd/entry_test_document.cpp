// Parsing test documents through a scratch file.
#include "entry_test_document.h"

#include <gtest/gtest.h>

#include "support/scratch_dir.h"

namespace bidi::test {

// The scratch directory lives only for the inner block, so grouping runs after the file's scope
// has ended; a failed parse is reported but still returns a document.
std::unique_ptr<PPDParser::CPPDSettings> ParseDocument(const std::string& text) {
  auto document = std::make_unique<PPDParser::CPPDSettings>(nullptr);
  {
    const bidi::test::ScratchDir dir("bidi-entry");
    EXPECT_TRUE(document->Parse(bidi::test::Wide(dir.Write("document.ppd", text)).c_str(), nullptr));
  }
  document->BuildEntries();
  return document;
}

}  // namespace bidi::test
