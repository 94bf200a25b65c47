#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "app/presentation/ui_scale.h"
#include "app/presentation/workspace/dv_big_button.h"
#include "app/presentation/workspace/dv_list_row.h"
#include "app/presentation/workspace/grid_painter.h"
#include "app/presentation/workspace/segment.h"
#include "app/presentation/workspace/zen_chrome.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/foundation/dv_icon.h"
#include "tests/ui/ui_fixture.h"

namespace dravel {
namespace {

const QStringList kThemes{QStringLiteral("light"), QStringLiteral("dark")};

class WorkspaceControlsTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    showWindow();
  }

  template <typename W>
  W* place(W* w, QSize size = {}) {
    w->setParent(window.get());
    w->setGeometry(QRect(QPoint(20, 20), size.isValid() ? size : w->sizeHint()));
    w->show();
    return w;
  }

  // Pointer input through the window, so it reaches whatever lies under the point.
  [[nodiscard]] QPoint inWindow(const QWidget* w) const { return w->mapTo(window.get(), w->rect().center()); }
  void hover(const QWidget* w) { QTest::mouseMove(window->windowHandle(), inWindow(w)); }
  void unhover() {
    QTest::mouseMove(window->windowHandle(), QPoint(window->width() - 2, window->height() - 2));
  }
  void click(const QWidget* w) { QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, inWindow(w)); }
  // Past the kit's hover easing.
  void settle() { clock.advance(DvMotion::kHover); }
};

QColor pixel(QWidget* w, QPoint at) { return w->grab().toImage().pixelColor(at); }
// How much redder than blue a pixel is: a red dot over any grey background shows clearly.
int redness(QWidget* w, QPoint at) {
  const QColor c = pixel(w, at);
  return c.red() - c.blue();
}

// ---- GridPainter

TEST(GridDots, TwentyTwoPixelGridOffsetByHalfACellInsideTheArea) {
  struct Case {
    QSizeF area;
    std::vector<QPointF> dots;
  };
  const Case cases[] = {
      {{30, 30}, {{11, 11}}},
      {{34, 12}, {{11, 11}, {33, 11}}},
      {{11, 11}, {}},
      {{33.5, 33}, {{11, 11}, {33, 11}}},  // a dot exactly at the height's edge is left out
      {{0, 0}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.area.width() << "x" << c.area.height());
    EXPECT_EQ(gridDotCentres(c.area), c.dots);
  }
}

TEST_F(WorkspaceControlsTest, GridPaintsItsDotsInItsColourAgainAfterTheColourChanges) {
  auto* grid = place(new GridPainter(Qt::red), QSize(30, 30));
  EXPECT_GT(redness(grid, {11, 11}), 100);
  EXPECT_EQ(pixel(grid, {22, 22}), pixel(grid, {0, 0}));  // between dots: nothing drawn

  grid->setColor(Qt::blue);  // the cached dots must not keep the old colour
  EXPECT_LT(redness(grid, {11, 11}), -100);
}

// ---- ZenChrome

class ZenChromeTest : public WorkspaceControlsTest {
 protected:
  static constexpr int kChildHeight = 100;

