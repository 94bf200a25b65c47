#include "tests/ui/ui_fixture.h"

#include <QApplication>
#include <QTest>

namespace dravel::test {

void UiTest::showWindow() {
  window->show();
  QApplication::setActiveWindow(window.get());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
}

void expectGlidesBetween(ManualClock& clock, const QWidget& copy, QPoint from, QPoint to) {
  clock.advance(DvMotion::kBase / 2);
  EXPECT_NE(copy.pos(), from);
  EXPECT_NE(copy.pos(), to);
  clock.advance(DvMotion::kBase + DvMotion::kFrameMs);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace dravel::test
