// The demo repository's shares, notes, tags, flashcards, workflow list and settings.
#include <gtest/gtest.h>

#include "tests/data/demo/fixture_repository_test_support.h"

namespace dravel::test {
namespace {

const QString kNow = QString::fromLatin1(kTestNow);

QStringList texts(std::initializer_list<const char*> items) {
  QStringList list;
  for (const char* item : items) list.push_back(QString::fromUtf8(item));
  return list;
}

class FixtureSharesTest : public FixtureRepositoryTest {
 protected:
  [[nodiscard]] ShareInvitation received(const char* id) {
    return *byId(repo.fixtureReceivedShares(), QString::fromLatin1(id));
  }
  Json invite(const char* email) {
    return Json{{"resourceType", "group"}, {"resourceId", "group-1"}, {"granteeEmail", email}};
  }
};

// ---------------------------------------------------------------- received invitations

TEST_F(FixtureSharesTest, AcceptingTheSecondInvitationAddsItsGroup) {
  share("POST", QStringLiteral("/api/shares/share-2/respond"), Json{{"decision", "accept"}});
  const ShareInvitation accepted = received("share-2");
  EXPECT_EQ(accepted.status, QStringLiteral("active"));
  EXPECT_EQ(accepted.granteeUserId, QStringLiteral("demo-user"));
  EXPECT_EQ(accepted.role, QStringLiteral("viewer"));
  EXPECT_EQ(idsOf(repo.fixtureReceivedShares()), texts({"share-1", "share-2"}));

  const Workspace w = load();
  EXPECT_EQ(idsOf(w.groups), texts({"group-1", "group-2", "group-shared-1", "group-shared-2"}));
  EXPECT_EQ(w.groups.back(), fixture::sharedGroup2());
  const TaskGroup& group = w.groups.back();
  EXPECT_EQ(group.userId, QString::fromLatin1(fixture::kCollaborator2Id));
  EXPECT_EQ(group.title, QStringLiteral("Rediseño del sitio web"));
  EXPECT_EQ(group.color, QStringLiteral("#3b82f6"));
  EXPECT_EQ(group.status, QStringLiteral("pending"));
  EXPECT_EQ(group.columnIndex, 0);
  EXPECT_EQ(group.positionInColumn, 1);
  EXPECT_TRUE(group.sharedWithMe);
  EXPECT_EQ(group.sharedVia, QStringLiteral("group"));
  EXPECT_EQ(group.owner->id, QString::fromLatin1(fixture::kCollaborator2Id));

  expectRefused(
      [&] {
        share("POST", QStringLiteral("/api/shares/share-2/respond"), Json{{"decision", "accept"}});
      },
      QStringLiteral("La invitación ya no está pendiente"), 409);
  EXPECT_EQ(load().groups.size(), 4u);
}

TEST_F(FixtureSharesTest, DecliningAddsNoGroup) {
  share("POST", QStringLiteral("/api/shares/share-2/respond"), Json{{"decision", "decline"}});
  const ShareInvitation declined = received("share-2");
  EXPECT_EQ(declined.status, QStringLiteral("declined"));
  EXPECT_FALSE(declined.granteeUserId);
  EXPECT_EQ(load().groups.size(), 3u);
}

TEST_F(FixtureSharesTest, OnlyPendingInvitationsCanBeAnswered) {
  for (const char* path : {"/api/shares/share-1/respond", "/api/shares/share-404/respond"}) {
    SCOPED_TRACE(path);
    expectRefused(
        [&] {
          share("POST", QString::fromLatin1(path), Json{{"decision", "accept"}});
        },
        QStringLiteral("La invitación ya no está pendiente"), 409);
  }
  EXPECT_EQ(received("share-1").status, QStringLiteral("active"));
}

// ---------------------------------------------------------------- owned invitations

TEST_F(FixtureSharesTest, CreatedInvitationsAreNumberedFromThree) {
  Json body = invite("  Ana.Lopez@Example.COM ");
  body["viewOwnTasksOnly"] = true;
  body["editOwnTasksOnly"] = "true";
  share("POST", QStringLiteral("/api/shares"), body);
  share("POST", QStringLiteral("/api/shares"),
        Json{{"resourceType", "sprint"},
             {"resourceId", "sprint-1"},
             {"granteeEmail", "ana.lopez@example.com"},
             {"role", "editor"}});
  const std::vector<ShareInvitation> owned = repo.fixtureOwnedShares();
  ASSERT_EQ(owned.size(), 2u);
  ShareInvitation expected;
  expected.id = QStringLiteral("share-3");
  expected.ownerId = QStringLiteral("demo-user");
  expected.granteeEmail = QStringLiteral("ana.lopez@example.com");
  expected.resourceType = QStringLiteral("group");
  expected.resourceId = QStringLiteral("group-1");
  expected.status = QStringLiteral("pending");
  expected.role = QStringLiteral("viewer");
  expected.viewOwnTasksOnly = true;
  expected.editOwnTasksOnly = false;
  EXPECT_EQ(owned[0], expected);
  // The same grantee may be invited twice.
  EXPECT_EQ(owned[1].id, QStringLiteral("share-4"));
  EXPECT_EQ(owned[1].role, QStringLiteral("editor"));
  EXPECT_EQ(owned[1].resourceType, QStringLiteral("sprint"));
  EXPECT_EQ(repo.fixtureReceivedShares().size(), 2u);
}

TEST_F(FixtureSharesTest, CreateWithoutARequiredTextFailsButUsesItsNumber) {
  const std::vector<Json> bodies{
      Json{{"resourceType", "group"}, {"resourceId", "group-1"}},
      Json{{"granteeEmail", "a@example.com"}, {"resourceId", "group-1"}},
      Json{{"granteeEmail", "a@example.com"}, {"resourceType", "group"}, {"resourceId", 5}},
  };
  for (const Json& body : bodies) {
    SCOPED_TRACE(json::compact(body));
    EXPECT_THROW(share("POST", QStringLiteral("/api/shares"), body), DravelException);
  }
  EXPECT_TRUE(repo.fixtureOwnedShares().empty());
  share("POST", QStringLiteral("/api/shares"), invite("b@example.com"));
  EXPECT_EQ(repo.fixtureOwnedShares()[0].id, QStringLiteral("share-6"));
}

TEST_F(FixtureSharesTest, UpdateAndRevokeAnOwnedInvitation) {
  share("POST", QStringLiteral("/api/shares"), invite("c@example.com"));
  share("PUT", QStringLiteral("/api/shares/share-3"),
        Json{{"role", "editor"},
             {"viewOwnTasksOnly", true},
             {"editOwnTasksOnly", nullptr},
             {"status", "active"}});
  ShareInvitation updated = repo.fixtureOwnedShares()[0];
  EXPECT_EQ(updated.role, QStringLiteral("editor"));
  EXPECT_TRUE(updated.viewOwnTasksOnly);
  EXPECT_FALSE(updated.editOwnTasksOnly);
  EXPECT_EQ(updated.status, QStringLiteral("pending"));
  EXPECT_EQ(updated.granteeEmail, QStringLiteral("c@example.com"));

  share("PUT", QStringLiteral("/api/shares/share-3"), Json{{"role", nullptr}, {"viewOwnTasksOnly", false}});
  updated = repo.fixtureOwnedShares()[0];
  EXPECT_EQ(updated.role, QStringLiteral("editor"));
  EXPECT_FALSE(updated.viewOwnTasksOnly);

  // Another method on an owned invitation changes nothing.
  share("PATCH", QStringLiteral("/api/shares/share-3"), Json{{"role", "viewer"}});
  EXPECT_EQ(repo.fixtureOwnedShares()[0].role, QStringLiteral("editor"));

  share("DELETE", QStringLiteral("/api/shares/share-3"));
  EXPECT_TRUE(repo.fixtureOwnedShares().empty());
}

TEST_F(FixtureSharesTest, ReceivedInvitationsAreNotOwnedOnes) {
  for (const char* method : {"PUT", "DELETE"}) {
    for (const char* path : {"/api/shares/share-1", "/api/shares/share-404"}) {
      SCOPED_TRACE(std::string(method) + " " + path);
      expectRefused(
          [&] {
            share(method, QString::fromLatin1(path), Json{{"role", "viewer"}});
          },
          QStringLiteral("Share not found"), 404);
    }
  }
  EXPECT_EQ(received("share-1").role, QStringLiteral("editor"));
}

// ---------------------------------------------------------------- notes

TEST_F(FixtureSharesTest, NotesAreAddedAfterTheOlderOnesAndNumberedFromOne) {
  repo.addFixtureNote(QStringLiteral("group"), QStringLiteral("group-shared-1"),
                      QStringLiteral("  <b>sin tocar</b> "));
  clock.advance(5);
  repo.addFixtureNote(QStringLiteral("group"), QStringLiteral("group-shared-1"), QStringLiteral("otra"));
  const std::vector<WorkflowNote> notes =
      repo.fixtureNotes(QStringLiteral("group"), QStringLiteral("group-shared-1"));
  EXPECT_EQ(idsOf(notes), texts({"demo-note-shared-1", "demo-note-1", "demo-note-2"}));
  const WorkflowNote& note = notes[1];
  EXPECT_EQ(note.authorUserId, QStringLiteral("demo-user"));
  EXPECT_EQ(note.authorName, QStringLiteral("Olmar"));
  EXPECT_FALSE(note.authorEmail);
  EXPECT_EQ(note.content, QStringLiteral("  <b>sin tocar</b> "));
  EXPECT_EQ(note.createdAt, kNow);
  EXPECT_EQ(note.updatedAt, kNow);
  EXPECT_EQ(note.originKind, QStringLiteral("human"));
  EXPECT_FALSE(note.originChannel);
  EXPECT_EQ(notes[2].createdAt, formatIso8601UtcMs(clock.nowMs()));
}

TEST_F(FixtureSharesTest, AnyNoteCanBeDeleted) {
  repo.deleteFixtureNote(QStringLiteral("no-such-note"));
  EXPECT_EQ(repo.fixtureAllNotes().size(), 5u);
  repo.deleteFixtureNote(QStringLiteral("demo-note-shared-1"));
  EXPECT_EQ(idsOf(repo.fixtureAllNotes()),
            texts({"note-task", "note-document", "note-sprint", "note-group"}));
  // The number of a deleted note is not given again.
  repo.addFixtureNote(QStringLiteral("task"), QStringLiteral("task-1"), QStringLiteral("a"));
  repo.deleteFixtureNote(QStringLiteral("demo-note-1"));
  repo.addFixtureNote(QStringLiteral("task"), QStringLiteral("task-1"), QStringLiteral("b"));
  EXPECT_EQ(idsOf(repo.fixtureNotes(QStringLiteral("task"), QStringLiteral("task-1"))),
            texts({"demo-note-2"}));
}

// ---------------------------------------------------------------- tags

TEST_F(FixtureSharesTest, TagsCreatedFromATaskWaitUntilConsumed) {
  const FocusTag tag = repo.createFixtureTag(QStringLiteral("Urgente"), QStringLiteral("#ff0000"), "task-1");
  EXPECT_EQ(tag, (FocusTag{"tag-demo-3", "Urgente", "#ff0000", QStringLiteral("demo-user")}));
  EXPECT_EQ(load().tags.back(), tag);
  EXPECT_FALSE(repo.pendingFixtureTag(QStringLiteral("task-2")));
  EXPECT_EQ(repo.pendingFixtureTag(QStringLiteral("task-1")), tag);
  EXPECT_EQ(repo.pendingFixtureTag(QStringLiteral("task-1")), tag);

  // A second tag for the same task takes the first one's place.
  const FocusTag second = repo.createFixtureTag(QStringLiteral("Otra"), QStringLiteral("#00ff00"), "task-1");
  EXPECT_EQ(second.id, QStringLiteral("tag-demo-4"));
  EXPECT_EQ(repo.consumeFixtureTag(QStringLiteral("task-1")), second);
  EXPECT_FALSE(repo.pendingFixtureTag(QStringLiteral("task-1")));
  EXPECT_FALSE(repo.consumeFixtureTag(QStringLiteral("task-1")));
  EXPECT_EQ(idsOf(load().tags), texts({"tag-1", "tag-2", "tag-demo-3", "tag-demo-4"}));
  // The created tag is not put on the task here: the picker does that.
  EXPECT_EQ(storedTask(QStringLiteral("task-1")).tagIds, texts({"tag-1"}));

  // Waiting tags outlive a sign-out.
  (void)repo.createFixtureTag(QStringLiteral("Tarde"), QStringLiteral("#0000ff"), "task-2");
  await(repo.logout());
  EXPECT_TRUE(repo.pendingFixtureTag(QStringLiteral("task-2")));
  EXPECT_TRUE(repo.consumeFixtureTag(QStringLiteral("task-2")));
}

TEST_F(FixtureSharesTest, ReplacingTheCatalogueDropsRemovedTagsFromDocumentsOnly) {
  structure("PUT", QStringLiteral("/api/documents/doc-1"), Json{{"tagIds", {"tag-2", "tag-1", "tag-2"}}});
  structure("POST", QStringLiteral("/api/documents"), Json{{"title", "Sin etiquetas"}});
  const std::vector<FocusTag> catalogue{
      FocusTag{"tag-1", "Desarrollo web", "#000000", QStringLiteral("demo-user")}};
  repo.replaceFixtureTags(catalogue);
  const Workspace w = load();
  EXPECT_EQ(w.tags, catalogue);
  EXPECT_EQ(w.documents[0].tagIds, texts({"tag-1"}));
  EXPECT_EQ(w.documents[0].updatedAt, QString::fromLatin1(fixture::kSampleUpdatedAt));
  EXPECT_EQ(w.documents[1].tagIds, QStringList{});
  EXPECT_EQ(byId(w.tasks, QStringLiteral("task-2"))->tagIds, texts({"tag-2"}));

  repo.replaceFixtureTags({});
  EXPECT_TRUE(load().tags.empty());
  EXPECT_EQ(load().documents[0].tagIds, QStringList{});
}

TEST_F(FixtureSharesTest, CreatedTagIdsStayUniqueAfterTheCatalogueShrinks) {
  const FocusTag first = repo.createFixtureTag(QStringLiteral("A"), QStringLiteral("#111111"), "task-1");
  EXPECT_EQ(first.id, QStringLiteral("tag-demo-3"));
  // Two tags left, the second being tag-demo-3: the next by size would be tag-demo-3 again.
  std::vector<FocusTag> kept = load().tags;
  kept.erase(kept.begin());
  repo.replaceFixtureTags(kept);
  const FocusTag second = repo.createFixtureTag(QStringLiteral("B"), QStringLiteral("#222222"), "task-2");
  EXPECT_EQ(second.id, QStringLiteral("tag-demo-4"));
  EXPECT_EQ(idsOf(load().tags), texts({"tag-2", "tag-demo-3", "tag-demo-4"}));
}

// ---------------------------------------------------------------- flashcards

TEST_F(FixtureSharesTest, ReviewGradesSetWhenACardIsDue) {
  const FlashcardItem card = load().cards[0];
  struct Case {
    int grade;
    bool due;
    std::optional<QString> dueAt;
  };
  const std::vector<Case> cases{
      {3, false, QStringLiteral("2030-01-01T00:00:00.000Z")},
      {0, true, std::nullopt},
      {1, false, QStringLiteral("2030-01-01T00:00:00.000Z")},
      {4, false, QStringLiteral("2030-01-01T00:00:00.000Z")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grade);
    await(repo.reviewFlashcard(card, c.grade));
    const Workspace w = load();
    const FlashcardItem stored = w.cards[0];
    EXPECT_EQ(stored.due, c.due);
    EXPECT_EQ(stored.dueAt, c.dueAt);
    EXPECT_EQ(stored.revision, 0);
    EXPECT_EQ(stored.front, card.front);
    EXPECT_EQ(w.cards[1], byId(w.cards, QStringLiteral("card-2")).value());
    EXPECT_TRUE(w.cards[1].due);
  }
}

TEST_F(FixtureSharesTest, ReviewRefusals) {
  FlashcardItem missing = load().cards[0];
  missing.id = QStringLiteral("card-404");
  const std::vector<std::tuple<FlashcardItem, int, const char*, int>> cases{
      {load().cards[0], 5, "Calificación inválida.", 400},
      {load().cards[0], -1, "Calificación inválida.", 400},
      {missing, 5, "Calificación inválida.", 400},
      {missing, 2, "Tarjeta no encontrada.", 404},
  };
  for (const auto& [card, grade, message, status] : cases) {
    SCOPED_TRACE(grade);
    expectRefused([&] { await(repo.reviewFlashcard(card, grade)); }, QString::fromUtf8(message), status);
  }
  EXPECT_TRUE(load().cards[0].due);
}

TEST_F(FixtureSharesTest, ReplaceFlashcardsRefillsDecksCardsAndHiddenDecks) {
  FlashcardDeck deck{
      QStringLiteral("deck-9"), QStringLiteral("group-2"), QStringLiteral("Nuevo"), std::nullopt, 1, true};
  FlashcardItem card = load().cards[1];
  card.deckId = deck.id;
  card.due = false;
  repo.replaceFlashcards({deck}, {card}, {QStringLiteral("deck-1"), QStringLiteral("deck-9")});
  const Workspace w = load();
  EXPECT_EQ(w.decks, std::vector<FlashcardDeck>{deck});
  EXPECT_EQ(w.cards, std::vector<FlashcardItem>{card});
  EXPECT_EQ(w.hiddenDeckIds, (std::set<QString>{QStringLiteral("deck-1"), QStringLiteral("deck-9")}));
}

// ---------------------------------------------------------------- settings

TEST_F(FixtureSharesTest, SettingsMergeIntoTheSharedConfiguration) {
  await(repo.saveTheme(QStringLiteral("light")));
  await(repo.saveSharedConfig(Json{{"defaultView", "list"}}));
  Workspace w = load();
  EXPECT_EQ(w.settingsTheme, QStringLiteral("light"));
  EXPECT_EQ(json::compact(*w.settingsConfig),
            R"({"defaultView":"list","defaultCalendarViewMode":"calendar","urgencyDaysThreshold":7})");

  await(repo.saveSharedConfig(Json{{"weekStart", 1}, {"urgencyDaysThreshold", 3.5}}));
  w = load();
  EXPECT_EQ(
      json::compact(*w.settingsConfig),
      R"({"defaultView":"list","defaultCalendarViewMode":"calendar","urgencyDaysThreshold":3.5,"weekStart":1})");
}

}  // namespace
}  // namespace dravel::test
