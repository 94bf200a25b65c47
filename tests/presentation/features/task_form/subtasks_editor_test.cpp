#include "app/presentation/features/task_form/subtasks_editor.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

#include "app/ui/controls/dv_text_field.h"
#include "app/ui/overlays/dv_toast.h"
#include "tests/presentation/features/task_form/task_form_fixture.h"

namespace dravel::test {
namespace {

Subtask sub(const char* id, const char* title, std::optional<int> order, const char* status = "pending") {
  Subtask s;
  s.id = QString::fromLatin1(id);
  s.title = QString::fromUtf8(title);
  s.status = QString::fromLatin1(status);
  s.parentTaskId = QStringLiteral("t");
  if (order) s.order = *order;
  return s;
}

QStringList idsOf(const std::vector<Subtask>& list) {
  QStringList ids;
  for (const auto& s : list) ids << s.id;
  return ids;
}

TEST(SubtaskRules, TheShownOrder) {
  TaskItem task;
  task.subtasks = std::vector<Subtask>{sub("P", "P", 2), sub("Q", "Q", 0), sub("R", "R", 1)};
  EXPECT_EQ(idsOf(subtasks::visible(task)), (QStringList{"Q", "R", "P"}));
  // Without an order a subtask sorts by its stored position; trashed ones never show.
  task.subtasks = std::vector<Subtask>{sub("A", "A", 5), sub("B", "B", std::nullopt), sub("C", "C", 0),
                                       sub("X", "X", 0, "trash"), sub("D", "D", 1)};
  EXPECT_EQ(idsOf(subtasks::visible(task)), (QStringList{"C", "B", "D", "A"}));
  task.subtasks.reset();
  EXPECT_TRUE(subtasks::visible(task).empty());
  EXPECT_EQ(subtasks::nextStatus(QStringLiteral("pending")), QStringLiteral("in_progress"));
  EXPECT_EQ(subtasks::nextStatus(QStringLiteral("in_progress")), QStringLiteral("completed"));
  EXPECT_EQ(subtasks::nextStatus(QStringLiteral("completed")), QStringLiteral("pending"));
  EXPECT_EQ(subtasks::nextStatus(QStringLiteral("trash")), QStringLiteral("pending"));
}

TEST(SubtaskRules, AWriteHoldsTheWholeListThenTheTrashedOnes) {
  TaskItem task;
  task.subtasks = std::vector<Subtask>{sub("T", "Vieja", 9, "trash"), sub("A", "A", 7), sub("B", "B", 3)};
  const Json written =
      subtasks::listJson(task, {sub("B", "B", 3), sub("A", "A", 7), sub("C", "C", std::nullopt)},
                         Json{{"id", "A"}, {"title", "Nuevo"}});
  ASSERT_EQ(written.size(), 4u);
  EXPECT_EQ(written[0]["id"], "B");
  EXPECT_EQ(written[0]["order"], 0);
  EXPECT_EQ(written[1]["title"], "Nuevo");
  EXPECT_EQ(written[1]["order"], 1);
  EXPECT_EQ(written[2]["order"], 2);
  EXPECT_EQ(written[3], task.subtasks->front().toJson());
}

TEST(SubtaskRules, IdsAreSixteenDigitsEachDrawnOnItsOwn) {
  int draws = 0;
  const QString scripted = subtasks::newId([&](int count) {
    EXPECT_EQ(count, 1);
    return QByteArray(1, static_cast<char>(0xf0 + (draws++ % 16)));
  });
  EXPECT_EQ(draws, 16);
  EXPECT_EQ(scripted, QStringLiteral("0123456789abcdef"));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{16}$"))
                  .match(subtasks::newId(secureRandomSource()))
                  .hasMatch());
}

class SubtasksEditorTest : public TaskFormFixture {
 protected:
  void SetUp() override {
    TaskFormFixture::SetUp();
    controller->pass = false;
    TaskItem task = controller->tasks[0];
    task.subtasks =
        std::vector<Subtask>{sub("a", "Uno", 0), sub("b", "Dos", 1), sub("c", "Tres", 2, "completed")};
    for (auto& s : *task.subtasks) s.parentTaskId = task.id;
    id = task.id;
    controller->tasks = controller->tasks.replaced(0, task);
  }
  void open() {
    editor = new SubtasksEditor(listed(id), *controller, host.get());
    QObject::connect(controller.get(), &DravelController::changed, editor,
                     [this] { editor->setTask(listed(id)); });
    editor->resize(420, 400);
    editor->show();
    settle();
  }
  [[nodiscard]] QStringList sentIds(std::size_t write) const {
    QStringList ids;
    for (const auto& row : controller->writes.at(write).fields["subtasks"])
      ids << QString::fromStdString(row["id"].get<std::string>());
    return ids;
  }
  void altKey(const QString& rowId, int key) {
    auto* row = find(rowId);
    ASSERT_TRUE(row);
    row->setFocus();
    QKeyEvent event(QEvent::KeyPress, key, Qt::AltModifier);
    QApplication::sendEvent(row, &event);
    settle();
  }
  QString id;
  SubtasksEditor* editor = nullptr;
};

TEST_F(SubtasksEditorTest, AddingSendsTheWholeListWithTheNewSubtaskLast) {
  TaskItem task = listed(id);
  task.subtasks->erase(task.subtasks->begin() + 2);
  controller->tasks = controller->tasks.replaced(0, task);
  open();
  auto* field = find<DvTextField>(QStringLiteral("subtask-add-field"));
  ASSERT_TRUE(field);
  QTest::keyClicks(field->lineEdit(), QStringLiteral("  Cuatro "));
  QTest::keyClick(field->lineEdit(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return controller->writes.size() == 1; }));
  const Json& list = controller->writes[0].fields["subtasks"];
  ASSERT_EQ(list.size(), 3u);
  const Json& made = list[2];
  EXPECT_EQ(made["title"], "Cuatro");
  EXPECT_EQ(made["status"], "pending");
  EXPECT_EQ(made["parentTaskId"], id.toStdString());
  EXPECT_EQ(made["order"], 2);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{16}$"))
                  .match(QString::fromStdString(made["id"].get<std::string>()))
                  .hasMatch());
  EXPECT_TRUE(field->text().isEmpty());

  // A refused add puts the title back.
  controller->answer = false;
  QTest::keyClicks(field->lineEdit(), QStringLiteral("Cinco"));
  click(QStringLiteral("subtask-add"));
  ASSERT_TRUE(waitUntil([&] { return controller->writes.size() == 2; }));
  settle();
  EXPECT_EQ(field->text(), QStringLiteral("Cinco"));
}

