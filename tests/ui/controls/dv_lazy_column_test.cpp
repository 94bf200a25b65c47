// The lazy column's glides: built cards that change place in view glide on
// the kit clock; a drag, reduced motion or a place out of view makes them jump.
// And a column under others builds its cards when it is carried into view.
#include "app/ui/controls/dv_lazy_column.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QVBoxLayout>

#include "tests/ui/ui_fixture.h"

namespace dravel {
namespace {

constexpr int kCardHeight = 40;
constexpr int kCards = 30;

// A card of the column's one height.
class Card final : public QWidget {
 public:
  [[nodiscard]] QSize sizeHint() const override { return {100, kCardHeight}; }
};

class DvLazyColumnTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    env->setReducedMotion(false);
    for (int i = 0; i < kCards; ++i) keys << QStringLiteral("k%1").arg(i);
    // Five cards of forty in view.
    scroll = new QScrollArea(window.get());
    scroll->setGeometry(0, 0, 300, 5 * kCardHeight);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    column = new DvLazyColumn(
        [this](int i) {
          auto* card = new Card;
          card->setObjectName(keys[i]);
          return card;
        },
        [](QWidget*, int) {});
    column->setSpacing(0);
    scroll->setWidget(column);
    setOrder(keys);
    showWindow();
    settle();
  }

  void setOrder(const QStringList& order) {
    keys = order;
    std::vector<DvLazyColumn::Item> items;
    for (const QString& key : order) items.push_back({key, QStringLiteral("card")});
    column->setItems(std::move(items));
  }
  // `key` taken out and put back at `index`.
  void move(const QString& key, int index) {
    QStringList order = keys;
    order.removeOne(key);
    order.insert(index, key);
    setOrder(order);
  }
  static void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }

  QStringList keys;
  QScrollArea* scroll = nullptr;
  DvLazyColumn* column = nullptr;
};

TEST_F(DvLazyColumnTest, AMovedCardGlidesToItsPlaceOnlyInViewAndNotWhileDragging) {
  struct Case {
    const char* name;
    const char* key;
    int to;
    bool dragging;
    bool reduced;
    bool glides;
  };
  const QStringList start = keys;
  for (const Case& c : {
           Case{"moved up in view", "k3", 0, false, false, true},
           Case{"moved from out of view into it", "k12", 1, false, false, true},
           Case{"while the user drags", "k3", 0, true, false, false},
           Case{"with reduced motion", "k3", 0, false, true, false},
           Case{"out of view in both places", "k20", 25, false, false, false},
       }) {
    SCOPED_TRACE(c.name);
    setOrder(start);
    // Back in the first order, every card in its place.
    clock.advance(DvMotion::kBase + DvMotion::kFrameMs);
    settle();
    const QString key = QString::fromLatin1(c.key);
    QWidget* card = column->ensureBuilt(key);
    ASSERT_NE(card, nullptr);
    QWidget* first = column->card(QStringLiteral("k0"));
    ASSERT_NE(first, nullptr);
    const QPoint from = card->pos();
    const QPoint to(0, c.to * kCardHeight);
    column->setIsUserDragging([&] { return c.dragging; });
    env->setReducedMotion(c.reduced);

    move(key, c.to);
    EXPECT_EQ(column->card(key), card) << "the card keeps its widget";
    EXPECT_EQ(column->gliding(), c.glides);
    if (!c.glides) {
      EXPECT_EQ(card->pos(), to) << "the card stands in its place at once";
      continue;
    }
    EXPECT_EQ(card->pos(), from) << "the card leaves from where it stood";
    EXPECT_EQ(first->pos(), QPoint(0, 0)) << "its neighbour too";
    test::expectGlidesBetween(clock, *card, from, to);
    EXPECT_FALSE(column->gliding());
    EXPECT_EQ(card->pos(), to);
    EXPECT_EQ(first->pos(), QPoint(0, c.to == 0 ? kCardHeight : 0));
  }
  env->setReducedMotion(false);
  column->setIsUserDragging({});
}

// A card moved again while it glides goes on from where it stands.
TEST_F(DvLazyColumnTest, ACardMovedAgainMidwayGoesOnFromWhereItStands) {
  QWidget* card = column->card(QStringLiteral("k4"));
  ASSERT_NE(card, nullptr);
  move(QStringLiteral("k4"), 0);
  clock.advance(DvMotion::kBase / 2);
  const QPoint midway = card->pos();
  ASSERT_GT(midway.y(), 0);
  ASSERT_LT(midway.y(), 4 * kCardHeight);
  move(QStringLiteral("k4"), 2);
  EXPECT_EQ(card->pos(), midway);
  clock.advance(DvMotion::kBase + DvMotion::kFrameMs);
  EXPECT_FALSE(column->gliding());
  EXPECT_EQ(card->pos(), QPoint(0, 2 * kCardHeight));
}

// A column laid out below another moves into view when the one above shrinks
// (its own size and the scroll stay the same): its cards are built then.
TEST_F(DvLazyColumnTest, AColumnCarriedIntoViewByTheOneAboveBuildsItsCards) {
  auto* content = new QWidget;
  auto* stack = new QVBoxLayout(content);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  auto* above = new QWidget;
  // Far below the five cards' room, and half a screen of margin past it.
  above->setFixedHeight(40 * kCardHeight);
  stack->addWidget(above);
  // Inside a wrapper of its own, as a section of a longer list holds it.
  auto* wrapper = new QWidget;
  auto* inner = new QVBoxLayout(wrapper);
  inner->setContentsMargins(0, 0, 0, 0);
  auto* below = new DvLazyColumn([](int) { return new Card; }, [](QWidget*, int) {});
  inner->addWidget(below);
  stack->addWidget(wrapper);
  stack->addStretch(1);
  scroll->setWidget(content);
  below->setItems({{QStringLiteral("a"), QStringLiteral("card")}, {QStringLiteral("b"), QStringLiteral("card")}});
  settle();
  ASSERT_TRUE(below->isVisible());
  EXPECT_EQ(below->builtCount(), 0) << "out of view, nothing is built";

  above->setFixedHeight(kCardHeight);
  settle();
  EXPECT_EQ(below->builtCount(), 2);
  ASSERT_NE(below->card(QStringLiteral("a")), nullptr);
  EXPECT_TRUE(below->card(QStringLiteral("a"))->isVisible());
}

}  // namespace
}  // namespace dravel
