// focus_screenshots OUT_DIR: writes the focus board of the sample
// workspace's first group at 1280 (beside the sidebar), 900 (the strip with
// its chips, and the drawer), 600 (one column with its chips, and the
// drawer), in the list layout, with a selection and with the people picker,
// with the focus timer bar in its corner, and a card with its signal pills
// while an assistant's new note plays and at rest, in a light and a dark
// theme, for a person to look at. With "glide" after OUT_DIR it writes only
// a glide frame by frame instead: one card moved to another column by a live
// change and one that leaves the board, on the kit clock.
#include <QApplication>
#include <QTest>

#include "app/presentation/features/focus/focus_card.h"
#include "app/presentation/features/focus_timer/focus_timer_bar.h"
#include "app/presentation/workspace/workspace_screen.h"
#include "app/presentation/workspace/workspace_tab_session.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/signals/task_signals_controller.h"
#include "app/ui/ai/dv_ai_effects.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_motion.h"
#include "tests/support/live_event_server.h"
#include "tests/support/screenshot_screen.h"
#include "tests/support/screenshot_support.h"
#include "tests/support/screenshot_workspace.h"
#include "tests/support/task_signal_routes.h"
#include "tests/support/test_support.h"

using namespace dravel;

namespace {

constexpr int kHeight = 800;

// A card of the group's first task with two signal pills and an assistant's
// note newer than any before: the card halfway through the effect and at rest.
void cardShots(test::ShotWriter& shoot, test::ScreenshotWorkspace& workspace, const QString& theme, int round) {
  DravelController& controller = *workspace.controller;
  const QString user = workspace.userId;
  ManualClock clock;
  DvMotion::setClock(&clock);
  test::ScreenshotScreen shown(controller, theme, 1280, kHeight);
  WorkspaceScreen& screen = shown.screen;
  // The effect plays on the clock, so this one shot runs with motion.
  DvEnvironment::of(&screen).setReducedMotion(false);
  screen.openFocus(user + QStringLiteral("-group-0"));
  test::settleForShot();
  (void)test::waitUntil([&] { return controller.latestNotesReady(); });
  FocusCard* first = nullptr;
  (void)test::waitUntil([&] { return (first = screen.findChild<FocusCard*>()) != nullptr; }, 5000);
  if (!first) {
    shoot.fail();
    DvMotion::setClock(nullptr);
    return;
  }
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
  const auto shot = [&](const QString& name) {
    auto* card = screen.findChild<FocusCard*>(QStringLiteral("focus-card-") + id);
    if (!card) return shoot.fail();
    shoot.file(*card, QStringLiteral("focus-card-%1-%2.png").arg(name, theme));
  };
  const std::int64_t length = dvAiEffectSpec(AiEffectKind::note).lengthMs;
  // Early on, while the text still resolves under the sweep.
  clock.advance(length * 3 / 20);
  shot(QStringLiteral("effect"));
  clock.advance(length);
  shot(QStringLiteral("rest"));
  DvMotion::setClock(nullptr);
}

// A live change moves the first pending card to "Completadas" and takes an
// in-progress one off the board (blocked): five frames over the glide.
void glideShots(test::ShotWriter& shoot, test::ScreenshotWorkspace& workspace) {
  constexpr int kFrames = 5;
  DravelController& controller = *workspace.controller;
  ManualClock clock;
  DvMotion::setClock(&clock);
  test::ScreenshotScreen shown(controller, QStringLiteral("light"), 1280, kHeight);
  WorkspaceScreen& screen = shown.screen;
  screen.openFocus(workspace.userId + QStringLiteral("-group-0"));
  test::settleForShot();
  (void)test::waitUntil([&] { return controller.latestNotesReady(); });
  (void)test::waitUntil([&] { return screen.findChild<FocusCard*>() != nullptr; }, 5000);
  test::settleForShot();
  const auto first = [&](const char* status) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < controller.tasks.size(); ++i) {
      const TaskItem& task = controller.tasks[i];
      if (task.groupId == screen.session().fields().focusGroupId && task.status == QLatin1String(status) &&
          screen.findChild<FocusCard*>(QStringLiteral("focus-card-") + task.id))
        return i;
    }
    return std::nullopt;
  };
  const std::optional<std::size_t> moved = first("pending");
  const std::optional<std::size_t> leaving = first("in_progress");
  if (!moved || !leaving) {
    shoot.fail();
    DvMotion::setClock(nullptr);
    return;
  }
  TaskItem done = controller.tasks[*moved];
  done.status = QStringLiteral("completed");
  TaskItem blocked = controller.tasks[*leaving];
  blocked.status = QStringLiteral("blocked");
  // The page stands at rest; only the change moves.
  DvEnvironment::of(&screen).setReducedMotion(false);
  controller.tasks = controller.tasks.replaced(*moved, done).replaced(*leaving, blocked);
  screen.sync();
  for (int frame = 0; frame < kFrames; ++frame) {
    shoot.file(screen, QStringLiteral("focus-glide-%1.png").arg(frame));
    clock.advance(DvMotion::kBase / (kFrames - 1));
  }
  DvMotion::setClock(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  test::ScreenshotApplication application(argc, argv);
  test::ShotWriter shoot(test::screenshotFolder(argc, argv));
  test::ScreenshotWorkspace workspace(60);
  workspace.signIn();
  DravelController& controller = *workspace.controller;
  const QString user = workspace.userId;
  if (argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("glide")) {
    glideShots(shoot, workspace);
    return shoot.exitCode();
  }
  for (const QString& theme : test::screenshotThemes()) {
    for (const int width : {1280, 900, 600}) {
      WorkspacePresenters presenters;
      presenters.focusTimerBar = [&controller](const QString& groupId) -> QWidget* {
        return new FocusTimerBar(controller, groupId);
      };
      test::ScreenshotScreen shown(controller, theme, width, kHeight, std::move(presenters));
      WorkspaceScreen& screen = shown.screen;
      screen.openFocus(user + QStringLiteral("-group-0"));
      test::settleForShot();
      (void)test::waitUntil([&] { return controller.latestNotesReady(); });
      const auto shot =
          [&, write = shoot.of(screen, theme, width, QStringLiteral("focus-"))](const QString& name) {
            screen.sync();
            write(name);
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
      test::settleForShot();
      if (auto* people = screen.findChild<QWidget*>(QStringLiteral("focus-filter-people"))) {
        QTest::mouseClick(people, Qt::LeftButton, {}, QPoint(people->width() / 2, people->height() / 2));
        shoot(screen, QStringLiteral("focus-people-picker"), theme, width);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &screen, Qt::Key_Escape);
        test::settleForShot();
      }
      fields.focusPeople.clear();
    }
  }
  int round = 0;
  for (const QString& theme : test::screenshotThemes()) cardShots(shoot, workspace, theme, round++);
  return shoot.exitCode();
}
