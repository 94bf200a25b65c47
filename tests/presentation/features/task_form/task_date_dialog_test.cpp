#include "app/presentation/features/task_form/task_date_dialog.h"

#include <QKeyEvent>

#include "tests/presentation/features/task_form/task_form_fixture.h"

namespace dravel::test {
namespace {

TEST(TaskDateGrid, CellsOfAMonth) {
  const struct {
    QDate month;
    int offset, days, cells;
  } cases[] = {
      {QDate(2024, 2, 1), 3, 29, 35},  // starts on a Thursday
      {QDate(2026, 2, 1), 6, 28, 35},  // starts on a Sunday, four weeks of days
      {QDate(2026, 3, 1), 6, 31, 42},  // a Sunday start with 31 days
      {QDate(2021, 2, 1), 0, 28, 28},  // a Monday start fills exact weeks
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.month.toString(Qt::ISODate).toStdString());
    const TaskMonthGrid grid = taskMonthGrid(c.month);
    EXPECT_EQ(grid.offset, c.offset);
    EXPECT_EQ(grid.days, c.days);
    EXPECT_EQ(grid.cells, c.cells);
    EXPECT_EQ(grid.dayAt(c.offset - 1), 0);
    EXPECT_EQ(grid.dayAt(c.offset), 1);
    EXPECT_EQ(grid.dayAt(c.offset + c.days - 1), c.days);
    EXPECT_EQ(grid.dayAt(c.offset + c.days), 0);
  }
}

TEST(TaskDateGrid, TheDayWrittenAtTheStart) {
  const struct {
    const char* text;
    std::optional<QDate> day;
  } cases[] = {
      {"2024-02-29", QDate(2024, 2, 29)},
      // The day as written, never shifted into this machine's zone.
      {"2026-03-09T23:30:00-05:00", QDate(2026, 3, 9)},
      {"2026-03-09T00:30:00+14:00", QDate(2026, 3, 9)},
      {"2026-03-09T12:00:00.000Z", QDate(2026, 3, 9)},
      {"", std::nullopt},
      {"mañana", std::nullopt},
      {"2025-02-30", std::nullopt},
      {"2025-03-07Tbasura", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(taskDateWritten(QString::fromUtf8(c.text)), c.day);
  }
  EXPECT_EQ(taskCivilDate(QDate(987, 1, 2)), QStringLiteral("0987-01-02"));
}

class TaskDateDialogTest : public TaskFormFixture {
 protected:
  TaskDateDialog* open(std::optional<QString> dueDate) {
    delete dialog;
    dialog = new TaskDateDialog(
        std::move(dueDate), clock, [this](std::optional<QString> value) { answers.push_back(value); },
        host.get());
    dialog->resize(390, dialog->heightForWidth(390));
    dialog->show();
    settle();
    return dialog;
  }
  void press(int key, bool repeat = false) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(), repeat);
    QApplication::sendEvent(dialog, &event);
    settle();
  }
  TaskDateDialog* dialog = nullptr;
  std::vector<std::optional<QString>> answers;
};

TEST_F(TaskDateDialogTest, ItOpensOnTheGivenDayOrToday) {
  setLocalNow(QDate(2026, 5, 20), QTime(9, 0));
  for (const char* text : {"", "no es fecha"}) {
    open(QString::fromUtf8(text));
    EXPECT_EQ(dialog->selected(), QDate(2026, 5, 20));
    EXPECT_EQ(dialog->shownMonth(), QDate(2026, 5, 1));
  }
  open(std::nullopt);
  EXPECT_EQ(dialog->selected(), QDate(2026, 5, 20));
  open(QStringLiteral("2024-02-29"));
  EXPECT_EQ(dialog->shownMonth(), QDate(2024, 2, 1));
  EXPECT_EQ(find<DvLabel>(QStringLiteral("task-date-month"))->text(), QStringLiteral("Febrero de 2024"));
}

