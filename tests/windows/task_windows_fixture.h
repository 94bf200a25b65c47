// The main controller on the local workspace server with its hub, and task
// windows opened through it as top-level windows of this process, offscreen.
#pragma once

#include <QLineEdit>
#include <map>

#include "app/windows/main_task_window_hub.h"
#include "app/windows/task_window_host.h"
#include "app_main/start_arguments.h"
#include "tests/presentation/features/task_detail/task_detail_fixture.h"

namespace dravel::test {

class TaskWindowsFixture : public DetailFixture {
 protected:
  void SetUp() override {
    DetailFixture::SetUp();
    signIn();
    makeHub(*controller);
  }
  void TearDown() override {
    closeWindows();
    hub.reset();
    DetailFixture::TearDown();
  }

  void makeHub(DravelController& main) {
    MainTaskWindowHubOptions options;
    options.clock = &clock;
    options.createWindow = [this](const QStringList& arguments) {
      const auto start = parseTaskWindowStart(arguments);
      if (!start) return false;
      ++created;
      auto* window = new QWidget;
      window->setAttribute(Qt::WA_DeleteOnClose);
      window->resize(900, 640);
      DvEnvironment::attach(window).setReducedMotion(true);
      TaskWindowHostOptions hostOptions;
      hostOptions.mirror.clock = &clock;
      hostOptions.writesLimitMs = writesLimitMs;
      auto* host = new TaskWindowHost(window, start->windowId, start->taskId, start->demo, hostOptions);
      hosts[start->windowId] = host;
      startCaught(host->start(), "task window in a test");
      return true;
    };
    hub = std::make_unique<MainTaskWindowHub>(main, std::move(options));
  }

  void closeWindows() {
    for (auto& [id, host] : hosts)
      if (host) delete host->window();
    hosts.clear();
  }

  // Opens the task's window through the hub and waits for its detail.
  TaskWindowHost* open(const QString& taskId) {
    const bool opened = await(hub->openTaskWindow(taskId));
    EXPECT_TRUE(opened);
    TaskWindowHost* found = nullptr;
    EXPECT_TRUE(waitUntil([&] {
      for (auto& [id, host] : hosts)
        if (host && host->mirror().ownTaskId == taskId && host->detailRoute()) found = host;
      return found != nullptr;
    }));
    settle();
    return found;
  }

  [[nodiscard]] static TaskDetail* detailOf(TaskWindowHost* host) {
    return host->detailRoute() ? qobject_cast<TaskDetail*>(host->detailRoute()->card()) : nullptr;
  }

  // Runs the loop and moves the clock a little at a time until `done`.
  bool pump(const std::function<bool()>& done, std::int64_t stepMs = 50) {
    return waitUntil([&] {
      if (done()) return true;
      clock.advance(stepMs);
      QCoreApplication::processEvents();
      return done();
    });
  }

  std::unique_ptr<MainTaskWindowHub> hub;
  std::map<QString, QPointer<TaskWindowHost>> hosts;
  int created = 0;
  std::int64_t writesLimitMs = 6000;
};

}  // namespace dravel::test
