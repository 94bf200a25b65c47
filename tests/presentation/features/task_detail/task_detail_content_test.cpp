#include <gtest/gtest.h>

#include "app/editor/gate/task_content_gate.h"
#include "app/presentation/features/rich_content/rich_flow.h"
#include "app/ui/controls/dv_button.h"
#include "tests/presentation/features/task_detail/task_detail_fixture.h"

namespace dravel::test {
namespace {

TEST(TaskContentBoxTest, HeightsFollowTheScreenWhenCleanElse150) {
  for (const auto& [screen, clean, height] :
       {std::tuple{1000, true, 550}, {500, true, 320}, {1400, true, 640}, {1000, false, 150}, {300, false, 150}})
    EXPECT_EQ(taskContentBoxHeight(screen, clean), height) << screen << " " << clean;
}

class TaskDetailContentTest : public DetailFixture {
 protected:
  // A stand-in for the live editor: a plain widget that reports through the fields it got.
  void withEditors() {
    presenters.contentEditors.taskEditor = [this](DravelController&, const ContentEditorFields& f, QWidget*) {
      given = f;
      ++editorsMade;
      return new QWidget;
    };
    presenters.contentEditors.inspect = [](const QString& content) {
      return content.contains("<iframe") ? QStringList{QStringLiteral("iframe")} : QStringList{};
    };
  }
  void setTask(const QString& id, const std::function<void(TaskItem&)>& change) {
    TaskItem changed = listed(id);
    change(changed);
    controller->tasks = controller->tasks.replaced(*controller->tasks.indexOf(id), changed);
    controller->_notify();
    settle();
  }
  [[nodiscard]] bool shown(QWidget* in, const QString& key) const {
    auto* w = find<QWidget>(in, key);
    return w && w->isVisibleTo(in);
  }

