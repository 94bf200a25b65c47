#include "app/presentation/features/workflow/zen_anchored_row.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <string>

namespace dravel {
namespace {

QWidget* fixed(int w, int h, const char* name = "") {
  auto* widget = new QWidget;
  widget->setFixedSize(w, h);
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// A body cell: the title line on top, then the subtask list of `gapHeight`.
struct Body {
  QWidget* widget;
  ZenRowLine* line;
  ZenRowGap* gap;
};
enum class Line { none, child, ownLayout };
Body body(int titleHeight, int gapHeight, double progress, Line kind = Line::child) {
  auto* widget = new QWidget;
  auto* column = new QVBoxLayout(widget);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  ZenRowLine* line = nullptr;
  if (kind == Line::child) {
    line = new ZenRowLine(fixed(100, titleHeight));
    column->addWidget(line);
  } else if (kind == Line::ownLayout) {
    // A line without a child: its own layout holds what it shows.
    line = new ZenRowLine(nullptr);
    auto* inside = new QHBoxLayout(line);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->addWidget(fixed(40, titleHeight));
    inside->addWidget(fixed(60, titleHeight / 2), 0, Qt::AlignVCenter);
    column->addWidget(line);
  } else {
    column->addWidget(fixed(100, titleHeight));
  }
  auto* gap = new ZenRowGap(fixed(100, gapHeight), progress);
  if (gapHeight == 0) gap->setFixedHeight(0);
  column->addWidget(gap);
  return {widget, line, gap};
}

class AnchoredRow : public ::testing::Test {
 protected:
  void lay(int width = 400) {
    row.resize(width, row.heightForWidth(width));
    row.show();
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::processEvents();
      row.resize(width, row.heightForWidth(width));
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
  }
  ZenAnchoredRow row;
};

TEST_F(AnchoredRow, WithoutABodyCellsSitSideBySideCentred) {
  QWidget* a = fixed(20, 10);
  QWidget* b = fixed(30, 40);
  row.addCell(a);
  row.addCell(b);
  lay();
  EXPECT_EQ(row.heightForWidth(400), 40);
  EXPECT_EQ(a->geometry(), QRect(0, 15, 20, 10));
  EXPECT_EQ(b->geometry(), QRect(20, 0, 30, 40));
}

TEST_F(AnchoredRow, SpacingStandsBetweenShownCellsAndComesOffTheBody) {
  QWidget* handle = fixed(20, 10);
  Body b = body(20, 0, 0);
  QWidget* hidden = fixed(50, 10);
  QWidget* actions = fixed(30, 10);
  row.setSpacing(8);
  row.addCell(handle);
  row.addCell(b.widget, {.body = true});
  row.addCell(hidden);
  row.addCell(actions);
  hidden->hide();
  lay();
  // 400 less the two fixed cells and the two gaps between three shown cells.
  EXPECT_EQ(b.widget->geometry(), QRect(28, 0, 334, 20));
  EXPECT_EQ(actions->x(), 370);
  EXPECT_EQ(row.sizeHint().width(), 20 + 100 + 30 + 16);
}

TEST_F(AnchoredRow, AClosedListKeepsEveryCellCentred) {
  QWidget* handle = fixed(20, 10);
  Body b = body(20, 0, 1.0);
  row.addCell(handle);
  row.addCell(b.widget, {.body = true});
  lay();
  EXPECT_EQ(b.widget->geometry().width(), 380);
  EXPECT_EQ(handle->y(), 5);
  EXPECT_EQ(row.line(), b.line);
  EXPECT_EQ(row.gap(), b.gap);
}

TEST_F(AnchoredRow, AGapWithoutALineKeepsCellsCentred) {
  QWidget* chip = fixed(20, 10);
  Body b = body(20, 60, 1.0, Line::none);
  row.addCell(chip);
  row.addCell(b.widget, {.body = true});
  lay();
  EXPECT_EQ(row.line(), nullptr);
  // Closed height 20: centred on it.
  EXPECT_EQ(chip->y(), 5);
}

class AnchoredRowByLine : public AnchoredRow, public ::testing::WithParamInterface<Line> {};

TEST_P(AnchoredRowByLine, CellsSlideTowardsTheTitleLineByTheOpening) {
  // Row closed height 40 (the tall cell); title line 20 high at the body's top.
  QWidget* tall = fixed(10, 40);
  QWidget* near = fixed(10, 30);   // centred at 5, aligned at 5 + ... see below
  QWidget* far = fixed(10, 12);    // centred at 14, aligned at 14 - 4
  Body b = body(20, 60, 0.5, GetParam());
  row.addCell(tall);
  row.addCell(near, {.lineHeight = 16.0});
  row.addCell(far, {.lineHeight = 4.0});
  row.addCell(b.widget, {.body = true});
  lay();
  // Body top = (40 - 20) / 2 = 10, title centre = 10: a cell aligns at 20 - lh / 2.
  // near: centred 5, aligned 20 - 8 = 12 → 7 away: moves by 7 × 0.5.
  EXPECT_EQ(near->y(), 9);
  // far: centred 14, aligned 18 → 4 away: moves by 4 × 0.5.
  EXPECT_EQ(far->y(), 16);
  // tall: aligned max(20 - 20, 0) = 0, centred 0: stays.
  EXPECT_EQ(tall->y(), 0);
  // Two away does not move: lh 8 aligns at 16, centred at 14.
  row.setCell(far, {.lineHeight = 8.0});
  lay();
  EXPECT_EQ(far->y(), 14);
  // The row grows with the open list.
  EXPECT_GE(row.heightForWidth(400), 10 + 80);
  b.gap->setProgress(0);
  lay();
  EXPECT_EQ(near->y(), 5);
  EXPECT_EQ(b.line->height(), 20);
}

INSTANTIATE_TEST_SUITE_P(LineKinds, AnchoredRowByLine, ::testing::Values(Line::child, Line::ownLayout),
                         [](const ::testing::TestParamInfo<Line>& info) {
                           return std::string(info.param == Line::child ? "AChild" : "ItsOwnLayout");
                         });

TEST_F(AnchoredRow, MarkersLeaveTheRowWhenMovedOrDestroyed) {
  Body b = body(20, 10, 1.0);
  row.addCell(b.widget, {.body = true});
  ASSERT_EQ(row.line(), b.line);
  ZenAnchoredRow other;
  Body moved = body(20, 10, 1.0);
  other.addCell(moved.widget, {.body = true});
  b.line->setParent(moved.widget);
  EXPECT_EQ(b.line->row(), &other);
  EXPECT_EQ(other.line(), b.line);
  delete b.gap;
  EXPECT_EQ(row.gap(), nullptr);
}

// A press is delivered where a user's would be: to the deepest widget under the point.
void press(QWidget* window, QPoint at) {
  QWidget* target = window->childAt(at);
  if (!target) target = window;
  QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window, at));
}

class TapSlop : public ::testing::Test {
 protected:
  // A 44-high row: a filler at the left, an 18-unit target 30 from the left.
  void SetUp() override {
    content = new QWidget;
    content->setFixedSize(200, 44);
    filler = new Clicks(content);
    filler->setGeometry(0, 0, 30, 44);
    target = new Clicks;
    target->setFixedSize(18, 18);
    slop = new ZenTapSlop(QMarginsF(20, 13, 6, 13), target, content);
    slop->setGeometry(30, 13, 18, 18);
    host = new ZenTapSlopHost(content, &window);
    window.resize(200, 44);
    host->setGeometry(0, 0, 200, 44);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  struct Clicks : QWidget {
    using QWidget::QWidget;
    int pressed = 0;
    int released = 0;
    QPointF last;
    void mousePressEvent(QMouseEvent* e) override {
      ++pressed;
      last = e->position();
    }
    void mouseReleaseEvent(QMouseEvent*) override { ++released; }
  };
  QWidget window;
  QWidget* content = nullptr;
  Clicks* filler = nullptr;
  Clicks* target = nullptr;
  ZenTapSlop* slop = nullptr;
  ZenTapSlopHost* host = nullptr;
};

TEST_F(TapSlop, APressTenLeftOfTheTargetReachesItAtItsEdge) {
  ASSERT_EQ(host->slops().size(), 1u);
  press(&window, QPoint(20, 22));
  EXPECT_EQ(target->pressed, 1);
  EXPECT_EQ(target->released, 1);
  EXPECT_EQ(filler->pressed, 0);
  EXPECT_EQ(target->last.x(), 0);
  // Outside the widened box the filler keeps its press.
  press(&window, QPoint(5, 22));
  EXPECT_EQ(filler->pressed, 1);
  EXPECT_EQ(target->pressed, 1);
}

TEST_F(TapSlop, TheWidenedBoxIsShiftedInsideTheHost) {
  // Widened top would be 5 above the host: the box is tested 5 lower.
  slop->setSlop(QMarginsF(20, 18, 6, 0));
  // The box 13 - 18 = -5 to 31 is tested from 0 to 36, its bottom edge left out.
  EXPECT_TRUE(host->claim(QPointF(20, 35)));
  EXPECT_FALSE(host->claim(QPointF(20, 36)));
  // Widened bottom 5 below the host: tested 5 higher.
  slop->setSlop(QMarginsF(20, 0, 6, 18));
  ASSERT_TRUE(host->claim(QPointF(20, 8)));
  EXPECT_FALSE(host->claim(QPointF(20, 7)));
  EXPECT_FALSE(host->claim(QPointF(-1, 20)));
}

TEST_F(TapSlop, AHostWithoutSlopsHitsLikeItsChild) {
  delete slop;
  EXPECT_TRUE(host->slops().empty());
  EXPECT_FALSE(host->claim(QPointF(35, 20)));
  press(&window, QPoint(20, 22));
  EXPECT_EQ(filler->pressed, 1);
}

}  // namespace
}  // namespace dravel
