// Mutexes and events: ownership, time-outs, contention and states.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/event.h"
#include "platform/mutex.h"
#include "platform/thread.h"

namespace platform {
namespace {

using std::chrono::milliseconds;

// Runs \p body on another thread and returns its result.
template <class F>
auto OnOtherThread(F body) {
  decltype(body()) result{};
  // The join comes before the return, so result is completely written when it is read, and
  // references captured by the body stay valid while it runs.
  std::thread([&] { result = body(); }).join();
  return result;
}

TEST(Mutex, RecursiveOwnerCounting) {
  Mutex mutex;
  ASSERT_EQ(mutex.Lock(), WaitResult::kAcquired);
  // The owner may lock again without blocking, even with a zero time-out. The count is now 2, and
  // each Lock needs its own Unlock before others can get in.
  ASSERT_EQ(mutex.Lock(milliseconds(0)), WaitResult::kAcquired);
  EXPECT_TRUE(mutex.HeldByCurrentThread());
  EXPECT_TRUE(mutex.Unlock());
  // Still held once: another thread cannot take it.
  EXPECT_EQ(OnOtherThread([&] { return mutex.Lock(milliseconds(0)); }), WaitResult::kTimeout);
  EXPECT_TRUE(mutex.Unlock());
  EXPECT_FALSE(mutex.HeldByCurrentThread());
  EXPECT_FALSE(mutex.Unlock());  // free: harmless failure
  // Lock and Unlock must run on the same thread, because only the owner can release. The result is
  // true only if both succeed.
  EXPECT_EQ(OnOtherThread([&] {
              WaitResult r = mutex.Lock(milliseconds(0));
              return r == WaitResult::kAcquired && mutex.Unlock();
            }),
            true);
}

TEST(Mutex, ReleaseByNonOwnerFailsHarmlessly) {
  Mutex mutex;
  ASSERT_EQ(mutex.Lock(), WaitResult::kAcquired);
  EXPECT_FALSE(OnOtherThread([&] { return mutex.Unlock(); }));
  // The refused release must leave the ownership as it was, and the owner's own Unlock below still
  // succeeds.
  EXPECT_TRUE(mutex.HeldByCurrentThread());
  EXPECT_TRUE(mutex.Unlock());
}

TEST(Mutex, TimeoutsWhileHeldElsewhere) {
  Mutex mutex;
  ASSERT_EQ(mutex.Lock(), WaitResult::kAcquired);
  // A negative time-out ends as a time-out just like zero; it does not mean waiting forever. The
  // 30 ms case goes through a real wait.
  for (milliseconds timeout : {milliseconds(0), milliseconds(-5), milliseconds(30)}) {
    EXPECT_EQ(OnOtherThread([&] { return mutex.Lock(timeout); }), WaitResult::kTimeout);
  }
  // An infinite wait returns once the owner releases.
  Event waiting(ResetPolicy::kManual, InitialState::kNotSignaled);
  std::atomic<bool> acquired{false};
  std::thread waiter([&] {
    waiting.Set();
    acquired = mutex.Lock(kInfinite) == WaitResult::kAcquired;
    // The waiter has to release the mutex itself, since it became the owner.
    EXPECT_TRUE(mutex.Unlock());
  });
  // This shows that the waiter has started, not that it is already blocked in Lock. If the owner
  // releases first, the waiter finds a free mutex and the result is the same.
  ASSERT_EQ(waiting.Wait(), WaitResult::kAcquired);
  EXPECT_TRUE(mutex.Unlock());
  waiter.join();
  EXPECT_TRUE(acquired);
}

TEST(Mutex, ExcludesUnderContention) {
  Mutex mutex;
  // This is deliberately a plain integer: four threads add 1000 each, and an update lost through
  // overlapping increments would leave less than 4000.
  int counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(mutex.Lock(), WaitResult::kAcquired);
        ++counter;
        ASSERT_TRUE(mutex.Unlock());
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(counter, 4000);
}

// Each row sets up an event and polls it twice. A manual event answers the same both times, while
// an automatic one is used up by the first successful wait, so kAcquired is followed by kTimeout.
TEST(Event, StateTable) {
  struct Case {
    ResetPolicy policy;
    InitialState initial;
    bool set;
    bool reset;
    WaitResult first;
    WaitResult second;
  };
  const Case cases[] = {
      {ResetPolicy::kManual, InitialState::kNotSignaled, false, false, WaitResult::kTimeout,
       WaitResult::kTimeout},
      {ResetPolicy::kManual, InitialState::kSignaled, false, false, WaitResult::kAcquired,
       WaitResult::kAcquired},
      {ResetPolicy::kManual, InitialState::kNotSignaled, true, false, WaitResult::kAcquired,
       WaitResult::kAcquired},
      {ResetPolicy::kManual, InitialState::kSignaled, false, true, WaitResult::kTimeout,
       WaitResult::kTimeout},
      {ResetPolicy::kAutomatic, InitialState::kNotSignaled, false, false, WaitResult::kTimeout,
       WaitResult::kTimeout},
      {ResetPolicy::kAutomatic, InitialState::kSignaled, false, false, WaitResult::kAcquired,
       WaitResult::kTimeout},
      {ResetPolicy::kAutomatic, InitialState::kNotSignaled, true, false, WaitResult::kAcquired,
       WaitResult::kTimeout},
      {ResetPolicy::kAutomatic, InitialState::kSignaled, true, true, WaitResult::kTimeout,
       WaitResult::kTimeout},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index++);
    Event event(c.policy, c.initial);
    // Set comes before Reset, so the last row, which asks for both, ends up not signaled.
    if (c.set) event.Set();
    if (c.reset) event.Reset();
    EXPECT_EQ(event.Wait(milliseconds(0)), c.first);
    // A negative time-out polls like zero, so the second look cannot block even when the event is
    // not signaled.
    EXPECT_EQ(event.Wait(milliseconds(-1)), c.second);
  }
}

TEST(Event, HugeFiniteTimeoutDoesNotOverflow) {
  Event event(ResetPolicy::kManual, InitialState::kSignaled);
  // One millisecond below kInfinite is still a finite wait. If its deadline were computed as now
  // plus the time-out without care, the sum could overflow and land in the past. The mutex below
  // gets the same value.
  EXPECT_EQ(event.Wait(kInfinite - milliseconds(1)), WaitResult::kAcquired);
  Mutex mutex;
  EXPECT_EQ(mutex.Lock(kInfinite - milliseconds(1)), WaitResult::kAcquired);
  EXPECT_TRUE(mutex.Unlock());
}

TEST(Event, FiniteTimeoutWaitsAtLeastItsTime) {
  Event event(ResetPolicy::kAutomatic, InitialState::kNotSignaled);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(event.Wait(milliseconds(50)), WaitResult::kTimeout);
  // Only the lower limit is checked, because a busy machine may wake the thread late. The steady
  // clock does not jump when the system time is changed.
  EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(50));
}

