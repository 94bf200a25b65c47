// Both content editors on a scripted host against the local workspace server:
// what the build offers, the status block, the private draft, the review of a
// conflict, mentions, epochs, platforms and the reports of unpersisted edits.
#include "app/editor/content/content_editor.h"

#include <QPlainTextEdit>

#include "app/data/queue/durable_queue.h"
#include "tests/editor/content/content_editor_fixture.h"

namespace dravel::test {
namespace {

const QString kUnsupported = QStringLiteral("<p>hola</p><script>x()</script>");

class ContentEditorTest : public ContentEditorFixture, public ::testing::WithParamInterface<EditorKind> {
 protected:
  [[nodiscard]] EditorKind kind() const { return GetParam(); }
  [[nodiscard]] QString id() const { return resourceOf(kind()); }
  [[nodiscard]] QString unavailableText() const {
    return kind() == EditorKind::task ? QStringLiteral("Tarea no disponible en esta sesión.")
                                      : QStringLiteral("Documento no disponible en esta sesión.");
  }
  [[nodiscard]] QString notOfferedText() const {
    return kind() == EditorKind::task
               ? QStringLiteral("La edición de contenido no está disponible aquí.")
               : QStringLiteral("Editor de escritura en validación para esta plataforma.");
  }
  [[nodiscard]] QString storedContent() const {
    if (kind() == EditorKind::task) return controller->tasks.byId(id())->content.value_or(QString());
    return controller->documents.byId(id())->content;
  }
};

TEST_P(ContentEditorTest, OpensTheLiveEditorOnTheStoredContentOnceTheRecoveryReadEnds) {
  ContentEditorBase* editor = open(kind());
  EXPECT_EQ(editor->objectName(), (kind() == EditorKind::task ? QStringLiteral("task-content-")
                                                              : QStringLiteral("document-content-")) +
                                      id());
  FakeEditorHost* host = liveHost(editor);
  ASSERT_NE(host, nullptr);
  EXPECT_TRUE(host->isVisible());
  const QString epoch = QString::number(controller->epoch);
  EXPECT_EQ(editor->hostKey(),
            kind() == EditorKind::task ? QStringLiteral("task:") + id() + u':' + epoch : id() + u':' + epoch);
  EXPECT_EQ(host->config.html, storedContent());
  EXPECT_EQ(host->config.revision,
            kind() == EditorKind::task ? 0 : controller->documents.byId(id())->contentRevision);
  EXPECT_EQ(host->config.themeName, DravelPalette::of(editor).name);
  EXPECT_TRUE(host->config.enableWrite);
  EXPECT_FALSE(shown(QStringLiteral("editor-status")));
  EXPECT_FALSE(shown(QStringLiteral("editor-not-offered")));

  // A notification or the page's ready rebuilds on the same host.
  controller->_notify();
  host->ready();
  layOut();
  EXPECT_EQ(liveHost(editor), host);
  EXPECT_EQ(hosts.made.size(), 1u);
  EXPECT_GE(host->configurations, 1);
}

TEST_P(ContentEditorTest, GateIssuesGiveTheReadOnlyNoticeAndNoHostWhileTheStatusStillShows) {
  setStoredContent(kind(), id(), kUnsupported);
  queuedWrite(kind(), id(), PendingPhase::conflict);
  ContentEditorBase* editor = open(kind());
  EXPECT_FALSE(editor->issues().isEmpty());
  EXPECT_EQ(editor->host(), nullptr);
  EXPECT_TRUE(hosts.made.empty());
  EXPECT_TRUE(shown(QStringLiteral("task-content-readonly-notice")));
  EXPECT_TRUE(labels().contains(QStringLiteral("El contenido original permanece guardado.")));
  EXPECT_TRUE(shown(QStringLiteral("editor-blocked")));
  EXPECT_FALSE(shown(QStringLiteral("editor-not-offered")));
  QGuiApplication::clipboard()->clear();
  click(button(QStringLiteral("Copiar")));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), kUnsupported);
}

