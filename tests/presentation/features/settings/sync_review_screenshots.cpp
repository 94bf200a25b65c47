// sync_review_screenshots OUT_DIR: writes the "Sincronización" section of the
// settings dialog at 1280 and 600 logical pixels wide, in a light and a dark
// theme, against the local workspace server, with a card of every kind (a
// loaded comparison and a loaded schedule among them) and a log, scrolled
// from top to end, for a person to look at.
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "app/data/queue/durable_queue.h"
#include "app/presentation/features/settings/settings_screen.h"
#include "app/presentation/features/settings/sync/sync_review_cards.h"
#include "app/presentation/features/settings/sync/sync_review_panel.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/tasks/task_schedule_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/support/screenshot_support.h"
#include "tests/support/screenshot_workspace.h"
#include "tests/support/test_support.h"

using namespace dravel;

namespace {

constexpr int kHeight = 800;

QString uncertain(DurableQueue& queue, const QString& key, const QString& path, Json body,
                  ActionOptions options = {}) {
  const QString id = test::await(queue.enqueueAction(key, path, std::move(body), std::move(options)));
  test::await(queue._setPhase(id, PendingPhase::uncertain));
  return id;
}

QString change(DurableQueue& queue, const QString& task, Json patch, PendingPhase phase) {
  Json base = Json::object();
  for (const auto& [key, value] : patch.items()) base[key] = "antes";
  const QString id = test::await(queue.enqueueTask(task, std::move(patch), std::move(base)));
  test::await(queue._setPhase(id, phase));
  return id;
}

ActionOptions scheduleOptions(const QString& owner, const QString& task, const Json& fields) {
  ActionOptions options;
  options.method = QStringLiteral("PUT");
  options.receipt = Json{{"ownerId", owner.toStdString()},
                         {"taskId", task.toStdString()},
                         {"formDraft", Json{{"fields", fields}, {"base", Json::object()}}}};
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  test::ScreenshotApplication application(argc, argv);
  test::ShotWriter shot(test::screenshotFolder(argc, argv));
  test::ScreenshotWorkspace workspace(12);
  test::LocalWorkspaceServer& server = workspace.server;
  const QString& ana = workspace.userId;
  const QString task1 = ana + QStringLiteral("-task-1");
  const QString task2 = ana + QStringLiteral("-task-2");
  const QString group0 = ana + QStringLiteral("-group-0");

  // A log of withdrawn changes, read with the journal at sign-in.
  Json log = Json::array();
  for (int i = 0; i < 10; ++i)
    log.push_back(Json{{"at", QStringLiteral("2026-12-%1T10:00:00.000Z").arg(i + 10).toStdString()},
                       {"kind", i % 2 ? "document" : "task"},
                       {"resourceId", QStringLiteral("r%1").arg(i).toStdString()},
                       {"fields", {"title"}},
                       {"status", i % 3 ? 404 : 403}});
  test::await(
      workspace.store->writeAtomic(WorkspaceScope{QUrl(server.origin()), ana}, QStringLiteral("journal"),
                                   Json{{"version", 1}, {"operations", Json::array()}, {"syncLog", log}}));
  workspace.signIn();
  DravelController& controller = *workspace.controller;
  test::waitUntil([&] { return !controller._flushInFlight; });

  DurableQueue& queue = *controller.queue;
  FocusSession session;
  session.taskId = task1;
  session.workMs = 1'865'000;
  session.lastTickMs = 1'700'000'000'000;
  test::await(queue.saveFocusSession(group0, session, 0));
  test::await(queue.enqueueFocusTime(group0, task1, ana, Json(), *queue.focusSession(group0), false));
  const Json fields = Json{{"dueDate", "2027-01-05T10:00:00.000Z"},
                           {"dueTime", ""},
                           {"dueTimeZone", "America/Bogota"},
                           {"calendarDurationMinutes", 45}};
  Json body = fields;
  body["expectedUpdatedAt"] = "2026-01-01T00:00:00.000Z";
  const QString scheduleId = uncertain(queue, QStringLiteral("schedule:") + task2,
                                       QStringLiteral("/api/tasks/") + task2 + QStringLiteral("/schedule"),
                                       body, scheduleOptions(ana, task2, fields));
  uncertain(queue, QStringLiteral("schedule:ya-no-existe"),
            QStringLiteral("/api/tasks/ya-no-existe/schedule"), body,
            scheduleOptions(ana, QStringLiteral("ya-no-existe"), fields));
  ActionOptions tagOptions;
  tagOptions.receipt = Json{{"ownerId", ana.toStdString()}, {"taskId", task1.toStdString()}};
  uncertain(queue, QStringLiteral("create-tag"), QStringLiteral("/api/tags"),
            Json{{"name", "Urgente"}, {"color", "#D0443A"}}, tagOptions);
  uncertain(queue, QStringLiteral("create-task"), QStringLiteral("/api/tasks"),
            Json{{"title", "Tarea 2: revisar la propuesta de diseño"},
                 {"groupId", (ana + "-group-1").toStdString()}});
  ActionOptions workflowOptions;
  workflowOptions.receipt = Json{{"items", Json::array()}};
  uncertain(queue, QStringLiteral("workflow"), QStringLiteral("/api/workflow/native"),
            Json{{"token", "t"}, {"action", "add"}}, workflowOptions);
  const QString conflictId = change(queue, task1, Json{{"title", "Propuesta final"}}, PendingPhase::conflict);
  change(queue, ana + QStringLiteral("-task-3"), Json{{"status", "completed"}}, PendingPhase::denied);
  change(queue, ana + QStringLiteral("-task-4"), Json{{"title", "Otro título"}}, PendingPhase::parked);
  test::await(controller.refresh());
  // Waits for a connection that never comes, so it shows as pending.
  change(queue, ana + QStringLiteral("-task-5"), Json{{"title", "En cola"}}, PendingPhase::sending);
  controller.error = QStringLiteral("La acción ya no está disponible.");

  for (const QString& theme : test::screenshotThemes()) {
    controller.theme = theme;
    for (const int width : test::screenshotWidths()) {
      const auto made = test::screenshotWindow(theme, width, kHeight);
      QWidget& window = *made;
      controller._notify();
      startCaught(showSettingsDialog(&window, controller, false, kSettingsSync), "screenshot dialog");
      test::waitUntil([&] { return window.findChild<SyncReviewPanel*>() != nullptr; });
      auto* panel = window.findChild<SyncReviewPanel*>();
      test::settleForShot();
      // Load the comparison and the current schedule, as a user would.
      if (auto* conflict = qobject_cast<SyncConflictCard*>(panel->cardFor(conflictId))) {
        startCaught(conflict->inspect(), "screenshot comparison");
        test::waitUntil([&] { return conflict->view().has_value(); });
      }
      if (auto* review = qobject_cast<SyncScheduleReview*>(panel->cardFor(scheduleId))) {
        if (DvButton* load = review->view()->button(QStringLiteral("Actualizar horario")))
          QTest::mouseClick(load, Qt::LeftButton);
        test::waitUntil([&] { return review->schedule().serverReview().has_value(); });
      }
      auto* scroll = window.findChild<QScrollArea*>(QStringLiteral("settings-content"));
      QScrollBar* bar = scroll->verticalScrollBar();
      int page = 0;
      for (int value = 0;; value += bar->pageStep()) {
        bar->setValue(std::min(value, bar->maximum()));
        shot(window, QStringLiteral("sync-%1").arg(page++, 2, 10, QLatin1Char('0')), theme, width);
        if (bar->value() >= bar->maximum() || page > 12) break;
      }
      DvOverlayStack::of(&window)->closeRoutesAboveFirst();
      test::settleForShot();
    }
  }
  return shot.failures() == 0 ? 0 : 1;
}
