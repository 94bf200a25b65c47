#include "tests/ui/ui_fixture.h"

#include <QApplication>
#include <QTest>

namespace dravel::test {

void UiTest::showWindow() {
  window->show();
  QApplication::setActiveWindow(window.get());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
}

}  // namespace dravel::test