TEST_F(SubtasksEditorTest, RenamingSendsOnlyANewTitle) {
  open();
  Subtask b = listed(id).subtasks->at(1);
  for (const QString& typed : {QStringLiteral("   "), QStringLiteral("Dos"), QStringLiteral(" Segundo ")}) {
    editor->startEdit(b);
    settle();
    auto* field = find<DvTextField>(QStringLiteral("subtask-edit-b"));
    ASSERT_TRUE(field);
    field->setText(typed);
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    settle();
  }
  ASSERT_EQ(controller->writes.size(), 1u);
  const Json& list = controller->writes[0].fields["subtasks"];
  EXPECT_EQ(list[1]["title"], "Segundo");
  EXPECT_EQ(list[0]["title"], "Uno");
  // Escape leaves without saving.
  editor->startEdit(b);
  settle();
  QTest::keyClick(find<DvTextField>(QStringLiteral("subtask-edit-b"))->lineEdit(), Qt::Key_Escape);
  settle();
  EXPECT_EQ(controller->writes.size(), 1u);
}

TEST_F(SubtasksEditorTest, UndoPutsADeletedSubtaskBackOnlyWhenItIsMissing) {
  open();
  click(QStringLiteral("subtask-delete-b"));
  ASSERT_TRUE(waitUntil([&] { return controller->writes.size() == 1; }));
  EXPECT_EQ(sentIds(0), (QStringList{"a", "c"}));
  auto* toast = DvToast::current(host.get());
  ASSERT_TRUE(toast);
  EXPECT_EQ(toast->message(), QStringLiteral("Subtarea eliminada"));
  EXPECT_EQ(toast->durationMs(), DvToast::kWithActionMs);
  toast->triggerAction();
  ASSERT_TRUE(waitUntil([&] { return controller->writes.size() == 2; }));
  EXPECT_EQ(sentIds(1), (QStringList{"a", "b", "c"}));

  click(QStringLiteral("subtask-delete-a"));
  ASSERT_TRUE(waitUntil([&] { return controller->writes.size() == 3; }));
  toast = DvToast::current(host.get());
  ASSERT_TRUE(toast);
  // Back by other means first: the undo sends nothing.
  TaskItem task = listed(id);
  task.subtasks->push_back(sub("a", "Uno", 5));
  task.subtasks->back().parentTaskId = id;
  controller->tasks = controller->tasks.replaced(0, task);
  toast->triggerAction();
  settle();
  EXPECT_EQ(controller->writes.size(), 3u);
}

