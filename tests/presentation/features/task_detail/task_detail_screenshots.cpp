// task_detail_screenshots OUT_DIR: writes, in a light and a dark theme, the
// detail of a demo task with subtasks, tags, assignees, a recurrence and a
// blocking reason as a dialog at 1280 and 600 wide and as a tab at 1280,
// for a person to look at; and a task opened right after it was created,
// once the server's receipt gave it its id, at 1280 and 600 wide.
#include <QApplication>
#include <QVBoxLayout>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/data/queue/durable_queue.h"
#include "app/presentation/features/task_detail/task_detail_hosts.h"
#include "app/presentation/workspace/workspace_tab_session.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/support/screenshot_support.h"
#include "tests/support/test_support.h"

using namespace dravel;

namespace {

// The demo task with the most subtasks, made blocked, repeating and tagged.
TaskItem dressedTask(DravelController& controller) {
  std::size_t best = 0;
  for (std::size_t i = 0; i < controller.tasks.size(); ++i) {
    const auto count = [&](std::size_t at) {
      const TaskItem& t = *controller.tasks.byId(controller.tasks.values()[at].id);
      return t.subtasks ? t.subtasks->size() : 0;
    };
    if (count(i) > count(best)) best = i;
  }
  TaskItem task = controller.tasks.values()[best];
  task.isBlocked = true;
  task.blockingReason = QStringLiteral("Esperando la aprobación del presupuesto por parte de finanzas.");
  task.recurrenceKnown = true;
  task.recurrence = RecurrenceRule{.interval = 2, .unit = QString::fromLatin1(kRecurrenceUnitWeek)};
  task.description = QStringLiteral("Revisar las cifras del trimestre y preparar el resumen para el equipo.");
  if (task.tagIds.isEmpty())
    for (const FocusTag& tag : controller.tags)
      if (task.tagIds.size() < 2) task.tagIds << tag.id;
  task.tagIdsKnown = true;
  controller.tasks = controller.tasks.replaced(best, task);
  return task;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  test::ShotWriter shoot(test::screenshotFolder(argc, argv));
  for (const QString& theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
    DravelController controller(std::make_shared<FixtureDravelRepository>());
    test::await(controller.login(QStringLiteral("demo@example.com"), QStringLiteral("demo")));
    const TaskItem task = dressedTask(controller);
    WorkspacePresenters presenters;
    for (const int width : {1280, 600}) {
      auto window = test::screenshotWindow(theme, width, 900);
      TaskDetailHost host;
      if (width >= 640) host.onOpenInTab = [](const TaskItem&) {};
      showTaskDetail(window.get(), controller, task, host, presenters);
      test::settleForShot();
      shoot(*window, QStringLiteral("task-detail-dialog"), theme, width);
      DvOverlayStack::of(window.get())->closeRoutesAboveFirst();
    }
    // Opened at once on the new task, the receipt arriving while it shows.
    TaskDraft draft;
    draft.title = QStringLiteral("Preparar la reunión de seguimiento");
    draft.status = QStringLiteral("pending");
    draft.urgency = QStringLiteral("medium");
    const auto created = test::await(controller.createTaskNow(draft));
    for (const int width : {1280, 600}) {
      if (!created) break;
      auto window = test::screenshotWindow(theme, width, 900);
      showTaskDetail(window.get(), controller, *created, TaskDetailHost{}, presenters);
      test::waitUntil([&] { return !DurableQueue::isTempId(controller.resolveTaskId(created->id)); });
      test::settleForShot();
      shoot(*window, QStringLiteral("task-detail-created"), theme, width);
      DvOverlayStack::of(window.get())->closeRoutesAboveFirst();
    }

    auto window = test::screenshotWindow(theme, 1280, 900);
    auto* fill = new QVBoxLayout(window.get());
    fill->setContentsMargins(0, 0, 0, 0);
    EntityTabContext context;
    context.guard = std::make_shared<EntityTabGuard>();
    context.close = [] {};
    context.openTaskTab = [](const TaskItem&) {};
    fill->addWidget(taskDetailTabView(controller, task, context, presenters));
    test::settleForShot();
    shoot(*window, QStringLiteral("task-detail-tab"), theme, 1280);
  }
  return shoot.failures() == 0 ? 0 : 1;
}
