// The document reader against the local workspace server, with a stand-in
// for the live editor handed in through the content editor factory.
#include <QApplication>
#include <QPointer>
#include <QTest>

#include "app/presentation/features/documents/document_reader.h"
#include "app/presentation/features/paper/paper_modal.h"
#include "app/presentation/features/rich_content/rich_flow.h"
#include "app/presentation/view_support.h"
#include "app/presentation/workspace/workspace_tab_session.h"
#include "app/ui/autosave/text_autosaver.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_motion.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/presentation/features/documents/document_server_fixture.h"

namespace dravel::test {
namespace {

// A task window's controller: the same data, but requests go to the main window.
class TaskWindowController final : public DravelController {
 public:
  using DravelController::DravelController;
  [[nodiscard]] bool inTaskWindow() const override { return true; }
};

class DocumentReaderTest : public DocumentServerFixture {
 protected:
  void SetUp() override {
    DocumentServerFixture::SetUp();
    controller = signedIn();
    makeWindow(1280, 800);
    presenters.contentEditors.documentEditor = [this](DravelController&, const ContentEditorFields& f, QWidget*) {
      given = f;
      ++editorsMade;
      return new QWidget;
    };
  }
  // The reader as a dialog over the window.
  DocumentReader* dialog(const QString& id, bool withTab = true) {
    DocumentReaderHost host;
    if (withTab) host.onOpenInTab = [this](const TaskDocument& d) { tabbed << d.id; };
    host.onOpenTask = [this](const TaskItem& t) { tasksOpened << t.id; };
    DvRoute* route = showDocumentReader(window.get(), *controller, *controller->documents.byId(id), host, presenters);
    EXPECT_TRUE(route);
    settle();
    return route ? route->findChild<DocumentReader*>() : nullptr;
  }
  // The reader as a tab page in the window.
  DocumentReader* tab(const QString& id) {
    EntityTabContext context;
    context.guard = guard;
    context.close = [this] { ++tabCloses; };
    context.openTask = [this](const TaskItem& t) { tasksOpened << t.id; };
    auto* reader = documentReaderTabView(*controller, *controller->documents.byId(id), context, presenters);
    reader->setParent(window.get());
    reader->setGeometry(window->rect());
    reader->show();
    settle();
    return reader;
  }
  template <typename T = QWidget>
  [[nodiscard]] static T* in(QWidget* root, const char* key) {
    return root->findChild<T*>(QString::fromUtf8(key));
  }
  [[nodiscard]] static bool shown(QWidget* root, const char* key) {
    QWidget* w = in(root, key);
    return w && w->isVisibleTo(root);
  }
  [[nodiscard]] static QStringList entryIds(const DocumentReader& reader) {
    QStringList ids;
    for (const DvMenuItem& item : reader.moreEntries()) ids << item.id;
    return ids;
  }
  void setDocument(const QString& id, const std::function<void(TaskDocument&)>& change) {
    TaskDocument changed = *controller->documents.byId(id);
    change(changed);
    controller->documents = controller->documents.replaced(*controller->documents.indexOf(id), changed);
    controller->_notify();
    settle();
  }

