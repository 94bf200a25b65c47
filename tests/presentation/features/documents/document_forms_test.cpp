// The document metadata form: its snapshot and patch rules, and the form
// against the local workspace server over the real encrypted store.
#include <QApplication>
#include <QTest>

#include "app/presentation/features/documents/document_forms.h"
#include "app/presentation/view_support.h"
#include "app/ui/autosave/text_autosaver.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_select.h"
#include "app/ui/controls/dv_status.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_motion.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/presentation/features/documents/document_server_fixture.h"
#include "tests/state/controller/draft_store.h"
#include "app/data/demo/fixture_dravel_repository.h"
#include "app/platform/serial_chain.h"

namespace dravel::test {
namespace {

// ---- Snapshot, patch and id sets ----

TEST(DocumentFormSnapshotTest, KeysInOrderListsSortedNullCustomStatus) {
  DocumentFormValues values;
  values.title = QStringLiteral("Plan");
  values.status = QStringLiteral("in_progress");
  values.urgency = QStringLiteral("high");
  values.favorite = true;
  values.groupIds = {QStringLiteral("g2"), QStringLiteral("g1")};
  values.taskIds = {QStringLiteral("t9"), QStringLiteral("t10")};
  values.tagIds = {QStringLiteral("b"), QStringLiteral("a")};
  EXPECT_EQ(documentFormSnapshot(values).toStdString(),
            R"({"title":"Plan","status":"in_progress","customStatusId":null,"urgency":"high","isFavorite":true,)"
            R"("linkedGroupIds":["g1","g2"],"linkedTaskIds":["t10","t9"],"tagIds":["a","b"]})");
  values.customStatusId = QStringLiteral("c1");
  EXPECT_NE(documentFormSnapshot(values).indexOf(QStringLiteral(R"("customStatusId":"c1")")), -1);
}

TEST(DocumentFormSnapshotTest, AMissingFieldStartsAsTheFormDoes) {
  TaskDocument bare;
  bare.title = QStringLiteral("T");
  const DocumentFormValues values = DocumentFormValues::of(bare);
  EXPECT_EQ(values.status, QStringLiteral("pending"));
  EXPECT_EQ(values.urgency, QStringLiteral("low"));
  EXPECT_FALSE(values.favorite);
  EXPECT_TRUE(values.taskIds.isEmpty());
  EXPECT_TRUE(values.tagIds.isEmpty());
}

TEST(SameDocumentIdsTest, Table) {
  const auto l = [](std::initializer_list<const char*> ids) {
    QStringList out;
    for (const char* id : ids) out << QString::fromLatin1(id);
    return out;
  };
  struct Case {
    const char* name;
    QStringList set;
    QStringList list;
    bool same;
  };
  for (const Case& c : {Case{"both empty", {}, {}, true},
                        Case{"other order", l({"a", "b"}), l({"b", "a"}), true},
                        Case{"duplicate in the list", l({"a", "b"}), l({"a", "b", "b"}), true},
                        Case{"one more in the form", l({"a", "b"}), l({"a"}), false},
                        Case{"one fewer in the form", l({"a"}), l({"a", "b"}), false},
                        Case{"same size, other ids", l({"a", "c"}), l({"a", "b"}), false}}) {
    EXPECT_EQ(sameDocumentIds(c.set, c.list), c.same) << c.name;
  }
}

TEST(DocumentMetadataPatchTest, OnlyChangedFieldsTheDocumentKnows) {
  const QString me = QStringLiteral("u1");
  TaskDocument full;
  full.id = QStringLiteral("d1");
  full.userId = me;
  full.title = QStringLiteral("Título");
  full.status = QStringLiteral("pending");
  full.urgency = QStringLiteral("low");
  full.isFavorite = false;
  full.linkedGroupIdsKnown = true;
  full.linkedGroupIds = {QStringLiteral("g1")};
  full.linkedTaskIds = QStringList{QStringLiteral("t1")};
  full.tagIds = QStringList{QStringLiteral("a"), QStringLiteral("b")};

  struct Case {
    const char* name;
    std::function<void(TaskDocument&)> document;
    std::function<void(DocumentFormValues&)> edit;
    std::optional<QString> title;
    Json expected;
  };
  const Case cases[] = {
      {"nothing changed", {}, {}, std::nullopt, Json::object()},
      {"title", {}, {}, QStringLiteral("Nuevo"), Json{{"title", "Nuevo"}}},
      {"tags in another order", {}, [](DocumentFormValues& v) { v.tagIds = {QStringLiteral("b"), QStringLiteral("a")}; },
       std::nullopt, Json::object()},
      {"a tag removed", {}, [](DocumentFormValues& v) { v.tagIds = {QStringLiteral("b")}; }, std::nullopt,
       Json{{"tagIds", {"b"}}}},
      {"custom status sends its category too",
       {},
       [](DocumentFormValues& v) {
         v.customStatusId = QStringLiteral("c1");
         v.status = QStringLiteral("in_progress");
       },
       std::nullopt,
       Json{{"status", "in_progress"}, {"customStatusId", "c1"}}},
      {"base after custom clears it with null",
       [](TaskDocument& d) {
         d.customStatusId = QStringLiteral("c1");
         d.status = QStringLiteral("in_progress");
       },
       [](DocumentFormValues& v) {
         v.customStatusId.reset();
         v.status = QStringLiteral("completed");
       },
       std::nullopt,
       Json{{"customStatusId", nullptr}, {"status", "completed"}}},
      {"status unknown to the document is not sent",
       [](TaskDocument& d) { d.status.reset(); },
       [](DocumentFormValues& v) { v.status = QStringLiteral("completed"); },
       std::nullopt,
       Json::object()},
      {"urgency", {}, [](DocumentFormValues& v) { v.urgency = QStringLiteral("critical"); }, std::nullopt,
       Json{{"urgency", "critical"}}},
      {"favourite unknown", [](TaskDocument& d) { d.isFavorite.reset(); },
       [](DocumentFormValues& v) { v.favorite = true; }, std::nullopt, Json::object()},
      {"groups of the owner", {}, [](DocumentFormValues& v) { v.groupIds = {}; }, std::nullopt,
       Json{{"linkedGroupIds", Json::array()}}},
      {"groups of another owner are never sent", [](TaskDocument& d) { d.userId = QStringLiteral("u2"); },
       [](DocumentFormValues& v) { v.groupIds = {}; }, std::nullopt, Json::object()},
      {"groups never sent by the server", [](TaskDocument& d) { d.linkedGroupIdsKnown = false; },
       [](DocumentFormValues& v) { v.groupIds = {QStringLiteral("g9")}; }, std::nullopt, Json::object()},
      {"linked tasks unknown", [](TaskDocument& d) { d.linkedTaskIds.reset(); },
       [](DocumentFormValues& v) { v.taskIds = {QStringLiteral("t2")}; }, std::nullopt, Json::object()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TaskDocument document = full;
    if (c.document) c.document(document);
    DocumentFormValues values = DocumentFormValues::of(document);
    if (c.edit) c.edit(values);
    const DocumentPatch patch = documentMetadataPatch(document, c.title, values, me);
    Json json = patch.toJson();
    Json sortedExpected = c.expected;
    // Compared as sets of members: the patch's own order is the write's business.
    EXPECT_EQ(Json::parse(json.dump()).size(), sortedExpected.size()) << json.dump();
    for (const auto& [key, value] : sortedExpected.items()) EXPECT_EQ(json.value(key, Json("<missing>")), value) << key;
  }
}

// ---- The form against the server ----

class DocumentFormServerTest : public DocumentServerFixture {
 protected:
  void SetUp() override {
    DocumentServerFixture::SetUp();
    drafts = std::make_shared<DraftStore>(store);
    controller = start();
    makeWindow(1280, 800);
  }
  // A controller over the wrapped store, signed in as after a start.
  std::unique_ptr<DravelController> start() {
    DravelControllerOptions options;
    options.workspaceOrigin = origin;
    options.workspaceStore = drafts;
    options.clock = &clock;
    auto made = std::make_unique<DravelController>(makeRepository(), std::move(options));
    await(made->login(kAnaEmail, kAnaPassword));
    EXPECT_EQ(made->phase, DravelPhase::ready);
    return made;
  }
  // The stored draft of the document, read from the encrypted store itself.
  [[nodiscard]] std::optional<Json> storedDraft(const QString& id) {
    const std::optional<Json> record = await(store->read(scope(), QString::fromUtf8(kDraftsRecord)));
    if (!record) return std::nullopt;
    const Json* all = json::find(*record, "drafts");
    const Json* member = all ? json::find(*all, json::toStd(QStringLiteral("document:") + id)) : nullptr;
    if (!member) return std::nullopt;
    return *member;
  }
  // The form over the window, once its draft is read.
  DocumentMetadataForm* open(const QString& id) {
    closed = false;
    const TaskDocument document = *controller->documents.byId(id);
    const auto run = [](DocumentFormServerTest* self, QWidget* context, DravelController& c,
                        TaskDocument d) -> QCoro::Task<> {
      co_await showDocumentMetadataForm(context, c, std::move(d));
      self->closed = true;
    };
    startCaught(run(this, window.get(), *controller, document), "test form");
    settle();
    auto* form = window->findChild<DocumentMetadataForm*>();
    EXPECT_TRUE(form);
    if (!form) return nullptr;
    EXPECT_TRUE(waitUntil([&] { return !form->loadingDraft(); }));
    settle();
    return form;
  }
  void closeAll() {
    dvCloseRoutesAboveFirst(window.get());
    EXPECT_TRUE(waitUntil([&] { return closed; }));
    settle();
  }
  template <typename T = QWidget>
  [[nodiscard]] T* in(const char* key) const {
    return window->findChild<T*>(QString::fromUtf8(key));
  }
  [[nodiscard]] bool shown(const char* key) const {
    QWidget* w = in(key);
    return w && w->isVisibleTo(window.get());
  }
  // Waits until the form has nothing left to save.
  [[nodiscard]] bool saved(DocumentMetadataForm* form) {
    return waitUntil([&] { return !form->autosaver().dirty() && !form->autosaver().saveInFlight(); });
  }

  std::shared_ptr<DraftStore> drafts;
  bool closed = false;
};

TEST_F(DocumentFormServerTest, AFavouriteIsSavedAtOnceAndItsDraftRemoved) {
  const QString id = docId(1);
  ASSERT_FALSE(serverDocument(id)["isFavorite"].get<bool>());
  DocumentMetadataForm* form = open(id);
  ASSERT_TRUE(form);
  EXPECT_EQ(in<DvTextField>("document-title")->text(), QStringLiteral("Documento 2"));
  ASSERT_TRUE(shown("document-form-favorite"));
  form->toggleFavorite();
  // No clock advance: a choice does not wait for the debounce.
  ASSERT_TRUE(waitUntil([&] { return puts(id).size() == 1; }));
  ASSERT_TRUE(saved(form));
  Json body = puts(id)[0];
  body.erase("expectedUpdatedAt");
  EXPECT_EQ(body, (Json{{"isFavorite", true}}));
  EXPECT_TRUE(serverDocument(id)["isFavorite"].get<bool>());
  EXPECT_TRUE(waitUntil([&] { return !storedDraft(id); })) << "the draft goes once the values are saved";
  EXPECT_FALSE(form->saveError());
  closeAll();
}

TEST_F(DocumentFormServerTest, TitleTypingWaitsForTheDebounceAndTheDraftHoldsTheTypedText) {
  const QString id = docId(1);
  DocumentMetadataForm* form = open(id);
  ASSERT_TRUE(form);
  form->typeTitle(QStringLiteral("  Nuevo título "));
  ASSERT_TRUE(waitUntil([&] { return storedDraft(id).has_value(); }));
  EXPECT_EQ((*storedDraft(id))["fields"]["title"], "  Nuevo título ") << "the draft keeps the text as typed";
  EXPECT_EQ((*storedDraft(id))["base"]["updatedAt"], serverDocument(id)["updatedAt"]);
  settle();
  EXPECT_TRUE(puts(id).isEmpty()) << "nothing before 600 ms";
  clock.advance(599);
  settle();
  EXPECT_TRUE(puts(id).isEmpty());
  clock.advance(1);
  ASSERT_TRUE(waitUntil([&] { return puts(id).size() == 1; }));
  ASSERT_TRUE(saved(form));
  EXPECT_EQ(puts(id)[0]["title"], "Nuevo título") << "trimmed";
  EXPECT_TRUE(waitUntil([&] { return !storedDraft(id); }));
  closeAll();
}

TEST_F(DocumentFormServerTest, ABlankTitleSendsNothingAndTheDraftHoldsTheEmptyText) {
  const QString id = docId(1);
  DocumentMetadataForm* form = open(id);
  ASSERT_TRUE(form);
  form->typeTitle(QString());
  clock.advance(600);
  ASSERT_TRUE(waitUntil([&] { return storedDraft(id).has_value(); }));
  settle();
  EXPECT_TRUE(puts(id).isEmpty());
  EXPECT_EQ((*storedDraft(id))["fields"]["title"], "");
  EXPECT_EQ(serverDocument(id)["title"], "Documento 2");
  closeAll();
}

TEST_F(DocumentFormServerTest, ClosingDuringTheTitleWaitStillSavesIt) {
  const QString id = docId(1);
  DocumentMetadataForm* form = open(id);
  ASSERT_TRUE(form);
  form->typeTitle(QStringLiteral("Antes de cerrar"));
  closeAll();
  ASSERT_TRUE(waitUntil([&] { return serverDocument(id)["title"] == "Antes de cerrar"; }));
  EXPECT_TRUE(waitUntil([&] { return !storedDraft(id); }));
}

TEST_F(DocumentFormServerTest, ADraftLeftByAFailedSaveIsRestoredAfterARestartAndSaved) {
  const QString id = docId(1);
  DocumentMetadataForm* form = open(id);
  ASSERT_TRUE(form);
  server.fail("PUT", QStringLiteral("/api/documents/:id"),
              Fault{.answer = HttpAnswer::error(422, QStringLiteral("Rechazado.")), .times = -1});
  form->chooseUrgency(QStringLiteral("critical"));
  ASSERT_TRUE(waitUntil([&] { return form->autosaver().status() == AutosaveStatus::error; }));
  settle();
  ASSERT_TRUE(form->saveError());
  EXPECT_TRUE(shown("document-form-retry"));
  EXPECT_TRUE(shown("document-form-discard"));
  ASSERT_TRUE(storedDraft(id));
  EXPECT_EQ((*storedDraft(id))["fields"]["urgency"], "critical");
  // Closing tries once more; it fails too, and the draft stays.
  closeAll();
  ASSERT_TRUE(waitUntil([&] { return puts(id).size() >= 2; }));
  settle();
  ASSERT_TRUE(storedDraft(id));

  // A restart: a new controller over the same encrypted store.
  window.reset();
  controller.reset();
  server.clearFaults();
  server.clearRequests();
  controller = start();
  makeWindow(1280, 800);
  form = open(id);
  ASSERT_TRUE(form);
  EXPECT_EQ(form->values().urgency, QStringLiteral("critical"));
  EXPECT_FALSE(form->staleDraft());
  // Made against the current version: saved at once on opening.
  ASSERT_TRUE(waitUntil([&] { return serverDocument(id)["urgency"] == "critical"; }));
  EXPECT_TRUE(waitUntil([&] { return !storedDraft(id); }));
  closeAll();
}

TEST_F(DocumentFormServerTest, OfflineEveryChangeReachesTheDraftAndTheIndicatorSaysSo) {
  const QString id = docId(1);
  DocumentMetadataForm* form = open(id);
  ASSERT_TRUE(form);
  controller->offline = true;
  controller->_notify();
  form->toggleFavorite();
  ASSERT_TRUE(waitUntil([&] { return form->autosaver().status() == AutosaveStatus::error; }));
  settle();
  EXPECT_EQ(form->saveError(), std::optional(QStringLiteral("Sin conexión: el cambio no se guardó.")));
  form->chooseUrgency(QStringLiteral("high"));
  ASSERT_TRUE(waitUntil([&] {
    const auto draft = storedDraft(id);
    return draft && (*draft)["fields"]["urgency"] == "high" && (*draft)["fields"]["isFavorite"] == true;
  }));
  closeAll();
}

TEST_F(DocumentFormServerTest, AStaleDraftShowsTheComparisonAndSavesOnlyAfterReview) {
  const QString id = docId(1);
  Json fields = Json{{"title", "Del borrador"}, {"status", "pending"},       {"customStatusId", nullptr},
                     {"urgency", "high"},       {"isFavorite", false},      {"linkedGroupIds", Json::array()},
                     {"linkedTaskIds", Json::array()}, {"tagIds", Json::array()}};
  ASSERT_TRUE(await(controller->saveEntityFormDraft(QStringLiteral("document"), id, fields,
                                                    Json{{"updatedAt", "2020-01-01T00:00:00.000Z"}})));
  DocumentMetadataForm* form = open(id);
  ASSERT_TRUE(form);
  EXPECT_TRUE(form->staleDraft());
  EXPECT_EQ(in<DvTextField>("document-title")->text(), QStringLiteral("Del borrador"));
  EXPECT_TRUE(shown("document-form-reviewed"));
  EXPECT_TRUE(shown("document-form-discard"));
  EXPECT_FALSE(shown("document-form-retry"));
  QStringList lines;
  for (auto* label : window->findChildren<DvLabel*>(QStringLiteral("document-form-compare-line")))
    lines << label->text();
  EXPECT_TRUE(lines.contains(QStringLiteral("Título actual: Documento 2 · Borrador: Del borrador"))) << lines.join("\n").toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("Urgencia actual: Media · Borrador: Alta")));
  EXPECT_TRUE(lines.contains(QStringLiteral("Favorito actual: no · Borrador: no")));
  // Further edits reach the draft but are not saved.
  form->chooseUrgency(QStringLiteral("critical"));
  clock.advance(1000);
  ASSERT_TRUE(waitUntil([&] { return (*storedDraft(id))["fields"]["urgency"] == "critical"; }));
  settle();
  EXPECT_TRUE(puts(id).isEmpty());

