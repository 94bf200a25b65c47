// calendar_screenshots OUT_DIR: writes the calendar on the local workspace
// server's sample workspace, for a person to look at: month, week, agenda and
// rows grouped by assignee, and the group filter open with two groups and
// one that has gone picked, at 1280, 900 and 600 wide, light and dark; and
// both filter menus open at 1280, 900, 600 and 480 logical pixels wide at
// the interface scales 1, 1.25 and 1.5; and month, week, agenda and grouped
// rows at 1280 and 600 logical pixels wide at the scales 1.25 and 1.5.
#include <QApplication>
#include <QVBoxLayout>
#include <cmath>

#include "app/platform/clock.h"
#include "app/presentation/features/calendar/calendar_screen.h"
#include "app/presentation/features/calendar/calendar_toolbar.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/foundation/dv_environment.h"
#include "tests/support/screenshot_support.h"
#include "tests/support/screenshot_workspace.h"

using namespace dravel;

int main(int argc, char** argv) {
  test::ScreenshotApplication application(argc, argv);
  test::ShotWriter write(test::screenshotFolder(argc, argv));
  test::ScreenshotWorkspace workspace(80);
  workspace.signIn();
  DravelController& controller = *workspace.controller;
  // The sample's due dates lie from May 2024 on.
  ManualClock clock(QDateTime(QDate(2024, 5, 15), QTime(10, 0)).toMSecsSinceEpoch());
  // The calendar filling `shown`, opened on `initialMode`, for everyone's items.
  const auto openCalendar = [&](QWidget* shown, const QString& initialMode, bool grouped) {
    auto* column = new QVBoxLayout(shown);
    column->setContentsMargins(0, 0, 0, 0);
    CalendarScreenOptions calendarOptions;
    calendarOptions.initialMode = initialMode;
    calendarOptions.clock = &clock;
    calendarOptions.scheduleDialog = [](QWidget*, DravelController&, QString, QString,
                                        std::optional<QString>) -> QCoro::Task<> { co_return; };
    controller.calendarGroupByAssignee = grouped;
    auto* screen = new CalendarScreen(controller, std::move(calendarOptions));
    column->addWidget(screen);
    screen->setOnlyMine(false);
    return screen;
  };

  for (const QString& theme : test::screenshotThemes()) {
    for (const int width : {1280, 900, 600}) {
      for (const char* mode : {"month", "week", "agenda", "grouped", "filter"}) {
        const auto shown = test::screenshotWindow(theme, width, 900);
        const bool grouped = QByteArray(mode) == "grouped";
        const bool filter = QByteArray(mode) == "filter";
        CalendarScreen* screen = openCalendar(shown.get(),
                                              QString::fromLatin1(grouped  ? "week"
                                                                  : filter ? "month"
                                                                           : mode),
                                              grouped);
        if (QByteArray(mode) == "week" || grouped) screen->selectDay(QDate(2024, 5, 13), true);
        if (filter) {
          QSet<QString> picked{QStringLiteral("gone")};
          for (const CalendarItem& item : controller.calendarItems)
            if (item.groupId && picked.size() < 3) picked.insert(*item.groupId);
          screen->setGroupFilter(picked);
          write(*shown, QStringLiteral("calendar-filter-summary"), theme, width);
          if (auto* groups = screen->findChild<calendar::MultiFilter*>()) groups->pressAnchor();
        }
        write(*shown, QStringLiteral("calendar-") + QString::fromLatin1(mode), theme, width);
      }
    }
  }
  controller.calendarGroupByAssignee = false;

  for (const QString& theme : test::screenshotThemes()) {
    for (const double scale : {1.0, 1.25, 1.5}) {
      for (const int logical : {1280, 900, 600, 480}) {
        for (const int which : {0, 1}) {
          const int width = static_cast<int>(std::ceil(logical * scale - 1e-9));
          const auto shown = test::screenshotWindow(theme, width, 720);
          DvEnvironment::of(shown.get()).setScale(scale);
          CalendarScreen* screen = openCalendar(shown.get(), QStringLiteral("month"), false);
          screen->setStatusFilter(QStringLiteral("pending"));
          test::settleForShot();
          const QList<calendar::MultiFilter*> filters = screen->findChildren<calendar::MultiFilter*>();
          if (filters.size() > which) filters.at(which)->pressAnchor();
          write(*shown,
                QStringLiteral("calendar-menu-") +
                    (which == 0 ? QStringLiteral("group") : QStringLiteral("assignee")) +
                    QStringLiteral("-x") + QString::number(scale),
                theme, logical);
        }
      }
    }
  }
  for (const QString& theme : test::screenshotThemes()) {
    for (const double scale : {1.25, 1.5}) {
      for (const int logical : {1280, 600}) {
        for (const char* mode : {"month", "week", "agenda", "grouped"}) {
          const int width = static_cast<int>(std::ceil(logical * scale - 1e-9));
          const auto shown = test::screenshotWindow(theme, width, 900);
          DvEnvironment::of(shown.get()).setScale(scale);
          const bool grouped = QByteArray(mode) == "grouped";
          CalendarScreen* screen =
              openCalendar(shown.get(), QString::fromLatin1(grouped ? "week" : mode), grouped);
          if (QByteArray(mode) != "month") screen->selectDay(QDate(2024, 5, 13), true);
          write(*shown,
                QStringLiteral("calendar-") + QString::fromLatin1(mode) + QStringLiteral("-x") +
                    QString::number(scale),
                theme, logical);
        }
      }
    }
  }
  controller.calendarGroupByAssignee = false;
  return write.failures() == 0 ? 0 : 1;
}
