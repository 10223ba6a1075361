// Scratch files and fixtures of the PPD tests, and their UTF-16 texts made
// readable in failure messages.
#ifndef BIDI_TESTS_PPD_TEST_FILES_H
#define BIDI_TESTS_PPD_TEST_FILES_H

#include <filesystem>
#include <string>
#include <string_view>

#include "support/scratch_dir.h"

namespace bidi::test {

using bidi::test::ScratchDir;
using bidi::test::Wide;

/// `text` (ASCII or UTF-16 test text) as UTF-8 for failure messages.
std::string Narrow(std::u16string_view text);

/// The source tree's tests/fixtures/ppd directory.
std::filesystem::path FixtureDir();

}  // namespace bidi::test

#endif  // BIDI_TESTS_PPD_TEST_FILES_H
