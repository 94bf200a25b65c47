#include "app/models/records/task_signal.h"

#include <gtest/gtest.h>

#include "app/models/base/iso8601.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

Json signalRow(const Json& extra = Json::object()) {
  Json row = {{"id", "s1"}, {"taskId", "t1"}, {"kind", "needs_review"}};
  for (const auto& [key, value] : extra.items()) row[key] = value;
  return row;
}

TaskSignal parsed(const Json& extra = Json::object()) {
  auto signal = TaskSignal::tryParse(signalRow(extra));
  EXPECT_TRUE(signal) << extra.dump();
  return signal.value_or(TaskSignal{});
}

TEST(TaskSignalKind, WireValuesAndLabels) {
  struct Case {
    TaskSignalKind kind;
    const char* wire;
    const char* label;
    const char* shortLabel;
    TaskSignalGroup group;
  };
  const Case cases[] = {
      {TaskSignalKind::needsReview, "needs_review", "Te necesita · revisar", "Revisar",
       TaskSignalGroup::needsYou},
      {TaskSignalKind::waitingReply, "waiting_reply", "Te necesita · respuesta", "Responder",
       TaskSignalGroup::needsYou},
      {TaskSignalKind::working, "working", "Trabajando", "Trabajando", TaskSignalGroup::working},
      {TaskSignalKind::blocked, "blocked", "Bloqueado", "Bloqueado", TaskSignalGroup::blocked},
      {TaskSignalKind::doneFyi, "done_fyi", "Listo", "Listo", TaskSignalGroup::done},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wireValue(c.kind), QString::fromUtf8(c.wire));
    EXPECT_EQ(label(c.kind), QString::fromUtf8(c.label));
    EXPECT_EQ(shortLabel(c.kind), QString::fromUtf8(c.shortLabel));
    EXPECT_EQ(parseTaskSignalKind(QString::fromUtf8(c.wire)), c.kind);
    EXPECT_EQ(groupOf(c.kind), c.group);
  }
  EXPECT_FALSE(parseTaskSignalKind(QStringLiteral("NEEDS_REVIEW")));
  EXPECT_FALSE(parseTaskSignalKind(QStringLiteral("needsReview")));
}

TEST(TaskSignalGroup, LabelsAndKinds) {
  EXPECT_EQ(label(TaskSignalGroup::needsYou), "Te necesita");
  EXPECT_EQ(label(TaskSignalGroup::blocked), "Bloqueado");
  EXPECT_EQ(label(TaskSignalGroup::working), "Trabajando");
  EXPECT_EQ(label(TaskSignalGroup::done), "Listo");
  EXPECT_EQ(kindsOf(TaskSignalGroup::needsYou),
            (std::vector{TaskSignalKind::needsReview, TaskSignalKind::waitingReply}));
  EXPECT_EQ(kindsOf(TaskSignalGroup::done), (std::vector{TaskSignalKind::doneFyi}));
}

TEST(TaskSignalParse, RefusesRowsWithoutIdentityOrKind) {
  const Json refused[] = {
      Json::array(),
      signalRow({{"kind", "NEEDS_REVIEW"}}),
      signalRow({{"kind", "needsReview"}}),
      signalRow({{"id", ""}}),
      signalRow({{"taskId", 5}}),
      signalRow({{"taskId", nullptr}}),
      Json{{"id", "s1"}, {"taskId", "t1"}},
  };
  for (const Json& row : refused) EXPECT_FALSE(TaskSignal::tryParse(row)) << row.dump();
}

TEST(TaskSignalParse, ReadsOptionalFieldsTolerantly) {
  const TaskSignal bare = parsed({{"subtaskId", ""},
                                  {"subtaskTitle", "   "},
                                  {"sourceUrl", 5},
                                  {"message", 3},
                                  {"sourceLabel", nullptr},
                                  {"createdBy", "HUMAN"},
                                  {"expiresAt", "mañana"},
                                  {"createdAt", 7}});
  EXPECT_FALSE(bare.subtaskId);
  EXPECT_FALSE(bare.subtaskTitle);
  EXPECT_FALSE(bare.sourceUrl);
  EXPECT_EQ(bare.message, "");
  EXPECT_EQ(bare.sourceLabel, "");
  EXPECT_EQ(bare.createdBy, "agent");
  EXPECT_FALSE(bare.expiresAtMs);
  EXPECT_FALSE(bare.isExpired(std::numeric_limits<std::int64_t>::max()));
  EXPECT_FALSE(bare.createdAt);

  const TaskSignal full = parsed({{"subtaskId", " st1 "},
                                  {"subtaskTitle", "  Diseño "},
                                  {"sourceUrl", " https://example.org/x "},
                                  {"message", "  hola "},
                                  {"createdBy", "human"},
                                  {"kind", "done_fyi"}});
  EXPECT_EQ(full.subtaskId, " st1 ");
  EXPECT_EQ(full.subtaskTitle, "Diseño");
  EXPECT_EQ(full.sourceUrl, "https://example.org/x");
  EXPECT_EQ(full.message, "  hola ");
  EXPECT_EQ(full.createdBy, "human");
  EXPECT_EQ(full.kind, TaskSignalKind::doneFyi);
}