// Counts how many of \p waiters threads get through one Set of \p event.
static int WakeCount(Event& event, int waiters) {
  // A thread counts itself just before it waits, so it may still be on its way into Wait when Set
  // is called. A set event stays signaled until it is reset or used up, so a late thread does not
  // miss it.
  std::atomic<int> started{0};
  std::atomic<int> woken{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < waiters; ++i) {
    threads.emplace_back([&] {
      ++started;
      // The time limit lets the threads that are not woken finish. With three waiters on an
      // automatic event, one gets through and two give up after 300 ms, so the joins return.
      if (event.Wait(milliseconds(300)) == WaitResult::kAcquired) ++woken;
    });
  }
  while (started < waiters) std::this_thread::yield();
  event.Set();
  for (std::thread& thread : threads) thread.join();
  return woken;
}

TEST(Event, ManualWakesAllAutoWakesOne) {
  Event manual(ResetPolicy::kManual, InitialState::kNotSignaled);
  EXPECT_EQ(WakeCount(manual, 3), 3);
  Event automatic(ResetPolicy::kAutomatic, InitialState::kNotSignaled);
  EXPECT_EQ(WakeCount(automatic, 3), 1);
}

TEST(Event, InfiniteWaitReturnsOnSet) {
  Event event(ResetPolicy::kAutomatic, InitialState::kNotSignaled);
  // Set may run before the wait begins. The signal is kept until a wait uses it, so the infinite
  // wait ends in either order.
  std::thread setter([&] { event.Set(); });
  EXPECT_EQ(event.Wait(kInfinite), WaitResult::kAcquired);
  setter.join();
}

