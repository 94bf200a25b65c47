// The workspace screen on a signed-in demo controller, with its device files
// in a temporary folder and presenters that record what the screen opens.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/platform/external_actions.h"
#include "app/presentation/workspace/workspace_screen.h"
#include "app/presentation/workspace/workspace_tab_session.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_motion.h"
#include "tests/presentation/workspace/workspace_device_files.h"
#include "tests/support/test_support.h"

namespace dravel::test {

// What the screen asked the dialogs of other screens to show, in order:
// "task:<id>", "task-with-tab:<id>", "document:<id>", "quick:<query>", "form".
class RecordedOpens {
 public:
  [[nodiscard]] WorkspacePresenters presenters(bool withQuickOpen = true) {
    WorkspacePresenters made;
    made.showTask = [this](QWidget*, const TaskItem& task, std::function<void(const TaskItem&)> openInTab) {
      opened << (openInTab ? QStringLiteral("task-with-tab:") : QStringLiteral("task:")) + task.id;
    };
    made.showDocument = [this](QWidget*, const TaskDocument& document,
                               std::function<void(const TaskDocument&)>) {
      opened << QStringLiteral("document:") + document.id;
    };
    made.createTask = [this](QWidget*, TaskFormPresets,
                             std::function<void(const TaskItem&)>) -> QCoro::Task<> {
      opened << QStringLiteral("form");
      co_return;
    };
    if (withQuickOpen) {
      made.openQuick = [this](QWidget*, const QString& query) { opened << QStringLiteral("quick:") + query; };
    }
    return made;
  }
  QStringList opened;
};

class WorkspaceScreenFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    DvMotion::setClock(&clock);
    controller = std::make_unique<DravelController>(std::make_shared<FixtureDravelRepository>(clock),
                                                    DravelControllerOptions{.clock = &clock});
    await(controller->login(QStringLiteral("demo@example.com"), QStringLiteral("demo")));
    ASSERT_EQ(controller->phase, DravelPhase::ready);
    ASSERT_FALSE(controller->tasks.empty());
  }
  void TearDown() override {
    screen.reset();
    controller.reset();
    DvMotion::setClock(nullptr);
  }

  void open(int width = 1280, bool withQuickOpen = true) {
    screen = std::make_unique<WorkspaceScreen>(*controller, false, externalActions,
                                               recorded.presenters(withQuickOpen), deviceFiles.services());
    DvEnvironment::of(screen.get()).setReducedMotion(true);
    screen->resize(width, kHeight);
    screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    settle();
  }
  void resizeTo(int width) {
    screen->resize(width, kHeight);
    settle();
  }
  // Lets the pending rebuilds and after-frame steps run.
  static void settle() {
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
  }

  template <typename T = QWidget>
  [[nodiscard]] T* find(const QString& key) const {
    return screen->findChild<T*>(key);
  }
  [[nodiscard]] bool shown(const QString& key) const {
    QWidget* widget = find(key);
    return widget && widget->isVisibleTo(screen.get());
  }
  [[nodiscard]] WorkspaceTabSession& session() const { return screen->session(); }
  [[nodiscard]] WorkspaceViewFields& fields() const { return session().fields(); }
  [[nodiscard]] const TaskItem& task(std::size_t i = 0) const { return controller->tasks[i]; }

  static constexpr int kHeight = 800;
  ManualClock clock;
  WorkspaceDeviceFiles deviceFiles;
  ExternalActions externalActions;
  RecordedOpens recorded;
  std::unique_ptr<DravelController> controller;
  std::unique_ptr<WorkspaceScreen> screen;
};

}  // namespace dravel::test
