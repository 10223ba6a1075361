// Runs one body on several threads at once, for the mutual-exclusion tests.
#ifndef BIDI_TESTS_FOUNDATION_CONTENTION_H
#define BIDI_TESTS_FOUNDATION_CONTENTION_H

#include <thread>
#include <vector>

namespace bidi::test {

/// Runs \p body \p rounds times on each of \p threads threads; returns when all end.
template <typename Body>
void RunContended(int threads, int rounds, Body body) {
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t) {
    running.emplace_back([&body, rounds] {
      for (int i = 0; i < rounds; ++i) body();
    });
  }
  for (std::thread& thread : running) thread.join();
}

}  // namespace bidi::test

#endif  // BIDI_TESTS_FOUNDATION_CONTENTION_H
