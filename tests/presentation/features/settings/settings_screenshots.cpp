// settings_screenshots OUT_DIR: writes the settings dialog over a window at
// 1280 and 600 logical pixels wide, in a light and a dark theme, against the
// local workspace server, for a person to look at: every section (the end of
// the long General section too) and the import dialog with its error.
#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "app/data/http/http_dravel_repository.h"
#include "app/data/store/encrypted_workspace_store.h"
#include "app/platform/memory_secret_store.h"
#include "app/presentation/features/settings/settings_screen.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/support/live_event_server.h"
#include "tests/support/local_workspace_server.h"
#include "tests/support/test_support.h"
#include "tests/support/workspace_load_routes.h"

using namespace dravel;

namespace {

constexpr int kHeight = 800;

void settle() {
  for (int i = 0; i < 6; ++i) {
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
  const QString ana = server.addAccount(email, password, QStringLiteral("Ana Martínez"));
  test::seedSampleWorkspace(server, ana, 12);
  server.collection(QStringLiteral("reminders"))[ana.toStdString()] = {
      {"email", true}, {"time", "07:30"}, {"timeZone", "Asia/Tokyo"}};
  server.collection(QStringLiteral("reminderEmail"))["verified"] = false;

  QTemporaryDir storeFolder;
  const auto secrets = std::make_shared<MemorySecretStore>();
  auto repository = std::make_shared<HttpDravelRepository>(secrets, server.origin());
  DravelControllerOptions options;
  options.workspaceOrigin = QUrl(server.origin());
  options.workspaceStore = std::make_shared<EncryptedWorkspaceStore>(storeFolder.path(), secrets);
  DravelController controller(repository, options);
  test::await(controller.login(email, password));
  Json config = Json::object();
  config["focusCardHiddenFields"] = Json::array({"timer", "notes"});
  config["urgencyDaysThreshold"] = 3;
  test::await(controller.updateSharedConfig(config));

  int failures = 0;
  for (const QString theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
    test::await(controller.updateTheme(theme));
    for (const int width : {1280, 600}) {
      QWidget window;
      DvEnvironment::attach(&window).setTheme(theme);
      DvEnvironment::of(&window).setReducedMotion(true);
      QPalette background = window.palette();
      background.setColor(QPalette::Window, DravelPalette::named(theme).bg);
      window.setPalette(background);
      window.setAutoFillBackground(true);
      window.resize(width, kHeight);
      window.show();
      settle();
      const auto shot = [&](const QString& name) {
        settle();
        const QString path = QStringLiteral("%1/%2-%3-%4.png").arg(out, name, theme).arg(width);
        const bool ok = window.grab().save(path);
        failures += ok ? 0 : 1;
        std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
      };
      startCaught(showSettingsDialog(&window, controller, false, 0), "screenshot dialog");
      test::waitUntil([&] { return window.findChild<SettingsScreen*>() != nullptr; });
      auto* screen = window.findChild<SettingsScreen*>();
      const QStringList names = {"general", "focus", "reminders", "statuses", "connections",
                                 "trash",   "data",  "sync",      "profile"};
      for (int i = 0; i < names.size(); ++i) {
        screen->selectSection(i);
        settle();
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
      settle();
      QTest::mouseClick(window.findChild<DvButton*>(QStringLiteral("data-import")), Qt::LeftButton);
      settle();
      if (auto* field = window.findChild<DvTextField*>(QStringLiteral("data-import-field"))) {
        field->setText(QStringLiteral("[1, 2]"));
        QTest::mouseClick(window.findChild<DvButton*>(QStringLiteral("data-import-confirm")), Qt::LeftButton);
        test::waitUntil([&] { return !field->error().isEmpty(); });
      }
      shot(QStringLiteral("settings-import"));
      DvOverlayStack::of(&window)->closeRoutesAboveFirst();
      settle();
    }
  }
  return failures == 0 ? 0 : 1;
}
