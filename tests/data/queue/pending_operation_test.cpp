#include "app/data/queue/pending_operation.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <string>
#include <vector>

#include "app/models/base/errors.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

PendingOperation fullAction() {
  PendingOperation op;
  op.id = QStringLiteral("0123456789abcdef0123456789abcdef");
  op.resourceId = QStringLiteral("create-task");
  op.kind = PendingKind::action;
  op.patch = Json::parse(R"({"title":"Nueva","estimate":7.0})");
  op.base = Json::parse(R"({"path":"/api/tasks","method":"POST"})");
  op.formDrafts = Json::parse(R"({"task-date":{"fields":{"dueDate":"2024-05-01"},"base":{"dueDate":null}}})");
  op.phase = PendingPhase::uncertain;
  op.payloadHash = QStringLiteral("n4bQgYhMfWWaL+qgxVrQFaO/TxsrC4Is0V1sFbDwCgg=");
  op.attempts = 3;
  op.nextAttemptAt = 1'700'000'008'000;
  op.parkCode = QStringLiteral("http-500");
  return op;
}

TEST(PendingOperationJson, WritesTheCoreKeysAndOnlyTheSetOptionalOnes) {
  PendingOperation op;
  op.id = QStringLiteral("a1");
  op.resourceId = QStringLiteral("task-1");
  op.patch = Json::parse(R"({"title":"Nuevo","estimate":2})");
  op.base = Json::parse(R"({"title":"Viejo","estimate":2.0})");
  EXPECT_EQ(json::compact(op.toJson()),
            R"({"id":"a1","resourceId":"task-1","kind":"task","patch":{"title":"Nuevo","estimate":2},)"
            R"("base":{"title":"Viejo","estimate":2.0},"phase":"queued"})");

  EXPECT_EQ(json::compact(fullAction().toJson()),
            R"({"id":"0123456789abcdef0123456789abcdef","resourceId":"create-task","kind":"action",)"
            R"("patch":{"title":"Nueva","estimate":7.0},"base":{"path":"/api/tasks","method":"POST"},)"
            R"("phase":"uncertain","payloadHash":"n4bQgYhMfWWaL+qgxVrQFaO/TxsrC4Is0V1sFbDwCgg=",)"
            R"("formDrafts":{"task-date":{"fields":{"dueDate":"2024-05-01"},"base":{"dueDate":null}}},)"
            R"("attempts":3,"nextAttemptAt":1700000008000,"parkCode":"http-500"})");
}

TEST(PendingOperationJson, ReadsBackWhatItWrites) {
  const PendingOperation op = fullAction();
  EXPECT_EQ(PendingOperation::fromJson(op.toJson()), op);
  EXPECT_EQ(json::compact(PendingOperation::fromJson(op.toJson()).toJson()), json::compact(op.toJson()));

  for (const auto phase : {PendingPhase::queued, PendingPhase::sending, PendingPhase::uncertain,
                           PendingPhase::conflict, PendingPhase::denied, PendingPhase::parked}) {
    for (const auto kind : {PendingKind::task, PendingKind::document, PendingKind::action}) {
      const PendingOperation changed = op.copy({.phase = phase});
      PendingOperation other = changed;
      other.kind = kind;
      EXPECT_EQ(PendingOperation::fromJson(other.toJson()), other);
    }
  }
}

TEST(PendingOperationJson, TakesRetryFieldsAndDraftsOnlyOfTheirType) {
  const Json row =
      Json::parse(R"({"id":"a","resourceId":"t","kind":"task","patch":{},"base":{},"phase":"queued",)"
                  R"("formDrafts":["task-date"],"attempts":"3","nextAttemptAt":1.5})");
  const PendingOperation op = PendingOperation::fromJson(row);
  EXPECT_EQ(op.attempts, 0);
  EXPECT_FALSE(op.nextAttemptAt.has_value());
  EXPECT_FALSE(op.formDrafts.has_value());

  EXPECT_EQ(PendingOperation::fromJson(Json::parse(R"({"id":"a","resourceId":"t","kind":"task","patch":{},)"
                                                   R"("base":{},"phase":"queued","attempts":4.0})"))
                .attempts,
            0);
  EXPECT_EQ(PendingOperation::fromJson(Json::parse(R"({"id":"a","resourceId":"t","kind":"task","patch":{},)"
                                                   R"("base":{},"phase":"queued","attempts":4})"))
                .attempts,
            4);
}

