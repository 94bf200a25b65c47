#include "app/ui/overlays/dv_overlay.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <functional>

#include "app/ui/overlays/dv_sheet.h"
#include "app/ui/overlays/dv_toast.h"
#include "tests/support/test_support.h"
#include "tests/ui/ui_fixture.h"

namespace dravel {
namespace {

class DvOverlayTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    env->setReducedMotion(true);
    base = new QLineEdit(window.get());
    base->setGeometry(10, 10, 200, 30);
    showWindow();
    base->setFocus();
  }

  // A dialog whose card holds one field and closes with 7 when asked.
  QCoro::Task<std::optional<int>> openDialog(bool dismissible) {
    DvDialogOptions options;
    options.dismissible = dismissible;
    return showDvDialog<int>(
        base,
        [this](DvCloser<int> closer) -> QWidget* {
          auto* card = new QWidget;
          card->setFixedSize(300, 200);
          field = new QLineEdit(card);
          field->setGeometry(10, 10, 200, 30);
          this->closer = closer.route();
          return card;
        },
        options);
  }

  [[nodiscard]] DvOverlayStack& stack() const { return *DvOverlayStack::of(window.get()); }

  QLineEdit* base = nullptr;
  QLineEdit* field = nullptr;
  QPointer<DvRoute> closer;
};

struct BarrierCase {
  bool dismissible;
  bool closes;
};

class DvBarrierTest : public DvOverlayTest, public ::testing::WithParamInterface<BarrierCase> {};

TEST_P(DvBarrierTest, BarrierClickAndEscapeCloseOnlyADismissibleDialog) {
  auto task = openDialog(GetParam().dismissible);
  ASSERT_EQ(stack().depth(), 1);
  DvRoute* route = stack().top();
  ASSERT_NE(route->card(), nullptr);
  // Outside the card: the barrier.
  QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(3, 3));
  QApplication::processEvents();
  EXPECT_EQ(stack().depth(), GetParam().closes ? 0 : 1);
  if (GetParam().closes) {
    EXPECT_EQ(test::await(std::move(task)), std::nullopt);
    return;
  }
  QTest::keyClick(field, Qt::Key_Escape);
  EXPECT_EQ(stack().depth(), 1);
  closer->close(std::any(7));
  EXPECT_EQ(test::await(std::move(task)), std::optional<int>(7));
}

INSTANTIATE_TEST_SUITE_P(Dismissible, DvBarrierTest,
                         ::testing::Values(BarrierCase{true, true}, BarrierCase{false, false}));

TEST_F(DvOverlayTest, EscapeClosesAndFocusMovesIntoTheCardAndBack) {
  ASSERT_EQ(QApplication::focusWidget(), base);
  auto task = openDialog(true);
  EXPECT_EQ(QApplication::focusWidget(), field);
  // A click inside the card is no barrier click.
  QTest::mouseClick(stack().top(), Qt::LeftButton, {}, stack().top()->card()->geometry().center());
  EXPECT_EQ(stack().depth(), 1);
  QTest::keyClick(field, Qt::Key_Escape);
  EXPECT_EQ(test::await(std::move(task)), std::nullopt);
  EXPECT_EQ(QApplication::focusWidget(), base);
}

TEST_F(DvOverlayTest, RouteLiesAboveAndCloseEveryRouteAboveTheFirst) {
  EXPECT_FALSE(dvRouteLiesAbove(base));
  auto first = openDialog(true);
  QLineEdit* firstField = field;
  EXPECT_TRUE(dvRouteLiesAbove(base));
  EXPECT_FALSE(dvRouteLiesAbove(firstField));
  auto second = openDialog(false);
  EXPECT_TRUE(dvRouteLiesAbove(firstField));
  EXPECT_FALSE(dvRouteLiesAbove(field));
  EXPECT_EQ(stack().depth(), 2);

  // Even a dialog the barrier cannot close goes.
  dvCloseRoutesAboveFirst(base);
  EXPECT_EQ(stack().depth(), 0);
  EXPECT_FALSE(dvRouteLiesAbove(base));
  EXPECT_EQ(test::await(std::move(second)), std::nullopt);
  EXPECT_EQ(test::await(std::move(first)), std::nullopt);
}

