// The calendar screen over a controller signed in at the local workspace
// server: modes, layouts by width, the session reset, the toolbar, opening a
// task and scheduling by dragging a row onto a day.
#include "app/presentation/features/calendar/calendar_screen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QTest>
#include <QVBoxLayout>

#include "app/presentation/features/calendar/calendar_toolbar.h"
#include "app/presentation/features/calendar/calendar_views.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_text.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_overlay.h"
#include "app/ui/overlays/dv_toast.h"
#include "tests/state/controller/controller_fixture.h"
#include "tests/ui/drag/drag_driver.h"

namespace dravel::test {
namespace {

// Wednesday 4 March 2026, 10:00 local time.
const QDate kToday(2026, 3, 4);

struct Scheduled {
  QString taskId;
  QString title;
  std::optional<QString> day;
};

class CalendarScreenTest : public ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    clock.setNow(QDateTime(kToday, QTime(10, 0)).toMSecsSinceEpoch());
    addTask("due-today", "Informe de hoy", "2026-03-04", {userId});
    addTask("due-monday", "Revisar plano", "2026-03-02", {});
    addTask("due-friday", "Llamar al proveedor", "2026-03-06", {userId, otherUserId});
    controller = signedIn();
    window = std::make_unique<QWidget>();
    DvEnvironment::attach(window.get()).setReducedMotion(true);
    window->resize(1280, 900);
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void TearDown() override {
    window.reset();
    controller.reset();
  }

  void addTask(const char* id, const char* title, const char* due, const QStringList& assignees) {
    Json task = Json::object();
    task["id"] = id;
    task["userId"] = userId.toStdString();
    task["title"] = title;
    task["status"] = "pending";
    task["dueDate"] = due;
    Json ids = Json::array();
    for (const QString& a : assignees) ids.push_back(a.toStdString());
    task["assigneeUserIds"] = ids;
    task["groupId"] = groupId(0).toStdString();
    server.collection(QStringLiteral("tasks"))[id] = task;
  }

  CalendarScreen* show(CalendarScreenOptions options = {}, int width = 1280) {
    options.clock = &clock;
    if (!options.scheduleDialog) {
      options.scheduleDialog = [this](QWidget*, DravelController&, QString taskId, QString title,
                                      std::optional<QString> day) -> QCoro::Task<> {
        scheduled.push_back({taskId, title, day});
        co_return;
      };
    }
    if (!options.onOpenTask) options.onOpenTask = [this](const TaskItem& task) { opened << task.id; };
    window->resize(width, 900);
    screen = new CalendarScreen(*controller, std::move(options));
    window->layout()->addWidget(screen);
    layOut();
    return screen;
  }
  static void layOut() {
    for (int i = 0; i < 4; ++i) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      QApplication::processEvents();
    }
  }
  // The shown one: a body that was replaced lingers until its deletion.
  template <typename T = QWidget>
  T* find(const QString& name) const {
    const QList<T*> all = window->findChildren<T*>(name);
    for (T* widget : all)
      if (widget->isVisibleTo(window.get())) return widget;
    return all.isEmpty() ? nullptr : all.front();
  }
  void click(const QString& name) {
    QWidget* widget = find(name);
    ASSERT_NE(widget, nullptr) << name.toStdString();
    layOut();
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    layOut();
  }
  // Rows of an old body wait for their deletion; only the shown ones count.
  [[nodiscard]] int shown(const QString& name) const {
    int count = 0;
    for (QWidget* widget : window->findChildren<QWidget*>(name))
      count += widget->isVisibleTo(window.get()) ? 1 : 0;
    return count;
  }
  QStringList scopedIds() const {
    QStringList ids;
    for (const CalendarItem* item : screen->scoped()) ids << item->id;
    return ids;
  }

  std::unique_ptr<DravelController> controller;
  std::unique_ptr<QWidget> window;
  CalendarScreen* screen = nullptr;
  std::vector<Scheduled> scheduled;
  QStringList opened;
};

