// The simulated device library's call log, as a test reads it: one line per
// entry-point call, the entry point's name first.
#ifndef BIDI_TESTS_SUPPORT_SIM_CALL_LOG_H
#define BIDI_TESTS_SUPPORT_SIM_CALL_LOG_H

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace bidi::test {

/// The entry-point names of the log at \p log, in call order.
std::vector<std::string> LoggedCalls(const std::filesystem::path& log);
/// How many lines of the log at \p log record \p call: an entry point's
/// name, optionally followed by the first of its logged arguments
/// ("VXServerGetFeaturesList Doomed").
std::size_t CountCalls(const std::filesystem::path& log, std::string_view call);

}  // namespace bidi::test

#endif  // BIDI_TESTS_SUPPORT_SIM_CALL_LOG_H
