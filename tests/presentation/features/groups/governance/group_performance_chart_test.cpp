// The performance report's figures and daily chart: numbers as they came,
// the days read from the answer, the bars' geometry and the day labels.
#include "app/presentation/features/groups/governance/group_performance_chart.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "app/presentation/features/groups/governance/group_performance_dialog.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

std::vector<DailyCredit> daysOf(std::initializer_list<Json> credits) {
  std::vector<DailyCredit> days;
  int n = 1;
  for (const Json& c : credits)
    days.push_back({QStringLiteral("2025-03-%1").arg(n++, 2, 10, QLatin1Char('0')), c});
  return days;
}

DailyCreditsPainter painterOf(std::vector<DailyCredit> days, double scaleMax) {
  return DailyCreditsPainter(std::move(days), scaleMax, Qt::red, Qt::green, Qt::blue);
}

TEST(GroupPerformanceChart, NumbersShowAsTheyCame) {
  const std::pair<Json, const char*> cases[] = {{Json(2), "2"},     {Json(2.0), "2.0"}, {Json(2.5), "2.5"},
                                                {Json(0.1), "0.1"}, {Json(), "0"},      {Json("3"), "0"}};
  for (const auto& [value, text] : cases)
    EXPECT_EQ(performanceNumber(value), QString::fromLatin1(text)) << value.dump();
}

TEST(GroupPerformanceChart, DaysAreReadInOrderSkippingMalformedItems) {
  const Json daily = Json::parse(R"([{"day":"2025-03-02","personCredits":2.5,"taskCredits":9},
                                     3, {"day":7,"personCredits":1}, {"personCredits":1},
                                     {"day":"2025-03-01","personCredits":"x"},
                                     {"day":"2025-03-02","personCredits":4}])");
  const auto days = DailyCredit::parse(daily);
  ASSERT_EQ(days.size(), 3u);
  EXPECT_EQ(days[0], (DailyCredit{"2025-03-02", 2.5}));
  EXPECT_EQ(days[1], (DailyCredit{"2025-03-01", 0})) << "a credit that is no number counts as 0";
  EXPECT_EQ(days[2], (DailyCredit{"2025-03-02", 4})) << "days are neither sorted nor merged";
  EXPECT_TRUE(DailyCredit::parse(Json::object()).empty());
}

TEST(GroupPerformanceChart, BarsAreAtMostTenWideAndScaleToThePlot) {
  const QSizeF plot(400, 96);
  std::vector<DailyCredit> week = daysOf({1, 1, 1, 1, 1, 1, 1});
  const auto weekBars = painterOf(week, 1).bars(plot);
  ASSERT_EQ(weekBars.size(), 7u);
  EXPECT_DOUBLE_EQ(weekBars[0].width(), 10);
  EXPECT_NEAR(weekBars[3].center().x(), 3.5 * 400.0 / 7, 1e-9);

  std::vector<DailyCredit> quarter(90, DailyCredit{"d", 1});
  const auto quarterBars = painterOf(quarter, 1).bars(plot);
  ASSERT_EQ(quarterBars.size(), 90u);
  EXPECT_NEAR(quarterBars[0].width(), 0.55 * 400.0 / 90, 1e-9);
  EXPECT_NEAR(quarterBars[0].width(), 2.44, 0.01);

  const auto pair = painterOf(daysOf({2, 8}), 8).bars(plot);
  ASSERT_EQ(pair.size(), 2u);
  EXPECT_DOUBLE_EQ(pair[0].height(), 23.5);
  EXPECT_DOUBLE_EQ(pair[1].height(), 94);
  EXPECT_DOUBLE_EQ(pair[1].bottom(), 95) << "bars stand on the base line";
  EXPECT_DOUBLE_EQ(painterOf(daysOf({0.001}), 1).bars(plot)[0].height(), 2) << "at least 2 high";

  EXPECT_TRUE(painterOf(daysOf({0, -3, 0}), 1).bars(plot).empty());
}

TEST(GroupPerformanceChart, ZerosPaintOnlyTheGridAndTheBaseLine) {
  QImage image(400, 96, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  painterOf(daysOf({0, 0, -1}), 1).paint(p, QSizeF(image.size()));
  p.end();
  EXPECT_EQ(image.pixelColor(10, 0), QColor(Qt::green));
  EXPECT_EQ(image.pixelColor(10, 48), QColor(Qt::green));
  EXPECT_EQ(image.pixelColor(10, 95), QColor(Qt::blue));
  for (int x = 0; x < 400; x += 7) EXPECT_NE(image.pixelColor(x, 80), QColor(Qt::red)) << x;
}

TEST(GroupPerformanceChart, RepaintsOnlyWhenSomethingDrawnChanged) {
  const auto base = painterOf(daysOf({1, 2}), 2);
  EXPECT_FALSE(painterOf(daysOf({1, 2}), 2).shouldRepaint(base));
  EXPECT_TRUE(painterOf(daysOf({1, 3}), 2).shouldRepaint(base));
  EXPECT_TRUE(painterOf(daysOf({1, 2}), 3).shouldRepaint(base));
  EXPECT_TRUE(DailyCreditsPainter(daysOf({1, 2}), 2, Qt::red, Qt::green, Qt::black).shouldRepaint(base));
}

TEST(GroupPerformanceChart, LabelsShowTheFirstMiddleAndLastDays) {
  DailyCreditsChart chart;
  struct Case {
    std::vector<DailyCredit> days;
    QStringList labels;
  };
  const Case cases[] = {
      {daysOf({1}), {"03-01"}},
      {daysOf({1, 2}), {"03-01", "03-02"}},
      {daysOf({1, 2, 3, 4, 5}), {"03-01", "03-03", "03-05"}},
  };
  for (const Case& c : cases) {
    chart.setDays(c.days);
    EXPECT_EQ(chart.dayLabels(), c.labels);
  }
  EXPECT_EQ(DailyCreditsChart::shortDay("2025-03-07"), "03-07");
  EXPECT_EQ(DailyCreditsChart::shortDay("día 7"), "día 7");
}

TEST(GroupPerformanceChart, TheAccessibleLabelCarriesTheSumTheDaysAndTheScale) {
  DailyCreditsChart chart;
  chart.setDays(daysOf({0, 0, 0, 0}));
  EXPECT_EQ(chart.scaleText(), "1");
  EXPECT_EQ(chart.accessibleName(), "Créditos acreditados por día: 0 en 4 días, máximo 1");
  chart.setDays(daysOf({2, 8, 0.5}));
  EXPECT_EQ(chart.accessibleName(), "Créditos acreditados por día: 10.5 en 3 días, máximo 8");
}

TEST(GroupPerformanceChart, ThePeopleFilterShowsForATeamOrTwoOptions) {
  const Json one = Json::parse(R"([{"id":"u1"}])");
  const Json two = Json::parse(R"([{"id":"u1"},{"id":"u2"}])");
  const auto answer = [](bool team) { return std::optional<Json>(Json{{"team", team}}); };
  EXPECT_FALSE(GroupPerformanceDialog::showsPeopleFilter(one, answer(false)));
  EXPECT_TRUE(GroupPerformanceDialog::showsPeopleFilter(one, answer(true)));
  EXPECT_TRUE(GroupPerformanceDialog::showsPeopleFilter(two, answer(false)));
  EXPECT_FALSE(GroupPerformanceDialog::showsPeopleFilter(Json::array(), answer(true)));
}

}  // namespace
}  // namespace dravel