TEST_F(CalendarScreenTest, TheModeComesFromTheHostThenTheConfiguration) {
  controller->sharedConfig["defaultCalendarViewMode"] = "agenda";
  EXPECT_EQ(show()->mode(), QStringLiteral("agenda"));
  delete screen;
  CalendarScreenOptions remembered;
  remembered.initialMode = QStringLiteral("week");
  EXPECT_EQ(show(std::move(remembered))->mode(), QStringLiteral("week"));
  delete screen;
  controller->sharedConfig["defaultCalendarViewMode"] = "calendar";
  EXPECT_EQ(show()->mode(), QStringLiteral("month"));
  delete screen;

  // Embedded on a board of undated tasks: the agenda whatever is picked, the pick still reported.
  CalendarScreenOptions embedded;
  embedded.focusGroupId = groupId(0);
  FocusFilters filters;
  filters.dateScope = FocusDateScope::undated;
  embedded.focusFilters = filters;
  QStringList reported;
  embedded.onModeChanged = [&reported](const QString& mode) { reported << mode; };
  show(std::move(embedded));
  screen->setMode(QStringLiteral("month"));
  EXPECT_EQ(screen->effectiveMode(), QStringLiteral("agenda"));
  EXPECT_EQ(reported, QStringList{"month"});
  EXPECT_NE(find(QStringLiteral("calendar-agenda")), nullptr);
  EXPECT_EQ(find(QStringLiteral("calendar-toolbar")), nullptr) << "no toolbar when embedded";
  EXPECT_EQ(find(QStringLiteral("calendar-range-week")), nullptr) << "no range chips when embedded";
}

TEST_F(CalendarScreenTest, WidthsChooseWhereThePanelStandsAndTheCompactGridAtEveryScale) {
  struct Case {
    int logical;
    bool beside;
    int cellHeight;
  };
  for (const double scale : {1.0, 1.25, 1.5}) {
    DvEnvironment::of(window.get()).setScale(scale);
    const auto px = [scale](double logical) { return static_cast<int>(std::lround(logical * scale)); };
    for (const Case& c : {Case{1024, true, 120}, Case{1023, false, 120}, Case{639, false, 58}}) {
      SCOPED_TRACE(testing::Message() << "scale " << scale << ", " << c.logical << " wide");
      show({}, static_cast<int>(std::ceil(c.logical * scale - 1e-9)));
      ASSERT_EQ(DvEnvironment::of(window.get()).logicalWidth(), c.logical);
      QWidget* grid = find(QStringLiteral("calendar-month-grid"));
      QWidget* panel = find(QStringLiteral("calendar-day-panel"));
      ASSERT_NE(grid, nullptr);
      ASSERT_NE(panel, nullptr);
      const QPoint gridAt = grid->mapTo(window.get(), QPoint());
      const QPoint panelAt = panel->mapTo(window.get(), QPoint());
      EXPECT_EQ(panelAt.x() > gridAt.x() + grid->width() / 2, c.beside);
      EXPECT_EQ(find(QStringLiteral("calendar-month-day-2026-03-04"))->height(), px(c.cellHeight));
      if (c.beside) EXPECT_EQ(find(QStringLiteral("calendar-drop-panel-2026-03-04"))->width(), px(320));
      // A two-digit day fits its circle whole, today's and another's.
      for (const char* day : {"2026-03-04", "2026-03-28"}) {
        auto* number = find(QStringLiteral("calendar-month-number-") + QString::fromLatin1(day));
        ASSERT_NE(number, nullptr);
        const QFontMetricsF metrics(DvText::small(QColor(), 600).fontFor(number));
        EXPECT_EQ(number->width(), px(24));
        EXPECT_LE(metrics.horizontalAdvance(QStringLiteral("28")), number->width()) << day;
        EXPECT_LE(metrics.height(), number->height()) << day;
      }
      // The toolbar's fields and chips in logical pixels.
      EXPECT_EQ(find(QStringLiteral("calendar-search"))->width(), px(240));
      for (auto* filter : window->findChildren<calendar::MultiFilter*>()) {
        EXPECT_EQ(filter->width(), px(200));
        EXPECT_GE(filter->height(), px(DvTokens::hMd(filter)));
      }
      EXPECT_GE(find(QStringLiteral("calendar-status-pending"))->height(), px(DvTokens::hMd(window.get())));
      delete screen;
    }
  }
}

