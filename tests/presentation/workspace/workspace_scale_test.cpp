// Every view reads its breakpoints on the window's logical width: at any
// interface scale the layout switches one logical pixel either side of the
// width it names, and the chrome and the views agree on which of them shows
// what.
#include <QBoxLayout>
#include <QLayout>
#include <QScrollBar>
#include <cmath>
#include <optional>

#include "app/presentation/features/ai_signals/ai_signals_fab.h"
#include "app/presentation/features/calendar/calendar_screen.h"
#include "app/presentation/features/calendar/calendar_views.h"
#include "app/presentation/features/canvas/canvas_column.h"
#include "app/presentation/features/canvas/canvas_column_header.h"
#include "app/presentation/features/canvas/canvas_group_card.h"
#include "app/presentation/features/canvas/group_menu/canvas_invitations.h"
#include "app/presentation/features/documents/documents_screen.h"
#include "app/state/signals/task_signals_controller.h"
#include "app/ui/foundation/dv_tokens.h"
#include "tests/presentation/workspace/workspace_screen_fixture.h"

namespace dravel::test {
namespace {

constexpr double kScales[] = {1.0, 1.25, 1.5};

class WorkspaceScaleTest : public WorkspaceScreenFixture {
 protected:
  // The window at `logical` logical pixels wide at `scale`.
  void openAt(double scale, int logical, int view,
              std::optional<WorkspacePresenters> presenters = std::nullopt) {
    // Fresh device files: no tabs restored from the case before.
    screen.reset();
    files = std::make_unique<WorkspaceDeviceFiles>();
    screen = std::make_unique<WorkspaceScreen>(*controller, false, externalActions,
                                               presenters ? *presenters : recorded.presenters(),
                                               files->services());
    DvEnvironment& env = DvEnvironment::attach(screen.get());
    env.setReducedMotion(true);
    env.setScale(scale);
    screen->resize(pixels(scale, logical), kHeight);
    screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    settle();
    if (view == WorkspaceScreen::kFocusView) {
      screen->openFocus(controller->groups.values().front().id);
    } else {
      fields().view = view;
    }
    screen->sync();
    settle();
    ASSERT_EQ(env.logicalWidth(), logical);
  }
  void TearDown() override {
    screen.reset();
    files.reset();
    WorkspaceScreenFixture::TearDown();
  }
  [[nodiscard]] static int pixels(double scale, int logical) {
    return static_cast<int>(std::ceil(logical * scale - 1e-9));
  }
  template <typename T>
  [[nodiscard]] int shownCount() const {
    int count = 0;
    for (T* widget : screen->findChildren<T*>())
      if (widget->isVisibleTo(screen.get())) ++count;
    return count;
  }
  // The bottom edge of the top bar, in the screen's pixels; 0 when it is away.
  [[nodiscard]] int topBarBottom() const {
    QWidget* bar = find(QStringLiteral("workspace-top-bar"));
    if (!bar || !bar->isVisibleTo(screen.get())) return 0;
    return bar->mapTo(screen.get(), QPoint(0, bar->height())).y();
  }
  [[nodiscard]] int topOf(const QWidget* widget) const {
    return widget->mapTo(screen.get(), QPoint(0, 0)).y();
  }
  [[nodiscard]] QRect rectOf(const QWidget* widget) const {
    return {widget->mapTo(screen.get(), QPoint(0, 0)), widget->size()};
  }

