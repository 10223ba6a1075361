// Documents for the entry-record tests, parsed from PPD text by the real
// parser (through a scratch file) and grouped into entries.
#ifndef BIDI_TESTS_PPD_ENTRY_TEST_DOCUMENT_H
#define BIDI_TESTS_PPD_ENTRY_TEST_DOCUMENT_H

#include <memory>
#include <string>

#include "ppd/ppd_settings.h"

namespace bidi::test {

/// \p text parsed and grouped; the test fails when the parse does.
std::unique_ptr<PPDParser::CPPDSettings> ParseDocument(const std::string& text);

}  // namespace bidi::test

#endif  // BIDI_TESTS_PPD_ENTRY_TEST_DOCUMENT_H
