// calendar_screenshots OUT_DIR: writes the calendar on the local workspace
// server's sample workspace, for a person to look at: month, week, agenda and
// rows grouped by assignee, at 1280, 900 and 600 wide, light and dark.
#include <QApplication>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "app/data/http/http_dravel_repository.h"
#include "app/data/store/encrypted_workspace_store.h"
#include "app/platform/clock.h"
#include "app/platform/memory_secret_store.h"
#include "app/presentation/features/calendar/calendar_screen.h"
#include "app/state/controller/dravel_controller.h"
#include "tests/support/local_workspace_server.h"
#include "tests/support/screenshot_support.h"
#include "tests/support/test_support.h"
#include "tests/support/workspace_load_routes.h"

using namespace dravel;

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  test::ShotWriter write(test::screenshotFolder(argc, argv));
  test::LocalWorkspaceServer server;
  server.start();
  const QString email = QStringLiteral("ana@example.com");
  const QString password = QStringLiteral("secreto");
  const QString ana = server.addAccount(email, password, QStringLiteral("Ana Martínez"));
  test::seedSampleWorkspace(server, ana, 80);

  QTemporaryDir storeFolder;
  const auto secrets = std::make_shared<MemorySecretStore>();
  auto repository = std::make_shared<HttpDravelRepository>(secrets, server.origin());
  DravelControllerOptions options;
  options.workspaceOrigin = QUrl(server.origin());
  options.workspaceStore = std::make_shared<EncryptedWorkspaceStore>(storeFolder.path(), secrets);
  DravelController controller(repository, options);
  test::await(controller.login(email, password));
  // The sample's due dates lie from May 2024 on.
  ManualClock clock(QDateTime(QDate(2024, 5, 15), QTime(10, 0)).toMSecsSinceEpoch());

  for (const QString theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
    for (const int width : {1280, 900, 600}) {
      for (const char* mode : {"month", "week", "agenda", "grouped"}) {
        const auto shown = test::screenshotWindow(theme, width, 900);
        auto* column = new QVBoxLayout(shown.get());
        column->setContentsMargins(0, 0, 0, 0);
        CalendarScreenOptions calendarOptions;
        const bool grouped = QByteArray(mode) == "grouped";
        calendarOptions.initialMode = QString::fromLatin1(grouped ? "week" : mode);
        calendarOptions.clock = &clock;
        calendarOptions.scheduleDialog = [](QWidget*, DravelController&, QString, QString,
                                            std::optional<QString>) -> QCoro::Task<> { co_return; };
        controller.calendarGroupByAssignee = grouped;
        auto* screen = new CalendarScreen(controller, std::move(calendarOptions));
        column->addWidget(screen);
        screen->setOnlyMine(false);
        if (QByteArray(mode) == "week" || grouped) screen->selectDay(QDate(2024, 5, 13), true);
        write(*shown, QStringLiteral("calendar-") + QString::fromLatin1(mode), theme, width);
      }
    }
  }
  controller.calendarGroupByAssignee = false;
  return write.failures() == 0 ? 0 : 1;
}