  in<DvButton>("document-form-reviewed")->activate();
  ASSERT_TRUE(waitUntil([&] { return puts(id).size() == 1; }));
  ASSERT_TRUE(saved(form));
  EXPECT_EQ(serverDocument(id)["title"], "Del borrador");
  EXPECT_EQ(serverDocument(id)["urgency"], "critical");
  EXPECT_FALSE(form->staleDraft());
  EXPECT_TRUE(waitUntil([&] { return !storedDraft(id); }));
  closeAll();
}

TEST_F(DocumentFormServerTest, AServerChangeIsTakenOverWhenUntouchedAndComparedWhenNot) {
  const QString id = docId(1);
  DocumentMetadataForm* form = open(id);
  ASSERT_TRUE(form);
  // Untouched: adopted silently.
  Json& row = server.collection(QStringLiteral("documents"))[id.toStdString()];
  row["title"] = "Cambiado fuera";
  row["updatedAt"] = "2030-01-01T00:00:00.000Z";
  await(controller->refresh());
  settle();
  ASSERT_TRUE(waitUntil([&] { return in<DvTextField>("document-title")->text() == QStringLiteral("Cambiado fuera"); }));
  EXPECT_FALSE(form->remoteChanged());
  EXPECT_FALSE(shown("document-form-reviewed"));

  // With unsaved values: a failed save leaves them, then the server moves on.
  server.fail("PUT", QStringLiteral("/api/documents/:id"),
              Fault{.answer = HttpAnswer::error(422, QStringLiteral("Rechazado.")), .times = 1});
  form->chooseUrgency(QStringLiteral("critical"));
  ASSERT_TRUE(waitUntil([&] { return form->autosaver().status() == AutosaveStatus::error; }));
  Json& again = server.collection(QStringLiteral("documents"))[id.toStdString()];
  again["title"] = "Otra vez fuera";
  again["updatedAt"] = "2031-01-01T00:00:00.000Z";
  await(controller->refresh());
  ASSERT_TRUE(waitUntil([&] { return form->remoteChanged(); }));
  settle();
  EXPECT_EQ(form->values().urgency, QStringLiteral("critical")) << "nothing adopted over unsaved values";
  EXPECT_TRUE(shown("document-form-reviewed"));
  const int before = puts(id).size();
  form->chooseUrgency(QStringLiteral("high"));
  settle();
  EXPECT_EQ(puts(id).size(), before) << "nothing saved over the newer version";
  in<DvButton>("document-form-reviewed")->activate();
  ASSERT_TRUE(waitUntil([&] { return serverDocument(id)["urgency"] == "high"; }));
  EXPECT_EQ(serverDocument(id)["title"], "Cambiado fuera") << "the form's values go on top of the newer version";
  closeAll();
}

TEST_F(DocumentFormServerTest, ALongStoredTitleIsShownAndKeptWhole) {
  const QString id = docId(1);
  const std::string longTitle(320, 'x');
  Json& row = server.collection(QStringLiteral("documents"))[id.toStdString()];
  row["title"] = longTitle;
  await(controller->refresh());
  DocumentMetadataForm* form = open(id);
  ASSERT_TRUE(form);
  EXPECT_EQ(in<DvTextField>("document-title")->text().size(), 320);
  form->toggleFavorite();
  ASSERT_TRUE(waitUntil([&] { return puts(id).size() == 1; }));
  EXPECT_FALSE(puts(id)[0].contains("title"));
  ASSERT_TRUE(saved(form));
  EXPECT_EQ(serverDocument(id)["title"], longTitle);
  closeAll();
}

TEST_F(DocumentFormServerTest, DiscardingRemovesTheDraftAndCloses) {
  const QString id = docId(1);
  DocumentMetadataForm* form = open(id);
  ASSERT_TRUE(form);
  server.fail("PUT", QStringLiteral("/api/documents/:id"),
              Fault{.answer = HttpAnswer::error(422, QStringLiteral("Rechazado.")), .times = -1});
  form->chooseUrgency(QStringLiteral("critical"));
  ASSERT_TRUE(waitUntil([&] { return form->autosaver().status() == AutosaveStatus::error; }));
  ASSERT_TRUE(waitUntil([&] { return storedDraft(id).has_value(); }));
  ASSERT_TRUE(waitUntil([&] { return !controller->guardedActionInFlight; }));
  settle();
  const int writes = puts(id).size();
  startCaught(form->discardDraft(), "test discard");
  ASSERT_TRUE(waitUntil([&] { return closed; }));
  settle();
  EXPECT_FALSE(storedDraft(id));
  EXPECT_EQ(puts(id).size(), writes) << "a suspended saver sends nothing more";
}

TEST_F(DocumentFormServerTest, AnUnreadableDraftLocksTheFormUntilARetryReadsIt) {
  const QString id = docId(1);
  drafts->failReads = true;
  DocumentMetadataForm* form = open(id);
  ASSERT_TRUE(form);
  EXPECT_TRUE(form->draftReadFailed());
  EXPECT_TRUE(shown("document-form-draft-failed"));
  EXPECT_FALSE(in<DvTextField>("document-title")->isEnabled());
  form->toggleFavorite();
  settle();
  EXPECT_TRUE(puts(id).isEmpty());
  drafts->failReads = false;
  startCaught(form->retryDraftRead(), "test retry");
  ASSERT_TRUE(waitUntil([&] { return !form->loadingDraft() && !form->draftReadFailed(); }));
  settle();
  EXPECT_TRUE(in<DvTextField>("document-title")->isEnabled());
  EXPECT_FALSE(shown("document-form-draft-failed"));
  closeAll();
}

TEST_F(DocumentFormServerTest, SectionsFollowWhatTheDocumentKnowsAndTheFormIsASheetBelow600) {
  const QString id = docId(1);
  DocumentMetadataForm* form = open(id);
  ASSERT_TRUE(form);
  EXPECT_TRUE(shown("document-choices-Etiquetas"));
  EXPECT_TRUE(shown("document-choices-Tareas vinculadas"));
  EXPECT_TRUE(shown("document-choices-Grupos vinculados"));
  EXPECT_TRUE(shown("document-form-status"));
  EXPECT_TRUE(shown("document-form-urgency"));
  EXPECT_FALSE(form->sheet());
  const QRect wide = form->cardRect(QSize(1280, 800));
  EXPECT_EQ(wide.width(), DocumentMetadataForm::kWidth);
  EXPECT_EQ(wide.height(), 720);
  const QRect tall = form->cardRect(QSize(1280, 1200));
  EXPECT_EQ(tall.height(), DocumentMetadataForm::kMaxHeight);
  closeAll();

  // Fields the server did not send leave their controls out.
  Json& row = server.collection(QStringLiteral("documents"))[id.toStdString()];
  row.erase("tagIds");
  row.erase("linkedTaskIds");
  row.erase("isFavorite");
  row.erase("status");
  await(controller->refresh());
  window->resize(599, 800);
  settle();
  form = open(id);
  ASSERT_TRUE(form);
  EXPECT_TRUE(form->sheet());
  EXPECT_EQ(form->cardRect(QSize(599, 800)), QRect(0, 72, 599, 728));
  EXPECT_FALSE(shown("document-choices-Etiquetas"));
  EXPECT_FALSE(shown("document-choices-Tareas vinculadas"));
  EXPECT_FALSE(shown("document-form-favorite"));
  EXPECT_FALSE(shown("document-form-status"));
  EXPECT_TRUE(shown("document-form-urgency"));
  closeAll();
}

TEST_F(DocumentFormServerTest, LosingTheEditRightLeavesOnlyTheUnavailableDialog) {
  const QString id = docId(1);
  DocumentMetadataForm* form = open(id);
  ASSERT_TRUE(form);
  EXPECT_TRUE(shown("document-title"));
  // The access was withdrawn while the form is open.
  controller->_revokedDocumentIds.insert(id);
  controller->_notify();
  settle();
  EXPECT_TRUE(shown("document-form-gone"));
  EXPECT_FALSE(shown("document-title"));
  in<DvButton>("document-form-gone-close")->activate();
  ASSERT_TRUE(waitUntil([&] { return closed; }));
}

TEST_F(DocumentFormServerTest, AnUrgencyOutsideTheFourShowsBajaAndStaysUntilChosen) {
  const QString id = docId(1);
  Json& row = server.collection(QStringLiteral("documents"))[id.toStdString()];
  row["urgency"] = "someday";
  await(controller->refresh());
  DocumentMetadataForm* form = open(id);
  ASSERT_TRUE(form);
  EXPECT_EQ(in<DvSelect>("document-form-urgency")->shownText(), QStringLiteral("Baja"));
  EXPECT_EQ(form->values().urgency, QStringLiteral("someday"));
  form->toggleFavorite();
  ASSERT_TRUE(waitUntil([&] { return puts(id).size() == 1; }));
  EXPECT_FALSE(puts(id)[0].contains("urgency"));
  closeAll();
}

// ---- A draft write still running when a save ends ----

// The demo controller with its drafts kept here, written in call order, with
// the writes held while a test says so.
class HeldDraftsController final : public DravelController {
 public:
  using DravelController::DravelController;
  QCoro::Task<bool> saveEntityFormDraft(QString kind, QString context, Json fields,
                                        std::optional<Json> base) override {
    auto turn = co_await chain.turn();
    if (holdWrites) {
      auto gate = std::make_shared<bool>(false);
      held.push_back(gate);
      while (!*gate) co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    }
    kept[kind + QLatin1Char(':') + context] = Json{{"fields", fields}, {"base", base ? *base : Json()}};
    co_return true;
  }
  QCoro::Task<bool> discardEntityFormDraft(QString kind, QString context) override {
    auto turn = co_await chain.turn();
    kept.erase(kind + QLatin1Char(':') + context);
    co_return true;
  }
  // Reads answer at once: the controller reads the draft before each write.
  QCoro::Task<std::optional<Json>> getEntityFormDraftOrThrow(QString kind, QString context) override {
    const auto found = kept.find(kind + QLatin1Char(':') + context);
    co_return found != kept.end() ? std::optional<Json>(found->second) : std::nullopt;
  }

