// Which calls of the page the bridge accepts, one message per row against a
// bridge in a given state, and what the accepted ones carry.
#include "app/editor/bridge/synthetic_editor_bridge.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "tests/editor/bridge/bridge_messages.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

using test::kEpoch;
using test::kPort;
using test::kResourceId;
using test::kRevision;
using test::kSession;
using test::openMenuFields;
using test::pageMessage;
using test::pageUrl;
using test::serverOrigin;

enum class Start { fresh, editable, readOnly };

SyntheticEditorBridge makeBridge(Start start) {
  SyntheticEditorBridge bridge(QString::fromLatin1(kSession), kRevision, serverOrigin(),
                               QString::fromLatin1(kResourceId), kEpoch);
  if (start == Start::fresh) return bridge;
  const Json ready =
      pageMessage("ready", 1, {{"editable", start == Start::editable}, {"issues", Json::array()}});
  EXPECT_TRUE(bridge.accept(Json::array({ready}), true, QUrl(pageUrl()), serverOrigin()));
  return bridge;
}

// The sequence number the next message of a bridge in `start` must carry.
std::int64_t nextSequence(Start start) { return start == Start::fresh ? 1 : 2; }

// A message a bridge in `start` accepts with `sequence`.
Json acceptable(Start start, std::int64_t sequence) {
  switch (start) {
    case Start::fresh:
      return pageMessage("ready", sequence, {{"editable", true}, {"issues", Json::array()}});
    case Start::editable:
      return pageMessage("dirty", sequence, {{"dirty", true}});
    case Start::readOnly:
      break;
  }
  return pageMessage("open", sequence, {{"id", "doc-1"}, {"mentionType", "document"}});
}

QString originWithPort(int port) { return QStringLiteral("http://127.0.0.1:%1").arg(port); }

Json args(const Json& message) { return Json::array({message}); }

// A message whose field `key` is set to `value`.
Json with(Json message, const char* key, Json value) {
  message[key] = std::move(value);
  return message;
}
Json without(Json message, const char* key) {
  message.erase(key);
  return message;
}

Json menu(Json fields = openMenuFields()) { return pageMessage("menu", 2, fields); }
// The open menu with field `key` of every row or tab (`list`) set or removed.
Json menuWithRows(const char* list, const char* key, std::optional<Json> value) {
  Json fields = openMenuFields();
  for (Json& row : fields[list]) {
    if (value)
      row[key] = *value;
    else
      row.erase(key);
  }
  return menu(fields);
}
Json menuWithList(const char* list, std::size_t count) {
  Json fields = openMenuFields();
  Json rows = Json::array();
  for (std::size_t i = 0; i < count; ++i) rows.push_back(fields[list][0]);
  fields[list] = rows;
  return menu(fields);
}
Json menuWith(const char* object, const char* key, Json value) {
  Json fields = openMenuFields();
  if (object)
    fields[object][key] = std::move(value);
  else
    fields[key] = std::move(value);
  return menu(fields);
}

Json strings(std::size_t count, std::size_t units) {
  Json list = Json::array();
  for (std::size_t i = 0; i < count; ++i) list.push_back(std::string(units, 'm'));
  return list;
}

Json state(Json active, int heading = 1) {
  return pageMessage(
      "state", 2,
      {{"active", std::move(active)}, {"disabled", Json::array()}, {"heading", heading}, {"focused", true}});
}

// `units` UTF-16 units of HTML; with `astral` the last two are one character outside the BMP.
std::string htmlOf(std::size_t units, bool astral) {
  return astral ? std::string(units - 2, 'a') + "\xF0\x9F\x98\x80" : std::string(units, 'a');
}

struct AcceptCase {
  const char* name;
  Start start;
  std::function<Json()> args;
  bool accepted;
  bool mainFrame = true;
  QString url = pageUrl();
  QString origin = serverOrigin().toString();
};

void PrintTo(const AcceptCase& row, std::ostream* os) { *os << row.name; }