TEST_F(TaskDateDialogTest, ArrowsMoveTheDayAcrossMonthsAndYearsOnPressesOnly) {
  open(QStringLiteral("2025-12-31"));
  press(Qt::Key_Right);
  EXPECT_EQ(dialog->selected(), QDate(2026, 1, 1));
  EXPECT_EQ(dialog->shownMonth(), QDate(2026, 1, 1));
  // A held key moves once.
  press(Qt::Key_Right, true);
  EXPECT_EQ(dialog->selected(), QDate(2026, 1, 1));

  const struct {
    QDate from, to;
  } up[] = {{QDate(2026, 3, 3), QDate(2026, 2, 24)},
            {QDate(2024, 3, 3), QDate(2024, 2, 25)},
            {QDate(2026, 5, 3), QDate(2026, 4, 26)},
            {QDate(2026, 1, 3), QDate(2025, 12, 27)}};
  for (const auto& c : up) {
    open(taskCivilDate(c.from));
    press(Qt::Key_Up);
    EXPECT_EQ(dialog->selected(), c.to);
  }
  press(Qt::Key_Down);
  press(Qt::Key_Left);
  EXPECT_EQ(dialog->selected(), QDate(2026, 1, 2));
  press(Qt::Key_Space);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers.back(), QStringLiteral("2026-01-02"));
}

TEST_F(TaskDateDialogTest, MonthNavigationKeepsTheSelectedDay) {
  open(QStringLiteral("2026-03-09"));
  for (int i = 0; i < 12; ++i) click(QStringLiteral("task-date-next"));
  EXPECT_EQ(dialog->shownMonth(), QDate(2027, 3, 1));
  EXPECT_EQ(dialog->selected(), QDate(2026, 3, 9));
  click(QStringLiteral("task-date-previous"));
  EXPECT_EQ(dialog->shownMonth(), QDate(2027, 2, 1));
  press(Qt::Key_Return);
  EXPECT_EQ(answers.back(), QStringLiteral("2026-03-09"));
}

TEST_F(TaskDateDialogTest, QuickChoicesReadTheClockAtTheTap) {
  open(QStringLiteral("2020-01-01"));
  setLocalNow(QDate(2026, 2, 28), QTime(23, 30));
  click(QStringLiteral("task-date-today"));
  click(QStringLiteral("task-date-tomorrow"));
  setLocalNow(QDate(2026, 12, 31), QTime(8, 0));
  click(QStringLiteral("task-date-tomorrow"));
  click(QStringLiteral("task-date-none"));
  click(QStringLiteral("task-date-close"));
  ASSERT_EQ(answers.size(), 5u);
  EXPECT_EQ(answers[0], QStringLiteral("2026-02-28"));
  EXPECT_EQ(answers[1], QStringLiteral("2026-03-01"));
  EXPECT_EQ(answers[2], QStringLiteral("2027-01-01"));
  EXPECT_EQ(answers[3], QString());
  EXPECT_EQ(answers[4], std::nullopt);
}

TEST_F(TaskDateDialogTest, TappingADayChoosesIt) {
  open(QStringLiteral("2024-02-10"));
  auto* grid = find(QStringLiteral("task-date-grid"));
  ASSERT_TRUE(grid);
  // Cell 3 is the first of February 2024 (a Thursday); the cells are square.
  const double cell = grid->width() / 7.0;
  QTest::mouseClick(grid, Qt::LeftButton, {}, QPointF(3.5 * cell, 0.5 * cell).toPoint());
  settle();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], QStringLiteral("2024-02-01"));
}

TEST_F(TaskDateDialogTest, EscapeDismissesTheRouteWithoutAChoice) {
  std::optional<std::optional<QString>> result;
  auto showing = [&]() -> QCoro::Task<> {
    result = co_await showTaskDatePicker(host.get(), QString(), clock);
  };
  auto running = showing();
  settle();
  auto* shown = find(QStringLiteral("task-date-dialog"));
  ASSERT_TRUE(shown);
  QTest::keyClick(shown, Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
  EXPECT_EQ(*result, std::nullopt);
}

}  // namespace
}  // namespace dravel::test
