// task_menu_screenshots OUT_DIR: writes the task menus on the sample canvas
// (the menu of a row, its status submenu, the bulk menu and its report) and
// the inline autosave fields, light and dark, 1280 and 600 wide.
#include <QApplication>
#include <QContextMenuEvent>
#include <QTest>
#include <QVBoxLayout>
#include <cstdio>

#include "app/presentation/features/canvas/canvas_task_row.h"
#include "app/presentation/features/inline_fields/inline_autosave_field.h"
#include "app/presentation/features/task_menu/task_bulk_menu.h"
#include "app/presentation/features/task_menu/task_context_menu.h"
#include "app/presentation/view_support.h"
#include "app/presentation/workspace/workspace_screen.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/overlays/dv_menu.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/support/local_workspace_server.h"
#include "tests/support/screenshot_screen.h"
#include "tests/support/screenshot_support.h"
#include "tests/support/screenshot_workspace.h"
#include "tests/support/test_support.h"
#include "tests/ui/overlays/menu_driver.h"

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
  test::ScreenshotApplication application(argc, argv);
  test::ShotWriter shot(test::screenshotFolder(argc, argv));
  test::ScreenshotWorkspace workspace(24);
  test::LocalWorkspaceServer& server = workspace.server;
  const QString& userId = workspace.userId;
  for (const QString& theme : test::screenshotThemes()) {
    for (const int width : test::screenshotWidths()) {
      const auto made = workspace.signedInController();
      DravelController& controller = *made;
      test::ScreenshotScreen shown(controller, theme, width, kHeight);
      WorkspaceScreen& screen = shown.screen;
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
        shot.fail();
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
  return shot.exitCode();
}