TEST_F(SubtasksEditorTest, AltArrowsMoveWithinTheListAndShowTheOrderWhileItSaves) {
  open();
  altKey(QStringLiteral("a"), Qt::Key_Up);
  altKey(QStringLiteral("c"), Qt::Key_Down);
  EXPECT_TRUE(controller->writes.empty());
  controller->hold = true;
  altKey(QStringLiteral("a"), Qt::Key_Down);
  ASSERT_EQ(controller->writes.size(), 1u);
  EXPECT_EQ(sentIds(0), (QStringList{"b", "a", "c"}));
  EXPECT_EQ(editor->shownOrder(), (QStringList{"b", "a", "c"}));
  EXPECT_TRUE(editor->pendingOrder());
  // Every control waits while the write runs.
  EXPECT_FALSE(editor->editable());
  controller->release();
  settle();
  EXPECT_FALSE(editor->pendingOrder());
  EXPECT_EQ(editor->shownOrder(), (QStringList{"b", "a", "c"}));
}

TEST_F(SubtasksEditorTest, ADropPlacesTheRowCountedWithoutIt) {
  open();
  await(editor->dropAt(0, 2));
  ASSERT_EQ(controller->writes.size(), 1u);
  EXPECT_EQ(sentIds(0), (QStringList{"b", "c", "a"}));
  // Onto its own place, or from outside the list: nothing.
  await(editor->dropAt(1, 1));
  await(editor->dropAt(5, 0));
  EXPECT_EQ(controller->writes.size(), 1u);
}

TEST_F(SubtasksEditorTest, TheStatusButtonCyclesAndTheCountFollows) {
  open();
  EXPECT_EQ(find<DvLabel>(QStringLiteral("subtasks-count"))->text(), QStringLiteral("1/3"));
  click(QStringLiteral("subtask-status-c"));
  click(QStringLiteral("subtask-status-a"));
  EXPECT_EQ(controller->statuses, (QStringList{"c=pending", "a=in_progress"}));
}

TEST_F(SubtasksEditorTest, InAnotherTasksWindowTheRowsAreReadOnly) {
  controller->taskWindow = true;
  controller->ownTaskId = QStringLiteral("otra");
  open();
  EXPECT_FALSE(find(QStringLiteral("subtask-add-field"))->isVisibleTo(host.get()));
  EXPECT_FALSE(find(QStringLiteral("subtask-delete-a"))->isEnabled());
  click(QStringLiteral("subtask-status-a"));
  EXPECT_TRUE(controller->statuses.isEmpty());
  controller->ownTaskId = id;
  controller->_notify();
  settle();
  EXPECT_TRUE(find(QStringLiteral("subtask-add-field"))->isVisibleTo(host.get()));
  controller->editCapability = false;
  controller->_notify();
  settle();
  EXPECT_FALSE(find(QStringLiteral("subtask-add-field"))->isVisibleTo(host.get()));
}

}  // namespace
}  // namespace dravel::test