  std::unique_ptr<WorkspaceDeviceFiles> files;
};

// The layout each view shows at a logical width, as the test reads it off the widgets.
struct Breakpoint {
  int view;
  int width;  // the logical width the layout switches at
  const char* what;
};

TEST_F(WorkspaceScaleTest, EveryViewSwitchesLayoutAtItsLogicalBreakpointAtEveryScale) {
  const Breakpoint points[] = {
      {0, 640, "bottom navigation"},
      {0, 768, "canvas side by side"},
      {WorkspaceScreen::kFocusView, 640, "focus board columns"},
      {WorkspaceScreen::kFocusView, 1024, "focus sidebar"},
      {WorkspaceScreen::kCalendarView, 640, "calendar compact"},
      {WorkspaceScreen::kCalendarView, 1024, "calendar panel beside"},
      {WorkspaceScreen::kDocumentsView, 600, "documents create in header"},
      {WorkspaceScreen::kDocumentsView, 768, "documents two columns"},
      {WorkspaceScreen::kDocumentsView, 1024, "documents three columns"},
  };
  for (const Breakpoint& point : points) {
    for (const double scale : kScales) {
      for (const int logical : {point.width - 1, point.width}) {
        SCOPED_TRACE(testing::Message() << point.what << " at " << scale << " and " << logical);
        openAt(scale, logical, point.view);
        const bool above = logical >= point.width;
        const QString what = QString::fromLatin1(point.what);
        if (what == QLatin1String("bottom navigation")) {
          EXPECT_EQ(shown(QStringLiteral("workspace-bottom-overlay")), !above);
        } else if (what == QLatin1String("canvas side by side")) {
          EXPECT_EQ(shown(QStringLiteral("canvas-strip")), above);
          EXPECT_EQ(shown(QStringLiteral("canvas-pages")), !above);
        } else if (what == QLatin1String("focus board columns")) {
          EXPECT_EQ(shown(QStringLiteral("focus-timer-slot")), above);
          EXPECT_EQ(shown(QStringLiteral("focus-board")), above);
        } else if (what == QLatin1String("focus sidebar")) {
          EXPECT_EQ(shown(QStringLiteral("focus-sidebar-list")), above);
          EXPECT_EQ(shown(QStringLiteral("focus-open-drawer")), !above);
        } else if (what.startsWith(QLatin1String("calendar"))) {
          auto* calendar = screen->findChild<CalendarScreen*>();
          auto* body = screen->findChild<calendar::CalendarBody*>();
          ASSERT_TRUE(calendar && body);
          if (point.width == 640) {
            EXPECT_EQ(calendar->narrow(), !above);
          } else {
            EXPECT_EQ(calendar->wide(), above);
            auto* box = qobject_cast<QBoxLayout*>(body->layout());
            ASSERT_TRUE(box);
            EXPECT_EQ(box->direction() == QBoxLayout::LeftToRight, above);
          }
        } else if (what == QLatin1String("documents create in header")) {
          EXPECT_EQ(shown(QStringLiteral("documents-create")), above);
          EXPECT_EQ(shown(QStringLiteral("documents-create-narrow")), !above);
        } else {
          auto* documents = screen->findChild<DocumentsScreen*>();
          ASSERT_TRUE(documents);
          const int columns = point.width == 768 ? (above ? 2 : 1) : (above ? 3 : 2);
          EXPECT_EQ(documents->columns(), columns);
        }
        screen.reset();
      }
    }
  }
}

TEST_F(WorkspaceScaleTest, TheCanvasShowsOneInvitationsButtonAndNoPageSitsUnderTheTopBar) {
  const int views[] = {0, 1, WorkspaceScreen::kCalendarView, WorkspaceScreen::kDocumentsView,
                       WorkspaceScreen::kFlashcardsView};
  for (const double scale : kScales) {
    for (const int logical : {639, 640, 720, 767, 768, 1023, 1024}) {
      for (const int view : views) {
        SCOPED_TRACE(testing::Message() << "view " << view << " at " << scale << " and " << logical);
        openAt(scale, logical, view);
        if (view == 0) EXPECT_EQ(shownCount<CanvasInvitationsButton>(), 1);
        const int barBottom = topBarBottom();
        EXPECT_GT(barBottom, 0);
        QWidget* first = nullptr;
        if (view == 0) {
          for (CanvasColumnHeader* header : screen->findChildren<CanvasColumnHeader*>())
            if (header->isVisibleTo(screen.get()) && (!first || topOf(header) < topOf(first))) first = header;
        } else if (view == WorkspaceScreen::kCalendarView) {
          // The column the calendar's page body holds.
          if (QWidget* notice = find(QStringLiteral("calendar-notice"))) first = notice->parentWidget();
        } else if (view == 1) {
          first = find(QStringLiteral("workflow-page-header"));
        } else if (view == WorkspaceScreen::kFlashcardsView) {
          // The content column between the page's two stretches.
          if (QWidget* page = find(QStringLiteral("flashcards-page")))
            first = page->layout()->itemAt(1)->widget();
        } else {
          first = find(QStringLiteral("documents-title"));
        }
        ASSERT_TRUE(first);
        EXPECT_GE(topOf(first), barBottom);
        screen.reset();
      }
    }
  }
}

TEST_F(WorkspaceScaleTest, TheTimerButtonNeverStandsOverTheFocusTimerBar) {
  for (const double scale : kScales) {
    for (const int logical : {639, 640, 720, 900, 1023, 1024, 1280}) {
      SCOPED_TRACE(testing::Message() << scale << " at " << logical);
      openAt(scale, logical, WorkspaceScreen::kFocusView);
      QWidget* slot = find(QStringLiteral("focus-timer-slot"));
      ASSERT_EQ(slot && slot->isVisibleTo(screen.get()), logical >= 640);
      EXPECT_FALSE(screen->floatingSlot(logical >= 640).timer);
      for (QWidget* timer : screen->findChildren<QWidget*>(QStringLiteral("shared-timer-button"))) {
        if (!timer->isVisibleTo(screen.get())) continue;
        ADD_FAILURE() << "the shared timer button shows on the focus board";
        if (slot) EXPECT_FALSE(rectOf(timer).intersects(rectOf(slot)));
      }
      screen.reset();
    }
  }
}

// The AI button stands above the focus board's timer bar, never over it,
// and elsewhere a scaled gap above the shared timer button.
TEST_F(WorkspaceScaleTest, TheAiButtonKeepsClearOfTheTimersAtEveryWidthAndScale) {
  constexpr double kBarHeight = 52;
  constexpr double kGap = 10;
  WorkspacePresenters presenters = recorded.presenters();
  presenters.focusTimerBar = [](const QString&) -> QWidget* {
    auto* bar = new QWidget;
    dvFollowEnvironment(
        bar, [bar] { bar->setFixedSize(DvTokens::ipx(bar, 320), DvTokens::ipx(bar, kBarHeight)); });
    return bar;
  };
  const std::string held = task().id.toStdString();
  const Json signal{{"taskId", held}, {"signal", {{"id", "s1"}, {"taskId", held}, {"kind", "working"}}}};
  struct Case {
    int view;
    int logical;
  };
  std::vector<Case> cases;
  for (const int logical : {640, 720, 900, 1023, 1024, 1280, 1600})
    cases.push_back({WorkspaceScreen::kFocusView, logical});
  for (const int logical : {640, 1280}) cases.push_back({0, logical});
  for (const double scale : kScales) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "view " << c.view << " at " << scale << " and " << c.logical);
      openAt(scale, c.logical, c.view, presenters);
      controller->taskSignals().applyEvent(signal);
      settle();
      ASSERT_TRUE(screen->aiFabShown().value());
      AiSignalsFab* fab = screen->aiSignalsFab();
      ASSERT_TRUE(fab && fab->isVisibleTo(screen.get()));
      // The button itself: the gap it keeps below is part of the widget.
      const QRect button(rectOf(fab).topLeft(),
                         QSize(fab->width(), DvTokens::ipx(fab, AiSignalsFab::kHeight)));
      const int gap = DvTokens::ipx(fab, kGap);
      if (c.view == WorkspaceScreen::kFocusView) {
        QWidget* bar = find(QStringLiteral("focus-timer-slot"));
        ASSERT_TRUE(bar && bar->isVisibleTo(screen.get()));
        EXPECT_FALSE(button.intersects(rectOf(bar)));
        EXPECT_GE(rectOf(bar).top() - (button.bottom() + 1), gap - 1);
      } else {
        QWidget* timer = find(QStringLiteral("shared-timer-button"));
        ASSERT_TRUE(timer && timer->isVisibleTo(screen.get()));
        EXPECT_NEAR(rectOf(timer).top() - (button.bottom() + 1), gap, 1);
      }
      screen.reset();
      controller->taskSignals().clear();
    }
  }
}

