// The client binding: a pool of bound connections, calls on them, disconnecting.
#include "rpc/client.h"

namespace rpc {

// Idle connections kept for later calls; more are closed.
static constexpr size_t kMaxIdle = 8;

Client::Client(std::string endpoint, const SyntaxId& interface)
    : endpoint_text_(std::move(endpoint)), interface_(interface) {}

Client::~Client() = default;

Status Client::Call(uint16_t opnum, std::span<const std::byte> in, std::vector<std::byte>& out) {
  out.clear();
  // Each pooled connection the server closed meanwhile takes one more turn;
  // a connection opened for the call ends the loop either way.
  for (size_t turn = 0; turn <= kMaxIdle; ++turn) {
    std::unique_ptr<ClientConnection> connection;
    bool pooled = false;
    if (Status status = Take(connection, pooled); status != Status::kOk) return status;
    Status status = connection->Call(opnum, in, out);
    if (!connection->Failed()) {
      Give(std::move(connection));
      return status;
    }
    if (!pooled || !connection->SentNothing()) return status;
  }
  return Status::kCallFailed;
}

Status Client::Take(std::unique_ptr<ClientConnection>& connection, bool& pooled) {
  uint32_t group;
  {
    platform::CheckedLock lock(mutex_);
    while (!idle_.empty()) {
      connection = std::move(idle_.back());
      idle_.pop_back();
      pooled = true;
      if (!connection->Broken()) return Status::kOk;
      connection.reset();  // the server went away or dropped it
    }
    pooled = false;
    group = group_;
  }
  Endpoint endpoint;
  if (Status status = ParseEndpoint(endpoint_text_, endpoint); status != Status::kOk)
    return status;
  if (group != 0) {
    Status status = ClientConnection::Open(endpoint, interface_, group, connection);
    // Anything but "unknown group" (the server restarted) is the answer.
    if (status != Status::kAccessDenied) return status;
  }
  // Groups are started one at a time, each thread looking again first, so
  // that calls made at once all join the group the first of them started: a
  // handle is known only in its own group.
  platform::CheckedLock starting(start_mutex_);
  uint32_t assigned;
  {
    platform::CheckedLock lock(mutex_);
    assigned = group_ == group ? 0 : group_;
  }
  Status status = ClientConnection::Open(endpoint, interface_, assigned, connection);
  if (status == Status::kAccessDenied && assigned != 0) {
    assigned = 0;
    status = ClientConnection::Open(endpoint, interface_, assigned, connection);
  }
  if (status != Status::kOk) return status;
  platform::CheckedLock lock(mutex_);
  group_ = assigned;
  return Status::kOk;
}

void Client::Give(std::unique_ptr<ClientConnection> connection) {
  platform::CheckedLock lock(mutex_);
  if (idle_.size() < kMaxIdle) idle_.push_back(std::move(connection));
}

void Client::Disconnect() {
  platform::CheckedLock lock(mutex_);
  idle_.clear();
}

}  // namespace rpc
