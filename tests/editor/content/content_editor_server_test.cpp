// The content editors' writes as they reach the durable queue, the encrypted
// store and the local workspace server, and the close guard of their route.
#include <QPointer>

#include "app/data/queue/durable_queue.h"
#include "tests/editor/content/content_editor_fixture.h"

namespace dravel::test {
namespace {

class ContentEditorServerTest : public ContentEditorFixture {
 protected:
  // The bodies of the content writes that reached the server for `id`, in order.
  [[nodiscard]] std::vector<Json> writesTo(const QString& collection, const QString& id) const {
    std::vector<Json> out;
    for (const auto& request : server.requestsTo("PUT", QStringLiteral("/api/%1/%2").arg(collection, id)))
      out.push_back(request.json().value_or(Json()));
    return out;
  }
};

TEST_F(ContentEditorServerTest, ADocumentChangeIsSentWithTheLargerOfTheTwoRevisions) {
  const QString id = documentId(0);
  ContentEditorBase* editor = open(EditorKind::document);
  ASSERT_EQ(editor->session()->contentRevision(), 1);
  // A newer revision became known after the session started.
  server.collection("documents")[id.toStdString()]["contentRevision"] = 5;
  const auto index = controller->documents.indexOf(id);
  TaskDocument document = controller->documents[*index];
  document.contentRevision = 5;
  controller->documents = controller->documents.replaced(*index, document);
  controller->_notify();

  liveHost(editor)->change(QStringLiteral("<p>nuevo</p>"));
  stored(editor);
  sent();
  const auto writes = writesTo(QStringLiteral("documents"), id);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0]["content"], "<p>nuevo</p>");
  EXPECT_EQ(writes[0]["expectedContentRevision"], 5);
  EXPECT_EQ(server.collection("documents")[id.toStdString()]["content"], "<p>nuevo</p>");
}

TEST_F(ContentEditorServerTest, TwoTaskChangesInARowTheSecondExpectingTheFirst) {
  const QString id = taskId(1);
  const QString initial = controller->tasks.byId(id)->content.value_or(QString());
  auto* editor = static_cast<TaskContentEditor*>(open(EditorKind::task));
  FakeEditorHost* host = liveHost(editor);
  host->change(QStringLiteral("<p>uno</p>"));
  stored(editor);
  sent();
  EXPECT_EQ(editor->lastPersisted(), QStringLiteral("<p>uno</p>"));
  host->change(QStringLiteral("<p>uno y dos</p>"));
  stored(editor);
  sent();
  const auto writes = writesTo(QStringLiteral("tasks"), id);
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0]["expectedFields"]["content"], initial.toStdString());
  EXPECT_EQ(writes[1]["content"], "<p>uno y dos</p>");
  EXPECT_EQ(writes[1]["expectedFields"]["content"], "<p>uno</p>");
}

TEST_F(ContentEditorServerTest, AnEmptyTaskOpensEmptyAndItsFirstWriteExpectsNothing) {
  const QString id = taskId(2);
  server.collection("tasks")[id.toStdString()]["content"] = "";
  setStoredContent(EditorKind::task, id, std::nullopt);
  ContentEditorBase* editor = open(EditorKind::task, id);
  ASSERT_NE(liveHost(editor), nullptr);
  EXPECT_EQ(liveHost(editor)->config.html, QString());
  liveHost(editor)->change(QStringLiteral("<p>primera</p>"));
  stored(editor);
  sent();
  const auto writes = writesTo(QStringLiteral("tasks"), id);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0]["expectedFields"]["content"], "");
}

TEST_F(ContentEditorServerTest, AnIncompatibleChangeBecomesAPrivateDraftRecoveredAtTheNextOpening) {
  const QString id = taskId(1);
  const QString draft = QStringLiteral("<p>tabla</p><table><tr><td>x</td></tr></table>");
  ContentEditorBase* editor = open(EditorKind::task);
  liveHost(editor)->incompatible(draft);
  stored(editor);
  EXPECT_TRUE(controller->queue->operations().empty()) << "an incompatible change never reaches the queue";
  const auto kept = await(controller->readEditorQuarantineOrThrow(QStringLiteral("task"), id));
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->html, draft);
  EXPECT_TRUE(shown(QStringLiteral("editor-incompatible")));
  delete editor;
  layOut();

  ContentEditorBase* again = open(EditorKind::task);
  EXPECT_TRUE(again->recovered());
  EXPECT_EQ(again->host(), nullptr);
  EXPECT_EQ(again->session()->html(), draft);
  ASSERT_TRUE(await(again->session()->discardRecoveredQuarantine()));
  EXPECT_FALSE(await(controller->readEditorQuarantineOrThrow(QStringLiteral("task"), id)).has_value());
}