TEST_F(WorkspaceScaleTest, TheNarrowCanvasKeepsItsCardsClearOfTheFloatingButtons) {
  for (const double scale : kScales) {
    for (const bool aiSignal : {false, true}) {
      SCOPED_TRACE(testing::Message() << scale << (aiSignal ? " with" : " without") << " the AI button");
      openAt(scale, 600, 0);
      // Short enough that the column scrolls.
      screen->resize(screen->width(), 420);
      settle();
      if (aiSignal) {
        // The AI button comes up over the timer button after the canvas was laid out.
        const std::string held = task().id.toStdString();
        controller->taskSignals().applyEvent(
            Json{{"taskId", held}, {"signal", {{"id", "s1"}, {"taskId", held}, {"kind", "working"}}}});
        settle();
        ASSERT_TRUE(screen->aiFabShown().value());
      }
      QWidget* floating = find(QStringLiteral("workspace-floating"));
      ASSERT_TRUE(floating && floating->isVisibleTo(screen.get()));
      const int floatingTop = rectOf(floating).top();
      CanvasColumnGroups* column = nullptr;
      for (CanvasColumnGroups* list : screen->findChildren<CanvasColumnGroups*>())
        if (list->isVisibleTo(screen.get()) && rectOf(list).left() >= 0 &&
            rectOf(list).left() < screen->width())
          column = list;
      ASSERT_TRUE(column);
      ASSERT_GT(column->verticalScrollBar()->maximum(), 0);
      column->verticalScrollBar()->setValue(column->verticalScrollBar()->maximum());
      settle();
      const auto cards = column->findChildren<CanvasGroupCard*>();
      ASSERT_FALSE(cards.empty());
      for (const CanvasGroupCard* card : cards) {
        if (card->isVisibleTo(screen.get()))
          EXPECT_LE(rectOf(card).bottom(), floatingTop) << card->objectName().toStdString();
      }
      screen.reset();
      controller->taskSignals().clear();
    }
  }
}

}  // namespace
}  // namespace dravel::test
