// What the task detail opens from its content and its edit form, in a task
// window and in the main window's dialog alike: the document reader for a
// linked or mentioned document, and the settings' review from the form.
#include <gtest/gtest.h>

#include <QTest>

#include "app/presentation/features/documents/document_reader.h"
#include "app/presentation/features/rich_content/rich_chips.h"
#include "app/presentation/features/rich_content/rich_content_view.h"
#include "app/presentation/features/rich_content/rich_flow.h"
#include "app/presentation/features/task_form/task_form.h"
#include "tests/windows/task_windows_fixture.h"

namespace dravel::test {
namespace {

constexpr int kReviewSection = 7;

class TaskWindowPresentersTest : public TaskWindowsFixture {
 protected:
  // Gives the main controller's task a mention of the document and lets the
  // hub push it to the windows.
  void mentionIn(const QString& taskId, const TaskDocument& document) {
    const auto index = controller->tasks.indexOf(taskId);
    ASSERT_TRUE(index);
    TaskItem task = controller->tasks[*index];
    task.content = QStringLiteral(
                       "<p>Ver <span data-type=\"mention\" data-mention-type=\"document\" "
                       "data-mention-id=\"%1\">@doc</span></p>")
                       .arg(document.id);
    controller->tasks = controller->tasks.replaced(*index, std::move(task));
    emit controller->changed();
  }

  // Clicks the middle of the first chip of the detail's rendered content.
  static bool tapFirstChip(QWidget* detail) {
    auto* view = detail->findChild<DravelRichContent*>(QStringLiteral("task-detail-rich-content"));
    if (!view) return false;
    for (auto* segment : view->findChildren<RichTextSegment*>()) {
      QTextDocument* doc = segment->document();
      for (int at = 0; at < doc->characterCount(); ++at) {
        if (view->chips().chipAtPosition(doc, at) != 0) continue;
        QTest::mouseClick(segment, Qt::LeftButton, {}, segment->positionRect(at).center() + QPoint(12, 0));
        return true;
      }
    }
    return false;
  }

  // The reader shown in `window`, or null.
  [[nodiscard]] static DocumentReader* readerIn(QWidget* window) {
    for (auto* reader : window->findChildren<DocumentReader*>())
      if (reader->isVisibleTo(window)) return reader;
    return nullptr;
  }

  // Closes every dialog above the first of `window` and waits for the reader to go.
  bool closeReader(QWidget* window) {
    if (DocumentReader* reader = readerIn(window)) reader->close();
    return pump([&] { return readerIn(window) == nullptr; });
  }

  // Each way a detail opens a document: the mention chip of its content, a
  // linked document, and a reference from the content editor.
  void opensEveryDocumentWay(QWidget* window, TaskDetail* detail, const TaskDocument& document,
                             bool inTaskWindow) {
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"mention chip", [&] { EXPECT_TRUE(tapFirstChip(detail)); }},
        {"linked document", [&] { detail->openLinkedDocument(document); }},
        {"content reference", [&] { detail->openContentReference(QStringLiteral("document"), document.id); }},
    };
    for (const auto& [name, open] : ways) {
      SCOPED_TRACE(name);
      open();
      ASSERT_TRUE(pump([&] { return readerIn(window) != nullptr; }));
      DocumentReader* reader = readerIn(window);
      ASSERT_TRUE(reader->live());
      EXPECT_EQ(reader->id(), document.id);
      EXPECT_EQ(reader->live()->title, document.title);
      // No durable queue in a task window: its reader only reads the content.
      EXPECT_EQ(reader->contentEditable(), !inTaskWindow && controller->canEditDocument(document.id));
      ASSERT_TRUE(closeReader(window));
    }
  }

