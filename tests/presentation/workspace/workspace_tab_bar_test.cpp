#include "app/presentation/workspace/workspace_tab_bar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QTest>
#include <QWheelEvent>

#include "app/ui/controls/dv_button.h"
#include "tests/ui/ui_fixture.h"

namespace dravel {
namespace {

using Reorder = std::pair<int, int>;

constexpr char32_t kHomeGlyph = 0xE0F5;
constexpr char32_t kTaskGlyph = 0xE226;

// A home tab (uid 0) and `count - 1` task tabs with uids 1, 2, ...
std::vector<WorkspaceTabBarItem> tabs(int count) {
  std::vector<WorkspaceTabBarItem> items{{0, QStringLiteral("Inicio"), kHomeGlyph, false}};
  for (int uid = 1; uid < count; ++uid)
    items.push_back({uid, QStringLiteral("Tarea %1").arg(uid), kTaskGlyph, true});
  return items;
}

std::vector<int> uids(const std::vector<WorkspaceTabBarItem>& items) {
  std::vector<int> out;
  for (const auto& item : items) out.push_back(item.uid);
  return out;
}

// The bar over a small tab model that records what the bar asked of it.
// A deferred model applies reorders only when told, as a screen that
// rebuilds on the next turn of the event loop does.
class TabBarTest : public test::UiTest {
 protected:
  // Row width W = 1000.
  static constexpr int kBarWidth = 1040;

  void SetUp() override {
    UiTest::SetUp();
    window->resize(1200, 300);
    bar = new WorkspaceTabBar(window.get());
    bar->setGeometry(0, 0, kBarWidth, WorkspaceTabBar::kHeight);
    bar->setOnSelect([this](int uid) { selected.push_back(uid); });
    bar->setOnClose([this](int uid) { closed.push_back(uid); });
    bar->setOnReorder([this](int from, int to) {
      reorders.emplace_back(from, to);
      if (!deferred) applyReorder(from, to);
    });
    showWindow();
    // Away from the tabs: the pointer of an earlier test would hover one.
    unhover();
  }

  void open(int count, int activeUid = 0) {
    items = tabs(count);
    active = activeUid;
    sync();
    settle();
  }
  void sync() { bar->setItems(items, active); }
  void applyReorder(int from, int to) {
    const auto moved = items[static_cast<size_t>(from)];
    items.erase(items.begin() + from);
    items.insert(items.begin() + to, moved);
    sync();
  }
  void settle() { clock.advance(DvMotion::kHover); }

  [[nodiscard]] QWidget* tab(int uid) const {
    return bar->findChild<QWidget*>(QStringLiteral("workspace-tab-%1").arg(uid));
  }
  [[nodiscard]] DvIconButton* closeButton(int uid) const {
    return bar->findChild<DvIconButton*>(QStringLiteral("workspace-tab-close-%1").arg(uid));
  }
  [[nodiscard]] QWidget* row() const {
    return bar->findChild<QWidget*>(QStringLiteral("workspace-tab-bar-row"));
  }
  [[nodiscard]] QWidget* content() const {
    return bar->findChild<QWidget*>(QStringLiteral("workspace-tab-bar-content"));
  }
  [[nodiscard]] int tabX(int uid) const { return tab(uid)->x(); }

  [[nodiscard]] QWindow* handle() const { return window->windowHandle(); }
  [[nodiscard]] QPoint centre(const QWidget* w) const { return w->mapTo(window.get(), w->rect().center()); }
  // Moves the pointer, and the cursor Qt asks when widgets show or hide under it.
  void pointAt(QPoint inWindow) {
    QCursor::setPos(window->mapToGlobal(inWindow));
    QTest::mouseMove(handle(), inWindow);
  }
  void hover(const QWidget* w) { pointAt(centre(w)); }
  void unhover() { pointAt(QPoint(1100, 200)); }
  void click(const QWidget* w) { QTest::mouseClick(handle(), Qt::LeftButton, {}, centre(w)); }

  // Presses tab `uid` and moves the pointer `dx` sideways in small steps.
  QPoint pressAndMove(int uid, int dx) {
    const QPoint start = centre(tab(uid));
    QTest::mousePress(handle(), Qt::LeftButton, {}, start);
    const int step = dx < 0 ? -20 : 20;
    for (int moved = step; std::abs(moved) < std::abs(dx); moved += step)
      QTest::mouseMove(handle(), start + QPoint(moved, 0));
    QTest::mouseMove(handle(), start + QPoint(dx, 0));
    return start + QPoint(dx, 0);
  }
  void drag(int uid, int dx) { QTest::mouseRelease(handle(), Qt::LeftButton, {}, pressAndMove(uid, dx)); }

