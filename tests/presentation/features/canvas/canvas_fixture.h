// The workspace screen on the canvas, signed in against the local
// workspace server with the real encrypted store, and a pointer to drive it.
#pragma once

#include <gtest/gtest.h>

#include <QTest>

#include "app/platform/external_actions.h"
#include "app/presentation/features/canvas/canvas_column.h"
#include "app/presentation/features/canvas/canvas_group_card.h"
#include "app/presentation/features/canvas/canvas_task_row.h"
#include "app/presentation/features/canvas/canvas_view.h"
#include "app/presentation/workspace/workspace_screen.h"
#include "app/presentation/workspace/workspace_tab_session.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_motion.h"
#include "tests/presentation/workspace/workspace_device_files.h"
#include "tests/presentation/workspace/workspace_screen_fixture.h"
#include "tests/state/controller/controller_fixture.h"
#include "tests/ui/drag/drag_driver.h"

namespace dravel::test {

class CanvasFixture : public ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    DvMotion::setClock(&clock);
    controller = signedIn();
    ASSERT_TRUE(controller);
  }
  void TearDown() override {
    screen.reset();
    controller.reset();
    DvMotion::setClock(nullptr);
  }
  void open(int width = 1280, WorkspacePresenters presenters = {}) {
    if (!presenters.createTask) presenters = recorded.presenters();
    screen = std::make_unique<WorkspaceScreen>(*controller, false, externalActions, std::move(presenters),
                                               deviceFiles.services());
    DvEnvironment::of(screen.get()).setReducedMotion(true);
    screen->resize(width, 800);
    screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    settle();
    // The cards' last notes load one group after another; tests count what follows.
    (void)waitUntil([&] {
      for (const TaskGroup& g : controller->groups)
        if (!controller->groupLastNoteLoaded(g.id)) return false;
      return true;
    });
    settle();
    server.clearRequests();
  }
  static void settle() {
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
  }
  [[nodiscard]] CanvasView& canvas() const { return *screen->canvas(); }
  [[nodiscard]] CanvasColumnGroups& column(int index) const { return *canvas().column(index); }
  [[nodiscard]] CanvasGroupCard* card(const QString& groupId) const {
    return screen->findChild<CanvasGroupCard*>(QStringLiteral("canvas-card-") + groupId);
  }
  [[nodiscard]] CanvasTaskRow* row(const QString& taskId) const {
    return screen->findChild<CanvasTaskRow*>(QStringLiteral("canvas-row-") + taskId);
  }
  [[nodiscard]] const TaskGroup& group(const QString& id) const { return *controller->groups.byId(id); }
  [[nodiscard]] QStringList idsIn(int column) const {
    QStringList ids;
    std::vector<TaskGroup> list;
    for (const TaskGroup& g : controller->groups)
      if (g.columnIndex.value_or(0) == column) list.push_back(g);
    std::stable_sort(list.begin(), list.end(), [](const TaskGroup& a, const TaskGroup& b) {
      return a.positionInColumn.value_or(0) < b.positionInColumn.value_or(0);
    });
    for (const TaskGroup& g : list) ids << g.id;
    return ids;
  }
  [[nodiscard]] DragDriver pointer() const { return DragDriver(screen.get()); }
  // The server's own copy of a group.
  [[nodiscard]] Json serverGroup(const QString& id) {
    return server.collection(QStringLiteral("groups"))[id.toStdString()];
  }

  WorkspaceDeviceFiles deviceFiles;
  ExternalActions externalActions;
  RecordedOpens recorded;
  std::unique_ptr<DravelController> controller;
  std::unique_ptr<WorkspaceScreen> screen;
};

}  // namespace dravel::test