const auto kReady = [](bool editable, Json issues, Json sequence = 1) {
  return with(pageMessage("ready", 0, {{"editable", editable}, {"issues", std::move(issues)}}), "sequence",
              std::move(sequence));
};
const Json kNoIssues = Json::array();
const Json kOneIssue = Json::array({"tag:img"});

std::vector<AcceptCase> acceptCases() {
  const QString other = originWithPort(kPort + 1);
  const QString origin = serverOrigin().toString();
  const auto open = [](std::size_t idUnits, const char* mentionType = "task") {
    return pageMessage("open", 2, {{"id", std::string(idUnits, 'i')}, {"mentionType", mentionType}});
  };
  const auto dirty = [](Json sequence) {
    return with(pageMessage("dirty", 0, {{"dirty", false}}), "sequence", sequence);
  };
  const auto change = [](std::size_t units, bool astral) {
    return pageMessage("change", 2, {{"html", htmlOf(units, astral)}});
  };
  const Json ready = kReady(true, kNoIssues);
  return {
      // The first message.
      {"a first message other than ready", Start::fresh,
       [] {
         return args(pageMessage("open", 1, {{"id", "t"}, {"mentionType", "task"}}));
       },
       false},
      {"ready with sequence 2", Start::fresh, [] { return args(kReady(true, kNoIssues, 2)); }, false},
      {"ready with sequence 1", Start::fresh, [=] { return args(ready); }, true},
      {"ready, editable, with an issue", Start::fresh, [] { return args(kReady(true, kOneIssue)); }, false},
      {"ready, read-only, with an issue", Start::fresh, [] { return args(kReady(false, kOneIssue)); }, true},
      {"ready with 100 issues of 200 units", Start::fresh,
       [] { return args(kReady(false, strings(100, 200))); }, true},
      {"ready with 101 issues", Start::fresh, [] { return args(kReady(false, strings(101, 5))); }, false},
      {"ready with an issue of 201 units", Start::fresh, [] { return args(kReady(false, strings(1, 201))); },
       false},
      {"ready with an issue that is not a string", Start::fresh,
       [] { return args(kReady(false, Json::array({1}))); }, false},
      {"ready without issues", Start::fresh, [=] { return args(without(ready, "issues")); }, false},
      {"ready with editable as a number", Start::fresh, [=] { return args(with(ready, "editable", 1)); },
       false},
      {"ready with sequence 1.0", Start::fresh, [] { return args(kReady(true, kNoIssues, 1.0)); }, false},
      {"ready with sequence \"1\"", Start::fresh, [] { return args(kReady(true, kNoIssues, "1")); }, false},
      // The envelope.
      {"version 2", Start::fresh, [=] { return args(with(ready, "version", 2)); }, false},
      {"version 1.0", Start::fresh, [=] { return args(with(ready, "version", 1.0)); }, true},
      {"another revision", Start::fresh, [=] { return args(with(ready, "revision", kRevision + 1)); }, false},
      {"the revision written as a fraction", Start::fresh,
       [=] { return args(with(ready, "revision", double(kRevision))); }, true},
      {"the revision as a string", Start::fresh,
       [=] { return args(with(ready, "revision", std::to_string(kRevision))); }, false},
      {"another epoch", Start::fresh, [=] { return args(with(ready, "epoch", kEpoch + 1)); }, false},
      {"another session", Start::fresh, [=] { return args(with(ready, "session", std::string(48, 'f'))); },
       false},
      {"another resourceId", Start::fresh, [=] { return args(with(ready, "resourceId", "task-43")); }, false},
      {"no type", Start::fresh, [=] { return args(without(ready, "type")); }, false},
      {"a type that is not a string", Start::fresh, [=] { return args(with(ready, "type", 1)); }, false},
      {"an unknown type", Start::fresh, [=] { return args(with(ready, "type", "hello")); }, false},
      // The arguments.
      {"two arguments", Start::fresh,
       [=] {
         return Json::array({ready, ready});
       },
       false},
      {"an array argument", Start::fresh, [=] { return args(Json::array({ready})); }, false},
      {"no argument", Start::fresh, [] { return Json::array(); }, false},
      {"the message itself in place of the list", Start::fresh, [=] { return ready; }, false},
      // The caller.
      {"a sub-frame", Start::fresh, [=] { return args(ready); }, false, false},
      {"another port", Start::fresh, [=] { return args(ready); }, false, true, other + "/index.html", other},
      {"a document on another port", Start::fresh, [=] { return args(ready); }, false, true,
       other + "/index.html"},
      {"an origin on another port", Start::fresh, [=] { return args(ready); }, false, true, pageUrl(), other},
      {"a document with a query", Start::fresh, [=] { return args(ready); }, false, true, pageUrl() + "?x"},
      {"a document with a bare ?", Start::fresh, [=] { return args(ready); }, false, true, pageUrl() + "?"},
      {"a document with a fragment", Start::fresh, [=] { return args(ready); }, false, true,
       pageUrl() + "#y"},
      {"a document with a bare #", Start::fresh, [=] { return args(ready); }, false, true, pageUrl() + "#"},
      {"a document path with a trailing slash", Start::fresh, [=] { return args(ready); }, false, true,
       pageUrl() + "/"},
      {"the root document", Start::fresh, [=] { return args(ready); }, false, true, origin + "/"},
      {"a document with user-info", Start::fresh, [=] { return args(ready); }, false, true,
       QStringLiteral("http://u:p@127.0.0.1:%1/index.html").arg(kPort)},
      {"a document with an empty user-info", Start::fresh, [=] { return args(ready); }, false, true,
       QStringLiteral("http://@127.0.0.1:%1/index.html").arg(kPort)},
      {"an origin with user-info", Start::fresh, [=] { return args(ready); }, false, true, pageUrl(),
       QStringLiteral("http://u@127.0.0.1:%1").arg(kPort)},
      {"an origin with a slash", Start::fresh, [=] { return args(ready); }, true, true, pageUrl(),
       origin + "/"},
      {"an origin with a path", Start::fresh, [=] { return args(ready); }, false, true, pageUrl(), pageUrl()},
      {"an origin with a bare ?", Start::fresh, [=] { return args(ready); }, false, true, pageUrl(),
       origin + "?"},
      {"an origin named localhost", Start::fresh, [=] { return args(ready); }, false, true, pageUrl(),
       QStringLiteral("http://localhost:%1").arg(kPort)},
      {"an https origin", Start::fresh, [=] { return args(ready); }, false, true,
       QStringLiteral("https://127.0.0.1:%1/index.html").arg(kPort),
       QStringLiteral("https://127.0.0.1:%1").arg(kPort)},
      // A read-only page.
      {"read-only: open", Start::readOnly, [=] { return args(open(10)); }, true},
      {"read-only: open of an unknown kind", Start::readOnly, [=] { return args(open(10, "user")); }, false},
      {"read-only: change", Start::readOnly, [=] { return args(change(10, false)); }, false},
      {"read-only: dirty", Start::readOnly, [=] { return args(dirty(2)); }, false},
      {"read-only: state", Start::readOnly, [] { return args(state(Json::array())); }, false},
      {"read-only: menu", Start::readOnly,
       [] {
         return args(pageMessage("menu", 2, {{"open", false}}));
       },
       false},
      {"read-only: pasteRejected", Start::readOnly,
       [] {
         return args(pageMessage("pasteRejected", 2, {{"issues", kOneIssue}}));
       },
       false},
      {"read-only: incompatibleChange", Start::readOnly,
       [] {
         return args(pageMessage("incompatibleChange", 2, {{"html", "<img>"}, {"issues", kOneIssue}}));
       },
       false},
      {"read-only: a second ready", Start::readOnly, [] { return args(kReady(false, kNoIssues, 2)); }, false},
      // An editable page: sequence numbers.
      {"editable: dirty with 2", Start::editable, [=] { return args(dirty(2)); }, true},
      {"editable: dirty with 2.5", Start::editable, [=] { return args(dirty(2.5)); }, false},
      {"editable: dirty with \"2\"", Start::editable, [=] { return args(dirty("2")); }, false},
      {"editable: dirty with 2.0", Start::editable, [=] { return args(dirty(2.0)); }, false},
      {"editable: dirty with 3", Start::editable, [=] { return args(dirty(3)); }, false},
      {"editable: dirty with 1 again", Start::editable, [=] { return args(dirty(1)); }, false},
      {"editable: dirty with a huge number", Start::editable,
       [=] { return args(dirty(std::numeric_limits<std::uint64_t>::max())); }, false},
      {"editable: dirty without a value", Start::editable, [=] { return args(without(dirty(2), "dirty")); },
       false},
      {"editable: a second ready", Start::editable, [] { return args(kReady(true, kNoIssues, 2)); }, false},
      // Content.
      {"editable: html of 1,000,000 units", Start::editable, [=] { return args(change(1'000'000, false)); },
       true},
      {"editable: html of 1,000,000 units ending outside the BMP", Start::editable,
       [=] { return args(change(1'000'000, true)); }, true},
      {"editable: html of 1,000,001 units from a character outside the BMP", Start::editable,
       [=] { return args(change(1'000'001, true)); }, false},
      {"editable: change without html", Start::editable,
       [=] { return args(without(change(1, false), "html")); }, false},
      {"editable: html that is not a string", Start::editable,
       [=] { return args(with(change(1, false), "html", 5)); }, false},
      {"editable: open with an id of 128 units", Start::editable, [=] { return args(open(128)); }, true},
      {"editable: open with an id of 129 units", Start::editable, [=] { return args(open(129)); }, false},
      {"editable: open without a kind", Start::editable,
       [=] { return args(without(open(5), "mentionType")); }, false},
      // State.
      {"editable: state with heading 3", Start::editable, [] { return args(state(Json::array(), 3)); }, true},
      {"editable: state with heading 4", Start::editable, [] { return args(state(Json::array(), 4)); },
       false},
      {"editable: state with heading -1", Start::editable, [] { return args(state(Json::array(), -1)); },
       false},
      {"editable: state with heading 1.5", Start::editable,
       [] { return args(with(state(Json::array()), "heading", 1.5)); }, false},
      {"editable: state with 40 marks of 24 units", Start::editable,
       [] { return args(state(strings(40, 24))); }, true},
      {"editable: state with 41 marks", Start::editable, [] { return args(state(strings(41, 4))); }, false},
      {"editable: state with a 25-unit mark", Start::editable, [] { return args(state(strings(1, 25))); },
       false},
      {"editable: state with 41 disabled marks", Start::editable,
       [] { return args(with(state(Json::array()), "disabled", strings(41, 4))); }, false},
      {"editable: state without focused", Start::editable,
       [] { return args(without(state(Json::array()), "focused")); }, false},
      // Menus.
      {"editable: a closed menu with garbage", Start::editable,
       [] {
         return args(pageMessage("menu", 2,
                                 {{"open", false}, {"items", "garbage"}, {"kind", 7}, {"caret", nullptr}}));
       },
       true},
      {"editable: a menu without open", Start::editable, [] { return args(without(menu(), "open")); }, false},
      {"editable: an open menu", Start::editable, [] { return args(menu()); }, true},
      {"editable: an open menu of 50 rows", Start::editable, [] { return args(menuWithList("items", 50)); },
       true},
      {"editable: an open menu of 51 rows", Start::editable, [] { return args(menuWithList("items", 51)); },
       false},
      {"editable: an open menu of no rows", Start::editable, [] { return args(menuWithList("items", 0)); },
       true},
      {"editable: an open menu of 4 tabs", Start::editable, [] { return args(menuWithList("tabs", 4)); },
       true},
      {"editable: an open menu of 5 tabs", Start::editable, [] { return args(menuWithList("tabs", 5)); },
       false},
      {"editable: a row without detail", Start::editable,
       [] { return args(menuWithRows("items", "detail", std::nullopt)); }, false},
      {"editable: rows without statusIcon", Start::editable,
       [] { return args(menuWithRows("items", "statusIcon", std::nullopt)); }, true},
      {"editable: a statusIcon of 33 units", Start::editable,
       [] { return args(menuWithRows("items", "statusIcon", std::string(33, 's'))); }, false},
      {"editable: a row key of 141 units", Start::editable,
       [] { return args(menuWithRows("items", "key", std::string(141, 'k'))); }, false},
      {"editable: a row title of 201 units", Start::editable,
       [] { return args(menuWithRows("items", "title", std::string(201, 't'))); }, false},
      {"editable: a row that is not an object", Start::editable,
       [] {
         Json f = openMenuFields();
         f["items"].push_back("row");
         return args(menu(f));
       },
       false},
      {"editable: tabs without icon", Start::editable,
       [] { return args(menuWithRows("tabs", "icon", std::nullopt)); }, true},
      {"editable: a tab label of 25 units", Start::editable,
       [] { return args(menuWithRows("tabs", "label", std::string(25, 'l'))); }, false},
      {"editable: a tab without value", Start::editable,
       [] { return args(menuWithRows("tabs", "value", std::nullopt)); }, false},
      {"editable: a viewport width of 0", Start::editable,
       [] { return args(menuWith("viewport", "width", 0)); }, false},
      {"editable: a negative viewport height", Start::editable,
       [] { return args(menuWith("viewport", "height", -1)); }, false},
      {"editable: a null caret value", Start::editable,
       [] { return args(menuWith("caret", "left", nullptr)); }, false},
      {"editable: a caret without top", Start::editable,
       [] {
         Json f = openMenuFields();
         f["caret"].erase("top");
         return args(menu(f));
       },
       false},
      {"editable: a caret that is not an object", Start::editable,
       [] {
         return args(menuWith(nullptr, "caret", Json::array({1, 2, 3})));
       },
       false},
      {"editable: another menu kind", Start::editable,
       [] { return args(menuWith(nullptr, "kind", "emoji")); }, false},
      {"editable: a mention menu", Start::editable, [] { return args(menuWith(nullptr, "kind", "mention")); },
       true},
      {"editable: a negative selection", Start::editable,
       [] { return args(menuWith(nullptr, "selected", -1)); }, false},
      {"editable: a fractional selection", Start::editable,
       [] { return args(menuWith(nullptr, "selected", 1.5)); }, false},
      {"editable: a selection past the rows", Start::editable,
       [] { return args(menuWith(nullptr, "selected", 99)); }, true},
      {"editable: an empty text of 81 units", Start::editable,
       [] { return args(menuWith(nullptr, "empty", std::string(81, 'e'))); }, false},
      {"editable: an active tab of 17 units", Start::editable,
       [] { return args(menuWith(nullptr, "activeTab", std::string(17, 'a'))); }, false},
      // Issue lists.
      {"editable: pasteRejected with an issue", Start::editable,
       [] {
         return args(pageMessage("pasteRejected", 2, {{"issues", kOneIssue}}));
       },
       true},
      {"editable: pasteRejected with an empty list", Start::editable,
       [] {
         return args(pageMessage("pasteRejected", 2, {{"issues", Json::array()}}));
       },
       false},
      {"editable: incompatibleChange with an issue", Start::editable,
       [] {
         return args(pageMessage("incompatibleChange", 2, {{"html", "<img>"}, {"issues", kOneIssue}}));
       },
       true},
      {"editable: incompatibleChange with an empty list", Start::editable,
       [] {
         return args(pageMessage("incompatibleChange", 2, {{"html", "<img>"}, {"issues", Json::array()}}));
       },
       false},
      {"editable: incompatibleChange with html of 1,000,001 units", Start::editable,
       [] {
         return args(pageMessage("incompatibleChange", 2,
                                 {{"html", htmlOf(1'000'001, false)}, {"issues", kOneIssue}}));
       },
       false},
  };
}

