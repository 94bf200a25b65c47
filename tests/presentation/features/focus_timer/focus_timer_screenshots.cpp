// focus_timer_screenshots OUT_DIR: writes the focus timer's bar (a free
// session running, a pomodoro in its break), its dialog (with time to book,
// with the discard box, with a booking under review) and the private review
// of a booking, light and dark, at 1280 and 640 logical pixels wide,
// against the local workspace server, for a person to look at.

#include "app/presentation/features/focus_timer/focus_time_private_review.h"
#include "app/presentation/features/focus_timer/focus_timer_bar.h"
#include "app/presentation/features/focus_timer/focus_timer_dialog.h"
#include "app/state/focus_timer/focus_timer_controller.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/support/local_workspace_server.h"
#include "tests/support/screenshot_support.h"
#include "tests/support/screenshot_workspace.h"
#include "tests/support/test_support.h"

using namespace dravel;

namespace {

constexpr int kHeight = 900;

void place(QWidget& window, QWidget& bar, int row) {
  bar.adjustSize();
  bar.move(window.width() - bar.width() - 24, window.height() - (bar.height() + 16) * (row + 1) - 8);
  bar.raise();
}

}  // namespace

int main(int argc, char** argv) {
  test::ScreenshotApplication application(argc, argv);
  test::ShotWriter shot(test::screenshotFolder(argc, argv));
  ManualClock clock;
  test::ScreenshotWorkspace workspace(16, false, &clock);
  test::LocalWorkspaceServer& server = workspace.server;
  const QString& ana = workspace.userId;
  const auto groupOf = [&](int n) { return ana + QStringLiteral("-group-") + QString::number(n); };
  Json& rows = server.collection(QStringLiteral("tasks"));
  const Json first = rows[(ana + QStringLiteral("-task-0")).toStdString()];
  for (const auto& [id, title] :
       {std::pair{"informe", "Informe trimestral"}, std::pair{"infra", "Revisar INFRA"}}) {
    Json row = first;
    row["id"] = (ana + QStringLiteral("-task-") + QString::fromLatin1(id)).toStdString();
    row["title"] = title;
    rows[row["id"].get<std::string>()] = row;
  }

  workspace.signIn();
  DravelController& controller = *workspace.controller;
  test::waitUntil([&] { return controller.queue && controller.queue->restored(); });
  const QString informe = ana + QStringLiteral("-task-informe");

  // A queued booking on the third group, kept from sending while its bar loads.
  {
    FocusSession session = defaultFocusSession();
    session.taskId = ana + QStringLiteral("-task-2");
    session.workMs = 47 * 60'000 + 12'000;
    const FocusSession stored = test::await(controller.queue->saveFocusSession(groupOf(2), session, 0));
    static_cast<void>(test::await(
        controller.queue->enqueueFocusTime(groupOf(2), session.taskId, ana, Json(60'000), stored, false)));
  }

  for (const QString& theme : test::screenshotThemes()) {
    for (const int width : {1280, 640}) {
      const auto shown = test::screenshotWindow(theme, width, kHeight);
      QWidget& window = *shown;
      AppLifecycleSource lifecycle;

      auto* free = new FocusTimerBar(controller, groupOf(0), lifecycle, &window);
      auto* pomodoro = new FocusTimerBar(controller, groupOf(1), lifecycle, &window);
      free->show();
      pomodoro->show();
      test::waitUntil([&] { return !free->timer().loading && !pomodoro->timer().loading; });
      auto& freeTimer = free->timer();
      auto& pomodoroTimer = pomodoro->timer();
      static_cast<void>(test::await(freeTimer.reset(true)));
      static_cast<void>(test::await(freeTimer.setTask(informe)));
      static_cast<void>(test::await(pomodoroTimer.reset(true)));
      static_cast<void>(test::await(pomodoroTimer.setMode(QStringLiteral("pomodoro"))));
      static_cast<void>(test::await(pomodoroTimer.toggle()));
      static_cast<void>(test::await(freeTimer.toggle()));
      clock.advance(kFocusWorkMs);
      test::waitUntil([&] { return !pomodoroTimer.saving && !freeTimer.saving; });
      test::settleForShot();
      place(window, *free, 0);
      place(window, *pomodoro, 1);
      shot(window, QStringLiteral("bar"), theme, width);

      // The dialog with time to book.
      static_cast<void>(test::await(freeTimer.toggle()));
      free->open();
      test::settleForShot();
      shot(window, QStringLiteral("dialog-to-book"), theme, width);
      if (DvRoute* route = DvOverlayStack::of(&window)->top()) {
        if (auto* reset = route->findChild<DvPressable*>(QStringLiteral("focus-timer-reset")))
          reset->activate();
      }
      shot(window, QStringLiteral("dialog-discard"), theme, width);
      DvOverlayStack::of(&window)->closeRoutesAboveFirst();
      test::settleForShot();

      // A booking under review.
      controller.offline = true;
      auto* pending = new FocusTimerBar(controller, groupOf(2), lifecycle, &window);
      pending->show();
      place(window, *pending, 2);
      test::waitUntil([&] { return !pending->timer().loading; });
      controller.offline = false;
      static_cast<void>(test::await(pending->timer().review()));
      pending->open();
      test::settleForShot();
      shot(window, QStringLiteral("dialog-review"), theme, width);
      DvOverlayStack::of(&window)->closeRoutesAboveFirst();
      test::settleForShot();
      delete pending;

      // The private review of that booking.
      auto reviewing = showFocusTimePrivateReview(&window, controller, groupOf(2));
      test::settleForShot();
      if (DvRoute* route = DvOverlayStack::of(&window)->top()) {
        if (auto* card = route->findChild<FocusTimePrivateReviewCard*>())
          static_cast<void>(test::await(card->review().review()));
      }
      shot(window, QStringLiteral("private-review"), theme, width);
      DvOverlayStack::of(&window)->closeRoutesAboveFirst();
      test::settleForShot();
      delete free;
      delete pomodoro;
      test::settleForShot();
    }
  }
  return shot.failures() == 0 ? 0 : 1;
}