TEST_P(ContentEditorTest, EarlierWritesInConflictDeniedOrParkedBlockTheEditor) {
  const struct {
    PendingPhase phase;
    bool review;
  } cases[] = {{PendingPhase::conflict, true}, {PendingPhase::denied, false}, {PendingPhase::parked, false}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(pendingPhaseName(c.phase).toStdString());
    const QString resource = kind() == EditorKind::task ? taskId(1 + n) : documentId(n);
    ++n;
    ContentEditorBase* editor = open(kind(), resource);
    ASSERT_NE(editor->host(), nullptr);
    queuedWrite(kind(), resource, c.phase);
    EXPECT_EQ(editor->host(), nullptr);
    EXPECT_TRUE(shown(QStringLiteral("editor-blocked")));
    EXPECT_EQ(shown(QStringLiteral("editor-review")), c.review);
    EXPECT_TRUE(shown(QStringLiteral("editor-copy-draft")));
    EXPECT_TRUE(shown(QStringLiteral("editor-not-offered")));
    delete editor;
  }
}

TEST_P(ContentEditorTest, TheReviewButtonHidesWhileChangesAreUnpersisted) {
  ContentEditorBase* editor = open(kind());
  FakeEditorHost* host = liveHost(editor);
  ASSERT_NE(host, nullptr);
  host->type(QStringLiteral("<p>a medias</p>"));
  queuedWrite(kind(), id(), PendingPhase::conflict);
  EXPECT_TRUE(shown(QStringLiteral("editor-blocked")));
  EXPECT_FALSE(shown(QStringLiteral("editor-review")));
}

TEST_P(ContentEditorTest, AFailedRecoveryReadOffersARetryAndKeepsTheEditorClosed) {
  // A draft that cannot be opened: the record exists but not as a draft store.
  await(store->writeAtomic(scope(), QStringLiteral("editor-quarantine"), Json{{"version", 99}}));
  ContentEditorBase* editor = open(kind());
  EXPECT_TRUE(editor->recoveryFailed());
  EXPECT_EQ(editor->host(), nullptr);
  ASSERT_TRUE(shown(QStringLiteral("editor-recovery-retry")));
  await(store->writeAtomic(scope(), QStringLiteral("editor-quarantine"),
                           Json{{"version", 1}, {"records", Json::object()}, {"versions", Json::object()}}));
  click(button(QStringLiteral("Reintentar lectura del borrador privado")));
  settled(editor);
  EXPECT_FALSE(editor->recoveryFailed());
  EXPECT_NE(editor->host(), nullptr);
}

TEST_P(ContentEditorTest, ARecoveredDraftKeepsTheEditorClosedUntilDiscarded) {
  const QString draft = QStringLiteral("<p>borrador</p><iframe></iframe>");
  ASSERT_TRUE(
      await(controller->saveEditorQuarantine(kind() == EditorKind::task ? "task" : "document", id(), draft))
          .has_value());
  ContentEditorBase* editor = open(kind());
  EXPECT_TRUE(editor->recovered());
  EXPECT_EQ(editor->host(), nullptr);
  ASSERT_TRUE(shown(QStringLiteral("editor-quarantine-panel")));
  EXPECT_EQ(window->findChild<QPlainTextEdit*>(QStringLiteral("editor-quarantine-text"))->toPlainText(),
            draft);
  EXPECT_TRUE(shown(QStringLiteral("editor-incompatible")));
  QGuiApplication::clipboard()->clear();
  click(find(QStringLiteral("editor-copy-draft")));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), draft);

  // "Conservar" changes nothing.
  click(button(QStringLiteral("Descartar borrador")));
  ASSERT_TRUE(waitUntil([&] { return button(QStringLiteral("Conservar")) != nullptr; }));
  click(button(QStringLiteral("Conservar")));
  ASSERT_TRUE(waitUntil([&] { return routes() == 0; }));
  layOut();
  EXPECT_TRUE(editor->recovered());
  EXPECT_TRUE(shown(QStringLiteral("editor-quarantine-panel")));

  click(button(QStringLiteral("Descartar borrador")));
  ASSERT_TRUE(waitUntil([&] { return button(QStringLiteral("Descartar")) != nullptr; }));
  click(button(QStringLiteral("Descartar")));
  ASSERT_TRUE(waitUntil([&] { return !editor->recovered(); }));
  layOut();
  EXPECT_NE(editor->host(), nullptr);
  EXPECT_EQ(liveHost(editor)->config.html, storedContent());
  EXPECT_FALSE(
      await(controller->readEditorQuarantineOrThrow(kind() == EditorKind::task ? "task" : "document", id()))
          .has_value());
}

