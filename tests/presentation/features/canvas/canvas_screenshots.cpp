// canvas_screenshots OUT_DIR: writes the canvas on the sample workspace at
// 1280, 768 and 600 logical pixels wide in a light and a dark theme: at
// rest, during a group drag (the drop bar and the feedback), with an inline
// column edit open, and the narrow pager on its second page, for a person
// to look at.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "app/data/http/http_dravel_repository.h"
#include "app/data/store/encrypted_workspace_store.h"
#include "app/platform/external_actions.h"
#include "app/platform/memory_secret_store.h"
#include "app/presentation/features/canvas/canvas_column.h"
#include "app/presentation/features/canvas/canvas_view.h"
#include "app/presentation/workspace/workspace_screen.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/drag/dv_drag_manager.h"
#include "app/ui/foundation/dv_environment.h"
#include "tests/presentation/workspace/workspace_device_files.h"
#include "tests/support/local_workspace_server.h"
#include "tests/support/test_support.h"
#include "tests/support/workspace_load_routes.h"
#include "tests/ui/drag/drag_driver.h"

using namespace dravel;

namespace {

constexpr int kHeight = 800;

void settle() {
  for (int i = 0; i < 5; ++i) {
    QApplication::processEvents();
    QTest::qWait(30);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const QString out = argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral(".");
  QDir().mkpath(out);
  test::LocalWorkspaceServer server;
  server.start();
  const QString email = QStringLiteral("ana@example.com");
  const QString password = QStringLiteral("secreto");
  test::seedSampleWorkspace(server, server.addAccount(email, password, QStringLiteral("Ana Martínez")), 24);
  QTemporaryDir storeFolder;
  int failures = 0;
  for (const QString& theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
    for (const int width : {1280, 768, 600}) {
      // As the application has them, with the keys kept in memory.
      const auto secrets = std::make_shared<MemorySecretStore>();
      auto repository = std::make_shared<HttpDravelRepository>(secrets, server.origin());
      DravelControllerOptions options;
      options.workspaceOrigin = QUrl(server.origin());
      options.workspaceStore = std::make_shared<EncryptedWorkspaceStore>(storeFolder.path(), secrets);
      DravelController controller(repository, options);
      test::await(controller.login(email, password));
      ExternalActions externalActions;
      test::WorkspaceDeviceFiles deviceFiles;
      WorkspaceScreen screen(controller, false, externalActions, {}, deviceFiles.services());
      DvEnvironment::of(&screen).setTheme(theme);
      DvEnvironment::of(&screen).setReducedMotion(true);
      screen.resize(width, kHeight);
      screen.show();
      QTest::qWaitForWindowExposed(&screen);
      settle();
      const auto shot = [&](const QString& name) {
        settle();
        const QString path = QStringLiteral("%1/canvas-%2-%3-%4.png").arg(out, name, theme).arg(width);
        const bool ok = screen.grab().save(path);
        failures += ok ? 0 : 1;
        std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
      };
      shot(QStringLiteral("rest"));
      CanvasView* canvas = screen.canvas();
      if (!canvas) continue;
      if (canvas->wide()) {
        // A group of the first column held over the second column's cards.
        CanvasColumnGroups* from = canvas->column(0);
        CanvasColumnGroups* to = canvas->column(1);
        if (from && to && !controller.groups.empty()) {
          QWidget* card = nullptr;
          for (const TaskGroup& group : controller.groups) {
            if (group.columnIndex.value_or(0) == 0) card = from->cardOf(group.id);
            if (card) break;
          }
          if (card) {
            test::DragDriver pointer(&screen);
            pointer.press(card, {120, 20});
            pointer.moveTo(to, {100, 260});
            if (!DvDragManager::of(&screen)->active()) std::printf("the group drag did not start\n");
            shot(QStringLiteral("group-drag"));
            // Let go without a drop: every width starts from the same canvas.
            DvDragManager::of(&screen)->cancel();
            pointer.releaseHere();
            screen.sync();
          }
        }
        if (auto* title = screen.findChild<DvPressable*>(QStringLiteral("column-title"))) {
          title->activate();
          shot(QStringLiteral("column-edit"));
          screen.setFocus();
        }
        // A card's title edited in place.
        if (!controller.groups.empty()) {
          const QString key = QStringLiteral("canvas-group-title-") + controller.groups[0].id;
          if (auto* title = screen.findChild<DvPressable*>(key)) {
            title->activate();
            shot(QStringLiteral("card-edit"));
          }
        }
      } else {
        canvas->goToPage(1);
        shot(QStringLiteral("pager"));
      }
    }
  }
  return failures == 0 ? 0 : 1;
}