TEST(Thread, ReportsRunningAndExitCode) {
  Event go(ResetPolicy::kManual, InitialState::kNotSignaled);
  Result<std::unique_ptr<Thread>> thread = Thread::Start("exit code", [&] {
    // The body stays here until go is set, so the checks for a running thread without an exit code
    // do not depend on timing.
    EXPECT_EQ(go.Wait(), WaitResult::kAcquired);
    return std::uint32_t{42};
  });
  ASSERT_TRUE(thread.ok());
  EXPECT_TRUE((*thread)->IsRunning());
  EXPECT_EQ((*thread)->ExitCode(), std::nullopt);
  go.Set();
  // Join returns the value of the body, and ExitCode still reports it afterwards.
  EXPECT_EQ((*thread)->Join(), 42u);
  EXPECT_FALSE((*thread)->IsRunning());
  EXPECT_EQ((*thread)->ExitCode(), std::optional<std::uint32_t>(42));
}

// A thousand open connections each keep a worker: their stacks must stay small.
TEST(Thread, RunsOnTheSmallStack) {
  Result<std::unique_ptr<Thread>> thread = Thread::Start("small stack", [] {
    pthread_attr_t attributes;
    std::size_t size = 0;
    if (::pthread_getattr_np(::pthread_self(), &attributes) == 0) {
      ::pthread_attr_getstacksize(&attributes, &size);
      ::pthread_attr_destroy(&attributes);
    }
    // The stack size travels back as the exit code. If the attributes cannot be read it stays 0
    // and fails the lower limit below.
    return static_cast<std::uint32_t>(size);
  });
  ASSERT_TRUE(thread.ok());
  // A sanitizer's runtime may add room of its own; the 8 MiB default must
  // still be far off.
  const std::uint32_t size = (*thread)->Join();
  EXPECT_GE(size, kThreadStackSize);
  // The limit is 2 * 1048576 = 2097152 bytes, a quarter of the 8 MiB default.
  EXPECT_LT(size, 2u << 20);
}

// A throwing body ends its own thread only, with one line naming it.
TEST(Thread, ExceptionEndsTheThreadWithItsNameLogged) {
  // The two cases differ in what is thrown. A standard exception has a message, which follows the
  // colon in the line, while a thrown integer has none and the line ends without one.
  const struct {
    const char* name;
    std::function<std::uint32_t()> body;
    const char* line;
  } cases[] = {
      {"std exception", [] () -> std::uint32_t { throw std::runtime_error("boom"); },
       "bidi: thread \"std exception\" ended by an exception: boom\n"},
      {"other", [] () -> std::uint32_t { throw 7; }, "bidi: thread \"other\" ended by an exception\n"},
  };
  for (const auto& c : cases) {
    // Capturing starts before the thread does, because the body throws at once. The text is
    // collected only after Join, when the line has been written.
    testing::internal::CaptureStderr();
    Result<std::unique_ptr<Thread>> thread = Thread::Start(c.name, c.body);
    ASSERT_TRUE(thread.ok());
    EXPECT_EQ((*thread)->Join(), Thread::kExceptionExitCode);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
  }
}

TEST(Thread, DestructorJoins) {
  std::atomic<bool> done{false};
  {
    Result<std::unique_ptr<Thread>> thread = Thread::Start("joined", [&] {
      // The delay makes an early return visible: if leaving the scope did not wait for the body,
      // done would most likely still be false at the check.
      Sleep(milliseconds(20));
      done = true;
      return std::uint32_t{0};
    });
    ASSERT_TRUE(thread.ok());
  }
  EXPECT_TRUE(done);
}

TEST(Thread, IdsDifferBetweenThreads) {
  std::uint32_t self = CurrentThreadId();
  EXPECT_NE(self, 0u);
  EXPECT_EQ(self, CurrentThreadId());
  // The calling thread is alive during the comparison, so its id cannot have been passed on to the
  // new thread.
  EXPECT_NE(OnOtherThread([] { return CurrentThreadId(); }), self);
}

TEST(Clock, SleepAndTick) {
  std::uint32_t before = TickCount();
  auto start = std::chrono::steady_clock::now();
  Sleep(milliseconds(100));
  EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(100));
  // Unsigned subtraction stays right when the counter wraps: from 4294967290 to 94 gives 100. The
  // limit of 99 allows for one tick less than the sleep.
  EXPECT_GE(static_cast<std::uint32_t>(TickCount() - before), 99u);
  // Zero and negative times have no result to check; the test only needs both calls to return.
  Sleep(milliseconds(0));
  Sleep(milliseconds(-10));
}

}  // namespace
}  // namespace platform