  ZenChrome* makeChrome(bool hidden, bool collapse, QPointF offset) {
    button = new DvButton(QStringLiteral("Barra"), [this] { ++clicks; });
    button->setFixedHeight(kChildHeight);
    auto* holder = new QWidget(window.get());
    holder->setGeometry(0, 0, 400, 400);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* chrome = new ZenChrome(hidden, collapse, offset, button);
    layout->addWidget(chrome);
    below = new QWidget;
    below->setFixedHeight(50);
    layout->addWidget(below);
    layout->addStretch(1);
    holder->show();
    QApplication::processEvents();
    return chrome;
  }
  void relayout() {
    below->parentWidget()->layout()->activate();
    QApplication::processEvents();
  }
  [[nodiscard]] double opacity() const {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(button->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
  }

  DvButton* button = nullptr;
  QWidget* below = nullptr;
  int clicks = 0;
};

TEST_F(ZenChromeTest, HiddenFromTheStartShowsNothingAndTakesNoRoom) {
  auto* chrome = makeChrome(true, false, {0, -0.03});
  EXPECT_EQ(chrome->sizeHint(), QSize(0, 0));
  EXPECT_FALSE(button->isVisible());
  EXPECT_EQ(below->y(), 0);
}

TEST_F(ZenChromeTest, UnhidingFadesAndSlidesTheChildInOver300Ms) {
  auto* chrome = makeChrome(true, false, {0, -0.1});
  chrome->setChromeHidden(false);
  clock.advance(ZenChrome::kDurationMs / 2);
  relayout();
  EXPECT_TRUE(button->isVisible());
  EXPECT_DOUBLE_EQ(chrome->shown(), 0.5);
  EXPECT_NEAR(chrome->eased(), 0.5, 1e-3);  // the ease-in-out is symmetric
  EXPECT_NEAR(opacity(), 0.5, 1e-3);
  EXPECT_EQ(button->y(), -5);  // -0.1 of its height, times the half still to go
  EXPECT_EQ(below->y(), kChildHeight);

  clock.advance(ZenChrome::kDurationMs / 2);
  relayout();
  EXPECT_DOUBLE_EQ(chrome->shown(), 1.0);
  EXPECT_EQ(button->y(), 0);
  EXPECT_EQ(button->graphicsEffect(), nullptr);  // fully shown draws without the effect
}

TEST_F(ZenChromeTest, CollapseGivesUpHeightWhileTheChildKeepsItsOwnAtTheTop) {
  auto* chrome = makeChrome(false, true, {});
  chrome->setChromeHidden(true);
  clock.advance(ZenChrome::kDurationMs / 2);
  relayout();
  EXPECT_EQ(chrome->height(), kChildHeight / 2);
  EXPECT_EQ(button->geometry(), QRect(0, 0, 400, kChildHeight));
  EXPECT_EQ(below->y(), kChildHeight / 2);

  clock.advance(ZenChrome::kDurationMs / 2);
  relayout();
  EXPECT_FALSE(button->isVisible());
  EXPECT_EQ(below->y(), 0);
}

TEST_F(ZenChromeTest, PointerInputIsIgnoredFromTheStartOfAFadeOutButNotDuringAFadeIn) {
  auto* chrome = makeChrome(false, false, {});
  click(button);
  EXPECT_EQ(clicks, 1);

  chrome->setChromeHidden(true);
  clock.advance(ZenChrome::kDurationMs / 3);
  ASSERT_TRUE(button->isVisible());
  click(button);
  EXPECT_EQ(clicks, 1);

  chrome->setChromeHidden(false);  // back on its way in: it takes clicks again
  click(button);
  EXPECT_EQ(clicks, 2);
}

TEST_F(ZenChromeTest, ReducedMotionJumps) {
  env->setReducedMotion(true);
  auto* chrome = makeChrome(false, false, {0, -0.03});
  chrome->setChromeHidden(true);
  EXPECT_EQ(chrome->shown(), 0.0);
  EXPECT_FALSE(button->isVisible());
  chrome->setChromeHidden(false);
  EXPECT_EQ(chrome->shown(), 1.0);
  EXPECT_TRUE(button->isVisible());
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

// ---- Segment

class SegmentTest : public WorkspaceControlsTest {
 protected:
  Segment* makeSegment(bool compact, int selected) {
    return place(
        new Segment(compact, focusLayoutChoices(), selected, [this](int i) { reported.push_back(i); }));
  }
  std::vector<int> reported;
};

TEST_F(SegmentTest, ClicksAndKeysReportTheIndexAlsoOfTheSelectedOption) {
  auto* segment = makeSegment(false, 1);
  for (int i : {0, 1, 2}) click(segment->optionAt(i));
  EXPECT_EQ(reported, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(segment->selected(), 1);  // the owner decides the choice

  reported.clear();
  segment->optionAt(0)->setFocus(Qt::TabFocusReason);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), segment->optionAt(1));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
  EXPECT_EQ(reported, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(segment->optionAt(2)->state().focused);

  segment->setSelected(2);
  EXPECT_EQ(segment->optionAt(1)->accessibleChecked(), false);
  EXPECT_EQ(segment->optionAt(2)->accessibleChecked(), true);
}

TEST_F(SegmentTest, SelectedIsInvertedWithAnOffWhiteIconInLightAndThePageColourInDark) {
  for (const QString& theme : kThemes) {
    SCOPED_TRACE(theme.toStdString());
    env->setTheme(theme);
    const auto& p = DravelPalette::of(window.get());
    auto* segment = makeSegment(false, 0);
    const auto selected = segment->optionAt(0)->look();
    EXPECT_EQ(selected.fill, p.text);
    EXPECT_EQ(selected.content, p.isDark ? p.bg : QColor(0xFA, 0xFA, 0xF7));

    const auto rest = segment->optionAt(1)->look();
    EXPECT_FALSE(rest.fill.isValid());
    EXPECT_EQ(rest.content, p.textMuted);
    hover(segment->optionAt(1));
    settle();
    EXPECT_EQ(segment->optionAt(1)->look().fill, p.surfaceHover);
    hover(segment->optionAt(0));  // hovering the selected one keeps it inverted
    settle();
    EXPECT_EQ(segment->optionAt(0)->look().fill, p.text);
    unhover();
    delete segment;
  }
}

TEST_F(SegmentTest, CompactShowsIconsOnlyAndKeepsTheLabelsAsTooltips) {
  auto* full = makeSegment(false, 0);
  auto* compact = makeSegment(true, 0);
  const QStringList labels{"Tablero", "Lista", "Calendario"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(compact->optionAt(i)->toolTip(), labels[i]);
    EXPECT_EQ(full->optionAt(i)->toolTip(), labels[i]);
    EXPECT_EQ(compact->optionAt(i)->sizeHint().width(), 6 + 15 + 6);
    EXPECT_GT(full->optionAt(i)->sizeHint().width(), 7 + 15 + 6 + 7);
  }
  // Three icons, 3 of spacing and the 1-pixel border on each side.
  EXPECT_EQ(compact->sizeHint(), QSize(3 * 27 + 8, 6 + 15 + 6 + 8));
  compact->setCompact(false);
  EXPECT_EQ(compact->sizeHint(), full->sizeHint());
}

TEST(SegmentGlyphs, TheLayoutChoicesAreGlyphsOfTheIconFont) {
  for (const auto& choice : focusLayoutChoices())
    EXPECT_TRUE(DvIconFont::hasGlyph(choice.glyph)) << choice.label.toStdString();
}

// ---- DvListRow and DvBigButton

DvListRow* makeRow(int* taps) {
  return new DvListRow("Archivado", new DravelIcon("archive"), [taps] { ++*taps; });
}

QWidget* tileContent() {
  auto* content = new QWidget;
  content->setFixedSize(120, 40);
  return content;
}

TEST_F(WorkspaceControlsTest, ListRowFillsOnHoverAndKeyboardFocusOnlyAndRunsItsTap) {
  for (const QString& theme : kThemes) {
    SCOPED_TRACE(theme.toStdString());
    env->setTheme(theme);
    const auto& p = DravelPalette::of(window.get());
    int taps = 0;
    auto* row = place(makeRow(&taps), QSize(300, 48));
    EXPECT_FALSE(row->fill().isValid());
    hover(row);
    settle();
    EXPECT_EQ(row->fill(), p.surfaceHover);
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, inWindow(row));
    EXPECT_TRUE(row->state().pressed);
    EXPECT_EQ(row->fill(), p.surfaceHover);
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, inWindow(row));
    EXPECT_EQ(taps, 1);
    unhover();
    settle();
    EXPECT_FALSE(row->fill().isValid());  // focused by the click: no ring, no fill
    row->clearFocus();
    row->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(row->fill(), p.surfaceHover);
    QTest::keyClick(row, Qt::Key_Space);
    EXPECT_EQ(taps, 2);
    delete row;
  }
}