TEST_F(CalendarScreenTest, TheGridShowsChipsAndTheToday) {
  show();
  EXPECT_NE(find(QStringLiteral("calendar-month-chip-due-today")), nullptr);
  EXPECT_NE(find(QStringLiteral("calendar-month-chip-due-friday")), nullptr);
  EXPECT_EQ(find<DvLabel>(QStringLiteral("calendar-day-title"))->text(),
            QStringLiteral("HOY · Miércoles, 4 de Marzo"));
  EXPECT_EQ(find<DvLabel>(QStringLiteral("calendar-day-count"))->text(),
            QStringLiteral("1 tareas programadas"));
  // A day of the previous month selects it; the grid stays on March.
  click(QStringLiteral("calendar-month-day-2026-02-23"));
  EXPECT_EQ(screen->selectedDay(), QDate(2026, 2, 23));
  EXPECT_EQ(screen->visibleMonth(), QDate(2026, 3, 1));
  EXPECT_EQ(find<DvLabel>(QStringLiteral("calendar-period-title"))->text(), QStringLiteral("Marzo de 2026"));
  click(QStringLiteral("calendar-next"));
  EXPECT_EQ(screen->visibleMonth(), QDate(2026, 4, 1));
  click(QStringLiteral("calendar-today"));
  EXPECT_EQ(screen->selectedDay(), kToday);
}

TEST_F(CalendarScreenTest, ADayListsTheItemsWhoseDueDateBeginsWithItsKey) {
  const auto item = [&](const char* id, const char* due) {
    CalendarItem made;
    made.id = QString::fromLatin1(id);
    made.userId = userId;
    made.title = made.id;
    made.status = QStringLiteral("pending");
    made.dueDate = QString::fromLatin1(due);
    controller->calendarItems = controller->calendarItems.appended(std::move(made));
  };
  item("with-time", "2026-03-04T09:30:00Z");
  item("thirtieth", "2026-02-30");
  item("short-month", "2026-3-04");
  item("next-year", "2027-07-14");
  item("grid-end", "2026-04-05");
  show();
  screen->setOnlyMine(false);
  struct Case {
    const char* day;
    QStringList ids;
  };
  const auto check = [&](const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.day);
      QStringList ids;
      for (const CalendarItem* shown : screen->itemsOn(QString::fromLatin1(c.day))) ids << shown->id;
      EXPECT_EQ(ids, c.ids);
    }
  };
  // The grid of March 2026 runs from Monday 23 February to Sunday 5 April.
  check({{"2026-03-04", {"due-today", "with-time"}},
         {"2026-03-02", {"due-monday"}},
         {"2026-04-05", {"grid-end"}},
         {"2026-03-01", {}},
         {"2026-02-30", {"thirtieth"}},
         {"2026-03-03", {}},
         {"2027-07-14", {"next-year"}}});
  // A day selected far from the grid: its week is found as well.
  screen->selectDay(QDate(2027, 7, 14), false);
  EXPECT_EQ(screen->visibleMonth(), QDate(2026, 3, 1));
  check({{"2027-07-14", {"next-year"}}, {"2026-03-06", {"due-friday"}}, {"2027-07-15", {}}});
  // Across the turn of a year.
  screen->selectDay(QDate(2026, 12, 31), true);
  item("new-year", "2027-01-01");
  screen->sync();
  check({{"2027-01-01", {"new-year"}}, {"2026-12-31", {}}, {"2026-03-04", {"due-today", "with-time"}}});
}

