#include "app/presentation/features/task_form/task_recurrence_picker.h"

#include <QLineEdit>

#include "app/ui/controls/dv_select.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/presentation/features/task_form/task_form_fixture.h"

namespace dravel::test {
namespace {

RecurrenceRule rule(int interval, const char* unit, bool reset = false) {
  return RecurrenceRule{interval, QString::fromLatin1(unit), reset};
}

class TaskRecurrencePickerTest : public TaskFormFixture {
 protected:
  void open(std::optional<RecurrenceRule> recurrence, int width = 360) {
    picker = new TaskRecurrencePicker([this](std::optional<RecurrenceRule> r) { reported.push_back(r); },
                                      host.get());
    TaskRecurrencePickerState state;
    state.recurrence = recurrence;
    state.canEdit = true;
    picker->setState(state);
    picker->resize(width, 400);
    picker->show();
    settle();
  }
  QLineEdit* interval() const { return picker->intervalField()->lineEdit(); }
  void typeFresh(const QString& keys) {
    interval()->setFocus();
    interval()->selectAll();
    QTest::keyClick(interval(), Qt::Key_Backspace);
    QTest::keyClicks(interval(), keys);
    settle();
  }
  TaskRecurrencePicker* picker = nullptr;
  std::vector<std::optional<RecurrenceRule>> reported;
};

TEST_F(TaskRecurrencePickerTest, TypingReportsOnlyIntervalsInRange) {
  open(rule(2, "week", true));
  typeFresh(QStringLiteral("12"));
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[0], rule(1, "week", true));
  EXPECT_EQ(reported[1], rule(12, "week", true));
  reported.clear();
  typeFresh(QStringLiteral("366"));
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[0], rule(3, "week", true));
  EXPECT_EQ(reported[1], rule(36, "week", true));
  // Leaving with 366 puts back the rule the owner last passed.
  picker->setFocus();
  settle();
  EXPECT_EQ(picker->intervalField()->text(), QStringLiteral("2"));
}

TEST_F(TaskRecurrencePickerTest, AnOwnerUpdateWhileTypingKeepsTheTypedText) {
  open(rule(2, "day"));
  typeFresh(QString());
  EXPECT_TRUE(picker->intervalField()->text().isEmpty());
  TaskRecurrencePickerState state = picker->state();
  state.recurrence = rule(9, "day");
  picker->setState(state);
  settle();
  EXPECT_TRUE(picker->intervalField()->text().isEmpty());
  // Once the field is left, the owner's rule shows.
  picker->setFocus();
  settle();
  EXPECT_EQ(picker->intervalField()->text(), QStringLiteral("9"));
  state.recurrence = rule(4, "day");
  picker->setState(state);
  EXPECT_EQ(picker->intervalField()->text(), QStringLiteral("4"));
}

TEST_F(TaskRecurrencePickerTest, TheUnitSelectIsKeyedByTheUnitAndReportsWholeRules) {
  open(std::nullopt);
  auto* select = find<DvSelect>(QStringLiteral("recurrence-unit-off"));
  ASSERT_TRUE(select);
  EXPECT_FALSE(picker->intervalField()->isVisibleTo(host.get()));
  // Choosing "Cada X semanas" from the open list.
  select->open();
  settle();
  auto* route = DvOverlayStack::of(host.get())->top();
  ASSERT_TRUE(route);
  route->close(std::any(QStringLiteral("week")));
  settle();
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0], rule(1, "week", false));
  TaskRecurrencePickerState state = picker->state();
  state.recurrence = rule(1, "week");
  picker->setState(state);
  settle();
  EXPECT_TRUE(find<DvSelect>(QStringLiteral("recurrence-unit-week")));
  EXPECT_TRUE(picker->intervalField()->isVisibleTo(host.get()));
}

TEST_F(TaskRecurrencePickerTest, TheIntervalFieldIsClampedBetween44And64) {
  open(rule(2, "month"), 120);
  EXPECT_EQ(picker->intervalField()->width(), DvTokens::ipx(picker, TaskRecurrencePicker::kMinIntervalWidth));
  picker->resize(600, 400);
  settle();
  EXPECT_EQ(picker->intervalField()->width(), DvTokens::ipx(picker, TaskRecurrencePicker::kMaxIntervalWidth));
}

TEST_F(TaskRecurrencePickerTest, PastCyclesShowNewestFirst) {
  open(rule(1, "day"));
  TaskRecurrencePickerState state = picker->state();
  state.history = {Json{{"reopenedAt", "2026-01-01T10:00:00Z"}},
                   Json{{"reopenedAt", "2026-02-01T10:00:00Z"}, {"completedAt", "2026-02-02T10:00:00Z"}},
                   Json{{"reopenedAt", "2026-03-01T10:00:00Z"},
                        {"completedAt", "nunca"},
                        {"completion", Json{{"name", "Ana"}}}}};
  picker->setState(state);
  settle();
  auto* toggle = find(QStringLiteral("recurrence-history-toggle"));
  ASSERT_TRUE(toggle);
  const auto labels = toggle->findChildren<DvLabel*>();
  ASSERT_FALSE(labels.isEmpty());
  EXPECT_EQ(labels[0]->text(), QStringLiteral("Últimos ciclos (3)"));
  EXPECT_FALSE(find(QStringLiteral("recurrence-history"))->isVisibleTo(host.get()));
  click(QStringLiteral("recurrence-history-toggle"));
  auto* history = find(QStringLiteral("recurrence-history"));
  ASSERT_TRUE(history->isVisibleTo(host.get()));
  QStringList lines;
  for (auto* label : history->findChildren<DvLabel*>()) lines << label->text();
  // The last stored cycle first, each with its completion when it has one.
  ASSERT_EQ(lines.size(), 5) << lines.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(lines[0],
            QStringLiteral("Reabierta: ") + recurrenceDateText(QStringLiteral("2026-03-01T10:00:00Z")));
  EXPECT_EQ(lines[1], QStringLiteral("Completada: Fecha no disponible · Ana"));
  EXPECT_TRUE(lines[3].endsWith(QStringLiteral(" · Autor no registrado")));
  EXPECT_EQ(lines[4],
            QStringLiteral("Reabierta: ") + recurrenceDateText(QStringLiteral("2026-01-01T10:00:00Z")));
}

TEST(RecurrenceDates, ALocalInstantReadsAsItsLocalDayAndTime) {
  // The same local time in whatever zone runs the test.
  const QDateTime local(QDate(2026, 3, 9), QTime(13, 5));
  EXPECT_EQ(recurrenceDateText(local.toUTC().toString(Qt::ISODateWithMs)),
            QStringLiteral("09/03/2026 13:05"));
  EXPECT_EQ(recurrenceDateText(local.toOffsetFromUtc(3 * 3600).toString(Qt::ISODate)),
            QStringLiteral("09/03/2026 13:05"));
  EXPECT_EQ(recurrenceDateText(QStringLiteral("ayer")), QStringLiteral("Fecha no disponible"));
  EXPECT_EQ(recurrenceDateText(std::nullopt), QStringLiteral("Fecha no disponible"));
}

}  // namespace
}  // namespace dravel::test