TEST_F(WorkspaceControlsTest, ListRowIsAtLeast48HighWithTheIconAt16AndTheLabelFillingTheRest) {
  int taps = 0;
  auto* row = place(makeRow(&taps), QSize(300, 48));
  EXPECT_EQ(row->sizeHint().height(), 48);
  EXPECT_EQ(row->icon()->geometry(), QRect(16, 16, 16, 16));
  EXPECT_EQ(row->minimumSizeHint().width(), 16 + 16 + 16);
}

TEST_F(WorkspaceControlsTest, BigButtonOutlinesAndFillsOnHoverAndShowsTheFocusRing) {
  for (const QString& theme : kThemes) {
    SCOPED_TRACE(theme.toStdString());
    env->setTheme(theme);
    const auto& p = DravelPalette::of(window.get());
    int taps = 0;
    auto* tile = place(new DvBigButton([&] { ++taps; }, tileContent()), QSize(300, 96));
    auto look = tile->look();
    EXPECT_FALSE(look.fill.isValid());
    EXPECT_EQ(look.border, p.border);
    EXPECT_EQ(look.opacity, 1.0);
    hover(tile);
    settle();
    look = tile->look();
    EXPECT_EQ(look.fill, p.surfaceHover);
    EXPECT_EQ(look.border, p.borderStrong());
    click(tile);
    EXPECT_EQ(taps, 1);
    unhover();
    tile->clearFocus();
    tile->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(tile->state().focused);
    QTest::keyClick(tile, Qt::Key_Return);
    EXPECT_EQ(taps, 2);
    delete tile;
  }
}