TEST_F(CalendarScreenTest, ASignInAnewResetsTheFiltersButKeepsTheDayAndMode) {
  show();
  screen->setMode(QStringLiteral("week"));
  screen->selectDay(QDate(2026, 3, 6), true);
  screen->setOnlyMine(false);
  screen->setStatusFilter(QStringLiteral("overdue"));
  screen->setGroupFilter({groupId(0)});
  QTest::keyClicks(screen->searchField()->editor(), QStringLiteral("plano"));
  EXPECT_EQ(screen->filters().search, QStringLiteral("plano"));
  await(controller->logout());
  await(controller->login(kAnaEmail, kAnaPassword));
  screen->sync();
  EXPECT_TRUE(screen->filters().onlyMine);
  EXPECT_EQ(screen->filters().statusFilter, QStringLiteral("all"));
  EXPECT_TRUE(screen->filters().groupFilter.isEmpty());
  EXPECT_TRUE(screen->filters().search.isEmpty());
  EXPECT_TRUE(waitUntil([&] { return screen->searchField()->text().isEmpty(); }));
  EXPECT_EQ(screen->mode(), QStringLiteral("week"));
  EXPECT_EQ(screen->selectedDay(), QDate(2026, 3, 6));
}

TEST_F(CalendarScreenTest, TheToolbarsAssigneeMenu) {
  window->resize(300, 900);
  show({}, 300);
  auto* filter = window->findChildren<calendar::MultiFilter*>().at(1);
  ASSERT_TRUE(filter->assigneeFilter());
  filter->pressAnchor();
  layOut();
  ASSERT_TRUE(filter->menuOpen());
  EXPECT_EQ(filter->menu()->findChild<QWidget*>(QStringLiteral("calendar-filter-menu-RESPONSABLE"))->width(),
            268);
  // "Otras personas" turns "Para mí" off; removing it again does not turn it back.
  QWidget* others =
      filter->menu()->findChild<QWidget*>(QStringLiteral("calendar-filter-option-other_assignees"));
  ASSERT_NE(others, nullptr);
  QTest::mouseClick(others, Qt::LeftButton, {}, others->rect().center());
  layOut();
  EXPECT_FALSE(screen->filters().onlyMine);
  EXPECT_TRUE(filter->menuOpen()) << "the menu stays open while options are picked";
  EXPECT_EQ(filter->summary(), QStringLiteral("Otras personas (no yo)"));
  EXPECT_EQ(scopedIds(), QStringList{}) << "every item assigned to others includes me";
  QWidget* all = filter->menu()->findChild<QWidget*>(QStringLiteral("calendar-filter-all-RESPONSABLE"));
  QTest::mouseClick(all, Qt::LeftButton, {}, all->rect().center());
  layOut();
  EXPECT_TRUE(screen->filters().assigneeFilter.isEmpty());
  EXPECT_FALSE(screen->filters().onlyMine);
  EXPECT_TRUE(filter->menuOpen());
  filter->pressAnchor();
  EXPECT_TRUE(waitUntil([&] { return !filter->menuOpen(); }));
}

TEST_F(CalendarScreenTest, AFilterMenuOpensUnderItsAnchorInsideTheWindow) {
  for (const double scale : {1.0, 1.25, 1.5}) {
    for (const int logical : {1280, 900, 640, 600, 599, 480, 360, 300}) {
      for (const int which : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale << ", " << logical << " wide, filter " << which);
        DvEnvironment::of(window.get()).setScale(scale);
        const int width = static_cast<int>(std::ceil(logical * scale - 1e-9));
        show({}, width);
        ASSERT_EQ(DvEnvironment::of(window.get()).logicalWidth(), logical);
        auto* filter = window->findChildren<calendar::MultiFilter*>().at(which);
        auto* anchor = filter->findChild<QWidget*>(
            QStringLiteral("calendar-filter-") +
            (which == 0 ? QStringLiteral("GRUPO") : QStringLiteral("RESPONSABLE")));
        filter->pressAnchor();
        layOut();
        ASSERT_TRUE(filter->menuOpen());
        const QRect box(anchor->mapTo(window.get(), QPoint()), anchor->size());
        QWidget* card = filter->menu();
        const QRect menu(card->mapTo(window.get(), QPoint()), card->size());
        EXPECT_GT(menu.top(), box.bottom()) << "under the anchor, not over it";
        EXPECT_LE(menu.top(), box.bottom() + std::lround(8 * scale));
        EXPECT_GE(menu.left(), 0);
        EXPECT_LE(menu.right(), window->width() - 1);
        EXPECT_FALSE(menu.intersects(box));
        // Its left edge at the anchor's (24 logical pixels before it on a narrow
        // window), unless the window's edge holds it in.
        const int shift = logical < 600 ? static_cast<int>(std::lround(24 * scale)) : 0;
        const int wanted = box.left() - shift;
        if (wanted >= std::lround(16 * scale) &&
            wanted + menu.width() <= window->width() - std::lround(16 * scale))
          EXPECT_EQ(menu.left(), wanted);
        const int content = static_cast<int>(std::lround(std::clamp(logical - 32, 0, 360) * scale));
        EXPECT_NEAR(
            card->findChild<QWidget*>(QStringLiteral("calendar-filter-menu-") +
                                      (which == 0 ? QStringLiteral("GRUPO") : QStringLiteral("RESPONSABLE")))
                ->width(),
            content, 1);
        filter->pressAnchor();
        EXPECT_TRUE(waitUntil([&] { return !filter->menuOpen(); }));
        delete screen;
      }
    }
  }
}

