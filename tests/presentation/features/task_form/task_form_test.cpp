#include "app/presentation/features/task_form/task_form.h"

#include <QLineEdit>

#include "app/data/demo/fixture_sample_data.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_select.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/presentation/features/task_form/task_form_fixture.h"

namespace dravel::test {
namespace {

const QString kCollaborator1 = QString::fromLatin1(fixture::kCollaborator1Id);
const QString kCollaborator2 = QString::fromLatin1(fixture::kCollaborator2Id);

TEST(TaskFormRules, DueDatesTheFormAccepts) {
  const struct {
    const char* text;
    bool accepted;
  } cases[] = {{"2025-02-29", false}, {"2024-02-29", true}, {"2024-2-9", false},
               {"2024-13-01", false}, {"", true},           {"2024-02-30", false}};
  for (const auto& c : cases)
    EXPECT_EQ(taskFormDateAccepted(QString::fromLatin1(c.text)), c.accepted) << c.text;
}

TEST(TaskFormRules, TheDayThePickerOpensOn) {
  const QDate today(2026, 5, 20);
  EXPECT_EQ(taskFormPickerStart(QStringLiteral("1899-12-31"), today), today);
  EXPECT_EQ(taskFormPickerStart(QStringLiteral("2000-05-17"), today), QDate(2000, 5, 17));
  EXPECT_EQ(taskFormPickerStart(QStringLiteral("17/05/2000"), today), today);
  EXPECT_EQ(taskFormPickerStart(QStringLiteral("2100-06-01"), today), QDate(2100, 1, 1));
}

TEST(TaskFormRules, WidthsInitialsAndNotices) {
  EXPECT_EQ(taskFormFieldWidth(1280), 296);
  EXPECT_EQ(taskFormFieldWidth(600), 296);
  EXPECT_EQ(taskFormFieldWidth(500), 428);
  const struct {
    const char* name;
    const char* email;
    const char* initials;
  } people[] = {{"Ana María López", "", "AM"},
                {"  beto  ", "", "B"},
                {"", "jose.perez@example.com", "J"},
                {"Ana-Lucía Díaz", "", "AD"}};
  for (const auto& p : people)
    EXPECT_EQ(taskFormInitials(
                  FocusAssignee{QStringLiteral("x"), QString::fromUtf8(p.name), QString::fromUtf8(p.email)}),
              QString::fromUtf8(p.initials));
  const std::vector<FocusAssignee> before{{QStringLiteral("a"), QStringLiteral("Ana"), QString()},
                                          {QStringLiteral("b"), QString(), QStringLiteral("b@x.co")}};
  EXPECT_EQ(taskFormDroppedNotice({QStringLiteral("a")}, before),
            QStringLiteral("Se quitó a Ana: no tiene acceso a este destino."));
  EXPECT_EQ(taskFormDroppedNotice({QStringLiteral("b")}, before),
            QStringLiteral("Se quitó a b@x.co: no tiene acceso a este destino."));
  EXPECT_EQ(taskFormDroppedNotice({QStringLiteral("a"), QStringLiteral("b")}, before),
            QStringLiteral("Se quitaron 2 responsables sin acceso a este destino."));
}

class TaskFormTest : public TaskFormFixture {
 protected:
  TaskForm* open(TaskFormOptions options) {
    delete form;
    form = new TaskForm(
        *controller, std::move(options), [this] { ++closes; }, host.get());
    form->resize(form->sizeHint());
    form->show();
    settle();
    return form;
  }
  DvTextField* field(const char* key) const { return find<DvTextField>(QString::fromLatin1(key)); }
  void type(const char* key, const QString& text) {
    auto* f = field(key);
    ASSERT_TRUE(f) << key;
    f->lineEdit() ? f->lineEdit()->selectAll() : void();
    if (f->lineEdit()) {
      QTest::keyClick(f->lineEdit(), Qt::Key_Backspace);
      QTest::keyClicks(f->lineEdit(), text);
    } else {
      f->setText(text);
    }
    settle();
  }
  [[nodiscard]] QString error() const {
    auto* label = find<DvLabel>(QStringLiteral("task-form-error"));
    return label && label->isVisibleTo(host.get()) ? label->text() : QString();
  }
  void save() {
    click(QStringLiteral("task-form-save"));
    settle();
  }
  TaskForm* form = nullptr;
  int closes = 0;
};

TEST_F(TaskFormTest, CreatingValidatesTitleAndDateThenInsertsAtOnce) {
  const auto before = controller->tasks.size();
  open({});
  save();
  EXPECT_EQ(error(), QStringLiteral("Escribe un título."));
  type("task-form-title", QStringLiteral("   "));
  save();
  EXPECT_EQ(error(), QStringLiteral("Escribe un título."));
  type("task-form-title", QStringLiteral("  Llamar al cliente  "));
  type("task-form-due", QStringLiteral("2025-02-29"));
  save();
  EXPECT_EQ(error(), QStringLiteral("Usa una fecha válida con formato AAAA-MM-DD."));
  // Enter in a field saves nothing.
  QTest::keyClick(field("task-form-title")->lineEdit(), Qt::Key_Return);
  settle();
  EXPECT_EQ(controller->tasks.size(), before);
  type("task-form-due", QStringLiteral("2024-02-29"));
  save();
  ASSERT_TRUE(waitUntil([&] { return closes == 1; }));
  ASSERT_EQ(controller->tasks.size(), before + 1);
  const auto* made = controller->tasks.find(
      [](const TaskItem& t) { return t.title == QStringLiteral("Llamar al cliente"); });
  ASSERT_TRUE(made);
  EXPECT_EQ(made->dueDate.value_or(QString()).left(10), QStringLiteral("2024-02-29"));
}

TEST_F(TaskFormTest, TheNewTaskOpensAfterTheDialogClosed) {
  int depthWhenOpened = -1;
  QString openedTitle;
  auto presenter = taskFormPresenter(*controller);
  auto running = presenter(host.get(), TaskFormPresets{.title = QStringLiteral("Desde el lienzo")},
                           [&](const TaskItem& task) {
                             depthWhenOpened = DvOverlayStack::of(host.get())->depth();
                             openedTitle = task.title;
                           });
  settle();
  EXPECT_EQ(field("task-form-title")->text(), QStringLiteral("Desde el lienzo"));
  save();
  ASSERT_TRUE(waitUntil([&] { return !openedTitle.isEmpty(); }));
  EXPECT_EQ(openedTitle, QStringLiteral("Desde el lienzo"));
  EXPECT_EQ(depthWhenOpened, 0);
}

TEST_F(TaskFormTest, ADestinationChangeDropsPeopleWithoutAccess) {
  open(TaskFormOptions{.groupId = QStringLiteral("group-1")});
  ASSERT_FALSE(form->loadingCandidates());
  ASSERT_EQ(form->candidates().size(), 3u);
  form->toggleAssignee(kCollaborator1);
  settle();
  EXPECT_TRUE(find(QStringLiteral("task-form-assignee-") + kCollaborator1));
  form->chooseGroup(QStringLiteral("group-2"));
  settle();
  ASSERT_TRUE(form->notice());
  EXPECT_TRUE(form->notice()->startsWith(QStringLiteral("Se quitó a ")));
  EXPECT_TRUE(form->assignees().isEmpty());
  form->chooseGroup(QStringLiteral("group-1"));
  settle();
  EXPECT_FALSE(form->notice());
  form->toggleAssignee(kCollaborator1);
  form->toggleAssignee(kCollaborator2);
  form->chooseGroup(QStringLiteral("group-2"));
  settle();
  EXPECT_EQ(form->notice(), QStringLiteral("Se quitaron 2 responsables sin acceso a este destino."));
}

TEST_F(TaskFormTest, EditingSendsOnlyTheChangedKeys) {
  TaskItem task = controller->tasks[1];
  task.description = QStringLiteral("<p>Con formato</p>");
  task.dueDate = QStringLiteral("2026-11-03T12:00:00.000Z");
  task.urgency = QStringLiteral("medium");
  controller->tasks = controller->tasks.replaced(1, task);
  controller->pass = false;
  open(TaskFormOptions{.task = task});
  EXPECT_FALSE(field("task-form-description")->isVisibleTo(host.get()));
  EXPECT_FALSE(find(QStringLiteral("task-form-status")));
  EXPECT_EQ(field("task-form-due")->text(), QStringLiteral("2026-11-03"));
  // Unchanged: closes without a request.
  save();
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(controller->writes.empty());
  type("task-form-due", QString());
  save();
  ASSERT_EQ(controller->writes.size(), 1u);
  EXPECT_EQ(controller->writes[0].fields, (Json{{"dueDate", ""}}));
  EXPECT_EQ(closes, 2);
}

TEST_F(TaskFormTest, AFormOnANewTaskKeepsItsInputAcrossTheServersReceipt) {
  // The task the server will confirm, shown under its temporary id until then.
  const TaskItem confirmed = controller->tasks[0];
  TaskItem created = confirmed;
  created.id = QStringLiteral("tmp_0123456789abcdef0123456789abcdef");
  controller->tasks =
      controller->tasks.without([&](const TaskItem& t) { return t.id == confirmed.id; }).appended(created);
  controller->pass = false;
  open(TaskFormOptions{.task = created});
  type("task-form-title", QStringLiteral("Titulo nuevo"));
  // The receipt replaces the temporary id.
  controller->tasks =
      controller->tasks.without([&](const TaskItem& t) { return t.id == created.id; }).appended(confirmed);
  controller->reboundIds[created.id] = confirmed.id;
  controller->_notify();
  settle();
  EXPECT_FALSE(form->unavailable());
  EXPECT_FALSE(find(QStringLiteral("task-form-unavailable"))->isVisibleTo(host.get()));
  EXPECT_EQ(field("task-form-title")->text(), QStringLiteral("Titulo nuevo"));
  EXPECT_TRUE(form->allowed());
  save();
  ASSERT_EQ(controller->writes.size(), 1u) << error().toStdString();
  EXPECT_EQ(controller->writes[0].taskId, confirmed.id);
  EXPECT_EQ(controller->writes[0].fields, (Json{{"title", "Titulo nuevo"}}));
  // Really gone: the card.
  controller->tasks = controller->tasks.without([&](const TaskItem& t) { return t.id == confirmed.id; });
  controller->_notify();
  settle();
  EXPECT_TRUE(find(QStringLiteral("task-form-unavailable"))->isVisibleTo(host.get()));
}

TEST_F(TaskFormTest, ControlsAreWAndTheWindowWidthDecides) {
  open({});
  EXPECT_EQ(find(QStringLiteral("task-form-urgency"))->width(), DvTokens::ipx(form, 296));
  resize(500);
  form->resize(form->sizeHint());
  settle();
  EXPECT_EQ(find(QStringLiteral("task-form-urgency"))->width(), DvTokens::ipx(form, 428));
}

TEST_F(TaskFormTest, WithoutTheSettingsPresenterTheReviewButtonIsDisabled) {
  TaskItem task = controller->tasks[0];
  controller->uncertainTaskWrites.insert(task.id);
  open(TaskFormOptions{.task = task});
  auto* review = find(QStringLiteral("task-form-review"));
  ASSERT_TRUE(review && review->isVisibleTo(host.get()));
  EXPECT_FALSE(review->isEnabled());
  EXPECT_FALSE(find(QStringLiteral("task-form-save"))->isEnabled());
  int section = -1;
  open(TaskFormOptions{.task = task, .openSettings = [&](QWidget*, int s) { section = s; }});
  click(QStringLiteral("task-form-review"));
  EXPECT_EQ(section, 7);
}

}  // namespace
}  // namespace dravel::test
