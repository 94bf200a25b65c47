// Documents against the local workspace server: metadata edits merged while a
// write is held and kept or put back field by field, the title of a document
// whose create is still queued, content through the durable queue across a
// restart, create, delete and the viewed mark.
#include <gtest/gtest.h>

#include "app/data/demo/fixture_dravel_repository.h"
#include "tests/state/controller/drain_fixture.h"

namespace dravel::test {
namespace {

const QString kDocumentPattern = QStringLiteral("/api/documents/:id");
const QString kDenied = QStringLiteral("No hay permiso o datos confirmados para esta acción.");

class ControllerDocumentsTest : public DrainFixture {
 public:
  [[nodiscard]] QString docId(int n) const { return userId + QStringLiteral("-doc-") + QString::number(n); }
  [[nodiscard]] static const TaskDocument* documentIn(const DravelController& controller, const QString& id) {
    return controller.documents.find([&](const TaskDocument& d) { return d.id == id; });
  }
  [[nodiscard]] static TaskDocument shown(const DravelController& controller, const QString& id) {
    const auto* document = documentIn(controller, id);
    EXPECT_TRUE(document) << id.toStdString();
    return document ? *document : TaskDocument{};
  }
  [[nodiscard]] Json serverDocument(const QString& id) {
    return server.collection(QStringLiteral("documents")).value(id.toStdString(), Json());
  }
  [[nodiscard]] QList<Json> bodiesTo(const QByteArray& method, const QString& path) const {
    QList<Json> bodies;
    for (const auto& request : server.requestsTo(method, path)) bodies << request.json().value_or(Json());
    return bodies;
  }
  static DocumentPatch titled(const char* title) {
    DocumentPatch patch;
    patch.title = QString::fromUtf8(title);
    return patch;
  }
  static Fault refusal(bool held = false) {
    return Fault{
        .answer = HttpAnswer::error(422, QStringLiteral("Rechazado.")), .times = 1, .holdAnswer = held};
  }
};

TEST_F(ControllerDocumentsTest, AnEditHeldInFlightIsFollowedByOneWriteOfOnlyTheNewerValue) {
  struct Case {
    const char* name;
    bool firstOk;
    bool secondOk;
    const char* finalTitle;
  };
  // The seeded document is called "Documento 1".
  const Case cases[] = {
      {"both confirmed", true, true, "Segundo"},
      {"the newer refused: back to the value the first confirmed", true, false, "Primero"},
      {"the first refused: the newer one decides", false, true, "Segundo"},
      {"both refused: back to the value before either", false, false, "Documento 1"},
  };
  const QString id = docId(0);
  const Json seeded = serverDocument(id);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.collection(QStringLiteral("documents"))[id.toStdString()] = seeded;
    server.clearFaults();
    server.clearRequests();
    auto controller = ready();
    const QString path = QStringLiteral("/api/documents/") + id;
    server.fail("PUT", kDocumentPattern, c.firstOk ? Fault{.times = 1, .holdAnswer = true} : refusal(true));
    if (!c.secondOk) server.fail("PUT", kDocumentPattern, refusal());

    DocumentPatch first = titled("Primero");
    first.isFavorite = false;
    auto firstWrite = controller->updateDocumentFields(id, first);
    EXPECT_EQ(shown(*controller, id).title, QStringLiteral("Primero"));
    ASSERT_TRUE(waitUntil([&] { return server.heldAnswerCount() == 1; }));
    auto secondWrite = controller->updateDocumentFields(id, titled("Segundo"));
    EXPECT_EQ(shown(*controller, id).title, QStringLiteral("Segundo"));
    // Still one write: the newer edit waits for the one in flight.
    EXPECT_EQ(server.requestsTo("PUT", path).size(), 1);

    server.releaseHeldAnswers();
    EXPECT_EQ(await(std::move(firstWrite)), c.firstOk);
    EXPECT_EQ(await(std::move(secondWrite)), c.secondOk);

    const auto bodies = bodiesTo("PUT", path);
    ASSERT_EQ(bodies.size(), 2);
    EXPECT_EQ(bodies[0].value("title", Json()), "Primero");
    EXPECT_EQ(bodies[0].value("isFavorite", Json()), false);
    Json second = bodies[1];
    second.erase("expectedUpdatedAt");
    EXPECT_EQ(second, (Json{{"title", "Segundo"}}));
    EXPECT_EQ(shown(*controller, id).title, QString::fromUtf8(c.finalTitle));
    // The field edited once is put back exactly when its own write was refused.
    EXPECT_EQ(shown(*controller, id).isFavorite, !c.firstOk);
    EXPECT_FALSE(controller->_documentEditOverlay(id));
  }
}

TEST_F(ControllerDocumentsTest, ARefusedWriteKeepsAFieldThatSomethingElseChangedMeanwhile) {
  auto controller = ready();
  const QString id = docId(1);
  server.fail("PUT", kDocumentPattern, refusal(true));
  DocumentPatch patch;
  patch.tagIds = QStringList{QStringLiteral("t1"), QStringLiteral("t2")};
  patch.urgency = QStringLiteral("high");
  auto writing = controller->updateDocumentFields(id, patch);
  ASSERT_TRUE(waitUntil([&] { return server.heldAnswerCount() == 1; }));
  // A tag deleted meanwhile leaves the list without it.
  TaskDocument changed = shown(*controller, id);
  changed.tagIds = QStringList{QStringLiteral("t1")};
  controller->documents = controller->documents.replaced(*controller->documents.indexOf(id), changed);

  server.releaseHeldAnswers();
  EXPECT_FALSE(await(std::move(writing)));
  EXPECT_EQ(shown(*controller, id).tagIds, QStringList{QStringLiteral("t1")});
  EXPECT_EQ(shown(*controller, id).urgency, QStringLiteral("medium"));
}

TEST_F(ControllerDocumentsTest, EditsThatCannotBeSentAnswerFalseAndPaintNothingLasting) {
  auto controller = ready();
  const QString id = docId(0);
  const auto revision = controller->localRevision;
  EXPECT_TRUE(await(controller->updateDocumentFields(id, DocumentPatch{})));
  EXPECT_EQ(controller->localRevision, revision);
  EXPECT_FALSE(await(controller->updateDocumentFields(QStringLiteral("no-such-doc"), titled("X"))));

  // A link to a group the user does not own is refused before anything is sent, and put back.
  DocumentPatch link;
  link.linkedGroupIds = QStringList{QStringLiteral("grupo-ajeno")};
  const auto before = shown(*controller, id).linkedGroupIds;
  server.clearRequests();
  EXPECT_FALSE(await(controller->updateDocumentFields(id, link)));
  EXPECT_EQ(controller->error, kDenied);
  EXPECT_EQ(shown(*controller, id).linkedGroupIds, before);
  EXPECT_TRUE(server.requestsTo("PUT", QStringLiteral("/api/documents/") + id).isEmpty());

  controller->offline = true;
  EXPECT_FALSE(await(controller->updateDocumentFields(id, titled("Sin red"))));
  EXPECT_EQ(shown(*controller, id).title, QStringLiteral("Documento 1"));
}

TEST_F(ControllerDocumentsTest, RenamingADocumentWhoseCreateIsQueuedRewritesTheCreateWithoutARequest) {
  auto controller = ready();
  serverDown();
  const auto created = await(controller->createBlankDocument());
  ASSERT_TRUE(created);
  ASSERT_TRUE(created->id.startsWith(QLatin1String("tmp_")));
  EXPECT_EQ(created->title, QStringLiteral("Sin título"));
  // The failed send leaves the create queued and the controller offline.
  ASSERT_TRUE(waitUntil([&] { return controller->offline && !controller->_flushInFlight; }));

  EXPECT_TRUE(await(controller->updateDocumentFields(created->id, titled("Acta"))));
  EXPECT_EQ(shown(*controller, created->id).title, QStringLiteral("Acta"));
  const auto creates = actionsOf(*controller, QStringLiteral("create-document"));
  ASSERT_EQ(creates.size(), 1u);
  EXPECT_EQ(creates[0].patch.value("title", Json()), "Acta");
  EXPECT_FALSE(controller->_unconfirmedDocumentTitles.contains(created->id));

  back(*controller);
  ASSERT_TRUE(waitUntil([&] { return controller->reboundIds.contains(created->id); }));
  const QString serverId = controller->reboundIds[created->id];
  EXPECT_EQ(serverDocument(serverId).value("title", Json()), "Acta");
  EXPECT_TRUE(server.requestsTo("PUT", QStringLiteral("/api/documents/") + serverId).isEmpty());
  // The new document's title takes the focus once, under its server id now.
  EXPECT_TRUE(controller->takeDocumentTitleFocus(created->id));
  EXPECT_FALSE(controller->takeDocumentTitleFocus(serverId));
}

TEST_F(ControllerDocumentsTest, ATitleGivenWhileTheCreateIsBeingSentFollowsItsConfirmation) {
  auto controller = ready();
  server.fail("POST", QStringLiteral("/api/documents"), Fault{.times = 1, .holdAnswer = true});
  const auto created = await(controller->createBlankDocument());
  ASSERT_TRUE(created);
  ASSERT_TRUE(waitUntil([&] { return server.heldAnswerCount() == 1; }));
  // The create is on its way and can no longer be rewritten: the title waits for its id.
  EXPECT_TRUE(await(controller->updateDocumentFields(created->id, titled("Acta"))));
  EXPECT_EQ(shown(*controller, created->id).title, QStringLiteral("Acta"));
  EXPECT_EQ(controller->_unconfirmedDocumentTitles[created->id], QStringLiteral("Acta"));

  server.releaseHeldAnswers();
  ASSERT_TRUE(waitUntil([&] { return controller->reboundIds.contains(created->id); }));
  const QString serverId = controller->reboundIds[created->id];
  ASSERT_TRUE(waitUntil([&] { return serverDocument(serverId).value("title", Json()) == "Acta"; }));
  EXPECT_EQ(shown(*controller, serverId).title, QStringLiteral("Acta"));
}

TEST_F(ControllerDocumentsTest, ATitleWithAnotherFieldOfAQueuedCreateIsAnOrdinaryEdit) {
  auto controller = ready();
  serverDown();
  const auto created = await(controller->createBlankDocument(QStringLiteral("Borrador")));
  ASSERT_TRUE(created);
  controller->offline = true;
  DocumentPatch patch = titled("Acta");
  patch.urgency = QStringLiteral("high");
  EXPECT_FALSE(await(controller->updateDocumentFields(created->id, patch)));
  EXPECT_EQ(actionsOf(*controller, QStringLiteral("create-document"))[0].patch.value("title", Json()),
            "Borrador");
}

TEST_F(ControllerDocumentsTest, ContentIsQueuedShownAtOnceAndSentAfterARestart) {
  auto controller = ready();
  const QString id = docId(0);
  ASSERT_EQ(shown(*controller, id).contentRevision, 1);
  serverDown();
  const QString html = QStringLiteral("<p>Escrito sin conexión</p>");
  // An editor behind the shown revision still writes against the shown one.
  ASSERT_TRUE(await(controller->enqueueDocument(id, html, 0)));
  EXPECT_EQ(shown(*controller, id).content, html);
  EXPECT_EQ(shown(*controller, id).contentRevision, 1);
  EXPECT_EQ(controller->syncError,
            QStringLiteral("Cambio guardado en este dispositivo; pendiente de sincronización."));

  controller.reset();
  ASSERT_NE(server.start(server.port()), 0);
  auto restarted = makeController(makeRepository());
  await(restarted->restoreSession());
  ASSERT_EQ(restarted->phase, DravelPhase::ready);
  ASSERT_TRUE(waitUntil([&] { return serverDocument(id).value("content", Json()) == html.toStdString(); }));
  EXPECT_EQ(serverDocument(id)["contentRevision"], 2);

  restarted->_revokedDocumentIds.insert(id);
  EXPECT_FALSE(await(restarted->enqueueDocument(id, html, 2)));
  EXPECT_EQ(restarted->error, QStringLiteral("No hay permiso confirmado para editar este documento."));
}

TEST_F(ControllerDocumentsTest, CreateRefusesABlankTitleAndOthersGroupsAndIsRecorded) {
  auto controller = ready();
  DocumentDraft blank;
  blank.title = QStringLiteral("   ");
  blank.status = QStringLiteral("pending");
  blank.urgency = QStringLiteral("low");
  EXPECT_FALSE(await(controller->createDocumentNow(blank)));
  EXPECT_EQ(controller->error, kDenied);

  DocumentDraft foreign = blank;
  foreign.title = QStringLiteral("Ajeno");
  foreign.linkedGroupIds = QStringList{QStringLiteral("grupo-de-nadie")};
  EXPECT_FALSE(await(controller->createDocumentNow(foreign)));

  DocumentDraft draft = blank;
  draft.title = QStringLiteral("Plan");
  draft.linkedGroupIds = QStringList{userId + QStringLiteral("-group-0")};
  const auto created = await(controller->createDocumentNow(draft));
  ASSERT_TRUE(created);
  EXPECT_EQ(created->title, QStringLiteral("Plan"));
  // Only a blank document takes the title focus.
  EXPECT_FALSE(controller->takeDocumentTitleFocus(created->id));
  ASSERT_TRUE(waitUntil([&] { return controller->reboundIds.contains(created->id); }));
  EXPECT_EQ(serverDocument(controller->reboundIds[created->id]).value("title", Json()), "Plan");
}

TEST_F(ControllerDocumentsTest, InDemoModeTheNewDocumentIsTheOneNotShownBeforeAndContentNeedsAQueue) {
  auto demo = makeController(std::make_shared<FixtureDravelRepository>(clock));
  await(demo->login(QStringLiteral("demo@example.com"), QStringLiteral("demo")));
  ASSERT_EQ(demo->phase, DravelPhase::ready);
  const auto before = demo->documents.size();
  const auto created = await(demo->createBlankDocument(QStringLiteral("Notas demo")));
  ASSERT_TRUE(created);
  EXPECT_EQ(created->title, QStringLiteral("Notas demo"));
  EXPECT_EQ(demo->documents.size(), before + 1);
  EXPECT_TRUE(demo->takeDocumentTitleFocus(created->id));
  EXPECT_FALSE(demo->takeDocumentTitleFocus(created->id));

  EXPECT_FALSE(await(demo->enqueueDocument(created->id, QStringLiteral("<p>x</p>"), 0)));
  EXPECT_EQ(demo->error, QStringLiteral("El almacenamiento seguro no está disponible."));
}

TEST_F(ControllerDocumentsTest, DeleteCarriesTheEditTimeAndRemovesTheDocument) {
  auto controller = ready();
  const auto document = shown(*controller, docId(2));
  ASSERT_TRUE(document.updatedAt);
  ASSERT_TRUE(await(controller->deleteDocument(document)));
  const auto sent = server.requestsTo("DELETE", QStringLiteral("/api/documents/") + document.id);
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent[0].query.queryItemValue(QStringLiteral("expectedUpdatedAt"), QUrl::FullyDecoded),
            *document.updatedAt);
  EXPECT_TRUE(serverDocument(document.id).is_null());
  EXPECT_FALSE(documentIn(*controller, document.id));