TEST_F(ContentEditorServerTest, AWriteAnswered409BlocksAndTheServerVersionReopensTheEditor) {
  const QString id = documentId(0);
  ContentEditorBase* editor = open(EditorKind::document);
  auto& row = server.collection("documents")[id.toStdString()];
  row["content"] = "<p>del servidor</p>";
  row["contentRevision"] = 9;
  liveHost(editor)->change(QStringLiteral("<p>mío</p>"));
  stored(editor);
  ASSERT_TRUE(waitUntil([&] {
    layOut();
    return shown(QStringLiteral("editor-review"));
  }));
  EXPECT_EQ(editor->host(), nullptr);
  EXPECT_TRUE(shown(QStringLiteral("editor-blocked")));
  // Guarded: the next session can be made at the old one's address.
  QPointer<EditorSession> before = editor->session();

  click(button(QStringLiteral("Revisar versión del servidor")));
  ASSERT_TRUE(waitUntil([&] { return button(QStringLiteral("Usar versión del servidor")) != nullptr; }));
  auto* serverText = window->findChild<QPlainTextEdit*>(QStringLiteral("editor-conflict-server"));
  auto* draftText = window->findChild<QPlainTextEdit*>(QStringLiteral("editor-conflict-draft"));
  ASSERT_TRUE(serverText && draftText);
  EXPECT_EQ(serverText->toPlainText(), QStringLiteral("<p>del servidor</p>"));
  EXPECT_EQ(draftText->toPlainText(), QStringLiteral("<p>mío</p>"));
  click(button(QStringLiteral("Usar versión del servidor")));
  ASSERT_TRUE(waitUntil([&] {
    layOut();
    return editor->session() != before.data() && editor->host() != nullptr;
  }));
  EXPECT_EQ(editor->session()->html(), QStringLiteral("<p>del servidor</p>"));
  EXPECT_EQ(liveHost(editor)->config.html, QStringLiteral("<p>del servidor</p>"));
  EXPECT_FALSE(shown(QStringLiteral("editor-blocked")));
}

// ---- The close guard ----

TEST_F(ContentEditorServerTest, APopWhileThePageIsDirtyClosesOnceTheFlushStoredEverything) {
  ContentEditorBase* editor = openInRoute(EditorKind::task);
  ASSERT_NE(route, nullptr);
  EXPECT_EQ(editor->closeGuard()->route(), route);
  liveHost(editor)->type(QStringLiteral("<p>sin entregar</p>"));
  EXPECT_FALSE(route->requestPop());
  ASSERT_TRUE(waitUntil([&] { return route.isNull() || route->closed(); }));
  EXPECT_TRUE(toast().isEmpty());
  sent();
  const auto writes = writesTo(QStringLiteral("tasks"), taskId(1));
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0]["content"], "<p>sin entregar</p>");
}

TEST_F(ContentEditorServerTest, APopWhileAWriteIsPendingButThePageIsCleanIsRefusedAtOnce) {
  ContentEditorBase* editor = openInRoute(EditorKind::document);
  ASSERT_NE(route, nullptr);
  liveHost(editor)->change(QStringLiteral("<p>guardándose</p>"));
  ASSERT_TRUE(editor->session()->hasUnpersisted());
  EXPECT_FALSE(route->requestPop());
  EXPECT_EQ(toast(), kEditorCloseRefused);
  EXPECT_FALSE(editor->closeGuard()->flushing());
  stored(editor);
  EXPECT_TRUE(route->requestPop());
}

TEST_F(ContentEditorServerTest, AFlushThatCannotStoreKeepsTheRouteOpenWithTheToast) {
  ContentEditorBase* editor = openInRoute(EditorKind::task);
  FakeEditorHost* host = liveHost(editor);
  host->flushes = false;
  host->type(QStringLiteral("<p>atascado</p>"));
  EXPECT_FALSE(route->requestPop());
  ASSERT_TRUE(editor->closeGuard()->flushing());
  // The session's two limits run out on the controller's clock.
  for (int i = 0; i < 4 && editor->closeGuard()->flushing(); ++i) {
    clock.advance(EditorSession::kHostFlushLimitMs);
    QApplication::processEvents();
  }
  ASSERT_TRUE(waitUntil([&] { return !editor->closeGuard()->flushing(); }));
  EXPECT_EQ(toast(), kEditorCloseRefused);
  EXPECT_FALSE(route->closed());
}

}  // namespace
}  // namespace dravel::test
