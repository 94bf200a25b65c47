// Live group and sprint events merged into the controller's lists, note
// events reaching the workflow previews, and share events asking for the
// server's state through the local server's WebSocket.
#include <gtest/gtest.h>

#include <functional>

#include "app/state/signals/ai_effect_registry.h"
#include "tests/state/controller/link_fixture.h"

namespace dravel::test {
namespace {

constexpr char kLater[] = "2031-01-01T00:00:00.000Z";
constexpr char kLongAgo[] = "2001-01-01T00:00:00.000Z";

ApiEvent event(const QString& name, Json data) { return ApiEvent::make(name, std::move(data), nullptr); }

// What differs between the group and the sprint events.
struct EntityKind {
  const char* prefix;
  // The field whose text the tests change.
  const char* field;
  std::function<Json(const DravelController&)> firstRow;
  // The field's text in the shown list, none when the entry is not shown.
  std::function<std::optional<QString>(const DravelController&, const QString&)> shown;
  // Whether the list the events work on holds the entry.
  std::function<bool(const DravelController&, const QString&)> held;
  std::function<bool(const DravelController&, const QString&)> hasCapability;
};

// `shownList` is what screens read, `heldList` the list the events work on.
template <typename Row>
EntityKind kindOf(const char* prefix, const char* field, QString Row::*text,
                  RowList<Row> DravelController::*shownList, RowList<Row> DravelController::*heldList,
                  QHash<QString, Json> DravelController::*capabilities) {
  const auto find = [](const RowList<Row>& list, const QString& id) {
    return list.find([&](const Row& row) { return row.id == id; });
  };
  return EntityKind{
      prefix,
      field,
      [heldList](const DravelController& c) { return (c.*heldList)[0].toJson(); },
      [=](const DravelController& c, const QString& id) -> std::optional<QString> {
        const Row* row = find(c.*shownList, id);
        return row ? std::optional<QString>(row->*text) : std::nullopt;
      },
      [=](const DravelController& c, const QString& id) { return find(c.*heldList, id) != nullptr; },
      [capabilities](const DravelController& c, const QString& id) {
        return (c.*capabilities).contains(id);
      }};
}

const EntityKind kGroupKind = kindOf("group", "title", &TaskGroup::title, &DravelController::groups,
                                     &DravelController::_serverGroups, &DravelController::_groupCapabilities);
const EntityKind kSprintKind = kindOf("sprint", "name", &Sprint::name, &DravelController::sprints,
                                      &DravelController::sprints, &DravelController::_sprintCapabilities);

class ControllerEntityEventsTest : public LinkFixture {
 public:
  // Applies an entity event as the link does; whether it needs no refresh,
  // and whether the controller notified.
  std::pair<bool, bool> apply(DravelController& c, const EntityKind& kind, const char* ending, Json data) {
    const int before = notifications;
    const bool answer = await(c._applyEntityEvent(
        event(QString::fromLatin1(kind.prefix) + QString::fromLatin1(ending), std::move(data)), c.epoch));
    return {answer, notifications > before};
  }
  [[nodiscard]] int capabilityReads() const {
    return server.requestsTo("POST", QStringLiteral("/api/client-capabilities")).size();
  }
};

TEST_F(ControllerEntityEventsTest, UpdatesMergeUnlessOlderAndDeletionsRemoveEveryTrace) {
  for (const EntityKind* kind : {&kGroupKind, &kSprintKind}) {
    SCOPED_TRACE(kind->prefix);
    auto c = signedIn();
    const Json row = kind->firstRow(*c);
    const QString id = QString::fromStdString(row["id"].get<std::string>());
    ASSERT_TRUE(kind->hasCapability(*c, id));
    const std::string original = row[kind->field];

    // A partial row: only the field changes, the rest stays.
    EXPECT_EQ(apply(*c, *kind, ":updated",
                    Json{{"id", id.toStdString()}, {kind->field, "Renombrado"}, {"updatedAt", kLater}}),
              std::make_pair(true, true));
    EXPECT_EQ(kind->shown(*c, id), QStringLiteral("Renombrado"));
    Json merged = kind->firstRow(*c);
    for (const auto& [key, value] : row.items())
      if (key != kind->field && key != "updatedAt") {
        EXPECT_EQ(merged[key], value) << key;
      }

    // Older, or the same again: known, nothing to show.
    EXPECT_EQ(apply(*c, *kind, ":updated",
                    Json{{"id", id.toStdString()}, {kind->field, original}, {"updatedAt", kLongAgo}}),
              std::make_pair(true, false));
    EXPECT_EQ(apply(*c, *kind, ":updated",
                    Json{{"id", id.toStdString()}, {kind->field, "Renombrado"}, {"updatedAt", kLater}}),
              std::make_pair(true, false));
    EXPECT_EQ(kind->shown(*c, id), QStringLiteral("Renombrado"));
    // A row that does not decode asks for the server's state.
    EXPECT_FALSE(apply(*c, *kind, ":updated", Json{{"id", id.toStdString()}, {kind->field, 7}}).first);
    EXPECT_EQ(kind->shown(*c, id), QStringLiteral("Renombrado"));

    EXPECT_EQ(apply(*c, *kind, ":deleted", Json{{"id", id.toStdString()}}), std::make_pair(true, true));
    EXPECT_FALSE(kind->shown(*c, id));
    EXPECT_FALSE(kind->held(*c, id));
    EXPECT_FALSE(kind->hasCapability(*c, id));
    // Deleting again needs nothing.
    EXPECT_EQ(apply(*c, *kind, ":deleted", Json{{"id", id.toStdString()}}), std::make_pair(true, false));
  }
}

TEST_F(ControllerEntityEventsTest, ACreatedEntryIsShownWithTheRightsTheServerGivesIt) {
  for (const EntityKind* kind : {&kGroupKind, &kSprintKind}) {
    SCOPED_TRACE(kind->prefix);
    auto c = signedIn();
    Json row = kind->firstRow(*c);
    row["id"] = std::string(kind->prefix) + "-nuevo";
    row[kind->field] = "Recién llegado";
    row["updatedAt"] = kLater;
    const QString id = QString::fromStdString(row["id"].get<std::string>());
    const int reads = capabilityReads();

    EXPECT_EQ(apply(*c, *kind, ":created", row), std::make_pair(true, true));
    EXPECT_EQ(kind->shown(*c, id), QStringLiteral("Recién llegado"));
    EXPECT_TRUE(kind->hasCapability(*c, id));
    const auto asked = server.requestsTo("POST", QStringLiteral("/api/client-capabilities"));
    ASSERT_EQ(asked.size(), reads + 1);
    EXPECT_EQ(asked.back().json().value_or(Json())[std::string(kind->prefix) + "s"],
              Json::array({id.toStdString()}));

    // Rights that cannot be read: a refresh is asked, the entry stays until it.
    server.fail("POST", QStringLiteral("/api/client-capabilities"),
                Fault{.answer = HttpAnswer::error(500, QStringLiteral("Fallo.")), .times = 1});
    row["id"] = std::string(kind->prefix) + "-sin-derechos";
    const QString unread = QString::fromStdString(row["id"].get<std::string>());
    EXPECT_FALSE(apply(*c, *kind, ":created", row).first);
    EXPECT_TRUE(kind->shown(*c, unread));
    EXPECT_FALSE(kind->hasCapability(*c, unread));
  }
}

TEST_F(ControllerEntityEventsTest, AnEpochChangeDuringTheRightsReadLeavesTheAnswerUnnotified) {
  auto c = signedIn();
  Json row = kGroupKind.firstRow(*c);
  row["id"] = "group-tarde";
  server.fail("POST", QStringLiteral("/api/client-capabilities"), Fault{.times = 1, .holdAnswer = true});
  auto applying = c->_applyEntityEvent(event(QStringLiteral("group:created"), row), c->epoch);
  ASSERT_TRUE(waitUntil([&] { return server.heldAnswerCount() == 1; }));
  c->epoch += 1;
  const int notified = notifications;
  server.releaseHeldAnswers();
  EXPECT_TRUE(await(std::move(applying)));
  EXPECT_EQ(notifications, notified);
}

// A group move the server has not acknowledged is laid over a live update of that group.
TEST_F(ControllerEntityEventsTest, AnUpdatedGroupStillShowsTheUsersUnsentMove) {
  auto c = signedIn();
  c->offline = true;
  const QString id = groupId(0);
  const auto* group = c->groups.find([&](const TaskGroup& g) { return g.id == id; });
  ASSERT_TRUE(group);
  ASSERT_EQ(group->columnIndex.value_or(0), 0);
  ASSERT_TRUE(await(c->moveGroup(*group, 2, 0)));

  EXPECT_EQ(apply(*c, kGroupKind, ":updated",
                  Json{{"id", id.toStdString()},
                       {"title", "Renombrado"},
                       {"columnIndex", 0},
                       {"positionInColumn", 0},
                       {"updatedAt", kLater}}),
            std::make_pair(true, true));
  group = c->groups.find([&](const TaskGroup& g) { return g.id == id; });
  ASSERT_TRUE(group);
  EXPECT_EQ(group->title, QStringLiteral("Renombrado"));
  EXPECT_EQ(group->columnIndex, 2);
  EXPECT_EQ(group->positionInColumn, 0);
  // The server's copy keeps what the server said.
  EXPECT_EQ(c->_serverGroups.find([&](const TaskGroup& g) { return g.id == id; })->columnIndex, 0);
}

// ---- Notes ----

class NoteEventsTest : public ControllerEntityEventsTest {
 public:
  [[nodiscard]] Json note(const char* id, const WorkflowItem& entry, const char* content,
                          const char* createdAt, bool agent = false) const {
    Json row = {{"id", id},
                {"ownerId", userId.toStdString()},
                {"authorUserId", otherUserId.toStdString()},
                {"author", {{"name", "Beto"}, {"email", "beto@example.com"}}},
                {"resourceType", entry.workflowType.toStdString()},
                {"resourceId", entry.id.toStdString()},
                {"content", content},
                {"createdAt", createdAt}};
    if (agent) row["creationOrigin"] = {{"kind", "agent"}, {"channel", "chat"}};
    return row;
  }
  static const WorkflowItem* entryOf(const DravelController& c, const WorkflowItem& entry) {
    return c.workflowItems.find([&](const WorkflowItem& i) { return i.id == entry.id; });
  }
};

TEST_F(NoteEventsTest, ANewNoteBecomesTheEntrysPreviewAndAnOlderOneDoesNot) {
  auto c = signedIn();
  ASSERT_FALSE(c->workflowItems.empty());
  const WorkflowItem entry = c->workflowItems[0];
  using Remote = DravelController::Remote;

  EXPECT_EQ(c->_applyRemoteEvent(event(QStringLiteral("note:created"),
                                       note("n-1", entry, "Primera", "2030-01-01T00:00:00.000Z"))),
            Remote::ignored);
  const auto* shown = entryOf(*c, entry);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->noteText, QStringLiteral("Primera"));
  EXPECT_EQ(shown->noteAuthor, QStringLiteral("Beto"));
  EXPECT_EQ(shown->noteCreatedAt, QStringLiteral("2030-01-01T00:00:00.000Z"));
  EXPECT_EQ(c->latestNote(entry.workflowType, entry.id)->id, QStringLiteral("n-1"));