TEST_F(WorkspaceControlsTest, BigButtonWithoutActionIsHalfOpaqueAndDoesNotReact) {
  auto* content = tileContent();
  auto* tile = place(new DvBigButton(nullptr, content), QSize(300, 96));
  const auto fadeOf = [&] {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(content->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
  };
  EXPECT_EQ(tile->look().opacity, 0.5);
  EXPECT_DOUBLE_EQ(fadeOf(), 0.5);
  hover(tile);
  settle();
  EXPECT_FALSE(tile->look().fill.isValid());
  EXPECT_EQ(tile->look().border, DravelPalette::of(tile).border);
  EXPECT_EQ(tile->focusPolicy(), Qt::NoFocus);

  int taps = 0;
  tile->setOnTap([&] { ++taps; });  // given an action later, it comes alive
  EXPECT_EQ(tile->look().opacity, 1.0);
  EXPECT_DOUBLE_EQ(fadeOf(), 1.0);
  click(tile);
  EXPECT_EQ(taps, 1);
  tile->setEnabled(false);  // a disabled parent fades it too
  EXPECT_DOUBLE_EQ(fadeOf(), 0.5);
}

TEST_F(WorkspaceControlsTest, BigButtonTakesTheFullWidthAndCentresItsContent) {
  auto* holder = place(new QWidget, QSize(500, 300));
  auto* layout = new QVBoxLayout(holder);
  layout->setContentsMargins(10, 10, 10, 10);
  auto* content = tileContent();
  auto* tile = new DvBigButton([] {}, content);
  layout->addWidget(tile);
  layout->addStretch(1);
  QApplication::processEvents();
  layout->activate();
  EXPECT_EQ(tile->geometry(), QRect(10, 10, 480, 96));
  EXPECT_EQ(content->geometry().center(), tile->rect().center());
}

// ---- The interface scale, followed live

TEST_F(WorkspaceControlsTest, EveryControlFollowsTheInterfaceScaleAsItChanges) {
  QTemporaryDir folder;
  const QString path = folder.path();
  UiScale scale([path]() -> QCoro::Task<QString> { co_return path; });
  scale.follow(*env);
  int taps = 0;
  auto* row = place(makeRow(&taps));
  auto* tile = place(new DvBigButton([] {}, tileContent()));
  auto* segment = place(new Segment(true, focusLayoutChoices(), 0, [](int) {}));
  auto* grid = place(new GridPainter(Qt::red), QSize(60, 60));
  ASSERT_EQ(row->sizeHint().height(), 48);
  ASSERT_EQ(tile->sizeHint().height(), 96);
  ASSERT_GT(redness(grid, {33, 33}), 100);

  scale.setInterface(1.5);
  EXPECT_EQ(row->sizeHint().height(), 72);
  EXPECT_EQ(tile->sizeHint().height(), 144);
  EXPECT_EQ(tile->sizeHint().width(), 120 + 36);
  EXPECT_EQ(segment->optionAt(0)->sizeHint().width(), 41);  // 27 * 1.5, rounded up
  // 60 / 1.5 is a 40 × 40 logical area: dots at 11 and 33, drawn at 16.5 and 49.5.
  EXPECT_EQ(pixel(grid, {33, 33}), pixel(grid, {0, 0}));
  EXPECT_GT(redness(grid, {16, 16}), 100);
  EXPECT_GT(redness(grid, {49, 49}), 100);
}

}  // namespace
}  // namespace dravel
