#include "app/presentation/features/task_form/task_schedule_dialog.h"

#include "app/state/tasks/task_schedule_controller.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_text_field.h"
#include "tests/presentation/features/task_form/task_form_fixture.h"

namespace dravel::test {
namespace {

TEST(ScheduleDates, ShownAndStoredForms) {
  const struct {
    const char* stored;
    const char* shown;
  } display[] = {{"2025-03-07", "07/03/2025"}, {"", ""}, {"2025-3-7", "2025-3-7"}, {"7/3/2025", "7/3/2025"}};
  for (const auto& c : display)
    EXPECT_EQ(scheduleDisplayDate(QString::fromUtf8(c.stored)), QString::fromUtf8(c.shown));
  const struct {
    const char* shown;
    const char* stored;
  } civil[] = {{"07/03/2025", "2025-03-07"},
               {"2025-03-07", "2025-03-07"},
               {"7/3/2025", "7/3/2025"},
               {"31/02/2025", "2025-02-31"}};
  for (const auto& c : civil)
    EXPECT_EQ(scheduleCivilDate(QString::fromUtf8(c.shown)), QString::fromUtf8(c.stored));
}

class TaskScheduleDialogTest : public TaskFormFixture {
 protected:
  void SetUp() override {
    TaskFormFixture::SetUp();
    TaskItem task = controller->tasks[0];
    task.dueDate = QStringLiteral("2025-03-07");
    task.dueTime.reset();
    task.dueTimeZone.reset();
    id = task.id;
    controller->tasks = controller->tasks.replaced(0, task);
  }
  void open() {
    dialog = new TaskScheduleDialog(
        *controller, id, QStringLiteral("Informe"), std::nullopt, [this] { ++closes; }, host.get());
    dialog->resize(520, 600);
    dialog->show();
    ASSERT_TRUE(waitUntil([&] { return dialog->schedule().loaded(); }));
    settle();
  }
  DvTextField* field(const char* key) const { return find<DvTextField>(QString::fromLatin1(key)); }
  void type(const char* key, const QString& text) {
    auto* f = field(key);
    ASSERT_TRUE(f);
    f->lineEdit()->selectAll();
    QTest::keyClicks(f->lineEdit(), text);
    ASSERT_TRUE(waitUntil([&] { return !dialog->draftUnsaved() || controller->failDrafts; }));
    settle();
  }
  [[nodiscard]] QString message() const {
    auto* label = find<DvLabel>(QStringLiteral("task-schedule-message"));
    return label && label->isVisibleTo(host.get()) ? label->text() : QString();
  }
  QString id;
  TaskScheduleDialog* dialog = nullptr;
  int closes = 0;
};

TEST_F(TaskScheduleDialogTest, TheStoredDateIsShownDayFirstAndZoneAndDurationFollowTheTime) {
  TaskItem task = listed(id);
  task.dueTimeZone = QString();
  controller->tasks = controller->tasks.replaced(0, task);
  open();
  EXPECT_EQ(field("task-schedule-date")->text(), QStringLiteral("07/03/2025"));
  EXPECT_EQ(field("task-schedule-zone")->text(), QStringLiteral("America/Bogota"));
  EXPECT_FALSE(field("task-schedule-zone")->isVisibleTo(host.get()));
  EXPECT_FALSE(field("task-schedule-duration")->isVisibleTo(host.get()));
  type("task-schedule-time", QStringLiteral("09:30"));
  EXPECT_TRUE(field("task-schedule-zone")->isVisibleTo(host.get()));
  EXPECT_TRUE(field("task-schedule-duration")->isVisibleTo(host.get()));
  // Typed day first, the draft holds year-month-day.
  type("task-schedule-date", QStringLiteral("08/04/2025"));
  EXPECT_EQ(dialog->schedule().dueDate(), QStringLiteral("2025-04-08"));
}

TEST_F(TaskScheduleDialogTest, AnInvalidScheduleIsRefusedWithItsMessage) {
  open();
  type("task-schedule-date", QStringLiteral("7/3/2025"));
  EXPECT_EQ(dialog->schedule().dueDate(), QStringLiteral("7/3/2025"));
  click(QStringLiteral("task-schedule-save"));
  ASSERT_TRUE(waitUntil([&] { return !message().isEmpty(); }));
  EXPECT_EQ(message(), QStringLiteral("Revisa fecha, hora, zona y duración."));
  EXPECT_EQ(closes, 0);
  EXPECT_TRUE(controller->writes.empty());
}

TEST_F(TaskScheduleDialogTest, WhileASaveRunsNoDateCanBePickedAndTheSaveClosesTheDialog) {
  open();
  controller->holdDrafts = true;
  click(QStringLiteral("task-schedule-save"));
  ASSERT_TRUE(waitUntil([&] { return dialog->schedule().saving(); }));
  settle();
  EXPECT_FALSE(find(QStringLiteral("task-schedule-pick-date"))->isEnabled());
  EXPECT_FALSE(find(QStringLiteral("task-schedule-pick-time"))->isEnabled());
  EXPECT_FALSE(field("task-schedule-date")->isEnabled());
  EXPECT_EQ(find<DvButton>(QStringLiteral("task-schedule-save"))->label(), QStringLiteral("Guardando…"));
  // Closing while the save runs is ignored.
  dialog->requestClose();
  settle();
  EXPECT_EQ(closes, 0);
  controller->release();
  ASSERT_TRUE(waitUntil([&] { return closes == 1; }, 2000))
      << dialog->schedule().error().value_or(QString()).toStdString() << " / "
      << controller->error.value_or(QString()).toStdString();
  EXPECT_EQ(listed(id).dueDate, QStringLiteral("2025-03-07"));
  EXPECT_EQ(listed(id).calendarDurationMinutes, 30);
}

TEST_F(TaskScheduleDialogTest, AFailedDraftKeepsTheDialogOpenUntilAWriteSucceeds) {
  open();
  controller->failDrafts = true;
  type("task-schedule-time", QStringLiteral("10:00"));
  ASSERT_TRUE(waitUntil([&] { return !message().isEmpty(); }));
  EXPECT_EQ(message(), QStringLiteral("No se pudo guardar el borrador de horario."));
  EXPECT_FALSE(find(QStringLiteral("task-schedule-save"))->isEnabled());
  for (const char* way : {"task-schedule-cancel", "task-schedule-close"}) {
    click(QString::fromLatin1(way));
    settle();
    EXPECT_EQ(closes, 0) << way;
  }
  QTest::keyClick(dialog, Qt::Key_Escape);
  settle();
  EXPECT_EQ(closes, 0);
  EXPECT_TRUE(find(QStringLiteral("task-schedule-retry-draft"))->isVisibleTo(host.get()));
  controller->failDrafts = false;
  click(QStringLiteral("task-schedule-retry-draft"));
  ASSERT_TRUE(waitUntil([&] { return !dialog->draftUnsaved(); }));
  click(QStringLiteral("task-schedule-cancel"));
  ASSERT_TRUE(waitUntil([&] { return closes == 1; }));
}

TEST_F(TaskScheduleDialogTest, NoDateFromTheDateDialogEmptiesTheFieldAndBlocksTheSave) {
  open();
  click(QStringLiteral("task-schedule-pick-date"));
  ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("task-date-none")) != nullptr; }));
  click(QStringLiteral("task-date-none"));
  ASSERT_TRUE(waitUntil([&] { return field("task-schedule-date")->text().isEmpty(); }));
  settle();
  EXPECT_FALSE(find(QStringLiteral("task-schedule-save"))->isEnabled());
}

TEST_F(TaskScheduleDialogTest, AGoneTaskShowsAccessUnavailable) {
  open();
  controller->tasks = controller->tasks.without([&](const TaskItem& t) { return t.id == id; });
  controller->_notify();
  settle();
  EXPECT_EQ(find<DvLabel>(QStringLiteral("task-schedule-heading"))->text(),
            QStringLiteral("Acceso no disponible"));
  EXPECT_TRUE(find(QStringLiteral("task-schedule-gone"))->isVisibleTo(host.get()));
}

}  // namespace
}  // namespace dravel::test