TEST_F(DvOverlayTest, WithoutAWindowNothingIsShown) {
  EXPECT_EQ(test::await(showDvDialog<int>(nullptr, [](DvCloser<int>) -> QWidget* { return new QWidget; })),
            std::nullopt);
  EXPECT_EQ(DvToast::show(nullptr, QStringLiteral("Hola")), nullptr);
}

TEST_F(DvOverlayTest, EntryAnimatesOnTheKitClockUnlessMotionIsReduced) {
  env->setReducedMotion(false);
  auto task = openDialog(true);
  DvRoute* route = stack().top();
  EXPECT_LT(route->progress(), 1);
  clock.advance(DvRoute::kEnterMs + DvMotion::kFrameMs);
  EXPECT_EQ(route->progress(), 1);
  EXPECT_EQ(route->card()->graphicsEffect(), nullptr);
  route->dismiss();
  EXPECT_EQ(test::await(std::move(task)), std::nullopt);
}

TEST_F(DvOverlayTest, DrawersHugTheRightEdgeAndBottomSheetsTheBottomOverADimmedBarrier) {
  const auto card = [](DvCloser<int>) -> QWidget* {
    auto* body = new QWidget;
    body->setMinimumHeight(120);
    return body;
  };
  auto drawer = showDvDrawer<int>(window.get(), card, 300);
  QRect box = stack().top()->card()->geometry();
  EXPECT_EQ(box, QRect(window->width() - 300, 0, 300, window->height()));
  EXPECT_TRUE(stack().top()->options().dimmed);
  QTest::mouseClick(stack().top(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(test::await(std::move(drawer)), std::nullopt);

  auto sheet = showDvBottomSheet<int>(window.get(), card);
  box = stack().top()->card()->geometry();
  EXPECT_EQ(box.bottom(), window->height() - 1);
  EXPECT_GE(box.height(), 120);
  EXPECT_LE(box.width(), DvSheet::kMaxBottomWidth);
  stack().top()->close(std::any(3));
  EXPECT_EQ(test::await(std::move(sheet)), std::optional<int>(3));
  EXPECT_EQ(DvKeyboardSheetFrame::frameHeight(1000, 0, 0), 780);
  EXPECT_EQ(DvKeyboardSheetFrame::frameHeight(1000, 300, 24), 664);
  EXPECT_EQ(DvKeyboardSheetFrame::frameHeight(10, 0, 0), 0);
}

class DvToastTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    showWindow();
  }
};

TEST_F(DvToastTest, ASecondToastReplacesTheFirst) {
  QPointer<DvToastCard> first = DvToast::show(window.get(), QStringLiteral("Uno"));
  ASSERT_TRUE(first);
  DvToastCard* second = DvToast::show(window.get(), QStringLiteral("Dos"), {.tone = DvTone::warning});
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(first);
  EXPECT_EQ(DvToast::current(window.get()), second);
  EXPECT_EQ(second->message(), QStringLiteral("Dos"));
  // The first one's timer no longer closes anything.
  clock.advance(DvToast::kShortMs - 1);
  EXPECT_EQ(DvToast::current(window.get()), second);
  clock.advance(1);
  EXPECT_EQ(DvToast::current(window.get()), nullptr);
}

TEST_F(DvToastTest, AToastWithAnActionStaysEightSecondsAndClosesBeforeItRuns) {
  bool ran = false;
  bool closedFirst = false;
  DvToastOptions options;
  options.actionLabel = QStringLiteral("Deshacer");
  options.onAction = [&] {
    ran = true;
    closedFirst = DvToast::current(window.get()) == nullptr;
  };
  DvToastCard* toast = DvToast::show(window.get(), QStringLiteral("Subtarea eliminada"), options);
  EXPECT_EQ(toast->durationMs(), DvToast::kWithActionMs);
  clock.advance(DvToast::kShortMs);
  ASSERT_EQ(DvToast::current(window.get()), toast);
  toast->triggerAction();
  EXPECT_TRUE(ran);
  EXPECT_TRUE(closedFirst);

  DvToastCard* lasting = DvToast::show(window.get(), QStringLiteral("Otra"), options);
  clock.advance(DvToast::kWithActionMs - 1);
  EXPECT_EQ(DvToast::current(window.get()), lasting);
  clock.advance(1);
  EXPECT_EQ(DvToast::current(window.get()), nullptr);

  // A given duration wins.
  options.durationMs = 500;
  DvToast::show(window.get(), QStringLiteral("Breve"), options);
  clock.advance(500);
  EXPECT_EQ(DvToast::current(window.get()), nullptr);
}