  WorkspaceTabBar* bar = nullptr;
  std::vector<WorkspaceTabBarItem> items;
  int active = 0;
  bool deferred = false;
  std::vector<int> selected, closed;
  std::vector<Reorder> reorders;
};

// ---- the width rule

TEST(TabBarWidthRule, TabWidthAndContentFollowTheRowWidth) {
  struct Case {
    double barWidth;
    int count;
    double rowWidth, tabWidth, content;
  };
  const Case cases[] = {
      {1040, 11, 1000, 112, 1212},  // (1000 - 92) / 10 = 90.8, raised to the minimum: the row scrolls
      {1040, 4, 1000, 208, 716},    // the widest tabs
      {1040, 1, 1000, 208, 92},     // home alone
      {540, 3, 500, 204, 500},      // between the limits: the row fills exactly
      {30, 3, 0, 112, 316},         // a bar narrower than its margins has no room
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.barWidth << " wide, " << c.count << " tabs");
    const double row = WorkspaceTabBar::rowWidthFor(c.barWidth);
    EXPECT_DOUBLE_EQ(row, c.rowWidth);
    const double w = WorkspaceTabBar::tabWidthFor(c.count, row);
    EXPECT_DOUBLE_EQ(w, c.tabWidth);
    EXPECT_DOUBLE_EQ(WorkspaceTabBar::contentWidthFor(c.count, w), c.content);
  }
  EXPECT_DOUBLE_EQ(WorkspaceTabBar::slotX(0, 150), 0);
  EXPECT_DOUBLE_EQ(WorkspaceTabBar::slotX(3, 150), 92 + 2 * 150);
}

TEST_F(TabBarTest, TheRowBoxHoldsTheContentAndScrollsOnlyWhenItIsWider) {
  struct Case {
    int count;
    int box, content, tabWidth;
    bool scrolls;
  };
  const Case cases[] = {{11, 1000, 1212, 112, true}, {4, 716, 716, 208, false}, {1, 92, 92, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " tabs");
    open(c.count);
    EXPECT_EQ(bar->height(), 40);
    EXPECT_EQ(row()->geometry(), QRect(8, 6, c.box, 34));
    EXPECT_EQ(content()->width(), c.content);
    EXPECT_EQ(tab(0)->geometry(), QRect(0, 0, 92, 34));
    for (int uid = 1; uid < c.count; ++uid)
      EXPECT_EQ(tab(uid)->geometry(), QRect(92 + (uid - 1) * c.tabWidth, 0, c.tabWidth, 34));

    QWheelEvent wheel(QPointF(500, 20), bar->mapToGlobal(QPointF(500, 20)), {}, QPoint(0, -240), Qt::NoButton,
                      {}, Qt::NoScrollPhase, false);
    // What reaches the bar from its tabs (only spontaneous wheel events climb to parents).
    QApplication::sendEvent(bar, &wheel);
    if (c.scrolls) {
      EXPECT_LT(content()->x(), 0);
      EXPECT_GE(content()->x(), row()->width() - content()->width());
    } else {
      EXPECT_EQ(content()->x(), 0);
    }
  }
}

// ---- pointer

TEST_F(TabBarTest, ATapSelectsAndHomeCannotBeClosed) {
  open(3, 1);
  click(tab(2));
  click(tab(0));
  EXPECT_EQ(selected, (std::vector<int>{2, 0}));
  EXPECT_EQ(closeButton(0), nullptr);

  QTest::mousePress(handle(), Qt::MiddleButton, {}, centre(tab(0)));
  QTest::mouseRelease(handle(), Qt::MiddleButton, {}, centre(tab(0)));
  EXPECT_TRUE(closed.empty());
  EXPECT_EQ(selected, (std::vector<int>{2, 0}));
}

TEST_F(TabBarTest, AMiddlePressClosesAnInactiveTabBeforeTheRelease) {
  open(3, 1);
  QTest::mousePress(handle(), Qt::MiddleButton, {}, centre(tab(2)));
  EXPECT_EQ(closed, std::vector<int>{2});
  QTest::mouseRelease(handle(), Qt::MiddleButton, {}, centre(tab(2)));
  EXPECT_EQ(closed, std::vector<int>{2});
  EXPECT_TRUE(selected.empty());
}

TEST_F(TabBarTest, TheCloseButtonShowsOnTheActiveOrHoveredTabAndCloses) {
  open(3, 1);
  ASSERT_NE(closeButton(2), nullptr);
  EXPECT_EQ(closeButton(2)->toolTip(), QStringLiteral("Cerrar pestaña (Ctrl+W)"));
  EXPECT_TRUE(closeButton(1)->isVisible());
  EXPECT_FALSE(closeButton(2)->isVisible());

  hover(tab(2));
  clock.advance(DvMotion::kHover / 2);  // fading in
  ASSERT_TRUE(closeButton(2)->isVisible());
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(closeButton(2)->graphicsEffect());
  ASSERT_NE(effect, nullptr);
  EXPECT_GT(effect->opacity(), 0);
  EXPECT_LT(effect->opacity(), 1);
  settle();
  EXPECT_EQ(closeButton(2)->graphicsEffect(), nullptr);  // fully shown

  click(closeButton(2));
  EXPECT_EQ(closed, std::vector<int>{2});
  EXPECT_TRUE(selected.empty());  // the close button's click is not the tab's

  unhover();
  settle();
  EXPECT_FALSE(closeButton(2)->isVisible());
  EXPECT_TRUE(closeButton(1)->isVisible());
}

// ---- reconciling

TEST_F(TabBarTest, TabsKeepTheirWidgetsAndHoverAcrossARebuildInANewOrder) {
  open(4, 1);
  QWidget* hovered = tab(3);
  hover(hovered);
  settle();
  ASSERT_TRUE(closeButton(3)->isVisible());

  items = {items[0], items[3], items[1]};  // 3 moves to the front, 2 closes
  sync();
  EXPECT_EQ(tab(3), hovered);
  EXPECT_TRUE(closeButton(3)->isVisible());
  EXPECT_EQ(tab(2), nullptr);  // a closed tab leaves at once
  settle();
  EXPECT_EQ(tabX(3), 92);
  EXPECT_EQ(tabX(1), 92 + 208);
}

TEST_F(TabBarTest, ANewTabOpenedUnderThePointerOnHomeIsNotHovered) {
  open(2, 1);
  hover(tab(0));
  items = tabs(3);
  sync();
  settle();
  EXPECT_FALSE(closeButton(2)->isVisible());
  EXPECT_TRUE(tab(0)->underMouse());
}

TEST_F(TabBarTest, ANewTabFadesIn) {
  env->setTheme(QStringLiteral("light"));
  open(2, 1);
  const QPoint inFace = tab(1)->mapTo(bar, QPoint(60, 30));  // below the title, on the active face
  const auto pixelAt = [&] { return bar->grab().toImage().pixelColor(inFace); };
  const QColor shown = pixelAt();

  items = tabs(3);
  active = 2;
  sync();
  const QPoint newFace = tab(2)->mapTo(bar, QPoint(60, 30));
  EXPECT_EQ(bar->grab().toImage().pixelColor(newFace), DravelPalette::of(bar).bg);
  settle();
  EXPECT_EQ(bar->grab().toImage().pixelColor(newFace), shown);
}

TEST_F(TabBarTest, SlotChangesSlideUnlessMotionIsReduced) {
  for (bool reduced : {false, true}) {
    SCOPED_TRACE(reduced ? "reduced motion" : "motion");
    env->setReducedMotion(reduced);
    open(4);
    items = {items[0], items[3], items[1], items[2]};
    sync();
    const int slot1 = 92, slot3 = 92 + 2 * 208;
    if (reduced) {
      EXPECT_EQ(tabX(3), slot1);
      EXPECT_EQ(tabX(2), slot3);
    } else {
      EXPECT_EQ(tabX(3), slot3);  // starts where it was
      clock.advance(DvMotion::kHover / 2);
      EXPECT_GT(tabX(3), slot1);
      EXPECT_LT(tabX(3), slot3);
      settle();
      EXPECT_EQ(tabX(3), slot1);
      EXPECT_EQ(tabX(2), slot3);
    }
  }
}

// ---- drag reordering

TEST_F(TabBarTest, DraggingFarLeftStopsAtTheFirstSlotAfterHome) {
  open(4);
  pressAndMove(2, -400);
  EXPECT_EQ(bar->draggingUid(), 2);
  EXPECT_EQ(reorders, (std::vector<Reorder>{{2, 1}}));
  EXPECT_EQ(uids(bar->items()), (std::vector<int>{0, 2, 1, 3}));
  EXPECT_EQ(tabX(2), 92);
  EXPECT_EQ(tabX(0), 0);
  QTest::mouseRelease(handle(), Qt::LeftButton, {}, centre(tab(0)));
  settle();
  EXPECT_EQ(bar->draggingUid(), std::nullopt);
  EXPECT_EQ(tabX(2), 92);
  EXPECT_EQ(tabX(1), 92 + 208);
  EXPECT_TRUE(selected.empty());
}

TEST_F(TabBarTest, ATabChangesPlaceFromHalfATabWidthOn) {
  struct Case {
    int dx;
    std::vector<Reorder> reorders;
  };
  const Case cases[] = {{103, {}}, {104, {{1, 2}}}, {-104, {}}, {104 + 208, {{1, 2}, {2, 3}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "dx " << c.dx);
    reorders.clear();
    open(4);
    pressAndMove(1, c.dx);
    EXPECT_EQ(reorders, c.reorders);
    EXPECT_EQ(bar->draggingUid(), 1);
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, centre(tab(1)));
    settle();
  }
  EXPECT_TRUE(selected.empty());  // a drag is not a tap
}

TEST_F(TabBarTest, TheDraggedTabFollowsThePointerAndSlidesIntoItsSlotOnRelease) {
  open(4);
  pressAndMove(1, 150);
  const int slot2 = 92 + 208;
  EXPECT_EQ(tabX(1), 92 + 150);  // not animated: at once under the pointer
  EXPECT_EQ(uids(bar->items()), (std::vector<int>{0, 2, 1, 3}));
  settle();
  EXPECT_EQ(tabX(2), 92);  // the passed tab slid into the freed slot
  EXPECT_EQ(tabX(1), 92 + 150);
  QTest::mouseRelease(handle(), Qt::LeftButton, {}, centre(tab(1)));
  EXPECT_EQ(tabX(1), 92 + 150);  // starts from where it was let go
  settle();
  EXPECT_EQ(tabX(1), slot2);
}

TEST_F(TabBarTest, HomeCannotBeDragged) {
  open(4);
  drag(0, 300);
  EXPECT_TRUE(reorders.empty());
  EXPECT_EQ(bar->draggingUid(), std::nullopt);
  EXPECT_EQ(tabX(0), 0);
}

TEST_F(TabBarTest, AReorderIsAskedOnceUntilTheModelsOrderComesBack) {
  deferred = true;
  open(4);
  pressAndMove(1, 104 + 208);  // past two slots while the model has not answered
  EXPECT_EQ(reorders, (std::vector<Reorder>{{1, 2}}));

  // The model's rebuild arrives: the drag goes on from where the pointer is.
  applyReorder(1, 2);
  EXPECT_EQ(reorders, (std::vector<Reorder>{{1, 2}, {2, 3}}));
  EXPECT_EQ(bar->draggingUid(), 1);
  applyReorder(2, 3);
  EXPECT_EQ(reorders.size(), 2u);
  EXPECT_EQ(uids(bar->items()), (std::vector<int>{0, 2, 3, 1}));

  const QPoint at = centre(tab(1));
  QTest::mouseMove(handle(), at + QPoint(-208, 0));  // the same tab widget still takes the pointer
  EXPECT_EQ(reorders.back(), Reorder(3, 2));
  QTest::mouseRelease(handle(), Qt::LeftButton, {}, at + QPoint(-208, 0));
  EXPECT_EQ(bar->draggingUid(), std::nullopt);
}

TEST_F(TabBarTest, ClosingTheDraggedTabEndsTheDrag) {
  open(4);
  pressAndMove(2, 60);
  ASSERT_EQ(bar->draggingUid(), 2);
  items.erase(items.begin() + 2);
  sync();
  EXPECT_EQ(bar->draggingUid(), std::nullopt);
  QTest::mouseRelease(handle(), Qt::LeftButton, {}, centre(tab(1)));
  settle();
  EXPECT_EQ(tabX(3), 92 + 208);
}

}  // namespace
}  // namespace dravel
