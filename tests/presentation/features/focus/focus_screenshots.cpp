// focus_screenshots OUT_DIR: writes the focus board of the sample
// workspace's first group at 1280 (beside the sidebar's place), 900 (the
// strip with its chips), 600 (one column with its chips) and in the list
// layout, with a selection, in a light and a dark theme, for a person to
// look at.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "app/data/http/http_dravel_repository.h"
#include "app/data/store/encrypted_workspace_store.h"
#include "app/platform/external_actions.h"
#include "app/platform/memory_secret_store.h"
#include "app/presentation/workspace/workspace_screen.h"
#include "app/presentation/workspace/workspace_tab_session.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/foundation/dv_environment.h"
#include "tests/presentation/workspace/workspace_device_files.h"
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
  const QString user = server.addAccount(email, password, QStringLiteral("Ana Martínez"));
  test::seedSampleWorkspace(server, user, 60);
  QTemporaryDir storeFolder;
  int failures = 0;
  for (const QString& theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
    for (const int width : {1280, 900, 600}) {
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
      screen.openFocus(user + QStringLiteral("-group-0"));
      settle();
      (void)test::waitUntil([&] { return controller.latestNotesReady(); });
      const auto shot = [&](const QString& name) {
        screen.sync();
        settle();
        const QString path = QStringLiteral("%1/focus-%2-%3-%4.png").arg(out, name, theme).arg(width);
        const bool ok = screen.grab().save(path);
        failures += ok ? 0 : 1;
        std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
      };
      shot(QStringLiteral("board"));
      WorkspaceViewFields& fields = screen.session().fields();
      for (const TaskItem& task : controller.tasks) {
        if (task.groupId != fields.focusGroupId) continue;
        fields.focusSelection.insert(task.id);
        if (fields.focusSelection.size() == 2) break;
      }
      shot(QStringLiteral("selection"));
      fields.focusSelection.clear();
      fields.focusLayout = 1;
      shot(QStringLiteral("list"));
      fields.focusLayout = 0;
    }
  }
  return failures == 0 ? 0 : 1;
}
