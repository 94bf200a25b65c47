// settings_sections_screenshots OUT_DIR: writes the Estados, Conexiones and
// Papelera sections of the settings dialog at 1280 and 600 logical pixels
// wide, light and dark, against the local workspace server, for a person to
// look at: the statuses with a row's picker and the form's picker open and a
// row being dragged, the connections with a calendar and tokens, the trash.
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <cstdio>

#include "app/presentation/features/settings/settings_catalogue.h"
#include "app/presentation/features/settings/settings_screen.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/drag/dv_drag_manager.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/support/screenshot_support.h"
#include "tests/support/screenshot_workspace.h"
#include "tests/support/test_support.h"
#include "tests/ui/drag/drag_driver.h"

using namespace dravel;

namespace {

constexpr int kHeight = 800;

void seed(test::LocalWorkspaceServer& server, const QString& user) {
  Json& statuses = server.collection(QStringLiteral("custom-statuses"));
  const struct {
    const char* name;
    const char* color;
    const char* icon;
  } extra[] = {{"Ideas sueltas", "#F59E0B", "lightbulb"},
               {"Esperando respuesta del cliente con un nombre largo", "#38BDF8", "clock"},
               {"Bloqueado", "#EF4444", "lock"}};
  int order = 1;
  for (const auto& e : extra) {
    const std::string id = "extra-" + std::to_string(order);
    statuses[id] = {{"id", id},           {"userId", user.toStdString()},
                    {"name", e.name},     {"category", "pending"},
                    {"isDefault", false}, {"color", e.color},
                    {"icon", e.icon},     {"order", order}};
    ++order;
  }
  Json& tasks = server.collection(QStringLiteral("tasks"));
  int trashed = 0;
  for (auto& [id, row] : tasks.items()) {
    if (trashed++ >= 3) break;
    row["status"] = "trash";
  }
  Json& connections = server.collection(QStringLiteral("connections"));
  connections["calendar"] = {{"configured", true},
                             {"connected", true},
                             {"email", "ana@example.com"},
                             {"syncing", true},
                             {"lastSyncedAt", "2026-03-05T14:07:00Z"},
                             {"error", "La última sincronización tardó más de lo normal."},
                             {"conflicts", Json::array({1, 2, 3})}};
  connections["tokens"] =
      Json::array({{{"id", "t1"},
                    {"name", "Asistente de escritorio"},
                    {"prefix", "dvl_4f2a"},
                    {"scopes", Json::array({"tasks:read", "tasks:write"})},
                    {"lastUsedAt", "2026-03-04T10:00:00Z"},
                    {"expiresAt", "2026-06-01T00:00:00Z"}},
                   {{"id", "t2"}, {"prefix", "dvl_9b1c"}, {"scopes", Json::array({"tasks:read"})}}});
}

}  // namespace

int main(int argc, char** argv) {
  test::ScreenshotApplication application(argc, argv);
  test::ShotWriter shoot(test::screenshotFolder(argc, argv));
  test::ScreenshotWorkspace workspace(12);
  seed(workspace.server, workspace.userId);
  workspace.signIn();
  DravelController& controller = *workspace.controller;

  for (const QString& theme : test::screenshotThemes()) {
    test::await(controller.updateTheme(theme));
    for (const int width : test::screenshotWidths()) {
      QWidget window;
      test::themeForShot(window, theme);
      window.resize(width, kHeight);
      window.show();
      QApplication::setActiveWindow(&window);
      test::settleForShot();
      const auto shot = shoot.of(window, theme, width);
      const auto click = [&](const QString& name) {
        if (auto* w = window.findChild<QWidget*>(name)) {
          QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
          test::settleForShot();
        } else {
          std::printf("missing %s\n", qPrintable(name));
          shoot.fail();
        }
      };
      const auto reveal = [&](const QString& name) {
        auto* scroll = window.findChild<QScrollArea*>(QStringLiteral("settings-content"));
        if (QWidget* w = window.findChild<QWidget*>(name)) scroll->ensureWidgetVisible(w, 0, 40);
      };
      startCaught(showSettingsDialog(&window, controller, false, kSettingsStatuses), "screenshot dialog");
      test::waitUntil([&] { return window.findChild<SettingsScreen*>() != nullptr; });
      auto* screen = window.findChild<SettingsScreen*>();
      test::settleForShot();
      shot(QStringLiteral("statuses"));

      click(QStringLiteral("status-appearance-extra-2"));
      reveal(QStringLiteral("status-picker"));
      shot(QStringLiteral("statuses-row-picker"));
      click(QStringLiteral("status-appearance-extra-2"));

      click(QStringLiteral("status-new-appearance"));
      reveal(QStringLiteral("status-new-picker"));
      shot(QStringLiteral("statuses-form-picker"));
      click(QStringLiteral("status-new-appearance"));

      // A row lifted half-way to its new place.
      auto* scroll = window.findChild<QScrollArea*>(QStringLiteral("settings-content"));
      scroll->verticalScrollBar()->setValue(0);
      test::settleForShot();
      if (auto* grip = window.findChild<QWidget*>(QStringLiteral("status-grip-extra-3"))) {
        test::DragDriver pointer(&window);
        pointer.press(grip, grip->rect().center());
        pointer.moveTo(grip, grip->rect().center() - QPoint(0, 70), 8);
        shot(QStringLiteral("statuses-drag"));
        DvDragManager::of(&window)->cancel();
        pointer.releaseHere();
        test::settleForShot();
      }

      screen->selectSection(kSettingsConnections);
      test::waitUntil([&] { return window.findChild<QWidget*>(QStringLiteral("mcp-token-t1")) != nullptr; });
      shot(QStringLiteral("connections"));
      screen->selectSection(kSettingsTrash);
      test::settleForShot();
      test::waitUntil([&] { return !controller.trashLoading && !controller.trash.empty(); });
      shot(QStringLiteral("trash"));
      DvOverlayStack::of(&window)->closeRoutesAboveFirst();
      test::settleForShot();
    }
  }
  return shoot.exitCode();
}
