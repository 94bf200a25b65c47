// canvas_screenshots OUT_DIR: writes the canvas on the sample workspace at
// 1280, 768 and 600 logical pixels wide in a light and a dark theme: at
// rest, during a group drag (the drop bar and the feedback), with an inline
// column edit open, and the narrow pager on its second page, for a person
// to look at.
#include "app/presentation/features/canvas/canvas_column.h"
#include "app/presentation/features/canvas/canvas_view.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/drag/dv_drag_manager.h"
#include "tests/support/screenshot_screen.h"
#include "tests/support/screenshot_support.h"
#include "tests/support/screenshot_workspace.h"
#include "tests/ui/drag/drag_driver.h"

using namespace dravel;

namespace {

constexpr int kHeight = 800;

}  // namespace

int main(int argc, char** argv) {
  test::ScreenshotApplication application(argc, argv);
  test::ShotWriter shoot(test::screenshotFolder(argc, argv), 5);
  test::ScreenshotWorkspace workspace(24);
  for (const QString& theme : test::screenshotThemes()) {
    for (const int width : {1280, 768, 600}) {
      // As the application has them, with the keys kept in memory.
      const auto made = workspace.signedInController();
      DravelController& controller = *made;
      test::ScreenshotScreen shown(controller, theme, width, kHeight);
      WorkspaceScreen& screen = shown.screen;
      const auto shot = shoot.of(screen, theme, width, QStringLiteral("canvas-"));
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
  return shoot.exitCode();
}