// Whether some pixel of `image` inside `box` lies within a few steps of `color`.
bool shows(const QImage& image, const QRect& box, const QColor& color) {
  for (int y = box.top(); y <= box.bottom(); ++y) {
    for (int x = box.left(); x <= box.right(); ++x) {
      const QColor at = image.pixelColor(x, y);
      if (std::abs(at.red() - color.red()) + std::abs(at.green() - color.green()) +
              std::abs(at.blue() - color.blue()) <=
          24)
        return true;
    }
  }
  return false;
}

TEST_F(CalendarScreenTest, TheSelectedStateChipIsDrawnInverted) {
  for (const char* theme : {"light", "dark"}) {
    SCOPED_TRACE(theme);
    DvEnvironment::of(window.get()).setTheme(QString::fromLatin1(theme));
    show();
    screen->setStatusFilter(QStringLiteral("pending"));
    layOut();
    const DravelPalette& p = DravelPalette::of(window.get());
    struct Case {
      const char* chip;
      bool selected;
    };
    for (const Case& c : {Case{"calendar-status-pending", true}, Case{"calendar-status-all", false},
                          Case{"calendar-status-overdue", false}}) {
      SCOPED_TRACE(c.chip);
      auto* chip = find<DvChip>(QString::fromLatin1(c.chip));
      ASSERT_NE(chip, nullptr);
      EXPECT_EQ(chip->accessibleChecked(), std::optional<bool>(c.selected));
      const QImage face = chip->grab().toImage();
      // The face beside the rounded end, and the label's box (after the dot).
      const QColor fill = face.pixelColor(4, face.height() / 2);
      const QRect label(face.width() / 3, 0, face.width() * 2 / 3 - 8, face.height());
      if (c.selected) {
        EXPECT_EQ(fill.rgb(), p.text.rgb()) << "filled with the text colour";
        EXPECT_TRUE(shows(face, label, p.bg)) << "its label in the page background colour";
      } else {
        EXPECT_EQ(fill.rgb(), p.surface.rgb()) << "plain";
        EXPECT_TRUE(shows(face, label, p.textMuted)) << "its label muted";
      }
    }
    delete screen;
  }
}

TEST_F(CalendarScreenTest, AFilterMenusListLiesOnTheMenusSurface) {
  for (const char* theme : {"light", "dark"}) {
    SCOPED_TRACE(theme);
    DvEnvironment::of(window.get()).setTheme(QString::fromLatin1(theme));
    show();
    auto* filter = window->findChildren<calendar::MultiFilter*>().at(0);
    filter->pressAnchor();
    layOut();
    ASSERT_TRUE(filter->menuOpen());
    QWidget* card = filter->menu();
    QWidget* list = card->findChild<QWidget*>(QStringLiteral("calendar-filter-list-GRUPO"));
    ASSERT_NE(list, nullptr);
    const QImage face = card->grab().toImage();
    // Beside the first option's title, where nothing is drawn but the face.
    const QPoint at = list->mapTo(card, QPoint(list->width() - 12, 20));
    const QColor shown = face.pixelColor(at);
    const QColor surface = DravelPalette::of(window.get()).surface;
    EXPECT_LE(std::abs(shown.red() - surface.red()) + std::abs(shown.green() - surface.green()) +
                  std::abs(shown.blue() - surface.blue()),
              6)
        << shown.name().toStdString() << " on " << surface.name().toStdString();
    filter->pressAnchor();
    EXPECT_TRUE(waitUntil([&] { return !filter->menuOpen(); }));
    delete screen;
  }
}

