// The group performance dialog against the local workspace server: the
// queries its filters send, the answer that counts, and what it shows of
// full, empty and failed answers.
#include "app/presentation/features/groups/governance/group_performance_dialog.h"

#include <QDate>

#include "app/presentation/features/groups/governance/group_performance_chart.h"
#include "app/ui/controls/dv_label.h"
#include "tests/presentation/features/groups/governance/governance_fixture.h"

namespace dravel::test {
namespace {

const QString kPerformancePath = QStringLiteral("/api/groups/%1/performance");

class GroupPerformanceDialogTest : public GovernanceFixture {
 protected:
  void shareWithBeto(int n) {
    server.collection(QStringLiteral("shares"))["share-1"] = {{"id", "share-1"},
                                                              {"ownerUserId", userId.toStdString()},
                                                              {"granteeEmail", "beto@example.com"},
                                                              {"resourceType", "group"},
                                                              {"resourceId", groupId(n).toStdString()},
                                                              {"status", "active"},
                                                              {"role", "editor"}};
  }
  GroupPerformanceDialog* open(int n) {
    awaitClosed<GroupPerformanceDialog>();
    startCaught(showGroupPerformanceDialog(window.get(), *controller, group(n)), "test dialog");
    dialog = shownDialog<GroupPerformanceDialog>();
    return dialog;
  }
  void settle() {
    ASSERT_TRUE(waitUntil([&] { return !dialog->loading(); }));
    QApplication::processEvents();
    dialog->syncNow();
  }
  [[nodiscard]] QList<RecordedRequest> reads(int n) const {
    return server.requestsTo("GET", kPerformancePath.arg(groupId(n)));
  }
  [[nodiscard]] QString tile(const char* key) const {
    auto* found = find<PerformanceTile>(QStringLiteral("performance-") + QString::fromLatin1(key));
    return found ? found->value() : QStringLiteral("(none)");
  }

  GroupPerformanceDialog* dialog = nullptr;
};

TEST_F(GroupPerformanceDialogTest, FiltersSendOnlyTheSprintAndPeopleThatAreChosen) {
  shareWithBeto(0);
  ASSERT_TRUE(open(0));
  ASSERT_EQ(reads(0).size(), 1);
  const RecordedRequest first = reads(0)[0];
  EXPECT_TRUE(first.queryValue(QStringLiteral("start")));
  EXPECT_TRUE(first.queryValue(QStringLiteral("end")));
  EXPECT_FALSE(first.queryValue(QStringLiteral("people")));
  EXPECT_FALSE(first.queryValue(QStringLiteral("sprintId")));
  // 30 days of 24 hours, as UTC days.
  const QDate start = QDate::fromString(*first.queryValue(QStringLiteral("start")), Qt::ISODate);
  const QDate end = QDate::fromString(*first.queryValue(QStringLiteral("end")), Qt::ISODate);
  EXPECT_EQ(start.daysTo(end), 30);

  const auto sprints = controller->sprintsOf(groupId(0));
  choose(QStringLiteral("performance-sprint"), 1);
  settle();
  EXPECT_EQ(reads(0).back().queryValue(QStringLiteral("sprintId")), sprints[0].id);
  choose(QStringLiteral("performance-sprint"), 0);
  settle();
  EXPECT_FALSE(reads(0).back().queryValue(QStringLiteral("sprintId"))) << "Todos los sprints";

  const QString chip = QStringLiteral("performance-person-") + otherUserId;
  click(need(chip));
  settle();
  EXPECT_EQ(reads(0).back().queryValue(QStringLiteral("people")), otherUserId);
  EXPECT_TRUE(need<DvChip>(chip)->selected());
  click(need(QStringLiteral("performance-person-") + userId));
  settle();
  EXPECT_EQ(reads(0).back().queryValue(QStringLiteral("people")), otherUserId + u',' + userId);
  click(need(chip));
  settle();
  click(need(QStringLiteral("performance-person-") + userId));
  settle();
  EXPECT_FALSE(reads(0).back().queryValue(QStringLiteral("people"))) << "the last person deselected";

  click(need<DvSegmented>(QStringLiteral("performance-period"))->segmentAt(0));
  settle();
  click(need(chip));
  choose(QStringLiteral("performance-sprint"), 2);
  settle();
  click(need(QStringLiteral("performance-clear")));
  settle();
  const RecordedRequest cleared = reads(0).back();
  EXPECT_FALSE(cleared.queryValue(QStringLiteral("people")));
  EXPECT_FALSE(cleared.queryValue(QStringLiteral("sprintId")));
  EXPECT_EQ(dialog->days(), 7) << "the period stays";
  EXPECT_EQ(find(QStringLiteral("performance-clear")), nullptr);
}

TEST_F(GroupPerformanceDialogTest, AnEarlierAnswerArrivingAfterALaterOneIsIgnored) {
  ASSERT_TRUE(open(1));
  server.fail("GET", kPerformancePath.arg(QStringLiteral(":id")), Fault{.times = 1, .holdAnswer = true});
  click(need<DvSegmented>(QStringLiteral("performance-period"))->segmentAt(0));
  ASSERT_TRUE(waitUntil([&] { return server.heldAnswerCount() == 1; }));
  EXPECT_TRUE(dialog->loading());
  click(need<DvSegmented>(QStringLiteral("performance-period"))->segmentAt(2));
  settle();
  const QString latest = *reads(1).back().queryValue(QStringLiteral("start"));
  ASSERT_TRUE(dialog->data());
  EXPECT_EQ((*dialog->data())["start"], latest.toStdString());
  server.releaseHeldAnswers();
  // The held answer arrives and is dropped.
  ASSERT_TRUE(waitUntil([&] { return server.heldAnswerCount() == 0; }));
  QTest::qWait(50);
  EXPECT_FALSE(dialog->loading());
  EXPECT_EQ((*dialog->data())["start"], latest.toStdString());
}

TEST_F(GroupPerformanceDialogTest, AnAnswerWithoutSummaryShowsZerosAndTheEmptyText) {
  server.collection(QStringLiteral("group-performance"))[groupId(1).toStdString()] = {
      {"people", Json::array()}};
  ASSERT_TRUE(open(1));
  EXPECT_EQ(tile("completedTasks"), "0");
  EXPECT_EQ(tile("taskCredits"), "0");
  EXPECT_EQ(tile("personCredits"), "0");
  EXPECT_NE(find(QStringLiteral("performance-empty")), nullptr);
  EXPECT_EQ(find(QStringLiteral("group-performance-chart")), nullptr);
  EXPECT_EQ(find(QStringLiteral("performance-sprint")), nullptr) << "no filters in the answer";
}

TEST_F(GroupPerformanceDialogTest, FiguresShowAsTheyCameWithTheChartPeopleAndUnassignedClosings) {
  server.collection(QStringLiteral("group-performance"))[groupId(1).toStdString()] = Json::parse(R"({
    "summary": {"completedTasks": 3, "taskCredits": 2.0, "personCredits": 2.5},
    "people": [{"id": "u1", "name": "Ana", "count": 2, "credits": 2.5}, {"email": "x@y.io"}, 5],
    "unassigned": [{}, {}],
    "daily": [{"day": "2025-03-01", "personCredits": 0.5}, {"day": "2025-03-02", "personCredits": 2}],
    "team": false,
    "filters": {"people": [{"id": "u1", "name": "Ana"}], "sprints": []}})");
  ASSERT_TRUE(open(1));
  EXPECT_EQ(tile("completedTasks"), "3");
  EXPECT_EQ(tile("taskCredits"), "2.0");
  EXPECT_EQ(tile("personCredits"), "2.5");
  EXPECT_EQ(find(QStringLiteral("performance-empty")), nullptr);
  auto* chart = need<DailyCreditsChart>(QStringLiteral("group-performance-chart"));
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->dayLabels(), (QStringList{"03-01", "03-02"}));
  auto* first = need(QStringLiteral("performance-person-row-0"));
  auto* second = need(QStringLiteral("performance-person-row-1"));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->findChild<DvLabel*>(QStringLiteral("counts"))->text(), "2 cierres · 2.5 créditos");
  EXPECT_EQ(second->findChild<DvLabel*>(QStringLiteral("name"))->text(), "x@y.io");
  EXPECT_EQ(second->findChild<DvLabel*>(QStringLiteral("counts"))->text(), "0 cierres · 0 créditos");
  EXPECT_EQ(find(QStringLiteral("performance-person-row-2")), nullptr) << "an item that is no object";
  EXPECT_EQ(need<DvLabel>(QStringLiteral("performance-unassigned"))->text(), "Sin responsable · 2 cierres");
  EXPECT_EQ(find(QStringLiteral("performance-people")), nullptr) << "one option and no team";
}

