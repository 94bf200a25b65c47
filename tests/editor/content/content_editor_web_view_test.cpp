// One road end to end on the web view: a task content editor in a route,
// keys typed in the page, the change in the durable queue and at the local
// workspace server, and the route closing only once nothing is left unstored.
#include <QTemporaryDir>

#include "app/data/queue/durable_queue.h"
#include "app/editor/webengine/qt_web_engine_editor_backend.h"
#include "app/editor/webengine/web_engine_host_services.h"
#include "tests/editor/content/content_editor_fixture.h"
#include "tests/support/web_view_focus.h"

namespace dravel::test {
namespace {

constexpr int kPatienceMs = 60'000;

class ContentEditorWebViewTest : public ContentEditorFixture {
 protected:
  void SetUp() override {
    ContentEditorFixture::SetUp();
    DravelEditorHostServices services = webEngineHostServices();
    services.lifecycle = &lifecycle;
    const QString path = storage.path();
    services.storageFolder = [path]() -> QCoro::Task<QString> { co_return path; };
    webHosts = dravelEditorHostFactory(std::move(services));
  }

  QTemporaryDir storage;
  AppLifecycleSource lifecycle;
  EditorHostFactory webHosts;
};

TEST_F(ContentEditorWebViewTest, TypedKeysReachTheQueueAndTheServerBeforeTheRouteCloses) {
  const QString id = taskId(1);
  TaskContentEditor* editor = nullptr;
  route = DvRoute::push(
      window.get(),
      [&](DvRoute*) {
        editor = new TaskContentEditor(*controller, fields(id), webHosts);
        editor->setFixedSize(640, 420);
        return editor;
      },
      DvRouteOptions{});
  ASSERT_NE(route, nullptr);
  settled(editor);
  auto* host = qobject_cast<DravelEditorHost*>(editor->host());
  ASSERT_NE(host, nullptr);
  ASSERT_TRUE(waitUntil([&] { return host->ready(); }, kPatienceMs)) << host->status().toStdString();

  // What held when the route closed.
  std::optional<bool> unpersistedAtClose;
  bool queuedOrSentAtClose = false;
  route->setOnClosed([&] {
    unpersistedAtClose = editor->session()->hasUnpersisted();
    for (const auto& op : controller->queue->operations())
      queuedOrSentAtClose = queuedOrSentAtClose || json::stringIfString(op.patch, "content").value_or("").contains(u"xyz");
    for (const auto& request : server.requestsTo("PUT", QStringLiteral("/api/tasks/") + id))
      queuedOrSentAtClose = queuedOrSentAtClose || request.json().value_or(Json()).dump().find("xyz") != std::string::npos;
  });

  ASSERT_TRUE(focusEditablePage(window.get(), *host->webView(), kPatienceMs));
  QWidget* proxy = host->webView()->widget()->focusProxy();
  QTest::keyClick(proxy, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(proxy, QStringLiteral("xyz"));
  ASSERT_TRUE(waitUntil([&] { return editor->session()->hasUnpersisted(); }, kPatienceMs));

  // The user closes at once; a refusal while the change is on its way to the
  // device store is followed by another try, as a user would.
  ASSERT_TRUE(waitUntil(
      [&] {
        if (route && !route->closed() && !editor->closeGuard()->flushing()) route->requestPop();
        return route.isNull() || route->closed();
      },
      kPatienceMs));
  ASSERT_EQ(unpersistedAtClose, false);
  EXPECT_TRUE(queuedOrSentAtClose);

  ASSERT_TRUE(waitUntil([&] { return controller->queue->operations().empty(); }, kPatienceMs));
  const auto writes = server.requestsTo("PUT", QStringLiteral("/api/tasks/") + id);
  ASSERT_FALSE(writes.empty());
  const Json last = writes.back().json().value_or(Json());
  EXPECT_TRUE(QString::fromStdString(last.value("content", std::string())).contains(u"xyz")) << last.dump();
  EXPECT_TRUE(QString::fromStdString(server.collection("tasks")[id.toStdString()].value("content", std::string()))
                  .contains(u"xyz"));
}

}  // namespace
}  // namespace dravel::test
