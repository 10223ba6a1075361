// RawServer: the baseline the benchmarks measure against, a plain Unix-socket
// server in the runtime directory that hands every accepted connection to
// its own thread running the given routine.
#ifndef BIDI_BENCH_RAW_SERVER_H
#define BIDI_BENCH_RAW_SERVER_H

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "platform/socket.h"

class RawServer {
 public:
  /// Listens on \p endpoint; \p serve runs once per connection with its fd.
  /// path() is empty when listening failed.
  RawServer(const char* endpoint, std::function<void(int fd)> serve);
  /// Stops accepting, waits for every connection's thread, removes the socket.
  ~RawServer();
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  platform::UniqueFd listener_;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
};

#endif  // BIDI_BENCH_RAW_SERVER_H
