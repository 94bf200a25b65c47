#include "app/platform/external_actions.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace dravel {
namespace {

Json action(const Json& id, const Json& kind, const Json& text, const Json& trusted = false) {
  return Json{{"id", id}, {"kind", kind}, {"text", text}, {"trusted", trusted}};
}

TEST(ReadExternalAction, ChecksTheIdAndKindAndCleansTheText) {
  const QString longText = QString(600, u'a');
  QString pairAtCut = QString(499, u'b') + QString::fromUtf8("😀") + QStringLiteral("tail");
  struct Case {
    const char* name;
    Json map;
    std::optional<ExternalAction> expected;
  };
  const std::vector<Case> cases = {
      {"a task", action("a1", "create_task", "Comprar pan", true),
       ExternalAction{QStringLiteral("create_task"), QStringLiteral("Comprar pan"), true}},
      {"a search", action("a2", "search", "informe"),
       ExternalAction{QStringLiteral("search"), QStringLiteral("informe"), false}},
      {"control characters become spaces, then trimmed", action("a3", "search", "\tuno\ndos\u0007 "),
       ExternalAction{QStringLiteral("search"), QStringLiteral("uno dos"), false}},
      {"text of spaces is none", action("a4", "create_task", "  \n "),
       ExternalAction{QStringLiteral("create_task"), std::nullopt, false}},
      {"no text", Json{{"id", "a5"}, {"kind", "search"}},
       ExternalAction{QStringLiteral("search"), std::nullopt, false}},
      {"cut to 500", action("a6", "search", longText.toStdString()),
       ExternalAction{QStringLiteral("search"), QString(500, u'a'), false}},
      {"never half a surrogate pair", action("a7", "search", pairAtCut.toStdString()),
       ExternalAction{QStringLiteral("search"), QString(499, u'b'), false}},
      {"trusted only when true", action("a8", "search", "x", "true"),
       ExternalAction{QStringLiteral("search"), QStringLiteral("x"), false}},
      {"id of 128", action(std::string(128, 'i'), "search", "x"),
       ExternalAction{QStringLiteral("search"), QStringLiteral("x"), false}},
      {"id of 129", action(std::string(129, 'i'), "search", "x"), std::nullopt},
      {"empty id", action("", "search", "x"), std::nullopt},
      {"numeric id", action(7, "search", "x"), std::nullopt},
      {"another kind", action("a9", "delete_all", "x"), std::nullopt},
      {"not a map", Json::array({"a10", "search"}), std::nullopt},
  };
  for (const Case& c : cases) {
    const auto read = readExternalAction(c.map);
    EXPECT_EQ(read ? std::optional(read->action) : std::nullopt, c.expected) << c.name;
  }
}

TEST(ExternalActionsInbox, QueuesInOrderDropsRepeatsOfTheLast64AndRequeuesAtTheHead) {
  ExternalActions inbox;
  int notified = 0;
  QObject::connect(&inbox, &ExternalActions::changed, [&] { ++notified; });
  inbox.receive(action("first", "search", "uno"));
  inbox.receive(action("first", "search", "otra vez"));
  inbox.receive(action("bad", "unknown", "x"));
  inbox.receive(action("second", "create_task", "dos"));
  EXPECT_EQ(notified, 2);
  auto first = inbox.take();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->text, QStringLiteral("uno"));
  inbox.requeue(*first);
  EXPECT_EQ(notified, 2);
  EXPECT_EQ(inbox.take()->text, QStringLiteral("uno"));
  EXPECT_EQ(inbox.take()->text, QStringLiteral("dos"));
  EXPECT_FALSE(inbox.take());
  EXPECT_FALSE(inbox.hasPending());

  // With "first", "second" and 62 more the last 64 are full; one more forgets "first".
  for (int i = 0; i < ExternalActions::kRememberedIds - 2; ++i) {
    inbox.receive(action("n" + std::to_string(i), "search", "x"));
  }
  inbox.receive(action("first", "search", "todavía repetida"));
  EXPECT_EQ(notified, 2 + 62);
  inbox.receive(action("n62", "search", "x"));
  inbox.receive(action("first", "search", "nueva"));
  EXPECT_EQ(notified, 2 + 62 + 2);
}

// A native side that hands over what waited at start.
class WaitingActions final : public NativeMethodChannel {
 public:
  [[nodiscard]] QString name() const override { return QString::fromUtf8(kExternalChannelName); }
  QCoro::Task<Json> invoke(QString method, Json) override {
    asked << method;
    co_return Json::array({action("w1", "search", "uno"), action("w1", "search", "uno"), "roto"});
  }
  QStringList asked;
};

TEST(ExternalActionsInbox, TakesTheActionsWaitingAtStart) {
  ExternalActions inbox;
  WaitingActions channel;
  test::await(inbox.takeInitial(channel));
  EXPECT_EQ(channel.asked, QStringList{QStringLiteral("takeInitial")});
  EXPECT_TRUE(inbox.take());
  EXPECT_FALSE(inbox.hasPending());
  // Without a native side there is nothing waiting.
  AbsentNativeChannel absent(QString::fromUtf8(kExternalChannelName));
  test::await(inbox.takeInitial(absent));
  EXPECT_FALSE(inbox.hasPending());
}

}  // namespace
}  // namespace dravel