TEST(PendingOperationJson, RefusesRowsWhoseCoreIsMalformed) {
  const std::string valid =
      R"({"id":"a","resourceId":"t","kind":"task","patch":{},"base":{},"phase":"queued"})";
  struct Case {
    const char* key;
    Json value;  // null removes the key
  };
  const std::vector<Case> cases = {
      {"id", Json()},
      {"id", 7},
      {"resourceId", Json()},
      {"resourceId", Json::array()},
      {"kind", "Task"},
      {"kind", "other"},
      {"kind", 0},
      {"phase", "waiting"},
      {"phase", Json()},
      {"patch", Json::array()},
      {"patch", "{}"},
      {"base", Json()},
      {"base", 1},
      {"payloadHash", 5},
      {"parkCode", true},
  };
  for (const Case& c : cases) {
    Json row = Json::parse(valid);
    if (c.value.is_null()) {
      row.erase(c.key);
    } else {
      row[c.key] = c.value;
    }
    EXPECT_THROW(static_cast<void>(PendingOperation::fromJson(row)), FormatError) << json::compact(row);
  }
  EXPECT_THROW(static_cast<void>(PendingOperation::fromJson(Json::array())), FormatError);
}

TEST(PendingOperationCopy, KeepsWhatIsNotGivenAndClearRetryWins) {
  const PendingOperation op = fullAction();
  const PendingOperation moved =
      op.copy({.phase = PendingPhase::parked, .resourceId = QStringLiteral("create-group")});
  EXPECT_EQ(moved.phase, PendingPhase::parked);
  EXPECT_EQ(moved.resourceId, QStringLiteral("create-group"));
  EXPECT_EQ(moved.id, op.id);
  EXPECT_EQ(moved.kind, op.kind);
  EXPECT_EQ(moved.payloadHash, op.payloadHash);
  EXPECT_EQ(moved.patch, op.patch);
  EXPECT_EQ(moved.base, op.base);
  EXPECT_EQ(moved.formDrafts, op.formDrafts);
  EXPECT_EQ(moved.attempts, 3);
  EXPECT_EQ(moved.nextAttemptAt, op.nextAttemptAt);
  EXPECT_EQ(moved.parkCode, op.parkCode);

  const PendingOperation cleared = op.copy({.attempts = 5,
                                            .clearRetry = true,
                                            .nextAttemptAt = 9,
                                            .parkCode = QStringLiteral("ack"),
                                            .patch = Json::parse(R"({"title":"Otra"})")});
  EXPECT_EQ(cleared.attempts, 0);
  EXPECT_FALSE(cleared.nextAttemptAt.has_value());
  EXPECT_FALSE(cleared.parkCode.has_value());
  EXPECT_EQ(cleared.patch, Json::parse(R"({"title":"Otra"})"));
  EXPECT_EQ(cleared.phase, op.phase);
}

TEST(PendingOperationId, IsThirtyTwoLowercaseHexDigitsFreshEachTime) {
  const QRegularExpression form(QStringLiteral("^[0-9a-f]{32}$"));
  const QString first = newPendingOperationId();
  const QString second = newPendingOperationId();
  EXPECT_TRUE(form.match(first).hasMatch()) << first.toStdString();
  EXPECT_TRUE(form.match(second).hasMatch()) << second.toStdString();
  EXPECT_NE(first, second);
}

}  // namespace
}  // namespace dravel