TEST_F(DvToastTest, TheToastStaysAboveADialogOpenedAfterIt) {
  DvToastCard* toast = DvToast::show(window.get(), QStringLiteral("Guardado"));
  auto task = showDvDialog<int>(window.get(), [](DvCloser<int>) -> QWidget* {
    auto* card = new QWidget;
    card->setFixedSize(200, 100);
    return card;
  });
  const QObjectList& children = window->children();
  const auto toastAt = children.indexOf(toast);
  const auto routeAt = children.indexOf(DvOverlayStack::of(window.get())->top());
  EXPECT_GT(toastAt, routeAt);
  DvOverlayStack::of(window.get())->closeRoutesAboveFirst();
  EXPECT_EQ(test::await(std::move(task)), std::nullopt);
}

// A route asks each of its pop checks before a pop the user asks for, stays
// when one refuses and tells only the refusing ones; its own close asks nothing.
struct PopCase {
  const char* name;
  std::function<void(DvRoute*, QLineEdit*)> ask;
};

class DvPopCheckTest : public DvOverlayTest, public ::testing::WithParamInterface<PopCase> {};

TEST_P(DvPopCheckTest, EveryCheckIsAskedAndOneRefusalKeepsTheRoute) {
  auto task = openDialog(true);
  DvRoute* route = stack().top();
  bool firstAllows = true, secondAllows = false;
  int firstTold = 0, secondTold = 0, asked = 0;
  const auto first = route->addPopCheck({[&] { return ++asked, firstAllows; }, [&] { ++firstTold; }});
  (void)route->addPopCheck({[&] { return ++asked, secondAllows; }, [&] { ++secondTold; }});
  EXPECT_EQ(route->popCheckCount(), 2u);

  GetParam().ask(route, field);
  QApplication::processEvents();
  EXPECT_EQ(stack().depth(), 1);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(firstTold, 0);
  EXPECT_EQ(secondTold, 1);

  // A removed check is not asked any more.
  firstAllows = false;
  route->removePopCheck(first);
  secondAllows = true;
  GetParam().ask(route, field);
  QApplication::processEvents();
  EXPECT_EQ(stack().depth(), 0);
  EXPECT_EQ(firstTold, 0);
  EXPECT_EQ(test::await(std::move(task)), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, DvPopCheckTest,
    ::testing::Values(PopCase{"Barrier",
                              [](DvRoute* r, QLineEdit*) {
                                QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(3, 3));
                              }},
                      PopCase{"Escape", [](DvRoute*, QLineEdit* f) { QTest::keyClick(f, Qt::Key_Escape); }},
                      PopCase{"Request", [](DvRoute* r, QLineEdit*) { (void)r->requestPop(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DvOverlayTest, TheRoutesOwnCloseAsksNoCheckAndAFullWindowRouteFadesOut) {
  env->setReducedMotion(false);
  DvRouteOptions options;
  options.placement = DvRoutePlacement::fullWindow;
  options.dimmed = false;
  options.exitMs = 150;
  auto task = showDvRoute<int>(
      base, [](DvCloser<int>) -> QWidget* { return new QWidget; }, options);
  QPointer<DvRoute> route = stack().top();
  EXPECT_EQ(route->card()->geometry(), route->rect());
  bool asked = false;
  (void)route->addPopCheck({[&] { return asked = true, false; }, {}});
  clock.advance(DvRoute::kEnterMs + DvMotion::kFrameMs);
  route->close(std::any(3));
  EXPECT_FALSE(asked);
  EXPECT_EQ(test::await(std::move(task)), std::optional<int>(3));
  // Gone from the stack at once; its picture fades, letting input through.
  EXPECT_EQ(stack().depth(), 0);
  ASSERT_TRUE(route);
  EXPECT_TRUE(route->testAttribute(Qt::WA_TransparentForMouseEvents));
  clock.advance(150 + DvMotion::kFrameMs);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(route);
}

}  // namespace
}  // namespace dravel
