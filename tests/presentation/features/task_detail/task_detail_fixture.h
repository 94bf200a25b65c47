// The task detail against the local workspace server, signed in with the
// real encrypted store and queue, in a shown window of the offscreen platform.
#pragma once

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "app/presentation/features/task_detail/task_detail.h"
#include "app/presentation/features/task_detail/task_detail_hosts.h"
#include "app/presentation/workspace/workspace_tab_session.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/state/controller/drain_fixture.h"

namespace dravel::test {

class DetailFixture : public DrainFixture {
 protected:
  void SetUp() override {
    DrainFixture::SetUp();
    host = std::make_unique<QWidget>();
    DvEnvironment::attach(host.get()).setReducedMotion(true);
    column = new QVBoxLayout(host.get());
    host->resize(1280, 900);
    host->show();
  }
  void TearDown() override {
    host.reset();
    controller.reset();
    DrainFixture::TearDown();
  }
  void signIn() {
    controller = ready();
    ASSERT_TRUE(controller);
  }
  static void settle() {
    for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
  }
  [[nodiscard]] const TaskItem& listed(const QString& id) const {
    const TaskItem* task = controller->tasks.byId(id);
    EXPECT_TRUE(task) << id.toStdString();
    return *task;
  }
  // A detail filling the host, as a tab holds it.
  TaskDetail* inTab(const QString& id, std::shared_ptr<EntityTabGuard> guard = std::make_shared<EntityTabGuard>()) {
    tabGuard = guard;
    EntityTabContext context;
    context.guard = guard;
    context.close = [this] { ++tabCloses; };
    context.openTaskTab = [this](const TaskItem& task) { openedTabs << task.id; };
    auto* detail = taskDetailTabView(*controller, listed(id), context, presenters);
    column->addWidget(detail);
    settle();
    return detail;
  }
  // A detail as the workspace's dialog.
  DvRoute* inDialog(const QString& id, bool tabs = true) {
    TaskDetailHost made;
    if (tabs) made.onOpenInTab = [this](const TaskItem& task) { openedTabs << task.id; };
    DvRoute* route = showTaskDetail(host.get(), *controller, listed(id), std::move(made), presenters);
    settle();
    return route;
  }
  [[nodiscard]] static TaskDetail* detailOf(DvRoute* route) { return qobject_cast<TaskDetail*>(route->card()); }
  template <typename T = QWidget>
  [[nodiscard]] T* find(QWidget* in, const QString& name) const {
    // A replaced control lingers hidden until its deferred deletion.
    for (T* found : in->findChildren<T*>(name))
      if (found->isVisibleTo(in)) return found;
    return in->findChild<T*>(name);
  }
  [[nodiscard]] int taskReads(const QString& id) const {
    return server.requestsTo("GET", QStringLiteral("/api/tasks/") + id).size();
  }

  std::unique_ptr<QWidget> host;
  QVBoxLayout* column = nullptr;
  std::unique_ptr<DravelController> controller;
  WorkspacePresenters presenters;
  std::shared_ptr<EntityTabGuard> tabGuard;
  int tabCloses = 0;
  QStringList openedTabs;
};

}  // namespace dravel::test
