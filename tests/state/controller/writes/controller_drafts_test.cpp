// Entity form drafts over the real encrypted store and keyring, signed in at
// the local workspace server.
#include <gtest/gtest.h>

#include "tests/state/controller/demo_controller.h"
#include "tests/state/controller/scripted_store_fixture.h"

namespace dravel {
namespace {

const QString kSaveFailed = QStringLiteral("No se pudo guardar el borrador local.");

class DraftsTest : public test::ScriptedStoreTest {
 protected:
  [[nodiscard]] QString groupId() const { return userId + QStringLiteral("-group-0"); }
  [[nodiscard]] std::optional<Json> record() {
    return test::await(store->read(scope(), QStringLiteral("entity-form-drafts")));
  }
  static Json draft(const Json& fields, const Json& base) { return Json{{"fields", fields}, {"base", base}}; }
};

TEST_F(DraftsTest, ASavedDraftIsReadAtOnceAndAfterARestart) {
  auto controller = start();
  const Json fields = {{"title", "Plan de viaje"}, {"color", "#ff0000"}};
  const Json base = {{"title", "Plan"}};
  // The read is queued behind the save, so it sees it.
  auto saving = controller->saveEntityFormDraft(QStringLiteral("group"), groupId(), fields, base);
  auto reading = controller->getEntityFormDraft(QStringLiteral("group"), groupId());
  EXPECT_TRUE(test::await(std::move(saving)));
  EXPECT_EQ(test::await(std::move(reading)), draft(fields, base));

  const auto stored = record();
  ASSERT_TRUE(stored);
  EXPECT_EQ((*stored)["drafts"][(QStringLiteral("group:") + groupId()).toStdString()], draft(fields, base));

  controller.reset();
  auto restarted = start();
  EXPECT_EQ(test::await(restarted->getEntityFormDraft(QStringLiteral("group"), groupId())),
            draft(fields, base));
  EXPECT_FALSE(restarted->entityDraftError);
}

TEST_F(DraftsTest, AFailedWriteKeepsTheDraftInMemoryForTheRun) {
  auto controller = start();
  const QString task = taskId(1);
  scripted->failWrites = true;
  const Json fields = {{"dueDate", "2026-05-01"}};
  EXPECT_FALSE(
      test::await(controller->saveEntityFormDraft(QStringLiteral("task-date"), task, fields, std::nullopt)));
  EXPECT_EQ(controller->entityDraftError, kSaveFailed);
  EXPECT_EQ(controller->error, kSaveFailed);
  EXPECT_EQ(test::await(controller->getEntityFormDraft(QStringLiteral("task-date"), task)),
            draft(fields, nullptr));
  EXPECT_FALSE(controller->entityDraftError) << "a read clears the last draft error";

  scripted->failWrites = false;
  const Json later = {{"dueDate", "2026-05-02"}};
  EXPECT_TRUE(
      test::await(controller->saveEntityFormDraft(QStringLiteral("task-date"), task, later, std::nullopt)));
  EXPECT_TRUE(controller->_entityDraftCache.empty());
  EXPECT_EQ(test::await(controller->getEntityFormDraft(QStringLiteral("task-date"), task)),
            draft(later, nullptr));
}

TEST_F(DraftsTest, CompareAndSaveWritesOnlyOverTheExpectedDraft) {
  auto controller = start();
  const QString task = taskId(2);
  const Json base = {{"calendarDurationMinutes", 30}};
  const Json first = {{"dueTime", "09:00"}};
  const Json second = {{"dueTime", "10:00"}};
  EXPECT_TRUE(test::await(controller->compareAndSaveEntityFormDraft(task, base, std::nullopt, first)))
      << "nothing stored, nothing expected";
  EXPECT_FALSE(test::await(controller->compareAndSaveEntityFormDraft(task, base, std::nullopt, second)))
      << "a draft is stored now";
  EXPECT_FALSE(
      test::await(controller->compareAndSaveEntityFormDraft(task, base, draft(second, base), second)))
      << "a stale expectation";
  EXPECT_TRUE(test::await(controller->compareAndSaveEntityFormDraft(task, base, draft(first, base), second)));
  EXPECT_EQ(test::await(controller->getEntityFormDraft(QStringLiteral("task-schedule"), task)),
            draft(second, base));
  EXPECT_FALSE(controller->entityDraftError);

  scripted->failWrites = true;
  const auto errorBefore = controller->error;
  EXPECT_FALSE(
      test::await(controller->compareAndSaveEntityFormDraft(task, base, draft(second, base), first)));
  EXPECT_EQ(controller->entityDraftError, kSaveFailed);
  EXPECT_EQ(controller->error, errorBefore) << "only the draft error";
  EXPECT_TRUE(controller->_entityDraftCache.empty()) << "no memory copy";
}

TEST_F(DraftsTest, ADraftTheUserMayNoLongerEditIsNotHandedOut) {
  auto controller = start();
  const QString task = taskId(3);
  ASSERT_TRUE(test::await(controller->saveEntityFormDraft(QStringLiteral("task-recurrence"), task,
                                                          Json{{"interval", 2}}, std::nullopt)));
  ASSERT_TRUE(test::await(controller->saveEntityFormDraft(QStringLiteral("group"), groupId(),
                                                          Json{{"title", "x"}}, std::nullopt)));
  controller->_taskCapabilities[task]["canEdit"] = false;
  controller->_revokedGroupIds.insert(groupId());
  EXPECT_EQ(test::await(controller->getEntityFormDraft(QStringLiteral("task-recurrence"), task)),
            std::nullopt);
  EXPECT_EQ(test::await(controller->getEntityFormDraft(QStringLiteral("group"), groupId())), std::nullopt);
  EXPECT_FALSE(test::await(controller->saveEntityFormDraft(QStringLiteral("task-recurrence"), task,
                                                           Json{{"interval", 3}}, std::nullopt)));
  EXPECT_FALSE(test::await(controller->discardEntityFormDraft(QStringLiteral("group"), groupId())));
  EXPECT_FALSE(controller->entityDraftError) << "refusals carry no message";
  EXPECT_TRUE(record()->at("drafts").contains((QStringLiteral("group:") + groupId()).toStdString()));

  controller->_revokedGroupIds.clear();
  controller->_accessChanged = true;
  EXPECT_EQ(test::await(controller->getEntityFormDraft(QStringLiteral("group"), groupId())), std::nullopt);
}

TEST_F(DraftsTest, KindsAndContextsThatGiveAccess) {
  auto controller = start();
  const QString g = groupId();
  const std::vector<std::tuple<QString, QString, bool>> cases = {
      {"group", "create", true},
      {"document", "create", true},
      {"sprint", "create", false},
      {"group", "create:column:3", true},
      {"group", "create:column:tres", false},
      {"document", "create:column:3", false},
      {"group", "create:relative:" + g + ":right", true},
      {"group", "create:relative:" + g + ":below", true},
      {"group", "create:relative:" + g + ":up", false},
      {"group", "create:relative::right", false},
      {"group", "create:relative:missing:right", false},
      {"document", "create:group:" + g, true},
      {"document", "create:group:missing", false},
      {"sprint", "create:" + g, true},
      {"sprint", "create:missing", false},
      {"task-tags", taskId(1), true},
      {"task-assignees", taskId(1), true},
      {"task-date", "missing", false},
      {"notes", g, false},
      {"group", "", false},
  };
  for (const auto& [kind, context, expected] : cases)
    EXPECT_EQ(controller->_entityDraftAccess(kind, context), expected)
        << kind.toStdString() << " " << context.toStdString();
  EXPECT_EQ(test::await(controller->getEntityFormDraft(QStringLiteral("notes"), g)), std::nullopt);
  EXPECT_FALSE(controller->entityDraftError);
}

TEST_F(DraftsTest, DiscardAndTheAcknowledgedClear) {
  auto controller = start();
  const QString task = taskId(4);
  const Json sent = draft(Json{{"tagIds", {"a"}}}, Json{{"tagIds", Json::array()}});
  ASSERT_TRUE(test::await(
      controller->saveEntityFormDraft(QStringLiteral("task-tags"), task, sent["fields"], sent["base"])));
  // The user kept typing after the write was queued: the draft stays.
  test::await(controller->_clearAcknowledgedEntityDraft(
      QStringLiteral("task-tags"), task, draft(Json{{"tagIds", {"b"}}}, sent["base"]), controller->epoch));
  EXPECT_EQ(test::await(controller->getEntityFormDraft(QStringLiteral("task-tags"), task)), sent);
  test::await(
      controller->_clearAcknowledgedEntityDraft(QStringLiteral("task-tags"), task, sent, controller->epoch));
  EXPECT_EQ(test::await(controller->getEntityFormDraft(QStringLiteral("task-tags"), task)), std::nullopt);

  ASSERT_TRUE(test::await(
      controller->saveEntityFormDraft(QStringLiteral("group"), groupId(), Json{{"t", 1}}, std::nullopt)));
  EXPECT_TRUE(test::await(controller->discardEntityFormDraft(QStringLiteral("group"), groupId())));
  EXPECT_EQ(test::await(controller->getEntityFormDraft(QStringLiteral("group"), groupId())), std::nullopt);
  EXPECT_EQ(record()->at("drafts"), Json::object());

  scripted->failWrites = true;
  EXPECT_FALSE(test::await(controller->discardEntityFormDraft(QStringLiteral("group"), groupId())));
  EXPECT_EQ(controller->entityDraftError, QStringLiteral("No se pudo descartar el borrador local."));
}

TEST_F(DraftsTest, AnotherSessionSeesNothingAndGetsNoMessage) {
  auto controller = start();
  ASSERT_TRUE(test::await(
      controller->saveEntityFormDraft(QStringLiteral("group"), groupId(), Json{{"t", 1}}, std::nullopt)));
  // The session moves on while the read waits behind a save.
  auto saving =
      controller->saveEntityFormDraft(QStringLiteral("group"), groupId(), Json{{"t", 2}}, std::nullopt);
  auto reading = controller->getEntityFormDraft(QStringLiteral("group"), groupId());
  ++controller->epoch;
  EXPECT_FALSE(test::await(std::move(saving)));
  EXPECT_EQ(test::await(std::move(reading)), std::nullopt);
  EXPECT_FALSE(controller->entityDraftError);
  // The save still landed in the account it was made for.
  EXPECT_EQ(record()->at("drafts").at((QStringLiteral("group:") + groupId()).toStdString()),
            draft(Json{{"t", 2}}, nullptr));
}

TEST(DemoDraftsTest, DraftsLiveInMemoryPerUser) {
  ManualClock clock;
  auto controller = test::demoController(clock, QStringLiteral("u1"));
  EXPECT_TRUE(test::await(controller->saveEntityFormDraft(QStringLiteral("group"), QStringLiteral("create"),
                                                          Json{{"title", "Nuevo"}}, std::nullopt)));
  EXPECT_EQ(test::await(controller->getEntityFormDraft(QStringLiteral("group"), QStringLiteral("create"))),
            (Json{{"fields", {{"title", "Nuevo"}}}, {"base", nullptr}}));
  controller->user =
      DravelUser{QStringLiteral("u2"), QStringLiteral("Dos"), QStringLiteral("u2@example.com")};
  controller->epoch = 2;
  EXPECT_EQ(test::await(controller->getEntityFormDraft(QStringLiteral("group"), QStringLiteral("create"))),
            std::nullopt);
}

}  // namespace
}  // namespace dravel
