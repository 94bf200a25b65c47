// Live events applied to a controller signed in at the local workspace
// server: each event's effect on the lists, and the merge rules of records.
#include <gtest/gtest.h>

#include <functional>

#include "app/data/queue/durable_queue.h"
#include "app/state/signals/ai_effect_registry.h"
#include "tests/state/controller/controller_fixture.h"

namespace dravel::test {
namespace {

using Remote = DravelController::Remote;

constexpr char kTmpTask[] = "tmp_00000000000000000000000000000001";
constexpr char kTmpDocument[] = "tmp_00000000000000000000000000000002";
constexpr char kLater[] = "2031-01-01T00:00:00.000Z";
constexpr char kLongAgo[] = "2001-01-01T00:00:00.000Z";

ApiEvent event(const char* name, Json data, const std::optional<Json>& actor = std::nullopt) {
  return ApiEvent::make(QString::fromLatin1(name), std::move(data), actor ? &*actor : nullptr);
}

const Json kAgent = Json{{"kind", "agent"}};

class ControllerEventsTest : public ControllerFixture {
 public:
  [[nodiscard]] std::string other() const { return otherUserId.toStdString(); }
  [[nodiscard]] std::string id(const char* kind, int n) const {
    return (userId + QLatin1Char('-') + QLatin1String(kind) + QString::number(n)).toStdString();
  }
  [[nodiscard]] std::string task(int n) const { return taskId(n).toStdString(); }
  [[nodiscard]] Json serverRow(const char* collection, const std::string& key) {
    return server.collection(QString::fromLatin1(collection))[key];
  }
  [[nodiscard]] std::string user() const { return userId.toStdString(); }

  static const TaskItem* taskIn(const DravelController& c, const std::string& taskId) {
    return c.tasks.find([&](const TaskItem& t) { return t.id.toStdString() == taskId; });
  }
  static const TaskDocument* documentIn(const RowList<TaskDocument>& list, const std::string& documentId) {
    return list.find([&](const TaskDocument& d) { return d.id.toStdString() == documentId; });
  }
  static QStringList tagIds(const DravelController& c) {
    QStringList ids;
    for (const auto& tag : c.tags) ids << tag.id;
    return ids;
  }
  static QStringList workflowKeys(const DravelController& c) {
    QStringList keys;
    for (const auto& item : c.workflowItems)
      keys << item.workflowType + u':' + item.id + u':' + workflowSectionName(item.section);
    return keys;
  }

  // A pending create of the user's own, as an optimistic create leaves it.
  template <typename Row>
  static void addTmp(RowList<Row>& list, const char* id, const QString& title, const QString& owner) {
    Row tmp;
    tmp.id = QString::fromLatin1(id);
    tmp.userId = owner;
    tmp.title = title;
    list = list.appended(tmp);
  }