TEST_P(ContentEditorTest, AnEpochChangeShowsTheUnavailableTextAndLateResultsChangeNothing) {
  ContentEditorBase* editor = open(kind());
  QPointer<FakeEditorHost> host = liveHost(editor);
  ASSERT_NE(host, nullptr);
  // A change captured just before the sign-out: its write lands in the new epoch.
  host->change(QStringLiteral("<p>de la sesión anterior</p>"));
  ++controller->epoch;
  controller->_notify();
  layOut();
  EXPECT_TRUE(shown(QStringLiteral("editor-unavailable")));
  EXPECT_EQ(labels(editor), QStringList{unavailableText()});
  EXPECT_FALSE(editor->closeGuard()->isVisible());
  EXPECT_EQ(editor->host(), nullptr);
  ASSERT_TRUE(waitUntil([&] { return editor->session()->localError().has_value(); }));
  layOut();
  EXPECT_TRUE(controller->queue->operations().empty());
  EXPECT_EQ(labels(editor), QStringList{unavailableText()});
}

TEST_P(ContentEditorTest, AnUnlistedResourceLeavesTheEditorWithoutASession) {
  ContentEditorBase* editor = open(kind(), QStringLiteral("missing"), false);
  layOut();
  EXPECT_EQ(editor->session(), nullptr);
  EXPECT_EQ(labels(editor), QStringList{unavailableText()});
}

TEST_P(ContentEditorTest, AnotherPlatformShowsItsTextAndNeverAHost) {
  setPlatform(EditorPlatformKind::other);
  ContentEditorBase* editor = open(kind());
  EXPECT_EQ(editor->host(), nullptr);
  EXPECT_TRUE(labels(editor).contains(notOfferedText()));
  setPlatform(EditorPlatformKind::windows);
  layOut();
  EXPECT_NE(editor->host(), nullptr);
}

TEST_P(ContentEditorTest, LosingTheEditRightClosesTheEditorAndSaysSo) {
  ContentEditorBase* editor = open(kind());
  ASSERT_NE(editor->host(), nullptr);
  controller->_accessChanged = true;
  controller->_notify();
  layOut();
  EXPECT_EQ(editor->host(), nullptr);
  EXPECT_TRUE(shown(QStringLiteral("editor-no-permission")));
  EXPECT_FALSE(shown(QStringLiteral("editor-copy-draft")));
}

TEST_P(ContentEditorTest, UnpersistedChangesAreReportedOnlyWhenTheValueChanges) {
  ContentEditorBase* editor = open(kind());
  FakeEditorHost* host = liveHost(editor);
  ASSERT_NE(host, nullptr);
  EXPECT_TRUE(reports.empty());
  host->type(QStringLiteral("<p>uno</p>"));
  host->type(QStringLiteral("<p>uno y dos</p>"));
  EXPECT_EQ(reports, std::vector<bool>{true});
  host->handOver();
  stored(editor);
  EXPECT_EQ(reports, (std::vector<bool>{true, false}));
  controller->_notify();
  layOut();
  EXPECT_EQ(reports, (std::vector<bool>{true, false}));
  host->type(QStringLiteral("<p>tres</p>"));
  delete editor;
  EXPECT_EQ(reports, (std::vector<bool>{true, false, true})) << "nothing is reported on disposal";
}