  controller->_revokedDocumentIds.insert(docId(3));
  EXPECT_FALSE(await(controller->deleteDocument(shown(*controller, docId(3)))));
  EXPECT_FALSE(serverDocument(docId(3)).is_null());
}

TEST_F(ControllerDocumentsTest, TheViewedMarkIsSentOnlyOnlineForAConfirmedDocument) {
  auto controller = ready();
  const QString id = docId(1);
  controller->markDocumentViewed(id);
  ASSERT_TRUE(waitUntil([&] { return serverDocument(id).contains("viewedAt"); }));
  const auto viewed = server.requestsTo("POST", QStringLiteral("/api/documents/") + id + "/viewed");
  ASSERT_EQ(viewed.size(), 1);
  EXPECT_EQ(viewed[0].json().value_or(Json()), Json::object());

  // A refusal reaches nobody.
  server.fail("POST", QStringLiteral("/api/documents/:id/viewed"), refusal());
  controller->error.reset();
  controller->markDocumentViewed(id);
  ASSERT_TRUE(waitUntil([&] {
    return server.requestsTo("POST", QStringLiteral("/api/documents/") + id + "/viewed").size() == 2;
  }));
  EXPECT_FALSE(controller->error);

  // A create still on its way, and a controller offline: nothing is sent for either.
  server.fail("POST", QStringLiteral("/api/documents"), Fault{.times = 1, .holdAnswer = true});
  const auto created = await(controller->createBlankDocument());
  ASSERT_TRUE(created);
  ASSERT_TRUE(waitUntil([&] { return server.heldAnswerCount() == 1; }));
  server.clearRequests();
  controller->markDocumentViewed(created->id);
  controller->offline = true;
  controller->markDocumentViewed(id);
  controller->offline = false;
  const QString later = docId(2);
  controller->markDocumentViewed(later);
  ASSERT_TRUE(waitUntil([&] { return serverDocument(later).contains("viewedAt"); }));
  int viewedMarks = 0;
  for (const auto& request : server.requests())
    viewedMarks += request.path.endsWith(QLatin1String("/viewed"));
  EXPECT_EQ(viewedMarks, 1);
  server.releaseHeldAnswers();
}

}  // namespace
}  // namespace dravel::test
