// The detail's inline content editor on the real web view: keys typed in the
// page reach the local workspace server whatever happens to the detail
// meanwhile — a new screen height, or the section going while the page still
// holds them.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/data/queue/durable_queue.h"
#include "app/editor/chrome/editor_platform.h"
#include "app/editor/content/content_editor.h"
#include "app/editor/webengine/qt_web_engine_editor_backend.h"
#include "app/editor/webengine/web_engine_host_services.h"
#include "tests/presentation/features/task_detail/task_detail_fixture.h"
#include "tests/support/web_view_focus.h"

namespace dravel::test {
namespace {

constexpr int kPatienceMs = 60'000;

class TaskDetailWebViewTest : public DetailFixture {
 protected:
  void SetUp() override {
    DetailFixture::SetUp();
    setScreen(1000);
    DravelEditorHostServices services = webEngineHostServices();
    services.lifecycle = &lifecycle;
    const QString path = storage.path();
    services.storageFolder = [path]() -> QCoro::Task<QString> { co_return path; };
    presenters.contentEditors = makeContentEditorFactory(dravelEditorHostFactory(std::move(services)));
    QApplication::setActiveWindow(host.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
  }
  void TearDown() override {
    DetailFixture::TearDown();
    EditorPlatformSource::instance().reset();
  }
  static void setScreen(double height) {
    EditorPlatform platform = EditorPlatform::build();
    platform.screen = QSizeF(1280, height);
    EditorPlatformSource::instance().setValue(platform);
  }
  [[nodiscard]] int boxHeight(QWidget* detail) const {
    auto* box = find<QWidget>(detail, QStringLiteral("task-detail-content-box"));
    return box ? box->height() : -1;
  }
  // Signs in, opens the detail of task 1 with its inline editor and types
  // `text` at the end of the page.
  TaskContentEditor* typeInto(const QString& text) {
    signIn();
    if (!controller) return nullptr;
    id = taskId(1);
    detail = inTab(id);
    detail->toggleContent();
    settle();
    auto* editor = find<TaskContentEditor>(detail, QStringLiteral("task-content-") + id);
    if (!editor) return nullptr;
    auto* page = qobject_cast<DravelEditorHost*>(editor->host());
    if (!page || !waitUntil([&] { return page->ready(); }, kPatienceMs)) return nullptr;
    if (!focusEditablePage(host.get(), *page->webView(), kPatienceMs)) return nullptr;
    QWidget* proxy = page->webView()->widget()->focusProxy();
    QTest::keyClick(proxy, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(proxy, text);
    return editor;
  }
  [[nodiscard]] bool onServer(const QString& text) {
    return QString::fromStdString(
               server.collection("tasks")[id.toStdString()].value("content", std::string()))
        .contains(text);
  }

  QTemporaryDir storage;
  AppLifecycleSource lifecycle;
  QString id;
  TaskDetail* detail = nullptr;
};

TEST_F(TaskDetailWebViewTest, TypedTextSurvivesANewScreenHeightInTheSameEditor) {
  QPointer<TaskContentEditor> editor = typeInto(QStringLiteral("xyz"));
  ASSERT_TRUE(editor);
  QPointer<QWidget> page = editor->host();
  EXPECT_EQ(boxHeight(detail), 550);
  // At once, while the page may still hold the keys.
  setScreen(500);
  settle();
  EXPECT_EQ(boxHeight(detail), 320);
  ASSERT_TRUE(waitUntil([&] { return onServer(QStringLiteral("xyz")); }, kPatienceMs));
  EXPECT_TRUE(editor);
  EXPECT_TRUE(page && editor->host() == page);
  EXPECT_EQ(boxHeight(detail), 320);
}

TEST_F(TaskDetailWebViewTest, ThePageHoldingTypedTextIsFlushedBeforeTheSectionGoes) {
  QPointer<TaskContentEditor> editor = typeInto(QStringLiteral("qwe"));
  ASSERT_TRUE(editor);
  ASSERT_TRUE(waitUntil([&] { return editor->session()->hasUnpersisted(); }, kPatienceMs));
  // A direct write in flight takes the content section away.
  controller->pendingTaskWrites.insert(id);
  controller->_notify();
  ASSERT_TRUE(waitUntil([&] { return editor.isNull(); }, kPatienceMs));
  controller->pendingTaskWrites.remove(id);
  ASSERT_TRUE(waitUntil([&] { return onServer(QStringLiteral("qwe")); }, kPatienceMs));
}

}  // namespace
}  // namespace dravel::test
