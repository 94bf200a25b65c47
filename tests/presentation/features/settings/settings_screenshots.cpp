// settings_screenshots OUT_DIR: writes the settings dialog over a window at
// 1280 and 600 logical pixels wide, in a light and a dark theme, against the
// local workspace server, for a person to look at: every section (the end of
// the long General section too) and the import dialog with its error.
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "app/presentation/features/settings/settings_screen.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/support/screenshot_support.h"
#include "tests/support/screenshot_workspace.h"
#include "tests/support/test_support.h"

using namespace dravel;

namespace {

constexpr int kHeight = 800;

}  // namespace

int main(int argc, char** argv) {
  test::ScreenshotApplication application(argc, argv);
  test::ShotWriter shoot(test::screenshotFolder(argc, argv));
  test::ScreenshotWorkspace workspace(12);
  test::LocalWorkspaceServer& server = workspace.server;
  const QString& ana = workspace.userId;
  server.collection(QStringLiteral("reminders"))[ana.toStdString()] = {
      {"email", true}, {"time", "07:30"}, {"timeZone", "Asia/Tokyo"}};
  server.collection(QStringLiteral("reminderEmail"))["verified"] = false;
  workspace.signIn();
  DravelController& controller = *workspace.controller;
  Json config = Json::object();
  config["focusCardHiddenFields"] = Json::array({"timer", "notes"});
  config["urgencyDaysThreshold"] = 3;
  test::await(controller.updateSharedConfig(config));

  for (const QString& theme : test::screenshotThemes()) {
    test::await(controller.updateTheme(theme));
    for (const int width : test::screenshotWidths()) {
      const auto made = test::screenshotWindow(theme, width, kHeight);
      QWidget& window = *made;
      const auto shot = shoot.of(window, theme, width);
      startCaught(showSettingsDialog(&window, controller, false, 0), "screenshot dialog");
      test::waitUntil([&] { return window.findChild<SettingsScreen*>() != nullptr; });
      auto* screen = window.findChild<SettingsScreen*>();
      const QStringList names = {"general", "focus", "reminders", "statuses", "connections",
                                 "trash",   "data",  "sync",      "profile"};
      for (int i = 0; i < names.size(); ++i) {
        screen->selectSection(i);
        test::settleForShot();
        if (i == 2)
          test::waitUntil([&] { return window.findChild<QWidget*>(QStringLiteral("reminders-form")); });
        shot(QStringLiteral("settings-") + names[i]);
        auto* scroll = window.findChild<QScrollArea*>(QStringLiteral("settings-content"));
        if (i == 0) {
          // The scale rows, in the middle of the section.
          scroll->ensureWidgetVisible(window.findChild<QWidget*>(QStringLiteral("scale-text")), 0, 40);
          shot(QStringLiteral("settings-general-scale"));
        }
        if (i <= 2) {
          scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
          shot(QStringLiteral("settings-") + names[i] + QStringLiteral("-end"));
        }
      }
      screen->selectSection(6);
      test::settleForShot();
      QTest::mouseClick(window.findChild<DvButton*>(QStringLiteral("data-import")), Qt::LeftButton);
      test::settleForShot();
      if (auto* field = window.findChild<DvTextField*>(QStringLiteral("data-import-field"))) {
        field->setText(QStringLiteral("[1, 2]"));
        QTest::mouseClick(window.findChild<DvButton*>(QStringLiteral("data-import-confirm")), Qt::LeftButton);
        test::waitUntil([&] { return !field->error().isEmpty(); });
      }
      shot(QStringLiteral("settings-import"));
      DvOverlayStack::of(&window)->closeRoutesAboveFirst();
      test::settleForShot();
    }
  }
  return shoot.exitCode();
}
