// The keyword index is built by whichever thread looks up first; many
// threads doing so at once must all see the finished index.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ppd/stmt_info.h"

namespace PPDParser {
namespace {

TEST(KeywordIndex, FirstLookupsFromManyThreadsAgree) {
  std::atomic<bool> go{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      while (!go.load()) std::this_thread::yield();
      for (const KeywordInfo& row : KeywordTable()) {
        if (CPPDStmtInfo::GetInfo(row.pszKeyword) != &row) ++wrong;
      }
    });
  }
  go = true;
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace PPDParser