  WorkspacePresenters presenters;
  std::shared_ptr<EntityTabGuard> guard = std::make_shared<EntityTabGuard>();
  ContentEditorFields given;
  int editorsMade = 0;
  int tabCloses = 0;
  QStringList tabbed;
  QStringList tasksOpened;
};

TEST_F(DocumentReaderTest, TheFrameShowsTheKindTheLinkedGroupsAndTheViewedMark) {
  const QString id = docId(1);
  DocumentReader* reader = dialog(id);
  ASSERT_TRUE(reader);
  auto* paper = in<PaperModal>(reader, "paper-modal");
  ASSERT_TRUE(paper);
  EXPECT_FALSE(paper->fullPage());
  EXPECT_EQ(paper->overlineText(), QStringLiteral("DOCUMENTO") + PaperModal::kMetaSeparator + "Proyecto 2");
  EXPECT_EQ(in<DvLabel>(reader, "document-groups")->text(), QStringLiteral("Grupos vinculados: Proyecto 2"));
  EXPECT_TRUE(waitUntil([&] {
    return !server.requestsTo("POST", QStringLiteral("/api/documents/") + id + QStringLiteral("/viewed")).isEmpty();
  }));
  EXPECT_TRUE(shown(reader, "document-reader-title")) << "the title is edited in place";
  EXPECT_TRUE(shown(reader, "document-expand"));
  EXPECT_TRUE(shown(reader, "document-edit-content"));
  EXPECT_FALSE(shown(reader, "document-read-only"));

  setDocument(id, [](TaskDocument& d) { d.linkedGroupIds.clear(); });
  EXPECT_EQ(paper->overlineText(), QStringLiteral("DOCUMENTO"));
  EXPECT_EQ(in<DvLabel>(reader, "document-groups")->text(), QStringLiteral("Sin grupos vinculados"));
  dvCloseRoutesAboveFirst(window.get());
}

TEST_F(DocumentReaderTest, TheMoreOptionsMoveIntoTheBodyBelow480) {
  const QString id = docId(1);
  for (const auto& [width, inBody] : {std::pair{479, true}, {480, false}}) {
    SCOPED_TRACE(width);
    makeWindow(width, 800);
    DocumentReader* reader = dialog(id);
    ASSERT_TRUE(reader);
    auto* more = in(reader, "document-more");
    ASSERT_TRUE(more);
    auto* body = in(reader, "paper-body");
    EXPECT_EQ(body->isAncestorOf(more), inBody);
    dvCloseRoutesAboveFirst(window.get());
    settle();
  }
}

TEST_F(DocumentReaderTest, TheMenuEntriesFollowTheDocumentAndTheController) {
  const QString id = docId(1);
  DocumentReader* reader = dialog(id);
  ASSERT_TRUE(reader);
  EXPECT_EQ(entryIds(*reader), (QStringList{"favorite", "workflow", "skip"}))
      << "no share entry while no share dialog is given";
  setDocument(id, [](TaskDocument& d) { d.isFavorite.reset(); });
  EXPECT_EQ(entryIds(*reader), (QStringList{"workflow", "skip"}));
  dvCloseRoutesAboveFirst(window.get());
  settle();

  // A task window: its workflow requests would land on its own task.
  DravelControllerOptions options;
  options.workspaceOrigin = origin;
  options.workspaceStore = store;
  options.clock = &clock;
  TaskWindowController mirror(makeRepository(), std::move(options));
  await(mirror.login(kAnaEmail, kAnaPassword));
  ASSERT_EQ(mirror.phase, DravelPhase::ready);
  DocumentReaderHost host;
  auto* inWindow = new DocumentReader(mirror, *mirror.documents.byId(id), host, presenters, window.get());
  EXPECT_FALSE(entryIds(*inWindow).contains(QStringLiteral("workflow")));
  EXPECT_FALSE(inWindow->contentEditable()) << "no durable queue of its own in a task window";
  delete inWindow;
}

TEST_F(DocumentReaderTest, TheFavouriteAndTheAlertEntriesPatchTheDocument) {
  const QString id = docId(1);
  DocumentReader* reader = dialog(id);
  ASSERT_TRUE(reader);
  reader->runMore(QStringLiteral("favorite"));
  ASSERT_TRUE(waitUntil([&] { return serverDocument(id)["isFavorite"] == true; }));
  reader->runMore(QStringLiteral("skip"));
  ASSERT_TRUE(waitUntil([&] { return serverDocument(id).value("skipWorkflowCheck", Json()) == true; }));
  // The controller takes no workflow change while a guarded write is out.
  ASSERT_TRUE(waitUntil([&] { return !controller->guardedActionInFlight; }));
  reader->runMore(QStringLiteral("workflow"));
  ASSERT_TRUE(waitUntil([&] {
    auto requests = server.requestsTo("POST", QStringLiteral("/api/workflow/native"));
    requests += server.requestsTo("PUT", QStringLiteral("/api/workflow"));
    for (const auto& request : requests)
      if (request.json().value_or(Json()).dump().find(id.toStdString()) != std::string::npos) return true;
    return false;
  }));
  settle();
  const auto entries = reader->moreEntries();
  EXPECT_EQ(entries[0].label, QStringLiteral("Quitar de favoritos"));
  EXPECT_EQ(entries[2].label, QStringLiteral("Activar alerta de flujo"));
  dvCloseRoutesAboveFirst(window.get());
}

TEST_F(DocumentReaderTest, SwitchingTheBlockOffClearsAPendingReasonAtOnce) {
  const QString id = docId(1);
  DocumentReader* reader = dialog(id);
  ASSERT_TRUE(reader);
  EXPECT_FALSE(shown(reader, "document-blocking-reason"));
  reader->setBlocked(true);
  ASSERT_TRUE(waitUntil([&] { return serverDocument(id).value("isBlocked", Json()) == true; }));
  settle();
  QPointer<DvTextField> field = in<DvTextField>(reader, "document-blocking-reason");
  ASSERT_TRUE(field);
  reader->editReason(QStringLiteral("Esperando aprobación"));
  clock.advance(600);
  ASSERT_TRUE(waitUntil([&] { return serverDocument(id).value("blockingReason", Json()) == "Esperando aprobación"; }));
  // A newer reason still waiting for its debounce when the block goes off.
  field->setText(QStringLiteral("Otra razón"));
  reader->editReason(QStringLiteral("Otra razón"));
  reader->setBlocked(false);
  EXPECT_EQ(field->text(), QString()) << "the field empties at once";
  ASSERT_TRUE(waitUntil([&] {
    const Json row = serverDocument(id);
    return row.value("isBlocked", Json()) == false && row.value("blockingReason", Json()) == "";
  }));
  clock.advance(1000);
  settle();
  EXPECT_EQ(serverDocument(id).value("blockingReason", Json()), "") << "the cancelled reason is never sent";
  EXPECT_FALSE(field) << "no reason field once the block is off";
  EXPECT_TRUE(waitUntil([&] { return !reader->reasonSaver().dirty(); }));
  dvCloseRoutesAboveFirst(window.get());
}

TEST_F(DocumentReaderTest, UnpersistedEditsHoldTheContentButtonTheTabActionAndTheTabClose) {
  const QString id = docId(1);
  DocumentReader* reader = dialog(id);
  ASSERT_TRUE(reader);
  auto* button = in<DvButton>(reader, "document-edit-content");
  ASSERT_TRUE(button);
  EXPECT_EQ(button->label(), QStringLiteral("Editar contenido"));
  button->activate();
  settle();
  ASSERT_TRUE(reader->editing());
  EXPECT_EQ(editorsMade, 1);
  EXPECT_EQ(given.id, id);
  EXPECT_FALSE(given.fullscreen);
  EXPECT_TRUE(in(reader, (QStringLiteral("document-content-") + id).toUtf8().constData()));
  button = in<DvButton>(reader, "document-edit-content");
  EXPECT_EQ(button->label(), QStringLiteral("Listo"));

  given.onUnpersistedChanged(true);
  settle();
  EXPECT_FALSE(in<DvButton>(reader, "document-edit-content")->interactive());
  EXPECT_FALSE(in<DvIconButton>(reader, "document-expand")->interactive());
  EXPECT_TRUE(in<DvIconButton>(reader, "document-close")->interactive()) << "a dialog may still be closed";
  given.onUnpersistedChanged(false);
  settle();
  EXPECT_TRUE(in<DvButton>(reader, "document-edit-content")->interactive());
  in<DvIconButton>(reader, "document-expand")->activate();
  settle();
  EXPECT_EQ(tabbed, QStringList{id});
  EXPECT_FALSE(window->findChild<DocumentReader*>()) << "the dialog closes before the tab opens";

  // As a tab page: the close and the guard wait for the editor.
  DocumentReader* page = tab(id);
  EXPECT_TRUE(in<PaperModal>(page, "paper-modal")->fullPage());
  EXPECT_FALSE(in(page, "document-expand"));
  page->toggleContent();
  settle();
  given.onUnpersistedChanged(true);
  settle();
  EXPECT_FALSE(guard->canClose());
  EXPECT_FALSE(in<DvIconButton>(page, "document-close")->interactive());
  given.onUnpersistedChanged(false);
  settle();
  EXPECT_TRUE(guard->canClose());
  in<DvIconButton>(page, "document-close")->activate();
  EXPECT_EQ(tabCloses, 1);
  delete page;
  EXPECT_TRUE(guard->canClose()) << "a gone reader holds nothing back";
}

TEST_F(DocumentReaderTest, WithoutAnEditorFactoryEditingNeverTurnsOn) {
  presenters.contentEditors = {};
  DocumentReader* reader = dialog(docId(1));
  ASSERT_TRUE(reader);
  reader->toggleContent();
  settle();
  EXPECT_FALSE(in(reader, "document-content-box"));
  EXPECT_TRUE(shown(reader, "document-rich-content"));
  dvCloseRoutesAboveFirst(window.get());
}

TEST_F(DocumentReaderTest, AMentionOpensASecondReaderAboveAndATaskGoesToTheCaller) {
  const QString id = docId(1);
  DocumentReader* reader = dialog(id);
  ASSERT_TRUE(reader);
  reader->openReference(QStringLiteral("document"), docId(2));
  settle();
  const auto readers = window->findChildren<DocumentReader*>();
  ASSERT_EQ(readers.size(), 2);
  const DocumentReader* top = nullptr;
  for (const DocumentReader* r : readers)
    if (r != reader) top = r;
  ASSERT_TRUE(top);
  EXPECT_EQ(top->id(), docId(2));
  EXPECT_FALSE(top->host().onOpenInTab) << "a linked reader has no tab action";
  reader->openReference(QStringLiteral("task"), taskId(1));
  EXPECT_EQ(tasksOpened, QStringList{taskId(1)});
  reader->openReference(QStringLiteral("group"), groupId(0));
  reader->openReference(QStringLiteral("document"), QStringLiteral("missing"));
  settle();
  EXPECT_EQ(window->findChildren<DocumentReader*>().size(), 2);
  dvCloseRoutesAboveFirst(window.get());
}

TEST_F(DocumentReaderTest, AGoneDocumentShowsOnlyTheUnavailableDialog) {
  const QString id = docId(1);
  DocumentReader* reader = dialog(id);
  ASSERT_TRUE(reader);
  controller->documents = controller->documents.without([&](const TaskDocument& d) { return d.id == id; });
  controller->_notify();
  settle();
  EXPECT_TRUE(shown(reader, "document-gone"));
  EXPECT_FALSE(shown(reader, "paper-modal"));
  in<DvButton>(reader, "document-gone-close")->activate();
  settle();
  EXPECT_FALSE(window->findChild<DocumentReader*>());
}

TEST_F(DocumentReaderTest, ADocumentWithoutADurableQueueReadsOnly) {
  controller->queue.reset();
  DocumentReader* reader = dialog(docId(1));
  ASSERT_TRUE(reader);
  EXPECT_FALSE(reader->contentEditable());
  EXPECT_FALSE(in(reader, "document-edit-content"));
  EXPECT_TRUE(shown(reader, "document-read-only"));
  EXPECT_EQ(in<DvLabel>(reader, "document-read-only")->text(), QStringLiteral("Lectura; edición disponible en la web."));
  dvCloseRoutesAboveFirst(window.get());
}

TEST_F(DocumentReaderTest, ADeepDocumentShowsThePartialNoticeAndNoMarkup) {
  const QString id = docId(1);
  const QString inner = QStringLiteral(
      "<p>Antes <a href=\"javascript:alert(1)\">enlace</a><script>alert(2)</script> y después</p>");
  for (const int depth : {100000, 200000}) {
    SCOPED_TRACE(depth);
    setDocument(id, [&](TaskDocument& d) {
      d.content = QStringLiteral("<div>").repeated(depth) + inner + QStringLiteral("</div>").repeated(depth);
    });
    DocumentReader* reader = dialog(id);
    ASSERT_TRUE(reader);
    EXPECT_TRUE(shown(reader, "rich-content-notice"));
    QString text;
    for (const auto* segment : reader->findChildren<RichTextSegment*>()) text += segment->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Antes enlace y después")));
    EXPECT_FALSE(text.contains(QLatin1Char('<')));
    EXPECT_FALSE(text.contains(QStringLiteral("alert(")));
    dvCloseRoutesAboveFirst(window.get());
    settle();
  }
}

TEST_F(DocumentReaderTest, ThePresentersOpenTheDialogTheTabAndTheLinkedReader) {
  WorkspacePresenters installed;
  installed.contentEditors = presenters.contentEditors;
  const auto readers = installDocumentReaderPresenters(installed, *controller);
  ASSERT_TRUE(installed.showDocument);
  ASSERT_TRUE(installed.documentTabView);
  ASSERT_TRUE(installed.showLinkedDocument);
  EXPECT_TRUE(readers->showLinkedDocument) << "readers open further readers through the same set";
  const TaskDocument document = *controller->documents.byId(docId(1));
  installed.showDocument(window.get(), document, [](const TaskDocument&) {});
  settle();
  auto* reader = window->findChild<DocumentReader*>();
  ASSERT_TRUE(reader);
  EXPECT_TRUE(shown(reader, "document-expand"));
  dvCloseRoutesAboveFirst(window.get());
  settle();
  installed.showLinkedDocument(window.get(), document, [](const TaskItem&) {});
  settle();
  reader = window->findChild<DocumentReader*>();
  ASSERT_TRUE(reader);
  EXPECT_FALSE(in(reader, "document-expand"));
  dvCloseRoutesAboveFirst(window.get());
}

TEST_F(DocumentReaderTest, AFailedCreateOffersRetryAndDiscardAndADiscardClosesTheReader) {
  server.fail("POST", QStringLiteral("/api/documents"),
              Fault{.answer = HttpAnswer::error(422, QStringLiteral("Rechazado.")), .times = 1});
  const std::optional<TaskDocument> created = await(controller->createBlankDocument());
  ASSERT_TRUE(created);
  ASSERT_TRUE(waitUntil([&] { return controller->isCreateFailed(created->id); }));
  settle();
  DocumentReader* reader = dialog(created->id);
  ASSERT_TRUE(reader);
  ASSERT_TRUE(shown(reader, "document-create-failed"));
  EXPECT_TRUE(shown(reader, "document-create-retry"));
  EXPECT_FALSE(reader->canEditMeta()) << "nothing is edited on a document the server does not have";
  in<DvButton>(reader, "document-create-discard")->activate();
  ASSERT_TRUE(waitUntil([&] {
    settle();
    return !window->findChild<DocumentReader*>();
  }));
  EXPECT_FALSE(controller->documents.byId(created->id));
}

TEST_F(DocumentReaderTest, AReaderOnATemporaryIdFollowsTheServerId) {
  server.fail("POST", QStringLiteral("/api/documents"), Fault{.times = 1, .holdAnswer = true});
  auto creating = controller->createBlankDocument();
  ASSERT_TRUE(waitUntil([&] { return server.heldAnswerCount() == 1; }));
  const TaskDocument* pending =
      controller->documents.find([&](const TaskDocument& d) { return controller->isCreatePending(d.id); });
  ASSERT_TRUE(pending);
  const TaskDocument temporary = *pending;
  DocumentReader* reader = dialog(temporary.id);
  ASSERT_TRUE(reader);
  EXPECT_FALSE(in<DvIconButton>(reader, "document-notes")->interactive()) << "no notes before the server knows it";
  server.releaseHeldAnswers();
  const std::optional<TaskDocument> created = await(std::move(creating));
  ASSERT_TRUE(created);
  ASSERT_TRUE(waitUntil([&] { return reader->id() != temporary.id; }));
  settle();
  EXPECT_EQ(reader->id(), controller->resolveId(temporary.id));
  EXPECT_TRUE(controller->documents.byId(reader->id()));
  EXPECT_TRUE(shown(reader, "paper-modal")) << "still the document, not the unavailable dialog";
  EXPECT_TRUE(in<DvIconButton>(reader, "document-notes")->interactive());
  dvCloseRoutesAboveFirst(window.get());
}

}  // namespace
}  // namespace dravel::test