TEST_P(ContentEditorTest, MentionsOpenOnlyTargetsThatExist) {
  ContentEditorBase* editor = open(kind());
  const TaskItem& task = controller->tasks[0];
  editor->openReference(QStringLiteral("task"), task.id);
  editor->openReference(QStringLiteral("document"), documentId(1));
  editor->openReference(QStringLiteral("group"), controller->groups[0].id);
  editor->openReference(QStringLiteral("task"), QStringLiteral("missing"));
  editor->openReference(QStringLiteral("note"), task.id);
  TaskItem trashed = task;
  trashed.status = QStringLiteral("trash");
  controller->tasks = controller->tasks.replaced(0, trashed);
  editor->openReference(QStringLiteral("task"), task.id);
  EXPECT_EQ(opened,
            (QStringList{QStringLiteral("task:") + task.id, QStringLiteral("document:") + documentId(1),
                         QStringLiteral("group:") + controller->groups[0].id}));
}

TEST_P(ContentEditorTest, ADirtyHostStaysUntilItsFlushAndItsChangeIsStored) {
  ContentEditorBase* editor = open(kind());
  QPointer<FakeEditorHost> host = liveHost(editor);
  ASSERT_NE(host, nullptr);
  host->type(QStringLiteral("<p>última palabra</p>"));
  // An earlier write turns to conflict: the build no longer offers the editor.
  queuedWrite(kind(), id(), PendingPhase::conflict);
  ASSERT_TRUE(waitUntil([&] { return editor->leavingHost() == nullptr; }));
  layOut();
  EXPECT_EQ(editor->host(), nullptr);
  EXPECT_TRUE(host == nullptr || host->disposed);
  EXPECT_FALSE(editor->session()->hasUnpersisted());
  EXPECT_EQ(editor->session()->html(), QStringLiteral("<p>última palabra</p>"));
  bool queued = false;
  for (const auto& op : controller->queue->operations())
    if (op.patch.value("content", Json()) == "<p>última palabra</p>") queued = true;
  EXPECT_TRUE(queued) << "the flushed change reached the queue";
}

TEST_P(ContentEditorTest, AnEditorDeletedOverADirtyHostFlushesItFirst) {
  ContentEditorBase* editor = open(kind());
  QPointer<FakeEditorHost> host = liveHost(editor);
  ASSERT_NE(host, nullptr);
  host->type(QStringLiteral("<p>antes de irse</p>"));
  delete editor;
  // The page outlives the editor until its edit is handed over, then goes.
  ASSERT_TRUE(waitUntil([&] { return host.isNull(); }));
  const Json text = "<p>antes de irse</p>";
  auto handedOn = [&] {
    for (const auto& op : controller->queue->operations())
      if (op.patch.value("content", Json()) == text) return true;
    const Json& row =
        server.collection(kind() == EditorKind::task ? "tasks" : "documents")[id().toStdString()];
    return row.value("content", Json()) == text;
  };
  EXPECT_TRUE(waitUntil(handedOn)) << "the flushed change reached the queue";
}

TEST_P(ContentEditorTest, ACleanHostIsRemovedAtOnce) {
  ContentEditorBase* editor = open(kind());
  QPointer<FakeEditorHost> host = liveHost(editor);
  ASSERT_NE(host, nullptr);
  queuedWrite(kind(), id(), PendingPhase::denied);
  EXPECT_EQ(editor->host(), nullptr);
  EXPECT_EQ(editor->leavingHost(), nullptr);
  EXPECT_TRUE(!host || host->disposed);
}

TEST_P(ContentEditorTest, AReviewAnswerOfTheWrongFormEndsWithTheToast) {
  ContentEditorBase* editor = open(kind());
  const QString opId = queuedWrite(kind(), id(), PendingPhase::conflict);
  // The server's copy with a version of the other resource's form.
  auto& row = server.collection(kind() == EditorKind::task ? "tasks" : "documents")[id().toStdString()];
  if (kind() == EditorKind::task)
    row["updatedAt"] = 7;
  else
    row["contentRevision"] = "7";
  click(button(QStringLiteral("Revisar versión del servidor")));
  ASSERT_TRUE(waitUntil([&] { return !toast().isEmpty(); }));
  EXPECT_EQ(toast(), kEditorReviewFailed);
  EXPECT_EQ(routes(), 0);
  EXPECT_NE(editor->session(), nullptr);
  (void)opId;
}

