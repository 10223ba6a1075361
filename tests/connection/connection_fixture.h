// A scratch directory with a private runtime directory, a server object as
// the connections' host (without a device library unless a test loads the
// simulated one) and copies of printer descriptions, whose cache files are
// written beside them.
#ifndef TESTS_CONNECTION_CONNECTION_FIXTURE_H
#define TESTS_CONNECTION_CONNECTION_FIXTURE_H

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "server/bidi_server.h"
#include "support/scratch_dir.h"

namespace bidi::test {

class ConnectionFixture : public ::testing::Test {
 protected:
  ConnectionFixture();
  ~ConnectionFixture() override;

  /// The host, created on first use with \p library_path (null: none).
  CBiDiServer& host(const char16_t* library_path = nullptr);
  const std::string& dir() const { return dir_; }
  /// Copies tests/fixtures/\p relative into the scratch directory; its path.
  std::u16string CopyFixturePPD(const std::string& relative);
  /// Writes \p text to dir()/\p name; its path.
  std::string WriteFile(const std::string& name, const std::string& text);
  /// The host on a private copy of the simulated library reading \p config,
  /// its calls logged.
  CBiDiServer& SimHost(const std::string& config);
  /// The entry-point names of the call log, in call order.
  std::vector<std::string> CallLog() const;
  int CallsOf(const std::string& entry) const;

 private:
  bidi::test::ScratchDir scratch_;
  std::string dir_;  // scratch_'s path ending in '/'
  // Goes before the directory holding its library copy and runtime directory.
  std::unique_ptr<CBiDiServer> host_;
  int copies_ = 0;
};

}  // namespace bidi::test

#endif  // TESTS_CONNECTION_CONNECTION_FIXTURE_H