  // Whether a coalesced refresh runs once its wait is over.
  bool refreshFollows(DravelController& c) {
    const int before = loadsOfTasks();
    clock.advance(1000);
    return waitUntil([&] { return loadsOfTasks() > before && !c.refreshing; }, 3000);
  }
};

// ---- The event table ----

struct TableRow {
  const char* name;
  std::function<Json(ControllerEventsTest&, DravelController&)> data;
  Remote answer;
  std::function<void(ControllerEventsTest&, DravelController&)> effect;
  std::optional<Json> actor = std::nullopt;
};

TEST_F(ControllerEventsTest, EveryRowOfTheEventTableHasItsEffect) {
  using T = ControllerEventsTest;
  using C = DravelController;
  const auto noEffect = [](T&, C&) {};
  const std::vector<TableRow> rows = {
      {"task:created",
       [](T& t, C&) {
         return Json{{"id", "beto-task-1"}, {"userId", t.other()}, {"title", "Nueva de Beto"},
                     {"status", "pending"}, {"updatedAt", kLater}, {"creationOrigin", kAgent}};
       },
       Remote::applied,
       [](T&, C& c) {
         ASSERT_TRUE(taskIn(c, "beto-task-1"));
         EXPECT_EQ(taskIn(c, "beto-task-1")->title, QStringLiteral("Nueva de Beto"));
         EXPECT_TRUE(c.calendarItems.find([](const CalendarItem& i) { return i.id == "beto-task-1"; }));
       }},
      {"task:updated",
       [](T& t, C&) {
         return Json{{"id", t.task(1)}, {"title", "Renombrada"}};
       },
       Remote::applied,
       [](T& t, C& c) {
         ASSERT_TRUE(taskIn(c, t.task(1)));
         EXPECT_EQ(taskIn(c, t.task(1))->title, QStringLiteral("Renombrada"));
         EXPECT_EQ(taskIn(c, t.task(1))->urgency->toStdString(), t.serverRow("tasks", t.task(1))["urgency"]);
       }},
      {"task:deleted",
       [](T& t, C&) {
         return Json{{"id", t.task(1)}};
       },
       Remote::applied,
       [](T& t, C& c) {
         EXPECT_FALSE(taskIn(c, t.task(1)));
         EXPECT_FALSE(
             c.workflowItems.find([&](const WorkflowItem& i) { return i.id.toStdString() == t.task(1); }));
       }},
      {"document:created",
       [](T& t, C&) {
         return Json{{"id", "doc-nuevo"},
                     {"userId", t.user()},
                     {"title", "Acta"},
                     {"content", ""},
                     {"contentRevision", 0}};
       },
       Remote::applied,
       [](T&, C& c) {
         EXPECT_TRUE(documentIn(c.documents, "doc-nuevo"));
         EXPECT_TRUE(documentIn(c._lastDocuments, "doc-nuevo"));
       }},
      {"document:updated",
       [](T& t, C&) {
         return Json{{"id", t.id("doc-", 0)}, {"title", "Acta final"}, {"contentRevision", 1}};
       },
       Remote::applied,
       [](T& t, C& c) {
         ASSERT_TRUE(documentIn(c.documents, t.id("doc-", 0)));
         EXPECT_EQ(documentIn(c.documents, t.id("doc-", 0))->title, QStringLiteral("Acta final"));
         EXPECT_EQ(documentIn(c._lastDocuments, t.id("doc-", 0))->title, QStringLiteral("Acta final"));
       }},
      {"document:deleted",
       [](T& t, C&) {
         return Json{{"id", t.id("doc-", 0)}};
       },
       Remote::applied,
       [](T& t, C& c) {
         EXPECT_FALSE(documentIn(c.documents, t.id("doc-", 0)));
         EXPECT_FALSE(documentIn(c._lastDocuments, t.id("doc-", 0)));
       }},
      {"tag:created",
       [](T&, C&) {
         return Json{{"id", "tag-nueva"}, {"name", "Urgente"}, {"color", "#ff0000"}};
       },
       Remote::applied, [](T&, C& c) { EXPECT_EQ(tagIds(c).last(), QStringLiteral("tag-nueva")); }},
      {"tag:updated",
       [](T& t, C&) {
         return Json{{"id", t.id("tag-", 0)}, {"name", "Renombrada"}};
       },
       Remote::applied,
       [](T& t, C& c) {
         EXPECT_EQ(c.tags[0].name, QStringLiteral("Renombrada"));
         EXPECT_EQ(c.tags[0].id.toStdString(), t.id("tag-", 0));
       }},
      {"tag:deleted",
       [](T& t, C&) {
         return Json{{"id", t.id("tag-", 1)}};
       },
       Remote::applied,
       [](T& t, C& c) {
         const auto gone = QString::fromStdString(t.id("tag-", 1));
         EXPECT_FALSE(tagIds(c).contains(gone));
         EXPECT_FALSE(c.tasks.find([&](const TaskItem& task) { return task.tagIds.contains(gone); }));
       }},
      {"tags:reordered",
       [](T& t, C&) {
         return Json{{"tagIds", {t.id("tag-", 3), t.id("tag-", 0)}}};
       },
       Remote::applied,
       [](T& t, C& c) {
         EXPECT_EQ(tagIds(c).mid(0, 2), (QStringList{QString::fromStdString(t.id("tag-", 3)),
                                                     QString::fromStdString(t.id("tag-", 0))}));
       }},
      {"workflow:updated",
       [](T& t, C&) {
         return Json{{"items", {{{"type", "task"}, {"itemId", t.task(5)}}}}};
       },
       Remote::applied,
       [](T& t, C& c) {
         EXPECT_EQ(workflowKeys(c), QStringList{QString::fromStdString("task:" + t.task(5) + ":focus")});
       }},
      {"column:updated",
       [](T& t, C&) {
         return Json{{"id", t.id("column-", 1)}, {"index", 1}, {"title", "Esta semana"}};
       },
       Remote::applied,
       [](T& t, C& c) {
         const auto* column =
             c.columns.find([&](const CanvasColumn& k) { return k.id.toStdString() == t.id("column-", 1); });
         ASSERT_TRUE(column);
         EXPECT_EQ(column->title, QStringLiteral("Esta semana"));
       }},
      {"config:updated",
       [](T&, C& c) {
         return Json{{"theme", c.theme == "light" ? "dark" : "light"}, {"config", {{"weekStart", 1}}}};
       },
       Remote::applied, [](T&, C& c) { EXPECT_EQ(c.sharedConfig["weekStart"], 1); }},
      {"note:created",
       [](T& t, C&) {
         return Json{{"id", "nota-1"},         {"ownerId", t.user()},     {"authorUserId", t.user()},
                     {"resourceType", "task"}, {"resourceId", t.task(1)}, {"content", "Hecho"},
                     {"createdAt", kLater},    {"creationOrigin", kAgent}};
       },
       Remote::ignored,
       [](T&, C& c) {
         EXPECT_EQ(c._aiEffects->take(AiEffectRegistry::noteKey("nota-1")), AiEffectKind::note);
       }},
      {"note:deleted",
       [](T&, C&) {
         return Json{{"id", "nota-ajena"}};
       },
       Remote::refresh, [](T&, C& c) { EXPECT_FALSE(c._latestNotesLoaded); }},
      {"note:deleted",
       [](T&, C& c) {
         c._expectedNoteDeletions.insert(QStringLiteral("nota-propia"));
         c._latestNotesLoaded = true;
         return Json{{"id", "nota-propia"}};
       },
       Remote::ignored,
       [](T&, C& c) {
         EXPECT_TRUE(c._latestNotesLoaded);
         EXPECT_FALSE(c._expectedNoteDeletions.contains(QStringLiteral("nota-propia")));
       }},
      {"flashcards:updated",
       [](T& t, C&) {
         return Json{{"groupId", t.id("group-", 0)}};
       },
       Remote::refresh, noEffect},
      {"share:updated",
       [](T&, C&) {
         return Json{{"id", "share-1"}};
       },
       Remote::refresh, noEffect},
      {"share:revoked",
       [](T&, C&) {
         return Json{{"id", "share-1"}};
       },
       Remote::refresh, noEffect},
      {"group:updated",
       [](T& t, C&) {
         return Json{{"id", t.id("group-", 0)}};
       },
       Remote::ignored, noEffect},
      {"sprint:archived",
       [](T& t, C&) {
         return Json{{"id", t.id("sprint-", 0)}};
       },
       Remote::ignored, noEffect},
      {"group-policy:updated",
       [](T& t, C&) {
         return Json{{"groupId", t.id("group-", 0)}};
       },
       Remote::ignored, noEffect},
      {"task:moved", [](T&, C&) { return Json::object(); }, Remote::refresh, noEffect},
      {"document:locked", [](T&, C&) { return Json::object(); }, Remote::refresh, noEffect},
      {"tag:merged", [](T&, C&) { return Json::object(); }, Remote::refresh, noEffect},
      {"timer:updated", [](T&, C&) { return Json::object(); }, Remote::ignored, noEffect},
      // Unusable data asks for the server's state instead of a guess.
      {"task:created", [](T&, C&) { return Json("tarea"); }, Remote::refresh, noEffect},
      {"task:updated",
       [](T& t, C&) {
         return Json{{"id", t.task(1)}, {"title", 5}};
       },
       Remote::refresh, noEffect},
      {"tag:created",
       [](T&, C&) {
         return Json{{"id", "tag-x"}, {"name", "Sin color"}};
       },
       Remote::refresh, noEffect},
      {"workflow:updated",
       [](T&, C&) {
         return Json{{"items", {{{"type", "nube"}, {"itemId", "x"}}}}};
       },
       Remote::refresh, noEffect},
      {"column:updated",
       [](T&, C&) {
         return Json{{"id", "col-x"}, {"index", "uno"}};
       },
       Remote::refresh, noEffect},
      {"note:created",
       [](T&, C&) {
         return Json{{"id", "nota-rota"}};
       },
       Remote::refresh, noEffect},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto c = signedIn();
    const Json data = row.data(*this, *c);
    const auto revision = c->localRevision;
    EXPECT_EQ(c->_applyRemoteEvent(event(row.name, data, row.actor)), row.answer) << data.dump();
    row.effect(*this, *c);
    const QString name = QString::fromLatin1(row.name);
    if (row.answer == Remote::applied && (name.startsWith("task") || name.startsWith("document")))
      EXPECT_GT(c->localRevision, revision);
  }
}

// ---- Task rows ----

TEST_F(ControllerEventsTest, AnOlderTaskRowIsIgnoredAndOneWithoutATimeIsMerged) {
  auto c = signedIn();
  const auto before = *taskIn(*c, task(1));
  EXPECT_EQ(c->_remoteTaskUpsert(Json{{"id", task(1)}, {"title", "Vieja"}, {"updatedAt", kLongAgo}}),
            Remote::ignored);
  EXPECT_EQ(*taskIn(*c, task(1)), before);
  EXPECT_EQ(c->_remoteTaskUpsert(Json{{"id", task(1)}, {"title", "Sin hora"}}), Remote::applied);
  EXPECT_EQ(taskIn(*c, task(1))->title, QStringLiteral("Sin hora"));
  // The same row again changes nothing.
  EXPECT_EQ(c->_remoteTaskUpsert(Json{{"id", task(1)}, {"title", "Sin hora"}}), Remote::ignored);
}

TEST_F(ControllerEventsTest, AFullRowClearsWhatItOmitsAndAPartialRowKeepsIt) {
  auto c = signedIn();
  // Task 0 has a due date, a description and a sprint.
  const auto before = *taskIn(*c, task(0));
  ASSERT_TRUE(before.dueDate && before.description && before.sprintId);

  const char* urgency = before.urgency == QLatin1String("low") ? "high" : "low";
  EXPECT_EQ(c->_remoteTaskUpsert(Json{{"id", task(0)}, {"urgency", urgency}}), Remote::applied);
  const auto* partial = taskIn(*c, task(0));
  EXPECT_EQ(partial->urgency, QString::fromLatin1(urgency));
  EXPECT_EQ(partial->dueDate, before.dueDate);
  EXPECT_EQ(partial->description, before.description);

  EXPECT_EQ(c->_remoteTaskUpsert(
                Json{{"id", task(0)}, {"title", "Completa"}, {"userId", user()}, {"status", "pending"}}),
            Remote::applied);
  const auto* full = taskIn(*c, task(0));
  EXPECT_EQ(full->title, QStringLiteral("Completa"));
  EXPECT_FALSE(full->dueDate);
  EXPECT_FALSE(full->description);
  EXPECT_FALSE(full->sprintId);
  EXPECT_FALSE(full->urgency);
  // The calendar follows the task.
  const auto* item = c->calendarItems.find([&](const CalendarItem& i) { return i.id == full->id; });
  ASSERT_TRUE(item);
  EXPECT_FALSE(item->dueDate);
  EXPECT_EQ(item->title, QStringLiteral("Completa"));
}

TEST_F(ControllerEventsTest, AQueuedTitleStillWinsOverAnIncomingOne) {
  auto c = signedIn();
  server.fail("PUT", QStringLiteral("/api/tasks/:id"),
              Fault{.answer = HttpAnswer::error(503, QStringLiteral("Mantenimiento."))});
  const Json row = serverRow("tasks", task(2));
  static_cast<void>(
      await(c->queue->enqueueTask(taskId(2), Json{{"title", "Mi título"}}, Json{{"title", row["title"]}})));

  EXPECT_EQ(c->_remoteTaskUpsert(Json{{"id", task(2)}, {"title", "Título del servidor"}, {"urgency", "low"}}),
            Remote::applied);
  const auto* shown = taskIn(*c, task(2));
  EXPECT_EQ(shown->title, QStringLiteral("Mi título"));
  EXPECT_EQ(shown->urgency, QStringLiteral("low"));
}

TEST_F(ControllerEventsTest, ADeletedTaskDoesNotComeBackAndATrashRowRemovesTheTask) {
  auto c = signedIn();
  EXPECT_EQ(c->_remoteTaskDeleted(Json{{"id", task(1)}}), Remote::applied);
  EXPECT_EQ(c->_remoteTaskUpsert(Json{{"id", task(1)}, {"title", "Tarde"}, {"updatedAt", kLater}}),
            Remote::ignored);
  EXPECT_EQ(c->_remoteTaskUpsert(serverRow("tasks", task(1))), Remote::ignored);
  EXPECT_FALSE(taskIn(*c, task(1)));
  // Deleting again is harmless.
  EXPECT_EQ(c->_remoteTaskDeleted(Json{{"id", task(1)}}), Remote::ignored);

  EXPECT_EQ(c->_remoteTaskUpsert(Json{{"id", task(3)}, {"status", "trash"}}), Remote::applied);
  EXPECT_FALSE(taskIn(*c, task(3)));
  EXPECT_FALSE(c->calendarItems.find([&](const CalendarItem& i) { return i.id.toStdString() == task(3); }));
}

TEST_F(ControllerEventsTest, RowsTheClientMustNotMergeAskForARefresh) {
  auto c = signedIn();
  EXPECT_EQ(c->_remoteTaskUpsert(Json{{"id", "ajena"}, {"title", "Compartida"}, {"sharedWithMe", true}}),
            Remote::refresh);
  EXPECT_FALSE(taskIn(*c, "ajena"));
  c->pendingTaskWrites.insert(taskId(1));
  EXPECT_EQ(c->_remoteTaskUpsert(Json{{"id", task(1)}, {"title", "Durante la escritura"}}), Remote::refresh);
  EXPECT_NE(taskIn(*c, task(1))->title, QStringLiteral("Durante la escritura"));
  EXPECT_EQ(c->_remoteTaskUpsert(Json{{"title", "Sin id"}}), Remote::refresh);
  EXPECT_EQ(c->_remoteTaskDeleted(Json{{"id", 7}}), Remote::refresh);
}

// Another person's new record with the title of the user's pending create is
// shown; only the user's own echo of that create waits for its receipt.
TEST_F(ControllerEventsTest, ARecordWithThePendingCreatesTitleIsSkippedOnlyWhenItIsTheUsersOwn) {
  struct Case {
    const char* name;
    bool own;
    Remote answer;
  };
  for (const auto& [name, own, answer] : {Case{"another user's row", false, Remote::applied},
                                          Case{"the user's own row", true, Remote::ignored}}) {
    SCOPED_TRACE(name);
    auto c = signedIn();
    const QString title = QStringLiteral("Preparar la demo");
    addTmp(c->tasks, kTmpTask, title, userId);
    addTmp(c->documents, kTmpDocument, title, userId);
    const std::string owner = own ? user() : otherUserId.toStdString();
    server.clearRequests();

    EXPECT_EQ(
        c->_remoteTaskUpsert(Json{
            {"id", "task-real"}, {"userId", owner}, {"title", title.toStdString()}, {"status", "pending"}}),
        answer);
    EXPECT_EQ(
        c->_remoteDocumentUpsert(Json{{"id", "doc-real"}, {"userId", owner}, {"title", title.toStdString()}}),
        answer);
    EXPECT_EQ(taskIn(*c, "task-real") != nullptr, !own);
    EXPECT_EQ(documentIn(c->documents, "doc-real") != nullptr, !own);
    EXPECT_TRUE(taskIn(*c, kTmpTask));
    // A skipped row leaves a refresh behind, in case the create's receipt never comes.
    EXPECT_EQ(refreshFollows(*c), own);
  }
}

// ---- Document rows ----

TEST_F(ControllerEventsTest, ADocumentRowOlderThanTheLocalRevisionIsIgnored) {
  auto c = signedIn();
  const auto doc = id("doc-", 2);  // at revision 3
  ASSERT_EQ(documentIn(c->documents, doc)->contentRevision, 3);
  EXPECT_EQ(c->_remoteDocumentUpsert(Json{{"id", doc}, {"title", "Sin revisión"}}), Remote::ignored);
  EXPECT_EQ(c->_remoteDocumentUpsert(Json{{"id", doc}, {"title", "Anterior"}, {"contentRevision", 2}}),
            Remote::ignored);
  EXPECT_EQ(c->_remoteDocumentUpsert(Json{{"id", doc}, {"contentRevision", "tres"}}), Remote::refresh);
  EXPECT_EQ(documentIn(c->documents, doc)->title,
            QString::fromStdString(serverRow("documents", doc)["title"]));
  EXPECT_EQ(c->_remoteDocumentUpsert(Json{{"id", doc}, {"title", "Vigente"}, {"contentRevision", 3}}),
            Remote::applied);
  EXPECT_EQ(documentIn(c->documents, doc)->title, QStringLiteral("Vigente"));
  EXPECT_EQ(c->_remoteDocumentUpsert(Json{{"id", doc}, {"title", "Vigente"}, {"contentRevision", 3}}),
            Remote::ignored);
  // A full row clears the status and urgency it does not carry.
  EXPECT_EQ(c->_remoteDocumentUpsert(
                Json{{"id", doc}, {"title", "Completa"}, {"userId", user()}, {"contentRevision", 4}}),
            Remote::applied);
  EXPECT_FALSE(documentIn(c->documents, doc)->urgency);
  EXPECT_EQ(c->_remoteDocumentUpsert(Json{{"id", doc}, {"sharedWithMe", true}, {"contentRevision", 9}}),
            Remote::refresh);
}

TEST_F(ControllerEventsTest, ADeletedDocumentLeavesTheListsAndTheWorkflow) {
  auto c = signedIn();
  const auto doc = id("doc-", 1);
  WorkflowItem entry;
  entry.workflowType = QStringLiteral("document");
  entry.id = QString::fromStdString(doc);
  c->workflowItems = c->workflowItems.appended(entry);
  EXPECT_EQ(c->_remoteDocumentDeleted(Json{{"id", doc}}), Remote::applied);
  EXPECT_FALSE(documentIn(c->documents, doc));
  EXPECT_FALSE(c->workflowItems.find([&](const WorkflowItem& i) { return i.id.toStdString() == doc; }));
  EXPECT_EQ(c->_remoteDocumentDeleted(Json{{"id", doc}}), Remote::ignored);
}

// ---- Tags ----

TEST_F(ControllerEventsTest, ReorderedTagsPutTheNamedOnesFirstAndKeepTheRest) {
  auto c = signedIn();
  const auto all = tagIds(*c);
  ASSERT_GE(all.size(), 3);
  const Json order = {all[2].toStdString(), "tag-desconocida", all[0].toStdString()};
  EXPECT_EQ(c->_remoteTag(QStringLiteral("tags:reordered"), Json{{"tagIds", order}}), Remote::applied);
  QStringList expected = {all[2], all[0]};
  for (const auto& tagId : all)
    if (!expected.contains(tagId)) expected << tagId;
  EXPECT_EQ(tagIds(*c), expected);
  EXPECT_EQ(c->_remoteTag(QStringLiteral("tags:reordered"), Json{{"tagIds", order}}), Remote::ignored);
  EXPECT_EQ(c->_remoteTag(QStringLiteral("tags:reordered"), Json{{"tagIds", "no"}}), Remote::refresh);
}

TEST_F(ControllerEventsTest, ADeletedTagLeavesEveryTaskAndDocumentThatCarriedIt) {
  auto c = signedIn();
  const auto tag = QString::fromStdString(id("tag-", 2));
  const auto doc = id("doc-", 0);
  Json raw = DravelController::_documentRaw(*documentIn(c->documents, doc));
  raw["tagIds"] = {tag.toStdString(), "otra"};
  c->documents = RowList<TaskDocument>::of({TaskDocument::fromJson(raw)});
  ASSERT_TRUE(c->tasks.find([&](const TaskItem& t) { return t.tagIds.contains(tag); }));

  EXPECT_EQ(c->_remoteTag(QStringLiteral("tag:deleted"), Json{{"id", tag.toStdString()}}), Remote::applied);
  EXPECT_FALSE(c->tasks.find([&](const TaskItem& t) { return t.tagIds.contains(tag); }));
  EXPECT_EQ(*c->documents[0].tagIds, QStringList{QStringLiteral("otra")});
  EXPECT_FALSE(tagIds(*c).contains(tag));
  EXPECT_EQ(c->_remoteTag(QStringLiteral("tag:deleted"), Json{{"id", "tag-de-nadie"}}), Remote::ignored);
}

// Only the user's own create can be the tag in flight; a colleague's tag of
// the same name and colour is a tag of its own.
TEST_F(ControllerEventsTest, ACreatedTagIsTheOneInFlightOnlyWhenItIsTheUsersOwn) {
  for (const bool own : {true, false}) {
    auto c = signedIn();
    c->tags = c->tags.appended(
        FocusTag{QStringLiteral("tmp_tag"), QStringLiteral("Nueva"), QStringLiteral("#00ff00")});
    const auto before = c->tags.size();
    server.clearRequests();
    EXPECT_EQ(c->_remoteTag(QStringLiteral("tag:created"), Json{{"id", "tag-9"},
                                                                {"name", "Nueva"},
                                                                {"color", "#00ff00"},
                                                                {"userId", own ? user() : other()}}),
              own ? Remote::ignored : Remote::applied)
        << own;
    EXPECT_EQ(c->tags.size(), own ? before : before + 1) << own;
    EXPECT_EQ(tagIds(*c).contains(QStringLiteral("tag-9")), !own) << own;
    // A skipped tag leaves a refresh behind, in case the create's receipt never comes.
    EXPECT_EQ(refreshFollows(*c), own) << own;
  }
}

TEST_F(ControllerEventsTest, AKnownTagIsNotCreatedAgain) {
  auto c = signedIn();
  EXPECT_EQ(c->_remoteTag(QStringLiteral("tag:created"),
                          Json{{"id", id("tag-", 0)}, {"name", "X"}, {"color", "#000"}}),
            Remote::ignored);
  EXPECT_EQ(c->_remoteTag(QStringLiteral("tag:updated"), Json{{"id", id("tag-", 0)}}), Remote::ignored);
}

// ---- Workflow ----

TEST_F(ControllerEventsTest, AWorkflowRefNoLocalRecordDescribesAsksForARefreshOnce) {
  auto c = signedIn();
  const Json items = {{{"type", "task"}, {"itemId", "tarea-no-cargada"}},
                      {{"type", "task"}, {"itemId", task(4)}, {"section", "watch"}}};
  EXPECT_EQ(c->_remoteWorkflow(Json{{"items", items}}, std::nullopt), Remote::refresh);
  EXPECT_EQ(workflowKeys(*c), QStringList{QString::fromStdString("task:" + task(4) + ":watch")});
  EXPECT_EQ(c->_remoteWorkflow(Json{{"items", items}}, std::nullopt), Remote::ignored);
}

TEST_F(ControllerEventsTest, TheWorkflowOrderFollowsTheEventWithinTheLocalRules) {
  auto c = signedIn();
  ASSERT_FALSE(c->workflowItems.empty());
  const WorkflowItem first = c->workflowItems[0];
  // Same refs and sections as now, whatever else the entries say: nothing to do.
  Json same = Json::array();
  for (const auto& item : c->workflowItems)
    same.push_back({{"type", item.workflowType.toStdString()},
                    {"itemId", item.id.toStdString()},
                    {"section", workflowSectionName(item.section).toStdString()},
                    {"title", "otro"}});
  EXPECT_EQ(c->_remoteWorkflow(Json{{"items", same}}, std::nullopt), Remote::ignored);

  // An entry the user removed a moment ago stays away.
  c->_workflowTombstones[WorkflowRef{first.workflowType, first.id}] = clock.nowMs() + 5000;
  EXPECT_EQ(c->_remoteWorkflow(Json{{"items", same}}, std::nullopt), Remote::applied);
  EXPECT_FALSE(c->workflowItems.find([&](const WorkflowItem& i) { return i.id == first.id; }));

  // With the watch section off every entry lands in focus.
  c->_workflowWatchEnabled = false;
  Json watched = Json::array({{{"type", "task"}, {"itemId", task(4)}, {"section", "watch"}}});
  EXPECT_EQ(c->_remoteWorkflow(Json{{"items", watched}}, kAgent), Remote::applied);
  EXPECT_EQ(workflowKeys(*c), QStringList{QString::fromStdString("task:" + task(4) + ":focus")});
}

TEST_F(ControllerEventsTest, ARemoteTaskRowPatchesItsWorkflowEntryAndPruningDropsHiddenEntries) {
  auto c = signedIn();
  const WorkflowItem entry = c->workflowItems[0];
  ASSERT_EQ(entry.workflowType, QStringLiteral("task"));
  EXPECT_EQ(c->_remoteTaskUpsert(
                Json{{"id", entry.id.toStdString()}, {"title", "Nuevo nombre"}, {"status", "completed"}}),
            Remote::applied);
  const auto* patched = c->workflowItems.find([&](const WorkflowItem& i) { return i.id == entry.id; });
  ASSERT_TRUE(patched);
  EXPECT_EQ(patched->title, QStringLiteral("Nuevo nombre"));
  EXPECT_EQ(patched->status, QStringLiteral("completed"));
  EXPECT_EQ(patched->section, entry.section);
  EXPECT_EQ(patched->groupTitle, entry.groupTitle);

  WorkflowItem other;
  other.workflowType = QStringLiteral("nota");
  other.id = QStringLiteral("x");
  WorkflowItem missing;
  missing.workflowType = QStringLiteral("group");
  missing.id = QStringLiteral("grupo-perdido");
  c->workflowItems = c->workflowItems.appended(other).appended(missing);
  const auto before = c->workflowItems.size();
  c->_pruneWorkflowToVisible();
  EXPECT_EQ(c->workflowItems.size(), before - 1);
  EXPECT_TRUE(c->workflowItems.find([](const WorkflowItem& i) { return i.id == "x"; }));
  EXPECT_FALSE(c->workflowItems.find([](const WorkflowItem& i) { return i.id == "grupo-perdido"; }));
}

// ---- Columns and settings ----

TEST_F(ControllerEventsTest, ColumnsAndSettingsChangeOnlyWhenTheEventSaysSomethingNew) {
  auto c = signedIn();
  const auto& column = c->_serverColumns[1];
  Json same = {
      {"id", column.id.toStdString()}, {"index", column.index}, {"title", column.title.toStdString()}};
  if (column.description) same["description"] = column.description->toStdString();
  EXPECT_EQ(c->_remoteColumn(same), Remote::ignored);
  EXPECT_EQ(c->_remoteColumn(Json{{"id", "columna-nueva"}, {"index", 1}, {"title", "Entre medias"}}),
            Remote::applied);
  QStringList order;
  for (const auto& k : c->_serverColumns) order << k.title;
  EXPECT_EQ(order.indexOf(QStringLiteral("Entre medias")), 2);

  const auto revision = c->_settingsRevision;
  EXPECT_EQ(c->_remoteConfig(Json{{"theme", c->theme.toStdString()}, {"config", c->sharedConfig}}),
            Remote::ignored);
  c->settingsSaving = true;
  EXPECT_EQ(c->_remoteConfig(Json{{"theme", "otro"}}), Remote::ignored);
  c->settingsSaving = false;
  EXPECT_EQ(c->_remoteConfig(Json{{"theme", ""}}), Remote::ignored);
  EXPECT_EQ(c->_settingsRevision, revision);
  EXPECT_EQ(c->_remoteConfig(Json{{"theme", "otro"}}), Remote::applied);
  EXPECT_EQ(c->_settingsRevision, revision + 1);
}

// ---- Groups and sprints ----

TEST_F(ControllerEventsTest, GroupEventsTheClientCannotMergeAskForARefresh) {
  auto c = signedIn();
  const auto groupId = id("group-", 0);
  Json shared = c->_serverGroups[0].toJson();
  shared["sharedWithMe"] = true;
  c->_serverGroups = RowList<TaskGroup>::of({TaskGroup::fromJson(shared)});
  const int notified = notifications;
  EXPECT_FALSE(await(
      c->_applyEntityEvent(event("group:deleted", Json{{"id", c->_serverGroups[0].id.toStdString()}}), 1)));
  EXPECT_FALSE(
      await(c->_applyEntityEvent(event("group:updated", Json{{"id", "g"}, {"sharedWithMe", true}}), 1)));
  EXPECT_FALSE(await(c->_applyEntityEvent(event("group:updated", Json{{"title", "sin id"}}), 1)));
  EXPECT_FALSE(await(c->_applyEntityEvent(event("sprint:archived", Json{{"id", id("sprint-", 0)}}), 1)));
  // A deletion of something the client does not hold needs nothing.
  EXPECT_TRUE(await(c->_applyEntityEvent(event("sprint:deleted", Json{{"id", "sprint-ajeno"}}), 1)));
  EXPECT_EQ(notifications, notified);
  (void)groupId;
}

// ---- Instants ----

TEST(RemoteInstants, OlderThanAndNewerNoteCompareParsedInstantsOnly) {
  using C = DravelController;
  const auto at = [](const char* text) { return std::optional<QString>(QString::fromLatin1(text)); };
  EXPECT_TRUE(C::_olderThan(at("2024-01-01T00:00:00Z"), at("2024-01-02T00:00:00Z")));
  EXPECT_FALSE(C::_olderThan(at("2024-01-02T00:00:00Z"), at("2024-01-01T00:00:00Z")));
  EXPECT_FALSE(C::_olderThan(at("2024-01-01T00:00:00Z"), at("2024-01-01T00:00:00Z")));
  EXPECT_FALSE(C::_olderThan(std::nullopt, at("2024-01-01T00:00:00Z")));
  EXPECT_FALSE(C::_olderThan(at("ayer"), at("2024-01-01T00:00:00Z")));

  const auto note = [](std::optional<QString> createdAt) {
    WorkflowNote n;
    n.createdAt = std::move(createdAt);
    return n;
  };
  EXPECT_TRUE(C::_isNewer(note(at("2024-01-01T00:00:00Z")), std::nullopt));
  EXPECT_FALSE(C::_isNewer(note(at("ayer")), note(at("2024-01-01T00:00:00Z"))));
  EXPECT_TRUE(C::_isNewer(note(at("2024-01-01T00:00:00Z")), note(at("ayer"))));
  EXPECT_TRUE(C::_isNewer(note(at("2024-01-01T00:00:00Z")), note(at("2024-01-01T00:00:00Z"))));
  EXPECT_FALSE(C::_isNewer(note(at("2023-12-31T00:00:00Z")), note(at("2024-01-01T00:00:00Z"))));
}

}  // namespace
}  // namespace dravel::test