  // An older note is neither the latest nor the preview.
  static_cast<void>(c->_applyRemoteEvent(
      event(QStringLiteral("note:created"), note("n-0", entry, "Anterior", "2029-01-01T00:00:00.000Z"))));
  EXPECT_EQ(entryOf(*c, entry)->noteText, QStringLiteral("Primera"));
  EXPECT_EQ(c->latestNote(entry.workflowType, entry.id)->id, QStringLiteral("n-1"));

  // An assistant's newer note names no author and is marked for its effect.
  static_cast<void>(
      c->_applyRemoteEvent(event(QStringLiteral("note:created"),
                                 note("n-2", entry, "Del asistente", "2031-01-01T00:00:00.000Z", true))));
  shown = entryOf(*c, entry);
  EXPECT_EQ(shown->noteText, QStringLiteral("Del asistente"));
  EXPECT_FALSE(shown->noteAuthor);
  EXPECT_EQ(shown->noteOriginKind, QStringLiteral("agent"));
  EXPECT_EQ(c->_aiEffects->take(AiEffectRegistry::notePreviewKey(entry.workflowType, entry.id)),
            AiEffectKind::note);
  EXPECT_EQ(c->_aiEffects->take(AiEffectRegistry::focusNoteKey(entry.workflowType, entry.id)),
            AiEffectKind::note);
}

TEST_F(NoteEventsTest, ANoteWithoutAWorkflowEntryIsKeptAsTheLatestAndItsEffectWaits) {
  auto c = signedIn();
  WorkflowItem elsewhere;
  elsewhere.workflowType = QStringLiteral("task");
  elsewhere.id = QStringLiteral("tarea-fuera-del-flujo");
  ASSERT_FALSE(entryOf(*c, elsewhere));
  const int before = notifications;
  const auto before_items = c->workflowItems;

  static_cast<void>(c->_applyRemoteEvent(event(
      QStringLiteral("note:created"), note("n-9", elsewhere, "Sin fila", "2031-01-01T00:00:00.000Z", true))));
  EXPECT_EQ(c->latestNote(elsewhere.workflowType, elsewhere.id)->id, QStringLiteral("n-9"));
  EXPECT_GT(notifications, before);
  EXPECT_TRUE(c->workflowItems.sameAs(before_items));
  const QString previewKey = AiEffectRegistry::notePreviewKey(elsewhere.workflowType, elsewhere.id);
  EXPECT_FALSE(c->_aiEffects->take(previewKey));
  // Once the row shows the note, the waiting effect plays.
  EXPECT_TRUE(c->_aiEffects->markIfDeferred(previewKey, QStringLiteral("2031-01-01T00:00:00.000Z")));
}

// ---- Shares over the link ----

TEST_F(ControllerEntityEventsTest, AShareEventOverTheLinkIsServedByOneRefresh) {
  struct Case {
    const char* name;
    Json data;
  };
  const Case cases[] = {
      {"a share record changed", Json{{"id", "share-1"}}},
      {"the user's own access move", Json::object()},
  };
  for (const auto& [name, data] : cases) {
    SCOPED_TRACE(name);
    auto controller = linked();
    // Inside the window of the user's own access change.
    controller->_accessMoveUntil = clock.nowMs() + 8000;
    const int loads = loadsOfTasks();
    publish(QStringLiteral("share:updated"), data);
    expectOneRefreshAfter(*controller, 800);
    EXPECT_EQ(loadsOfTasks(), loads + 1);
    await(controller->logout());
  }
}

// Another person's access change drops every record the user does not own
// and the sprints left without a group, then reads the shares again.
TEST_F(ControllerEntityEventsTest, AForeignShareRevocationDropsEveryRecordTheUserDoesNotOwn) {
  auto c = linked();
  const QString beto = otherUserId;
  Json foreignGroup = c->_serverGroups[0].toJson();
  foreignGroup["id"] = "group-de-beto";
  foreignGroup["userId"] = beto.toStdString();
  Json foreignSprint = c->sprints[0].toJson();
  foreignSprint["id"] = "sprint-de-beto";
  foreignSprint["groupId"] = "group-de-beto";
  ASSERT_EQ(c->_mergeGroupJson(foreignGroup), DravelController::Merge::added);
  ASSERT_EQ(c->_mergeSprintJson(foreignSprint), DravelController::Merge::added);
  TaskDocument document = c->documents[0];
  document.id = QStringLiteral("doc-de-beto");
  document.userId = beto;
  c->documents = c->documents.appended(document);
  CalendarItem item = c->calendarItems[0];
  item.id = QStringLiteral("cita-de-beto");
  item.userId = beto;
  c->calendarItems = c->calendarItems.appended(item);
  WorkflowItem entry;
  entry.workflowType = QStringLiteral("group");
  entry.id = QStringLiteral("group-de-beto");
  c->workflowItems = c->workflowItems.appended(entry);
  c->decks = RowList<FlashcardDeck>::of({FlashcardDeck{}});
  const auto own = [&] {
    return std::tuple(c->tasks.size(), c->groups.size() - 1, c->sprints.size() - 1, c->documents.size() - 1,
                      c->calendarItems.size() - 1, c->workflowItems.size() - 1);
  };
  const auto kept = own();
  const int shareLoads = server.requestsTo("GET", QStringLiteral("/api/shares")).size();

  publish(QStringLiteral("share:revoked"), Json{{"id", "share-1"}});
  EXPECT_TRUE(c->_accessChanged);
  EXPECT_FALSE(c->groups.find([](const TaskGroup& g) { return g.id == "group-de-beto"; }));
  EXPECT_FALSE(c->_serverGroups.find([](const TaskGroup& g) { return g.id == "group-de-beto"; }));
  EXPECT_FALSE(c->sprints.find([](const Sprint& s) { return s.id == "sprint-de-beto"; }));
  EXPECT_FALSE(c->documents.find([](const TaskDocument& d) { return d.id == "doc-de-beto"; }));
  EXPECT_FALSE(c->calendarItems.find([](const CalendarItem& i) { return i.id == "cita-de-beto"; }));
  EXPECT_FALSE(c->workflowItems.find([](const WorkflowItem& i) { return i.id == "group-de-beto"; }));
  EXPECT_TRUE(c->decks.empty());
  // One less of each kind than before: the user's own records stay.
  const auto after = std::tuple(c->tasks.size(), c->groups.size(), c->sprints.size(), c->documents.size(),
                                c->calendarItems.size(), c->workflowItems.size());
  EXPECT_EQ(after, kept);
  EXPECT_TRUE(
      waitUntil([&] { return server.requestsTo("GET", QStringLiteral("/api/shares")).size() > shareLoads; }));
  expectOneRefreshAfter(*c, 800);
}

}  // namespace
}  // namespace dravel::test