TEST(TaskSignalJson, WritesAllTwelveKeysInOrder) {
  const TaskSignal signal = parsed({{"subtaskId", "st1"},
                                    {"expiresAt", "2024-05-01T12:00:00+02:00"},
                                    {"updatedAt", "2024-04-30T09:00:00Z"},
                                    {"sourceLabel", "Asistente"}});
  EXPECT_EQ(json::compact(signal.toJson()),
            R"({"id":"s1","taskId":"t1","subtaskId":"st1","subtaskTitle":null,"kind":"needs_review",)"
            R"("message":"","sourceLabel":"Asistente","sourceUrl":null,"createdBy":"agent",)"
            R"("expiresAt":"2024-05-01T10:00:00.000Z","createdAt":null,"updatedAt":"2024-04-30T09:00:00Z"})");
  EXPECT_EQ(TaskSignal::tryParse(signal.toJson()), signal);
}

TEST(TaskSignal, VersionKeyPrefersUpdatedAt) {
  EXPECT_EQ(parsed().versionKey(), "s1|");
  EXPECT_EQ(parsed({{"createdAt", "c"}}).versionKey(), "s1|c");
  EXPECT_EQ(parsed({{"createdAt", "c"}, {"updatedAt", "u"}}).versionKey(), "s1|u");
}

TEST(TaskSignal, ExpiresAtItsInstantInclusive) {
  const TaskSignal signal = parsed({{"expiresAt", "2024-05-01T10:00:00.000Z"}});
  const std::int64_t at = *parseIso8601Ms(QStringLiteral("2024-05-01T10:00:00.000Z"));
  EXPECT_FALSE(signal.isExpired(at - 1));
  EXPECT_TRUE(signal.isExpired(at));
  EXPECT_TRUE(signal.isExpired(at + 1));
}

TEST(TaskSignal, ForSubtaskRebindsAndDropsTheTitleForTheTask) {
  const TaskSignal onSubtask = parsed({{"subtaskId", "st1"}, {"subtaskTitle", "Diseño"}});
  EXPECT_EQ(onSubtask.forSubtask(QStringLiteral("st1")), onSubtask);
  EXPECT_EQ(parsed().forSubtask(std::nullopt), parsed());

  const TaskSignal moved = onSubtask.forSubtask(QStringLiteral("st2"));
  EXPECT_EQ(moved.subtaskId, "st2");
  EXPECT_EQ(moved.subtaskTitle, "Diseño");
  const TaskSignal toTask = onSubtask.forSubtask(std::nullopt);
  EXPECT_FALSE(toTask.subtaskId);
  EXPECT_FALSE(toTask.subtaskTitle);
  EXPECT_EQ(toTask.id, onSubtask.id);
}

TEST(TaskSignal, NotificationBody) {
  struct Case {
    Json extra;
    std::optional<QString> currentTitle;
    const char* expected;
  };
  const Case cases[] = {
      {{{"sourceLabel", "Asistente"}, {"message", "  "}}, std::nullopt, "Te necesita · revisar · Asistente"},
      {{{"kind", "blocked"}, {"subtaskId", "st1"}, {"subtaskTitle", "Viejo"}, {"message", "Falta acceso"}},
       QStringLiteral("Diseño"),
       "Bloqueado · Diseño: Falta acceso"},
      {{{"kind", "blocked"}, {"subtaskId", "st1"}, {"subtaskTitle", "Viejo"}},
       std::nullopt,
       "Bloqueado · Viejo"},
      {{{"kind", "working"}, {"subtaskId", "st1"}, {"sourceLabel", " Bot "}, {"message", " listo "}},
       QStringLiteral("  "),
       "Trabajando · Bot: listo"},
      {{{"kind", "done_fyi"}}, std::nullopt, "Listo"},
      {{{"kind", "done_fyi"}, {"subtaskTitle", "ignorado"}, {"message", "Hecho"}},
       QStringLiteral("X"),
       "Listo: Hecho"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parsed(c.extra).notificationBody(c.currentTitle), QString::fromUtf8(c.expected))
        << c.extra.dump();
  }
}

TEST(TaskSignal, SplitGroupsInFixedOrderKeepingInputOrder) {
  const TaskSignal done = parsed({{"id", "a"}, {"kind", "done_fyi"}});
  const TaskSignal reply = parsed({{"id", "b"}, {"kind", "waiting_reply"}});
  const TaskSignal review = parsed({{"id", "c"}, {"kind", "needs_review"}});
  const auto groups = splitSignals({done, reply, review});
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].first, TaskSignalGroup::needsYou);
  EXPECT_EQ(groups[0].second, (std::vector{reply, review}));
  EXPECT_EQ(groups[1].first, TaskSignalGroup::done);
  EXPECT_EQ(groups[1].second, (std::vector{done}));
  EXPECT_TRUE(splitSignals({}).empty());
}

}  // namespace
}  // namespace dravel
