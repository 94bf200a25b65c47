// quick_open_screenshots OUT_DIR: writes quick open over the workspace
// screen on the demo workspace, in its three steps, at 1280 and 600 logical
// pixels wide in a light and a dark theme, for a person to look at.
#include <QApplication>
#include <QTest>
#include <cstdio>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/presentation/features/quick_open/quick_open_panel.h"
#include "app/presentation/workspace/workspace_screen.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_text_field.h"
#include "tests/support/screenshot_screen.h"
#include "tests/support/screenshot_support.h"
#include "tests/support/test_support.h"

using namespace dravel;

namespace {

QuickOpenPanel* shownPanel(QWidget* root) {
  for (auto* panel : root->findChildren<QuickOpenPanel*>())
    if (panel->isVisible()) return panel;
  return nullptr;
}

void typeInto(QWidget* editor, const QString& text) {
  for (const QChar ch : text) {
    QKeyEvent down(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(editor, &down);
  }
}

void key(QWidget* editor, Qt::Key k) {
  QKeyEvent down(QEvent::KeyPress, k, Qt::NoModifier);
  QApplication::sendEvent(editor, &down);
}

}  // namespace

int main(int argc, char** argv) {
  test::ScreenshotApplication application(argc, argv);
  test::ShotWriter shoot(test::screenshotFolder(argc, argv), 5);
  SystemClock& clock = SystemClock::instance();
  for (const QString& theme : test::screenshotThemes()) {
    for (const int width : test::screenshotWidths()) {
      DravelController controller(std::make_shared<FixtureDravelRepository>(clock),
                                  DravelControllerOptions{});
      test::await(controller.login(QStringLiteral("demo@example.com"), QStringLiteral("demo")));
      test::ScreenshotScreen shown(controller, theme, width, 800, {}, true);
      WorkspaceScreen& screen = shown.screen;
      QTest::keyClick(screen.windowHandle(), Qt::Key_O, Qt::ControlModifier);
      test::settleForShot(5);
      QuickOpenPanel* panel = shownPanel(&screen);
      if (!panel) {
        std::fprintf(stderr, "no quick open at %d %s\n", width, qPrintable(theme));
        shoot.fail();
        continue;
      }
      const auto shot = shoot.of(screen, theme, width, QStringLiteral("quick-open-"));
      shot(QStringLiteral("empty"));
      QWidget* editor = panel->field()->editor();
      typeInto(editor, QStringLiteral("re"));
      key(editor, Qt::Key_Down);
      shot(QStringLiteral("search"));
      typeInto(editor, QStringLiteral("visar propuesta nueva"));
      key(editor, Qt::Key_Return);
      shot(QStringLiteral("group"));
      typeInto(editor, QStringLiteral("Lanzamiento"));
      key(editor, Qt::Key_Up);
      for (int i = 0; i < 8; ++i) key(editor, Qt::Key_Down);
      key(editor, Qt::Key_Return);
      shot(QStringLiteral("column"));
    }
  }
  return shoot.exitCode();
}
