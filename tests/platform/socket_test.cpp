// Receiving on a socket bounded by its own receive time-out.
#include "platform/socket.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cstddef>

namespace platform {
namespace {

struct SocketPair {
  SocketPair() {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    ours.reset(fds[0]);
    theirs.reset(fds[1]);
  }
  UniqueFd ours, theirs;
};

TEST(SocketReceiveTimeout, BoundsTheWaitAndLetsDataAndShutdownThrough) {
  // 0 must not turn into "no bound", which SO_RCVTIMEO means by a zero time.
  for (int timeout_ms : {0, 1, 20}) {
    SCOPED_TRACE(timeout_ms);
    SocketPair pair;
    ASSERT_TRUE(SetReceiveTimeout(pair.ours.get(), timeout_ms).ok());
    std::byte buffer[8];
    std::size_t received = 0;
    EXPECT_EQ(Receive(pair.ours.get(), buffer, kWaitForever, received), ReceiveStatus::kTimeout);

    const std::byte sent[3] = {std::byte{1}, std::byte{2}, std::byte{3}};
    ASSERT_TRUE(SendAll(pair.theirs.get(), sent, kWaitForever).ok());
    ASSERT_EQ(Receive(pair.ours.get(), buffer, kWaitForever, received), ReceiveStatus::kData);
    EXPECT_EQ(received, sizeof sent);
    EXPECT_EQ(buffer[2], std::byte{3});

    // Without a bound, a shutdown still ends the wait.
    ASSERT_TRUE(SetReceiveTimeout(pair.ours.get(), kWaitForever).ok());
    ShutdownReceive(pair.ours.get());
    EXPECT_EQ(Receive(pair.ours.get(), buffer, kWaitForever, received), ReceiveStatus::kClosed);
  }
}

TEST(SocketReceiveTimeout, RefusedForWhatIsNoSocket) {
  EXPECT_FALSE(SetReceiveTimeout(-1, 10).ok());
}

}  // namespace
}  // namespace platform