TEST_F(GroupPerformanceDialogTest, TheServerCreditsTheGroupsClosingsOfThePeriod) {
  server.collection(QStringLiteral("group-configs"))[groupId(2).toStdString()] = {
      {"revision", 1}, {"credits", {{"enabled", true}, {"defaultValue", 2}, {"timeZone", "UTC"}}}};
  const QString today = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
  Json& tasks = server.collection(QStringLiteral("tasks"));
  for (auto& [id, task] : tasks.items()) {
    if (task["groupId"] != groupId(2).toStdString()) continue;
    task["status"] = "completed";
    task["completedAt"] = today.toStdString();
  }
  ASSERT_TRUE(open(2));
  ASSERT_TRUE(dialog->data());
  const Json& data = *dialog->data();
  const std::int64_t closings = data["summary"]["completedTasks"].get<std::int64_t>();
  EXPECT_GT(closings, 0);
  EXPECT_EQ(data["summary"]["taskCredits"], 2 * closings);
  EXPECT_EQ(tile("completedTasks"), QString::number(closings));
  EXPECT_NE(find(QStringLiteral("group-performance-chart")), nullptr);
  EXPECT_EQ(data["daily"].size(), 31u);
}

TEST_F(GroupPerformanceDialogTest, AFailedLoadSaysSoAndTheFiltersStayUsable) {
  shareWithBeto(0);
  ASSERT_TRUE(open(0));
  server.fail("GET", kPerformancePath.arg(QStringLiteral(":id")),
              Fault{.answer = HttpAnswer::error(500, QStringLiteral("Fallo interno")), .times = 1});
  click(need<DvSegmented>(QStringLiteral("performance-period"))->segmentAt(2));
  settle();
  EXPECT_FALSE(dialog->data());
  EXPECT_NE(find(QStringLiteral("performance-failed")), nullptr);
  EXPECT_EQ(controller->error, "Fallo interno");
  EXPECT_NE(find(QStringLiteral("performance-sprint")), nullptr) << "the options stay";
  click(need(QStringLiteral("performance-person-") + otherUserId));
  settle();
  EXPECT_TRUE(dialog->data()) << "any change retries";
  click(need(QStringLiteral("performance-close")));
  EXPECT_TRUE(waitUntil([&] { return routes() == 0; }));
}

}  // namespace
}  // namespace dravel::test