TEST_F(CalendarScreenTest, TheGroupFilterCountsAndListsOnlyTheGroupsItOffers) {
  show();
  auto* filter = window->findChildren<calendar::MultiFilter*>().at(0);
  ASSERT_FALSE(filter->assigneeFilter());
  // A group picked earlier that no calendar item has any more, beside two offered ones.
  screen->setGroupFilter({groupId(0), QStringLiteral("ungrouped"), QStringLiteral("gone")});
  EXPECT_EQ(filter->summary(), QStringLiteral("2 seleccionados"));
  filter->pressAnchor();
  layOut();
  ASSERT_TRUE(filter->menuOpen());
  EXPECT_NE(filter->menu()->findChild<QWidget*>(QStringLiteral("calendar-filter-option-") + groupId(0)),
            nullptr);
  EXPECT_EQ(filter->menu()->findChild<QWidget*>(QStringLiteral("calendar-filter-option-gone")), nullptr);
  filter->pressAnchor();
  EXPECT_TRUE(waitUntil([&] { return !filter->menuOpen(); }));
  // Alone it is not counted, yet it still filters: nothing is in it.
  screen->setGroupFilter({QStringLiteral("gone")});
  EXPECT_EQ(filter->summary(), QStringLiteral("Todos los grupos"));
  EXPECT_EQ(scopedIds(), QStringList{});
}

TEST_F(CalendarScreenTest, TheGroupingSegmentDropsItsIconsWhenNarrowAndAHiddenScreenIgnoresTheSave) {
  show();
  const auto icons = [&] {
    auto* grouping = find<DvSegmented>(QStringLiteral("calendar-grouping"));
    return grouping &&
           grouping->sizeHint().width() >
               DvSegmented({{"a", "Todas juntas", {}}, {"b", "Por responsable", {}}}, "a", nullptr)
                   .sizeHint()
                   .width();
  };
  EXPECT_TRUE(icons());
  window->resize(600, 900);
  layOut();
  EXPECT_FALSE(icons()) << "narrow";
  window->resize(1280, 900);
  layOut();
  EXPECT_TRUE(icons());

  // A folder where the preferences record lies: every save of it fails. A
  // shown screen says so; an answer that reaches a hidden one is dropped.
  ASSERT_TRUE(await(controller->setCalendarGroupByAssignee(false)));
  QDir folder(directory.path());
  const QStringList records = folder.entryList({QStringLiteral("*-preferences*")}, QDir::Files);
  ASSERT_EQ(records.size(), 1);
  ASSERT_TRUE(folder.remove(records.front()));
  ASSERT_TRUE(folder.mkpath(records.front()));
  screen->hide();
  screen->setGrouping(true);
  EXPECT_TRUE(waitUntil([&] { return !controller->settingsSaving; }));
  EXPECT_FALSE(screen->notice().has_value());
  screen->show();
  screen->setGrouping(true);
  EXPECT_TRUE(waitUntil([&] { return screen->notice().has_value(); }));
  EXPECT_FALSE(controller->calendarGroupByAssignee) << "the switch moves only once saved";
}

TEST_F(CalendarScreenTest, ATappedRowOpensItsTask) {
  show();
  click(QStringLiteral("calendar-row-text-due-today"));
  EXPECT_EQ(opened, QStringList{"due-today"});
}

