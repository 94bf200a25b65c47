#include "tests/support/crash_report.h"

#include <execinfo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace dravel::test {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Written by the listener, read by the handler, which allocates nothing.
std::array<char, 512> running = {};
volatile std::sig_atomic_t ended = 0;

void say(const char* text) { (void)!::write(STDERR_FILENO, text, std::strlen(text)); }

void report(int signal) {
  say("\n*** crashed (signal ");
  say(signal == SIGSEGV ? "SEGV" : signal == SIGBUS ? "BUS" : signal == SIGABRT ? "ABRT" : "FPE");
  say(ended != 0 ? ") after the tests ended; the last test was " : ") in test ");
  say(running.data());
  say("\n");
  std::array<void*, 64> frames{};
  const int depth = ::backtrace(frames.data(), static_cast<int>(frames.size()));
  ::backtrace_symbols_fd(frames.data(), depth, STDERR_FILENO);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

class RunningTest final : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo& info) override {
    std::snprintf(running.data(), running.size(), "%s.%s", info.test_suite_name(), info.name());
  }
  void OnTestProgramEnd(const ::testing::UnitTest&) override { ended = 1; }
};

}  // namespace

void installCrashReport() {
  if (kSanitized) return;
  // backtrace() loads its unwinder on first use: not inside the handler.
  std::array<void*, 1> warm{};
  (void)::backtrace(warm.data(), 1);
  std::snprintf(running.data(), running.size(), "(none yet)");
  ::testing::UnitTest::GetInstance()->listeners().Append(new RunningTest);
  for (const int signal : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE}) std::signal(signal, report);
}

}  // namespace dravel::test
