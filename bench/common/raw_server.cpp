// The plain Unix-socket server the benchmarks measure against.
#include "raw_server.h"

#include <vector>

#include "platform/runtime_dir.h"

// The acceptor thread owns the connection threads and joins them before it ends, so they can
// borrow its copy of serve by reference. On failure no thread starts, which the destructor
// recognises by acceptor_ not being joinable.
RawServer::RawServer(const char* endpoint, std::function<void(int fd)> serve) {
  auto path = platform::RuntimeObjectPath(endpoint, "");
  if (!path) return;
  auto listening = platform::ListenUnix(*path);
  if (!listening) return;
  path_ = *path;
  listener_ = std::move(*listening);
  acceptor_ = std::thread([this, serve = std::move(serve)] {
    std::vector<std::thread> servers;
    for (;;) {
      auto fd = platform::Accept(listener_.get());
      if (!fd || stopping_) break;
      servers.emplace_back([fd = std::move(*fd), &serve] { serve(fd.get()); });
    }
    for (auto& t : servers) t.join();
  });
}

RawServer::~RawServer() {
  if (!acceptor_.joinable()) return;
  // Must precede the wake-up connection, or the acceptor could serve it and block again.
  stopping_ = true;
  { auto wake = platform::ConnectUnix(path_); }  // unblocks the accept
  acceptor_.join();
  platform::RemoveSocketFile(path_);
}