  SerialChain chain;
  bool holdWrites = false;
  std::deque<std::shared_ptr<bool>> held;
  std::map<QString, Json> kept;
};

TEST(DocumentFormDraftRaceTest, AnEditDuringTheDraftRemovalKeepsItsDraft) {
  ManualClock clock;
  DvMotion::setClock(&clock);
  auto fixture = std::make_shared<FixtureDravelRepository>(clock);
  HeldDraftsController controller(fixture, DravelControllerOptions{.clock = &clock});
  await(controller.login(QStringLiteral("demo@example.com"), QStringLiteral("demo")));
  ASSERT_EQ(controller.phase, DravelPhase::ready);
  ASSERT_FALSE(controller.documents.empty());
  const TaskDocument document = controller.documents[0];
  const QString key = QStringLiteral("document:") + document.id;
  QWidget window;
  DvEnvironment::attach(&window).setReducedMotion(true);
  window.resize(1280, 800);
  window.show();
  bool closed = false;
  startCaught(
      [](QWidget* context, DravelController& c, TaskDocument d, bool& done) -> QCoro::Task<> {
        co_await showDocumentMetadataForm(context, c, std::move(d));
        done = true;
      }(&window, controller, document, closed),
      "test form");
  QPointer<DocumentMetadataForm> form;
  ASSERT_TRUE(waitUntil([&] {
    form = window.findChild<DocumentMetadataForm*>();
    return form && !form->loadingDraft();
  }));

  // The save ends while its draft write is still held.
  controller.holdWrites = true;
  form->chooseUrgency(QStringLiteral("high"));
  ASSERT_TRUE(waitUntil([&] { return controller.documents.byId(document.id)->urgency == QStringLiteral("high"); }));
  ASSERT_TRUE(waitUntil([&] { return form->document()->urgency == QStringLiteral("high"); }));
  ASSERT_TRUE(form->autosaver().saveInFlight()) << "the removal waits for that write";
  // An edit lands during the wait; its save fails (offline).
  controller.holdWrites = false;
  controller.offline = true;
  form->chooseUrgency(QStringLiteral("critical"));
  while (!controller.held.empty()) {
    *controller.held.front() = true;
    controller.held.pop_front();
  }
  ASSERT_TRUE(waitUntil([&] { return form->autosaver().status() == AutosaveStatus::error; }));
  dvCloseRoutesAboveFirst(&window);
  ASSERT_TRUE(waitUntil([&] { return closed; }));
  ASSERT_TRUE(waitUntil([&] { return !controller.chain.busy(); }));
  ASSERT_TRUE(controller.kept.count(key)) << "the newer edit survives in its draft";
  EXPECT_EQ(controller.kept[key]["fields"]["urgency"], "critical");
  DvMotion::setClock(nullptr);
}

}  // namespace
}  // namespace dravel::test
