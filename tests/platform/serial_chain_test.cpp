#include <gtest/gtest.h>

#include <stdexcept>

#include "app/platform/clock.h"
#include "app/platform/serial_chain.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

TEST(SerialChain, StepsRunOneAtATimeInCallOrderAndFailuresStayWithTheirCaller) {
  SerialChain chain;
  std::vector<std::string> log;
  auto step = [&](std::string name, std::int64_t delayMs, bool fail) {
    return chain.run([&log, name, delayMs, fail]() -> QCoro::Task<int> {
      log.push_back(name + "+");
      co_await SystemClock::instance().sleep(delayMs);
      log.push_back(name + "-");
      if (fail) throw std::runtime_error(name);
      co_return static_cast<int>(name.size());
    });
  };
  auto a = step("a", 30, false);
  auto b = step("bb", 0, true);
  auto c = step("ccc", 5, false);
  EXPECT_EQ(test::await(std::move(a)), 1);
  EXPECT_THROW(test::await(std::move(b)), std::runtime_error);
  EXPECT_EQ(test::await(std::move(c)), 3);
  EXPECT_EQ(log, (std::vector<std::string>{"a+", "a-", "bb+", "bb-", "ccc+", "ccc-"}));
  EXPECT_FALSE(chain.busy());
}

}  // namespace
}  // namespace dravel
