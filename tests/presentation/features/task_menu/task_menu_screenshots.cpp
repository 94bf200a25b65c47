// task_menu_screenshots OUT_DIR: writes the task menus on the sample canvas
// (the menu of a row, its status submenu, the bulk menu and its report) and
// the inline autosave fields, light and dark, 1280 and 600 wide.
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <cstdio>

#include "app/data/http/http_dravel_repository.h"
#include "app/data/store/encrypted_workspace_store.h"
#include "app/platform/external_actions.h"
#include "app/platform/memory_secret_store.h"
#include "app/presentation/features/canvas/canvas_task_row.h"
#include "app/presentation/features/inline_fields/inline_autosave_field.h"
#include "app/presentation/features/task_menu/task_bulk_menu.h"
#include "app/presentation/features/task_menu/task_context_menu.h"
#include "app/presentation/view_support.h"
#include "app/presentation/workspace/workspace_screen.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/overlays/dv_menu.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/presentation/workspace/workspace_device_files.h"
#include "tests/support/local_workspace_server.h"
#include "tests/support/screenshot_support.h"
#include "tests/support/test_support.h"
#include "tests/ui/overlays/menu_driver.h"
#include "tests/support/workspace_load_routes.h"

using namespace dravel;

namespace {

constexpr int kHeight = 800;

void settle() { test::settleForShot(); }

DvMenuPanel* openMenu(QWidget* window) { return test::openMenuPanel(window); }

bool choose(QWidget* window, const QString& label) { return test::chooseMenuEntry(window, label); }

void closeMenus(QWidget* window) {
  while (DvRoute* route = DvOverlayStack::of(window)->top()) {
    route->dismiss();
    settle();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  test::ShotWriter shot(test::screenshotFolder(argc, argv));
  test::LocalWorkspaceServer server;
  server.start();
  const QString email = QStringLiteral("ana@example.com");
  const QString password = QStringLiteral("secreto");
  const QString userId = server.addAccount(email, password, QStringLiteral("Ana Martínez"));
  test::seedSampleWorkspace(server, userId, 24);
  QTemporaryDir storeFolder;
  int failures = 0;
  for (const QString& theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
    for (const int width : {1280, 600}) {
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
      const auto screenShot = [&](const QString& name) {
        shot(screen, QStringLiteral("task-menu-") + name, theme, width);
      };
      const QList<CanvasTaskRow*> rows = screen.findChildren<CanvasTaskRow*>();
      CanvasTaskRow* row = nullptr;
      for (CanvasTaskRow* candidate : rows)
        if (candidate->isVisible()) {
          row = candidate;
          break;
        }
      if (!row) {
        std::printf("no task row shown\n");
        ++failures;
        continue;
      }
      // A right click on the row, then its status submenu.
      const QPoint at = row->rect().center();
      QContextMenuEvent click(QContextMenuEvent::Mouse, at, row->mapToGlobal(at));
      QApplication::sendEvent(row, &click);
      screenShot(QStringLiteral("menu"));
      if (!choose(&screen, QStringLiteral("Estado"))) std::printf("no status entry\n");
      screenShot(QStringLiteral("status-submenu"));
      closeMenus(&screen);

      // The bulk menu of three tasks and a group, and its report.
      TaskBulkSelection selection;
      for (const TaskItem& task : controller.tasks) {
        if (selection.tasks.size() == 3) break;
        if (task.status != QLatin1String("completed")) selection.tasks.push_back(task);
      }
      selection.otherCount = 1;
      startCaught(showTaskBulkMenu(
                      row, controller, row->mapToGlobal(at), [] {}, selection, row->task()),
                  "bulk menu");
      screenShot(QStringLiteral("bulk-menu"));
      if (!choose(&screen, QStringLiteral("Urgencia")) || !choose(&screen, QStringLiteral("Alta")))
        std::printf("no urgency entry\n");
      test::waitUntil([&] { return !controller.hasPendingWrites(); });
      screenShot(QStringLiteral("bulk-report"));
      closeMenus(&screen);

      // The inline fields in a window of their own.
      const std::unique_ptr<QWidget> window = test::screenshotWindow(theme, width, 520);
      QWidget& panel = *window;
      auto* column = new QVBoxLayout(&panel);
      column->setContentsMargins(24, 24, 24, 24);
      column->setSpacing(16);
      const auto stored = [](QString) -> QCoro::Task<bool> { co_return true; };
      const auto refused = [](QString) -> QCoro::Task<bool> { co_return false; };
      auto* title = new InlineTaskTitle(QStringLiteral("Preparar la revisión del trimestre con el equipo"),
                                        true, 600, stored);
      auto* emptyTitle = new InlineDocumentTitle(QStringLiteral("Acta"), false, {}, 600, stored);
      auto* description = new InlineTaskDescription(
          QStringLiteral("Reunir las cifras de ventas, preparar las diapositivas y enviar la agenda."), 600,
          refused);
      auto* reason = new InlineBlockingReason(QString(), 600, stored);
      for (QWidget* field : {static_cast<QWidget*>(title), static_cast<QWidget*>(emptyTitle),
                             static_cast<QWidget*>(description), static_cast<QWidget*>(reason)})
        column->addWidget(field);
      column->addStretch(1);
      // The document title emptied and submitted, the description failing to save.
      emptyTitle->input()->editor()->setFocus();
      emptyTitle->input()->setText(QString());
      QTest::keyClick(emptyTitle->input()->editor(), Qt::Key_Return);
      description->saver().edit(QStringLiteral("Reunir las cifras de ventas."));
      test::await(description->saver().flush());
      shot(panel, QStringLiteral("task-menu-inline-fields"), theme, width);
    }
  }
  return failures + shot.failures() == 0 ? 0 : 1;
}