class BridgeAcceptance : public testing::TestWithParam<AcceptCase> {};

TEST_P(BridgeAcceptance, AcceptsOrRejectsAndARejectionLeavesTheNumber) {
  const AcceptCase& row = GetParam();
  SyntheticEditorBridge bridge = makeBridge(row.start);
  const std::int64_t before = bridge.lastSequence();
  const auto origin = SyntheticEditorBridge::parseReportedUrl(row.origin);
  const auto url = SyntheticEditorBridge::parseReportedUrl(row.url);
  ASSERT_TRUE(origin && url) << "the host stops at a location that does not parse";

  const Json arguments = row.args();
  const bool accepted = bridge.accept(arguments, row.mainFrame, *url, *origin).has_value();
  EXPECT_EQ(accepted, row.accepted);
  EXPECT_EQ(bridge.lastSequence(), before + (accepted ? 1 : 0));
  if (!accepted) {
    // The expected number is still free, for a well-formed message from the page.
    EXPECT_TRUE(bridge.accept(args(acceptable(row.start, nextSequence(row.start))), true, QUrl(pageUrl()),
                              serverOrigin()));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, BridgeAcceptance, testing::ValuesIn(acceptCases()),
                         [](const testing::TestParamInfo<AcceptCase>& info) {
                           std::string name = std::to_string(info.index) + "_";
                           for (const char* c = info.param.name; *c; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

TEST(SyntheticEditorBridge, StartsNotReadyAndTakesEditableFromReady) {
  SyntheticEditorBridge bridge = makeBridge(Start::fresh);
  EXPECT_FALSE(bridge.ready());
  EXPECT_FALSE(bridge.editable());
  EXPECT_EQ(bridge.lastSequence(), 0);
  EXPECT_EQ(bridge.documentPath(), QStringLiteral("/index.html"));

  const SyntheticEditorBridge readOnly = makeBridge(Start::readOnly);
  EXPECT_TRUE(readOnly.ready());
  EXPECT_FALSE(readOnly.editable());
  const SyntheticEditorBridge editable = makeBridge(Start::editable);
  EXPECT_TRUE(editable.ready());
  EXPECT_TRUE(editable.editable());
  EXPECT_EQ(editable.lastSequence(), 1);
}

TEST(SyntheticEditorBridge, CountsOneNumberPerAcceptedMessage) {
  SyntheticEditorBridge bridge = makeBridge(Start::editable);
  const auto send = [&](const Json& message) {
    return bridge.accept(args(message), true, QUrl(pageUrl()), serverOrigin()).has_value();
  };
  EXPECT_TRUE(send(pageMessage("dirty", 2, {{"dirty", true}})));
  EXPECT_FALSE(send(pageMessage("dirty", 2, {{"dirty", true}}))) << "a repeated number";
  EXPECT_FALSE(send(pageMessage("dirty", 4, {{"dirty", true}}))) << "a skipped number";
  EXPECT_FALSE(send(pageMessage("dirty", 3, {{"dirty", "yes"}}))) << "a rejected message does not count";
  EXPECT_TRUE(send(pageMessage("change", 3, {{"html", "<p>a</p>"}})));
  EXPECT_TRUE(send(pageMessage("open", 4, {{"id", "g1"}, {"mentionType", "group"}})));
  EXPECT_EQ(bridge.lastSequence(), 4);
}

TEST(SyntheticEditorBridge, NormalisesEachType) {
  const auto accepted = [](Start start, const Json& message) {
    SyntheticEditorBridge bridge = makeBridge(start);
    return bridge.accept(args(message), true, QUrl(pageUrl()), serverOrigin());
  };
  EXPECT_EQ(accepted(Start::fresh, kReady(false, Json::array({"tag:img", "style:unsupported"}))),
            EditorMessage(EditorReadyMessage{false, {"tag:img", "style:unsupported"}}));
  EXPECT_EQ(accepted(Start::editable, pageMessage("state", 2,
                                                  {{"active", {"bold", "italic"}},
                                                   {"disabled", {"undo"}},
                                                   {"heading", 2},
                                                   {"focused", false},
                                                   {"extra", "ignored"}})),
            EditorMessage(EditorStateMessage{{"bold", "italic"}, {"undo"}, 2, false}));
  EXPECT_EQ(accepted(Start::editable, pageMessage("menu", 2, {{"open", false}})),
            EditorMessage(EditorMenuMessage{}));
  EXPECT_EQ(accepted(Start::readOnly, pageMessage("open", 2, {{"id", "s-1"}, {"mentionType", "sprint"}})),
            EditorMessage(EditorOpenMessage{"s-1", "sprint"}));
  EXPECT_EQ(accepted(Start::editable, pageMessage("dirty", 2, {{"dirty", true}})),
            EditorMessage(EditorDirtyMessage{true}));
  EXPECT_EQ(accepted(Start::editable, pageMessage("pasteRejected", 2, {{"issues", {"tag:img"}}})),
            EditorMessage(EditorPasteRejectedMessage{{"tag:img"}}));
  EXPECT_EQ(accepted(Start::editable, pageMessage("incompatibleChange", 2,
                                                  {{"html", "<img src=\"x\">"}, {"issues", {"tag:img"}}})),
            EditorMessage(EditorIncompatibleChangeMessage{"<img src=\"x\">", {"tag:img"}}));
  EXPECT_EQ(accepted(Start::editable, pageMessage("change", 2, {{"html", "<p>ñandú \xF0\x9F\x98\x80</p>"}})),
            EditorMessage(EditorChangeMessage{QStringLiteral("<p>ñandú \U0001F600</p>")}));
}

struct ProbeCase {
  const char* name;
  Json args;
  bool accepted;
  bool mainFrame = true;
  QString url = pageUrl();
  QString origin = serverOrigin().toString();
};

TEST(SyntheticEditorBridge, AcceptsOnlyTheProbeOfItsOwnPage) {
  const QString nonce = QString(48, u'c');
  const Json right = Json::array({Json{{"nonce", nonce.toStdString()}}});
  const QString other = originWithPort(kPort + 1);
  const std::vector<ProbeCase> rows{
      {"the right nonce from the page", right, true},
      {"the right nonce from another origin", right, false, true, other + "/index.html", other},
      {"the right nonce from another document", right, false, true,
       serverOrigin().toString() + "/other.html"},
      {"the right nonce from a sub-frame", right, false, false},
      {"the right nonce with an origin that does not parse", right, false, true, pageUrl(),
       "http://127.0.0.1:99999"},
      {"the right nonce with an empty origin", right, false, true, pageUrl(), ""},
      {"a wrong nonce", Json::array({Json{{"nonce", std::string(48, 'd')}}}), false},
      {"a nonce that is not a string", Json::array({Json{{"nonce", 12}}}), false},
      {"two arguments", Json::array({right[0], right[0]}), false},
      {"no argument", Json::array(), false},
  };
  const SyntheticEditorBridge bridge = makeBridge(Start::fresh);
  for (const ProbeCase& row : rows)
    EXPECT_EQ(bridge.acceptProbe(row.args, row.mainFrame, row.url, row.origin, nonce), row.accepted)
        << row.name;
}

TEST(SyntheticEditorBridge, ParsesReportedLocationsStrictly) {
  EXPECT_EQ(SyntheticEditorBridge::parseReportedUrl(pageUrl()), QUrl(pageUrl()));
  EXPECT_FALSE(SyntheticEditorBridge::parseReportedUrl(QStringLiteral("http://127.0.0.1:99999/index.html")));
  EXPECT_FALSE(SyntheticEditorBridge::parseReportedUrl(QStringLiteral("http://[::1/index.html")));
  EXPECT_FALSE(SyntheticEditorBridge::parseReportedUrl(QStringLiteral("http://127.0.0.1:1/a b")));
}

TEST(SyntheticEditorBridge, WritesTheRejectionLine) {
  EXPECT_EQ(
      SyntheticEditorBridge::rejectionLine(false, QStringLiteral("http://127.0.0.1:5"), pageUrl()),
      QStringLiteral("Editor: mensaje rechazado; frame=false, origin=http://127.0.0.1:5, url=") + pageUrl());
  EXPECT_EQ(SyntheticEditorBridge::rejectionLine(true, QStringLiteral("%1"), QStringLiteral("%2")),
            QStringLiteral("Editor: mensaje rechazado; frame=true, origin=%1, url=%2"));
}

}  // namespace
}  // namespace dravel
