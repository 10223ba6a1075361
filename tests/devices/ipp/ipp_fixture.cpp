// Starting and stopping the loopback IPP printer under its lock file.
#include "ipp_fixture.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/process.h"
#include "support/source_tree.h"

namespace bidi::test {

// Fixed, so that a run that died is cleaned up by the next one (under the lock).
static constexpr char kStateDir[] = "/run/bidi-ipp-fixture";
static constexpr char kLockPath[] = "/run/lock/bidi-ipp-fixture.lock";

static std::string ScriptPath() { return bidi::test::SourcePath("tests/devices/ipp/ipp_fixture.sh").string(); }

// Returns the script's result, or -1 if bash could not be spawned, so callers can treat anything
// but 0 as failure. An empty extra is left out instead of being passed as an empty argument.
int IppFixture::Script(const std::string& command, const std::string& extra) const {
  std::vector<std::string> arguments{ScriptPath(), command, kStateDir};
  if (!extra.empty()) arguments.push_back(extra);
  auto process = platform::Process::Spawn("/bin/bash", arguments);
  return process ? process->Wait() : -1;
}

IppFixture::IppFixture() {
  // Leaves before the lock file is opened, so the descriptor stays -1 and the destructor runs no
  // script.
  if (geteuid() != 0) {
    error_ = "the IPP fixture needs root (system bus, avahi)";
    return;
  }
  // The result is not looked at: the directory usually exists, and if it is really missing, the
  // open below fails.
  mkdir("/run/lock", 0755);
  // O_CLOEXEC keeps the descriptor out of the programs the script starts; one that outlived the
  // test with a copy would go on holding the lock.
  lock_fd_ = open(kLockPath, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  bool locked = false;
  // Polls for up to 1800 * 100 ms, about three minutes, so that another test program can finish
  // first.
  for (int i = 0; lock_fd_ >= 0 && i < 1800 && !locked; ++i) {
    locked = flock(lock_fd_, LOCK_EX | LOCK_NB) == 0;
    if (!locked) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!locked) {
    error_ = std::string("cannot lock ") + kLockPath;
    return;
  }
  if (Script("start") != 0) {
    error_ = "ipp_fixture.sh start failed (its message is above)";
    return;
  }
  std::ifstream(std::string(kStateDir) + "/uri") >> uri_;
  // A missing or unreadable port file leaves 0, which is caught below together with an empty uri.
  unsigned port = 0;
  std::ifstream(std::string(kStateDir) + "/port") >> port;
  port_ = static_cast<std::uint16_t>(port);
  if (uri_.empty() || port_ == 0) error_ = "the fixture wrote no uri or port";
}

IppFixture::~IppFixture() {
  if (lock_fd_ < 0) return;
  // Stops the printer while the lock is still held; released earlier, the next program could start
  // its own beside this one.
  Script("stop");
  close(lock_fd_);  // releases the lock
}

bool IppFixture::SetMedia(const std::string& query) const { return Script("media", query) == 0; }

}  // namespace bidi::test