TEST_F(CalendarScreenTest, ADraggedRowOpensTheScheduleDialogForTheDayItLandsOn) {
  show();
  QWidget* handle = find(QStringLiteral("calendar-drag-due-today"));
  ASSERT_NE(handle, nullptr);
  QWidget* friday = find(QStringLiteral("calendar-drop-month-2026-03-06"));
  ASSERT_NE(friday, nullptr);
  DragDriver pointer(window.get());
  pointer.press(handle, handle->rect().center());
  pointer.moveTo(friday, friday->rect().center(), 8);
  EXPECT_TRUE(static_cast<calendar::DateTarget*>(friday)->highlighted());
  pointer.releaseHere();
  ASSERT_TRUE(waitUntil([&] { return !scheduled.empty(); }));
  EXPECT_EQ(scheduled[0].taskId, QStringLiteral("due-today"));
  EXPECT_EQ(scheduled[0].title, QStringLiteral("Informe de hoy"));
  EXPECT_EQ(scheduled[0].day, QStringLiteral("2026-03-06"));

  // The schedule button asks for no day.
  click(QStringLiteral("calendar-schedule-due-today"));
  ASSERT_TRUE(waitUntil([&] { return scheduled.size() == 2; }));
  EXPECT_EQ(scheduled[1].day, std::nullopt);
}

TEST_F(CalendarScreenTest, OfflineOrFromAnEarlierSessionNothingIsScheduled) {
  show();
  CalendarItem item;
  item.id = QStringLiteral("due-today");
  item.userId = userId;
  const std::optional<CalendarDrag> drag = screen->dragFor(item);
  ASSERT_TRUE(drag.has_value());
  EXPECT_TRUE(screen->canSchedule(*drag));
  CalendarDrag stale = *drag;
  stale.sessionKey += QStringLiteral("-old");
  EXPECT_FALSE(screen->canSchedule(stale));
  CalendarDrag foreign = *drag;
  foreign.userId = otherUserId;
  EXPECT_FALSE(screen->canSchedule(foreign));
  CalendarDrag missing = *drag;
  missing.taskId = QStringLiteral("no-such-task");
  EXPECT_FALSE(screen->canSchedule(missing));
  screen->schedule(stale, QStringLiteral("2026-03-06"));
  EXPECT_TRUE(scheduled.empty());

  controller->offline = true;
  screen->schedule(*drag, QStringLiteral("2026-03-06"));
  EXPECT_TRUE(scheduled.empty());
  auto* toast = DvToast::current(window.get());
  ASSERT_NE(toast, nullptr);
  EXPECT_EQ(toast->message(), QStringLiteral("Conéctate a internet para programar tareas."));
}

TEST_F(CalendarScreenTest, WithoutAScheduleDialogRowsOfferNoHandle) {
  CalendarScreenOptions options;
  options.scheduleDialog = nullptr;
  options.clock = &clock;
  window->resize(1280, 900);
  screen = new CalendarScreen(*controller, std::move(options));
  window->layout()->addWidget(screen);
  layOut();
  EXPECT_NE(find(QStringLiteral("calendar-row-due-today-pending")), nullptr);
  EXPECT_EQ(find(QStringLiteral("calendar-drag-due-today")), nullptr);
  EXPECT_EQ(find(QStringLiteral("calendar-schedule-due-today")), nullptr);
}

TEST_F(CalendarScreenTest, GroupedRowsFoldPerPersonAndDay) {
  await(controller->setCalendarGroupByAssignee(true));
  show();
  screen->selectDay(QDate(2026, 3, 6), false);
  layOut();
  const QString header = QStringLiteral("calendar-assignee-2026-03-06-") + userId;
  ASSERT_NE(find(header), nullptr);
  EXPECT_NE(find(QStringLiteral("calendar-assignee-2026-03-06-") + otherUserId), nullptr)
      << "an item with two assignees is listed under both";
  EXPECT_EQ(shown(QStringLiteral("calendar-row-due-friday-pending")), 2);
  click(header);
  EXPECT_EQ(shown(QStringLiteral("calendar-row-due-friday-pending")), 1);
  screen->selectDay(kToday, false);
  layOut();
  EXPECT_EQ(shown(QStringLiteral("calendar-row-due-today-pending")), 1) << "another day's group stays open";
}

}  // namespace
}  // namespace dravel::test