TEST_P(ContentEditorTest, AChoiceIsNotAppliedWhenChangesAppearedMeanwhile) {
  ContentEditorBase* editor = open(kind());
  FakeEditorHost* host = liveHost(editor);
  const QString opId = queuedWrite(kind(), id(), PendingPhase::conflict);
  EditorSession* session = editor->session();
  click(button(QStringLiteral("Revisar versión del servidor")));
  ASSERT_TRUE(waitUntil([&] { return button(QStringLiteral("Usar versión del servidor")) != nullptr; }));
  EXPECT_TRUE(button(QStringLiteral("Usar versión del servidor"))->isEnabled());
  // The page still had an edit to hand over.
  (void)host;
  session->capture(QStringLiteral("<p>llegó tarde</p>"));
  session->markHostDirty(true);
  layOut();
  EXPECT_FALSE(button(QStringLiteral("Usar versión del servidor"))->isEnabled());
  EXPECT_FALSE(button(QStringLiteral("Reaplicar borrador"))->isEnabled());
  click(button(QStringLiteral("Cerrar")));
  ASSERT_TRUE(waitUntil([&] { return routes() == 0; }));
  bool kept = false;
  for (const auto& op : controller->queue->operations()) kept = kept || op.id == opId;
  EXPECT_TRUE(kept);
  EXPECT_EQ(editor->session(), session);
}

TEST_P(ContentEditorTest, LosingTheEditRightTurnsTheOpenDialogIntoRecursoNoDisponible) {
  open(kind());
  queuedWrite(kind(), id(), PendingPhase::conflict);
  click(button(QStringLiteral("Revisar versión del servidor")));
  EditorConflictDialog* dialog = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (dialog = window->findChild<EditorConflictDialog*>()) != nullptr; }));
  layOut();
  EXPECT_TRUE(dialog->available());
  EXPECT_EQ(dialog->dialog()->title(), QStringLiteral("Revisar conflicto"));
  EXPECT_EQ(dialog->dialog()->dialogWidth(), EditorConflictDialog::kWidth);
  EXPECT_EQ(dialog->dialog()->tone(), DvTone::violet);
  EXPECT_TRUE(labels(dialog).contains(QStringLiteral("Versión del servidor")));
  EXPECT_TRUE(labels(dialog).contains(QStringLiteral("Tu borrador guardado")));
  controller->_accessChanged = true;
  controller->_notify();
  layOut();
  EXPECT_FALSE(dialog->available());
  EXPECT_EQ(dialog->dialog()->title(), QStringLiteral("Recurso no disponible"));
  EXPECT_EQ(dialog->dialog()->dialogWidth(), EditorConflictDialog::kUnavailableWidth);
  EXPECT_EQ(button(QStringLiteral("Usar versión del servidor")), nullptr);
  click(button(QStringLiteral("Cerrar")));
  ASSERT_TRUE(waitUntil([&] { return routes() == 0; }));
}

INSTANTIATE_TEST_SUITE_P(BothEditors, ContentEditorTest,
                         ::testing::Values(EditorKind::task, EditorKind::document), editorKindName);

// ---- Differences of the task editor ----

using TaskContentEditorTest = ContentEditorFixture;

TEST_F(TaskContentEditorTest, QueuedWritesOfOtherTaskFieldsDoNotBlockIt) {
  ContentEditorBase* editor = open(EditorKind::task);
  queuedWrite(EditorKind::task, taskId(1), PendingPhase::conflict, Json{{"title", "Otro"}});
  EXPECT_NE(editor->host(), nullptr);
  EXPECT_FALSE(shown(QStringLiteral("editor-blocked")));
}

}  // namespace
}  // namespace dravel::test
