#include <gtest/gtest.h>

#include "app/ui/overlays/dv_toast.h"
#include "tests/windows/task_windows_fixture.h"

namespace dravel::test {
namespace {

using namespace task_window;

class TaskWindowCloseTest : public TaskWindowsFixture {};

TEST_F(TaskWindowCloseTest, ADirtyTagPickerKeepsTheWindowOpenAfterSixTries) {
  TaskWindowHost* host = open(taskId(1));
  ASSERT_TRUE(host);
  TaskDetail* detail = detailOf(host);
  ASSERT_TRUE(detail);
  detail->setTagsDirty(true);
  int pops = 0;
  host->detailRoute()->addPopCheck(DvPopCheck{[&] {
                                                ++pops;
                                                return true;
                                              },
                                              {}});
  EXPECT_FALSE(await(host->closeRequest()));
  EXPECT_EQ(pops, 6);
  EXPECT_FALSE(host->detailRoute()->closed());
  EXPECT_TRUE(host->window()->isVisible());
  const auto toasts = host->window()->findChildren<QWidget*>();
  const bool toastShown = std::any_of(toasts.begin(), toasts.end(), [](QWidget* w) {
    return w->isVisible() && w->findChild<QObject*>() && w->metaObject()->className() == QByteArray("dravel::DvToastCard");
  });
  EXPECT_TRUE(toastShown);
  EXPECT_EQ(hub->registeredWindows().size(), 1);

  // Once the choice is saved the same close goes through and says bye.
  detail->setTagsDirty(false);
  EXPECT_TRUE(await(host->closeRequest()));
  EXPECT_TRUE(hub->registeredWindows().isEmpty());
}

TEST_F(TaskWindowCloseTest, TheWindowsOwnCloseRunsTheCloseRequest) {
  TaskWindowHost* host = open(taskId(1));
  ASSERT_TRUE(host);
  QPointer<QWidget> window = host->window();
  window->close();
  settle();
  ASSERT_TRUE(waitUntil([&] { return !window; }));
  EXPECT_TRUE(hub->registeredWindows().isEmpty());
}

TEST_F(TaskWindowCloseTest, TheMainCloseCountsASilentWindowAsAgreeingAfterEightSeconds) {
  TaskWindowHost* host = open(taskId(1));
  ASSERT_TRUE(host);
  // A window that never answers the close.
  host->mirror().onCloseRequest = [this]() -> QCoro::Task<bool> {
    auto silence = clock.sleep(3'600'000);
    co_await std::move(silence);
    co_return false;
  };
  bool done = false;
  bool agreed = false;
  auto closing = [&]() -> QCoro::Task<> {
    agreed = co_await hub->closeAll();
    done = true;
  }();
  settle();
  clock.advance(7'999);
  settle();
  EXPECT_FALSE(done);
  clock.advance(1);
  ASSERT_TRUE(waitUntil([&] { return done; }));
  EXPECT_TRUE(agreed);
}

TEST_F(TaskWindowCloseTest, ARefusingWindowKeepsTheMainWindowOpen) {
  TaskWindowHost* agreeing = open(taskId(1));
  TaskWindowHost* refusing = open(taskId(2));
  ASSERT_TRUE(agreeing && refusing);
  QPointer<QWidget> agreeingWindow = agreeing->window();
  detailOf(refusing)->setTagsDirty(true);
  EXPECT_FALSE(await(hub->closeAll()));
  ASSERT_TRUE(waitUntil([&] { return !agreeingWindow; }));
  EXPECT_TRUE(refusing->window()->isVisible());
  EXPECT_EQ(hub->registeredWindows().size(), 1);
}

}  // namespace
}  // namespace dravel::test