  // A screen whose height the test sets, and the detail's hook on its changes.
  void withScreen() {
    presenters.contentEditors.screenHeight = [this](const QWidget*) { return screenHeight; };
    presenters.contentEditors.followScreen = [this](QObject*, std::function<void()> changed) {
      screenChanged = std::move(changed);
    };
  }
  [[nodiscard]] int boxHeight(QWidget* detail) const {
    auto* box = find<QWidget>(detail, QStringLiteral("task-detail-content-box"));
    return box ? box->height() : -1;
  }
  // Opening unclean content gives the small box, the content still rendered.
  void expectUncleanBox(TaskDetail* detail) {
    detail->toggleContent();
    settle();
    auto* box = find<QWidget>(detail, QStringLiteral("task-detail-content-box"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->height(), 150);
    EXPECT_TRUE(shown(detail, QStringLiteral("task-detail-rich-content")));
  }

  ContentEditorFields given;
  int editorsMade = 0;
  double screenHeight = 1000;
  std::function<void()> screenChanged;
};

TEST_F(TaskDetailContentTest, TheSectionsPresence) {
  signIn();
  const QString id = taskId(1);
  struct Case {
    const char* name;
    bool editors;
    std::optional<QString> description;
    std::optional<QString> content;
    bool descriptionSection;
    bool contentSection;
    bool rendered;
  };
  for (const Case& c : {
           Case{"markup description, no content", true, "<b>hola</b>", std::nullopt, false, true, true},
           Case{"plain description and content", true, "hola", "<p>c</p>", true, true, true},
           Case{"no factory", false, "hola", "<p>c</p>", true, false, true},
           Case{"nothing rich", true, "hola", "", true, true, false},
       }) {
    SCOPED_TRACE(c.name);
    presenters = {};
    if (c.editors) withEditors();
    setTask(id, [&](TaskItem& t) {
      t.description = c.description;
      t.content = c.content;
    });
    TaskDetail* detail = inTab(id);
    EXPECT_EQ(shown(detail, QStringLiteral("task-description-") + id), c.descriptionSection);
    EXPECT_EQ(shown(detail, QStringLiteral("task-detail-edit-content")), c.contentSection);
    EXPECT_EQ(shown(detail, QStringLiteral("task-detail-rich-content")), c.rendered);
    EXPECT_TRUE(shown(detail, QStringLiteral("task-detail-subtasks")));
    delete detail;
  }
}

TEST_F(TaskDetailContentTest, TheInlineEditorOpensWithItsHeightAndReportsKeepTheDetail) {
  signIn();
  withEditors();
  const QString id = taskId(1);
  setTask(id, [](TaskItem& t) { t.content = QStringLiteral("<p>limpio</p>"); });
  TaskDetail* detail = inTab(id);
  auto* button = find<DvButton>(detail, QStringLiteral("task-detail-edit-content"));
  ASSERT_TRUE(button);
  EXPECT_EQ(button->label(), QStringLiteral("Editar contenido"));
  QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
  settle();
  ASSERT_TRUE(detail->contentOpen());
  EXPECT_EQ(editorsMade, 1);
  EXPECT_EQ(given.id, id);
  EXPECT_TRUE(find<QWidget>(detail, QStringLiteral("task-content-") + id));
  auto* box = find<QWidget>(detail, QStringLiteral("task-detail-content-box"));
  ASSERT_TRUE(box);
  EXPECT_EQ(box->height(), taskContentBoxHeight(detail->screen()->geometry().height(), true));
  // Clean content open in the editor is not rendered a second time.
  EXPECT_FALSE(shown(detail, QStringLiteral("task-detail-rich-content")));

  // The editor reports unpersisted edits: "Listo" cannot close it, nor may the tab close.
  given.onUnpersistedChanged(true);
  button = find<DvButton>(detail, QStringLiteral("task-detail-edit-content"));
  EXPECT_EQ(button->label(), QStringLiteral("Listo"));
  EXPECT_FALSE(button->interactive());
  EXPECT_FALSE(tabGuard->canClose());
  EXPECT_FALSE(find<DvIconButton>(detail, QStringLiteral("task-detail-close"))->interactive());
  given.onUnpersistedChanged(false);
  EXPECT_TRUE(button->interactive());
  EXPECT_TRUE(tabGuard->canClose());
  QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
  settle();
  EXPECT_FALSE(detail->contentOpen());
}

TEST_F(TaskDetailContentTest, UncleanContentOpensInASmallBoxAndStaysRendered) {
  signIn();
  withEditors();
  const QString id = taskId(1);
  setTask(id, [](TaskItem& t) { t.content = QStringLiteral("<iframe src=x></iframe><p>x</p>"); });
  TaskDetail* detail = inTab(id);
  expectUncleanBox(detail);
  // The height and the editor stay while it is open, whatever the gate says now.
  setTask(id, [](TaskItem& t) { t.content = QStringLiteral("<p>ya limpio</p>"); });
  EXPECT_EQ(find<QWidget>(detail, QStringLiteral("task-detail-content-box"))->height(), 150);
  EXPECT_EQ(editorsMade, 1);
}

TEST_F(TaskDetailContentTest, ANewScreenHeightResizesTheOpenEditorsBoxAndKeepsTheEditor) {
  signIn();
  withEditors();
  withScreen();
  const QString id = taskId(1);
  setTask(id, [](TaskItem& t) { t.content = QStringLiteral("<p>limpio</p>"); });
  TaskDetail* detail = inTab(id);
  detail->toggleContent();
  settle();
  QPointer<QWidget> editor = find<QWidget>(detail, QStringLiteral("task-content-") + id);
  ASSERT_TRUE(editor);
  EXPECT_EQ(boxHeight(detail), 550);
  ASSERT_TRUE(screenChanged);
  for (const auto& [screen, height] : {std::pair{500.0, 320}, {1400.0, 640}, {1000.0, 550}}) {
    screenHeight = screen;
    screenChanged();
    settle();
    EXPECT_EQ(boxHeight(detail), height) << screen;
    controller->_notify();
    settle();
    EXPECT_EQ(boxHeight(detail), height) << screen;
  }
  EXPECT_EQ(editorsMade, 1);
  EXPECT_TRUE(editor && editor->isVisibleTo(detail));

  // The section going with a write in flight takes the editor and its report along.
  given.onUnpersistedChanged(true);
  EXPECT_FALSE(tabGuard->canClose());
  controller->pendingTaskWrites.insert(id);
  controller->_notify();
  settle();
  EXPECT_FALSE(shown(detail, QStringLiteral("task-detail-edit-content")));
  EXPECT_FALSE(detail->contentUnpersisted());
  EXPECT_TRUE(tabGuard->canClose());
}

TEST_F(TaskDetailContentTest, DeepContentShowsThePartialNoticeAndIsNotEditable) {
  signIn();
  withEditors();
  presenters.contentEditors.inspect = [](const QString& content) { return inspectTaskContent(content); };
  const QString id = taskId(1);
  const QString inner = QStringLiteral(
      "<p>Antes <a href=\"javascript:alert(1)\">enlace</a><script>alert(2)</script> y después</p>");
  for (const int depth : {100000, 200000}) {
    SCOPED_TRACE(depth);
    setTask(id, [&](TaskItem& t) {
      t.content = QStringLiteral("<div>").repeated(depth) + inner + QStringLiteral("</div>").repeated(depth);
    });
    TaskDetail* detail = inTab(id);
    EXPECT_TRUE(shown(detail, QStringLiteral("rich-content-notice")));
    QString text;
    for (const auto* segment : detail->findChildren<RichTextSegment*>()) text += segment->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Antes enlace y después")));
    EXPECT_FALSE(text.contains(QLatin1Char('<')));
    EXPECT_FALSE(text.contains(QStringLiteral("alert(")));
    // The gate finds more than the editor keeps.
    expectUncleanBox(detail);
    delete detail;
  }
}

TEST_F(TaskDetailContentTest, ALinkedTaskFromATabKeepsTheFirstTab) {
  signIn();
  TaskDetail* detail = inTab(taskId(1));
  auto* stack = DvOverlayStack::of(host.get());
  detail->openLinkedTask(listed(taskId(2)));
  settle();
  ASSERT_EQ(stack->depth(), 1);
  TaskDetail* linked = qobject_cast<TaskDetail*>(stack->top()->card());
  ASSERT_TRUE(linked);
  auto* expand = find<DvIconButton>(linked, QStringLiteral("task-detail-expand"));
  ASSERT_TRUE(expand);
  QTest::mouseClick(expand, Qt::LeftButton, {}, expand->rect().center());
  settle();
  EXPECT_EQ(openedTabs, QStringList{taskId(2)});
  EXPECT_EQ(tabCloses, 0);
  EXPECT_TRUE(waitUntil([&] { return stack->depth() == 0; }));
}

TEST_F(TaskDetailContentTest, ALinkedTaskFromADialogClosesBothUnlessTheFirstHoldsAChoice) {
  signIn();
  auto* stack = DvOverlayStack::of(host.get());
  for (const bool dirty : {false, true}) {
    SCOPED_TRACE(dirty);
    openedTabs.clear();
    DvRoute* first = inDialog(taskId(1));
    QPointer<DvRoute> firstHeld = first;
    TaskDetail* opening = detailOf(first);
    if (dirty) opening->setTagsDirty(true);
    opening->openLinkedTask(listed(taskId(2)));
    settle();
    ASSERT_EQ(stack->depth(), 2);
    TaskDetail* linked = qobject_cast<TaskDetail*>(stack->top()->card());
    auto* expand = find<DvIconButton>(linked, QStringLiteral("task-detail-expand"));
    ASSERT_TRUE(expand);
    QTest::mouseClick(expand, Qt::LeftButton, {}, expand->rect().center());
    settle();
    EXPECT_EQ(openedTabs, QStringList{taskId(2)});
    if (dirty) {
      // The choice only in memory keeps the opening dialog; the tab opens behind it.
      EXPECT_TRUE(waitUntil([&] { return stack->depth() == 1; }));
      EXPECT_TRUE(firstHeld && !firstHeld->closed());
      opening->setTagsDirty(false);
      first->requestDismiss();
    }
    EXPECT_TRUE(waitUntil([&] { return stack->depth() == 0; }));
  }
}

TEST_F(TaskDetailContentTest, ReferencesOfOtherTypesOrUnknownIdsDoNothing) {
  signIn();
  TaskDetail* detail = inTab(taskId(1));
  auto* stack = DvOverlayStack::of(host.get());
  detail->openContentReference(QStringLiteral("group"), groupId(1));
  detail->openContentReference(QStringLiteral("task"), QStringLiteral("no-such-task"));
  detail->openContentReference(QStringLiteral("document"), QStringLiteral("no-such-document"));
  settle();
  EXPECT_EQ(stack->depth(), 0);
  detail->openContentReference(QStringLiteral("task"), taskId(2));
  settle();
  EXPECT_EQ(stack->depth(), 1);
}

}  // namespace
}  // namespace dravel::test
