// workspace_scale_screenshots OUT_DIR: writes the canvas, the focus board
// (with its focus timer bar), the workflow, the calendar and the documents view of the
// sample workspace at 900 pixels wide with the interface at 125 % and 150 %,
// and at 1280 and 600 at 100 %, in a light and a dark theme, for a person to
// look at. Files are VIEW-THEME-WIDTH-SCALE.png.
#include <QApplication>
#include <QTest>
#include <cstdio>

#include "app/platform/external_actions.h"
#include "app/presentation/features/focus_timer/focus_timer_bar.h"
#include "app/presentation/workspace/workspace_screen.h"
#include "app/presentation/workspace/workspace_tab_session.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/foundation/dv_environment.h"
#include "tests/presentation/workspace/workspace_device_files.h"
#include "tests/support/screenshot_support.h"
#include "tests/support/screenshot_workspace.h"
#include "tests/support/test_support.h"

using namespace dravel;

namespace {

constexpr int kHeight = 800;

struct Shot {
  int width;
  double scale;
};

struct View {
  const char* name;
  int index;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const QString out = test::screenshotFolder(argc, argv);
  test::ScreenshotWorkspace workspace(40);
  workspace.signIn();
  DravelController& controller = *workspace.controller;
  const QString user = workspace.userId;
  const Shot shots[] = {{900, 1.25}, {900, 1.5}, {1280, 1.0}, {600, 1.0}};
  const View views[] = {{"canvas", 0},
                        {"focus", WorkspaceScreen::kFocusView},
                        {"workflow", 1},
                        {"calendar", WorkspaceScreen::kCalendarView},
                        {"documents", WorkspaceScreen::kDocumentsView}};
  int failures = 0;
  for (const QString& theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
    for (const Shot& shot : shots) {
      for (const View& view : views) {
        ExternalActions externalActions;
        test::WorkspaceDeviceFiles deviceFiles;
        WorkspacePresenters presenters;
        presenters.focusTimerBar = [&controller](const QString& groupId) -> QWidget* {
          return new FocusTimerBar(controller, groupId);
        };
        WorkspaceScreen screen(controller, false, externalActions, std::move(presenters),
                               deviceFiles.services());
        DvEnvironment& env = DvEnvironment::attach(&screen);
        env.setTheme(theme);
        env.setReducedMotion(true);
        env.setScale(shot.scale);
        screen.resize(shot.width, kHeight);
        screen.show();
        QTest::qWaitForWindowExposed(&screen);
        test::settleForShot();
        if (view.index == WorkspaceScreen::kFocusView) {
          screen.openFocus(user + QStringLiteral("-group-0"));
        } else {
          screen.session().fields().view = view.index;
        }
        screen.sync();
        test::settleForShot();
        const QString path = QStringLiteral("%1/%2-%3-%4-%5.png")
                                 .arg(out, QString::fromLatin1(view.name), theme)
                                 .arg(shot.width)
                                 .arg(static_cast<int>(shot.scale * 100));
        const bool ok = screen.grab().save(path);
        failures += ok ? 0 : 1;
        std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
      }
    }
  }
  return failures == 0 ? 0 : 1;
}