  // Opens the detail's own "Editar tarea", makes the task's last write
  // uncertain in the main window, and presses "Revisar acción pendiente".
  void reviewsFromTheEditForm(QWidget* window, TaskDetail* detail, const QString& taskId) {
    auto* edit = find<DvIconButton>(detail, QStringLiteral("task-detail-edit"));
    ASSERT_TRUE(edit);
    edit->activate();
    TaskForm* form = nullptr;
    ASSERT_TRUE(pump([&] { return (form = window->findChild<TaskForm*>()) != nullptr; }));
    controller->uncertainTaskWrites.insert(taskId);
    emit controller->changed();
    DvButton* review = nullptr;
    ASSERT_TRUE(pump([&] {
      review = find<DvButton>(form, QStringLiteral("task-form-review"));
      return review && review->isVisibleTo(form);
    }));
    EXPECT_TRUE(review->isEnabled());
    review->activate();
  }
};

TEST_F(TaskWindowPresentersTest, ATaskWindowOpensItsDocumentsInTheWindowOnItsOwnController) {
  ASSERT_FALSE(controller->documents.empty());
  const TaskDocument document = controller->documents[0];
  const QString id = taskId(1);
  TaskWindowHost* taskWindow = open(id);
  ASSERT_TRUE(taskWindow);
  mentionIn(id, document);
  TaskDetail* detail = detailOf(taskWindow);
  ASSERT_TRUE(detail);
  ASSERT_TRUE(pump(
      [&] { return detail->findChild<DravelRichContent*>(QStringLiteral("task-detail-rich-content")); }));
  opensEveryDocumentWay(taskWindow->window(), detail, document, true);
  EXPECT_EQ(readerIn(host.get()), nullptr) << "nothing opened in the main window";
}

TEST_F(TaskWindowPresentersTest, TheEditFormsReviewInATaskWindowOpensTheMainWindowsSettings) {
  QList<int> sections;
  hub->setOpenSettingsCallback([&](int section) { sections << section; });
  const QString id = taskId(1);
  TaskWindowHost* taskWindow = open(id);
  ASSERT_TRUE(taskWindow);
  reviewsFromTheEditForm(taskWindow->window(), detailOf(taskWindow), id);
  ASSERT_TRUE(pump([&] { return !sections.isEmpty(); }));
  EXPECT_EQ(sections, QList<int>{kReviewSection});
}

TEST_F(TaskWindowPresentersTest, WithoutTheMainWindowsSettingsTheWindowSaysSo) {
  const QString id = taskId(1);
  TaskWindowHost* taskWindow = open(id);
  ASSERT_TRUE(taskWindow);
  reviewsFromTheEditForm(taskWindow->window(), detailOf(taskWindow), id);
  ASSERT_TRUE(pump([&] { return taskWindow->mirror().error.has_value(); }));
  EXPECT_EQ(*taskWindow->mirror().error, task_window::kFromMainWindow);
}

TEST_F(TaskWindowPresentersTest, TheMainWindowsDialogOpensTheSameReaderAndSettings) {
  ASSERT_FALSE(controller->documents.empty());
  const TaskDocument document = controller->documents[0];
  const QString id = taskId(1);
  QList<int> sections;
  presenters.openSettings = [&](QWidget*, int section) { sections << section; };
  const auto readers = installDocumentReaderPresenters(presenters, *controller);
  installTaskDetailPresenters(presenters, *controller);
  *readers = presenters;
  mentionIn(id, document);
  DvRoute* route = inDialog(id);
  ASSERT_TRUE(route);
  TaskDetail* detail = DetailFixture::detailOf(route);
  ASSERT_TRUE(detail);
  ASSERT_TRUE(pump(
      [&] { return detail->findChild<DravelRichContent*>(QStringLiteral("task-detail-rich-content")); }));
  opensEveryDocumentWay(host.get(), detail, document, false);
  reviewsFromTheEditForm(host.get(), detail, id);
  EXPECT_EQ(sections, QList<int>{kReviewSection});
}

}  // namespace
}  // namespace dravel::test
