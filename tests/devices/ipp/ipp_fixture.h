// The loopback IPP printer of ipp_fixture.sh, started once per test program
// and stopped at its end. Test programs that use it are kept apart by a lock
// file: the system bus and avahi are machine-wide.
#ifndef TESTS_DEVICES_IPP_IPP_FIXTURE_H
#define TESTS_DEVICES_IPP_IPP_FIXTURE_H

#include <cstdint>
#include <string>

namespace bidi::test {

class IppFixture {
 public:
  /// Starts the fixture; on failure error() says why.
  IppFixture();
  /// Stops what the start started, by PID.
  ~IppFixture();
  IppFixture(const IppFixture&) = delete;
  IppFixture& operator=(const IppFixture&) = delete;

  bool running() const { return !uri_.empty(); }
  const std::string& error() const { return error_; }
  /// e.g. "ipp://127.0.0.1:40123/ipp/print"
  const std::string& uri() const { return uri_; }
  std::uint16_t port() const { return port_; }
  /// The service name the printer registers with avahi.
  std::string name() const { return "BiDi Fixture-" + std::to_string(port_); }
  /// Submits the printer's /media form with \p query; false on failure.
  bool SetMedia(const std::string& query) const;

 private:
  int Script(const std::string& command, const std::string& extra = "") const;

  int lock_fd_ = -1;
  std::string uri_;
  std::uint16_t port_ = 0;
  std::string error_;
};

}  // namespace bidi::test

#endif  // TESTS_DEVICES_IPP_IPP_FIXTURE_H
