// quick_open_screenshots OUT_DIR: writes quick open over the workspace
// screen on the demo workspace, in its three steps, at 1280 and 600 logical
// pixels wide in a light and a dark theme, for a person to look at.
#include <QApplication>
#include <QDir>
#include <QTest>
#include <cstdio>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/platform/external_actions.h"
#include "app/presentation/features/quick_open/quick_open_panel.h"
#include "app/presentation/workspace/workspace_screen.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/foundation/dv_environment.h"
#include "tests/presentation/workspace/workspace_device_files.h"
#include "tests/support/test_support.h"

using namespace dravel;

namespace {

void settle() {
  for (int i = 0; i < 5; ++i) {
    QApplication::processEvents();
    QTest::qWait(20);
  }
}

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
  QApplication app(argc, argv);
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  QDir().mkpath(out);
  int failures = 0;
  SystemClock& clock = SystemClock::instance();
  for (const QString& theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
    for (const int width : {1280, 600}) {
      DravelController controller(std::make_shared<FixtureDravelRepository>(clock),
                                  DravelControllerOptions{});
      test::await(controller.login(QStringLiteral("demo@example.com"), QStringLiteral("demo")));
      test::WorkspaceDeviceFiles files;
      ExternalActions actions;
      WorkspaceScreen screen(controller, true, actions, {}, files.services());
      DvEnvironment::of(&screen).setTheme(theme);
      DvEnvironment::of(&screen).setReducedMotion(true);
      screen.resize(width, 800);
      screen.show();
      settle();
      QTest::keyClick(screen.windowHandle(), Qt::Key_O, Qt::ControlModifier);
      settle();
      QuickOpenPanel* panel = shownPanel(&screen);
      if (!panel) {
        std::fprintf(stderr, "no quick open at %d %s\n", width, qPrintable(theme));
        ++failures;
        continue;
      }
      const auto shot = [&](const char* name) {
        settle();
        const QString path = QStringLiteral("%1/quick-open-%2-%3-%4.png")
                                 .arg(out, QString::fromLatin1(name), theme)
                                 .arg(width);
        if (!screen.grab().save(path)) ++failures;
        std::printf("wrote %s\n", qPrintable(path));
      };
      shot("empty");
      QWidget* editor = panel->field()->editor();
      typeInto(editor, QStringLiteral("re"));
      key(editor, Qt::Key_Down);
      shot("search");
      typeInto(editor, QStringLiteral("visar propuesta nueva"));
      key(editor, Qt::Key_Return);
      shot("group");
      typeInto(editor, QStringLiteral("Lanzamiento"));
      key(editor, Qt::Key_Up);
      for (int i = 0; i < 8; ++i) key(editor, Qt::Key_Down);
      key(editor, Qt::Key_Return);
      shot("column");
    }
  }
  return failures == 0 ? 0 : 1;
}
