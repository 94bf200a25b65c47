// focus_screenshots OUT_DIR: writes the focus board of the sample
// workspace's first group at 1280 (beside the sidebar), 900 (the strip with
// its chips, and the drawer), 600 (one column with its chips, and the
// drawer), in the list layout, with a selection and with the people picker,
// with the focus timer bar in its corner, and a card with its signal pills
// while an assistant's new note plays and at rest, in a light and a dark
// theme, for a person to look at.
#include <QApplication>
#include <QDir>
#include <QTest>
#include <cstdio>

#include "app/platform/external_actions.h"
#include "app/presentation/features/focus/focus_card.h"
#include "app/presentation/features/focus_timer/focus_timer_bar.h"
#include "app/presentation/workspace/workspace_screen.h"
#include "app/presentation/workspace/workspace_tab_session.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/signals/task_signals_controller.h"
#include "app/ui/ai/dv_ai_effects.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_motion.h"
#include "tests/presentation/workspace/workspace_device_files.h"
#include "tests/support/live_event_server.h"
#include "tests/support/screenshot_workspace.h"
#include "tests/support/task_signal_routes.h"
#include "tests/support/test_support.h"

using namespace dravel;

namespace {

constexpr int kHeight = 800;

void settle() {
  for (int i = 0; i < 6; ++i) {
    QApplication::processEvents();
    QTest::qWait(30);
  }
}

// Shows the screen in the theme at the width, on the focus board of the first group.
void openBoard(WorkspaceScreen& screen, DravelController& controller, const QString& user,
               const QString& theme, int width, bool reducedMotion) {
  DvEnvironment::of(&screen).setTheme(theme);
  DvEnvironment::of(&screen).setReducedMotion(reducedMotion);
  screen.resize(width, kHeight);
  screen.show();
  QTest::qWaitForWindowExposed(&screen);
  settle();
  screen.openFocus(user + QStringLiteral("-group-0"));
  settle();
  (void)test::waitUntil([&] { return controller.latestNotesReady(); });
}

// A card of the group's first task with two signal pills and an assistant's
// note newer than any before: the card halfway through the effect and at rest.
int cardShots(test::ScreenshotWorkspace& workspace, const QString& theme, int round, const QString& out) {
  DravelController& controller = *workspace.controller;
  const QString user = workspace.userId;
  ManualClock clock;
  DvMotion::setClock(&clock);
  ExternalActions externalActions;
  test::WorkspaceDeviceFiles deviceFiles;
  WorkspaceScreen screen(controller, false, externalActions, {}, deviceFiles.services());
  openBoard(screen, controller, user, theme, 1280, false);
  FocusCard* first = nullptr;
  (void)test::waitUntil([&] { return (first = screen.findChild<FocusCard*>()) != nullptr; }, 5000);
  if (!first) return 1;
  const QString id = first->task().id;
  test::putTaskSignal(workspace.server, user,
                      Json{{"id", "shot-blocked"},
                           {"taskId", id.toStdString()},
                           {"kind", "blocked"},
                           {"message", "Sin acceso al repositorio."},
                           {"sourceLabel", "Asistente"}});
  test::putTaskSignal(workspace.server, user,
                      Json{{"id", "shot-review"},
                           {"taskId", id.toStdString()},
                           {"subtaskId", (id + QStringLiteral("-s0")).toStdString()},
                           {"subtaskTitle", "Paso 1"},
                           {"kind", "needs_review"},
                           {"message", "Listo para revisar."},
                           {"sourceLabel", "Asistente"}});
  (void)test::waitUntil([&] { return controller.taskSignals().signalsForTask(id).size() >= 2; });
  const QString noteId = QStringLiteral("shot-note-%1").arg(round);
  workspace.server.liveEvents().publish(
      user, QStringLiteral("note:created"),
      Json{{"id", noteId.toStdString()},
           {"ownerId", user.toStdString()},
           {"authorUserId", user.toStdString()},
           {"resourceType", "task"},
           {"resourceId", id.toStdString()},
           {"content", "He revisado los permisos del repositorio y falta el acceso de escritura."},
           {"createdAt", QStringLiteral("2031-01-0%1T10:00:00.000Z").arg(round + 1).toStdString()},
           {"creationOrigin", {{"kind", "agent"}, {"channel", "chat"}}}});
  (void)test::waitUntil([&] {
    const auto latest = controller.latestNote(QStringLiteral("task"), id);
    return latest && latest->id == noteId;
  });
  screen.sync();
  const auto host = [&]() -> DvAiEffectHost* {
    auto* card = screen.findChild<FocusCard*>(QStringLiteral("focus-card-") + id);
    return card ? card->findChild<DvAiEffectHost*>() : nullptr;
  };
  (void)test::waitUntil([&] { return host() && host()->playing(); }, 5000);
  int failures = 0;
  const auto shot = [&](const QString& name) {
    settle();
    auto* card = screen.findChild<FocusCard*>(QStringLiteral("focus-card-") + id);
    const QString path = QStringLiteral("%1/focus-card-%2-%3.png").arg(out, name, theme);
    const bool ok = card && card->grab().save(path);
    failures += ok ? 0 : 1;
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
  };
  const std::int64_t length = dvAiEffectSpec(AiEffectKind::note).lengthMs;
  // Early on, while the text still resolves under the sweep.
  clock.advance(length * 3 / 20);
  shot(QStringLiteral("effect"));
  clock.advance(length);
  shot(QStringLiteral("rest"));
  DvMotion::setClock(nullptr);
  return failures;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const QString out = argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral(".");
  QDir().mkpath(out);
  test::ScreenshotWorkspace workspace(60);
  workspace.signIn();
  DravelController& controller = *workspace.controller;
  const QString user = workspace.userId;
  int failures = 0;
  for (const QString& theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
    for (const int width : {1280, 900, 600}) {
      ExternalActions externalActions;
      test::WorkspaceDeviceFiles deviceFiles;
      WorkspacePresenters presenters;
      presenters.focusTimerBar = [&controller](const QString& groupId) -> QWidget* {
        return new FocusTimerBar(controller, groupId);
      };
      WorkspaceScreen screen(controller, false, externalActions, std::move(presenters),
                             deviceFiles.services());
      openBoard(screen, controller, user, theme, width, true);
      const auto shot = [&](const QString& name) {
        screen.sync();
        settle();
        const QString path = QStringLiteral("%1/focus-%2-%3-%4.png").arg(out, name, theme).arg(width);
        const bool ok = screen.grab().save(path);
        failures += ok ? 0 : 1;
        std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
      };
      shot(QStringLiteral("board"));
      WorkspaceViewFields& fields = screen.session().fields();
      for (const TaskItem& task : controller.tasks) {
        if (task.groupId != fields.focusGroupId) continue;
        fields.focusSelection.insert(task.id);
        if (fields.focusSelection.size() == 2) break;
      }
      shot(QStringLiteral("selection"));
      fields.focusSelection.clear();
      fields.focusLayout = 1;
      shot(QStringLiteral("list"));
      fields.focusLayout = 0;
      if (width < 1024) {
        fields.focusDrawerOpen = true;
        shot(QStringLiteral("drawer"));
        fields.focusDrawerOpen = false;
      }
      // The people picker with an id whose person left the group.
      fields.focusPeople.insert(QStringLiteral("someone-gone"));
      screen.sync();
      settle();
      if (auto* people = screen.findChild<QWidget*>(QStringLiteral("focus-filter-people"))) {
        QTest::mouseClick(people, Qt::LeftButton, {}, QPoint(people->width() / 2, people->height() / 2));
        settle();
        const QString path = QStringLiteral("%1/focus-people-picker-%2-%3.png").arg(out, theme).arg(width);
        const bool ok = screen.grab().save(path);
        failures += ok ? 0 : 1;
        std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &screen, Qt::Key_Escape);
        settle();
      }
      fields.focusPeople.clear();
    }
  }
  int round = 0;
  for (const QString& theme : {QStringLiteral("light"), QStringLiteral("dark")})
    failures += cardShots(workspace, theme, round++, out);
  return failures == 0 ? 0 : 1;
}
