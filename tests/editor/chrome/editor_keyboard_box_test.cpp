#include "app/editor/chrome/editor_keyboard_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/editor/chrome/editor_platform.h"
#include "tests/ui/ui_fixture.h"

namespace dravel {
namespace {

class EditorKeyboardBoxTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    EditorPlatform phone;
    phone.kind = EditorPlatformKind::android;
    phone.screen = QSizeF(390, 844);
    phone.topPadding = 24;
    EditorPlatformSource::instance().setValue(phone);
    window->resize(390, 600);
    scroll = new QScrollArea(window.get());
    scroll->setGeometry(window->rect());
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* above = new QWidget;
    above->setFixedHeight(500);
    column->addWidget(above);
    box = new EditorKeyboardBox(240, new QWidget);
    column->addWidget(box);
    auto* below = new QWidget;
    below->setFixedHeight(500);
    column->addWidget(below);
    scroll->setWidget(content);
    showWindow();
  }
  void TearDown() override {
    EditorPlatformSource::instance().reset();
    UiTest::TearDown();
  }
  void setInset(double inset) {
    EditorPlatform value = editorPlatform();
    value.bottomInset = inset;
    EditorPlatformSource::instance().setValue(value);
  }

  QScrollArea* scroll = nullptr;
  EditorKeyboardBox* box = nullptr;
};

TEST_F(EditorKeyboardBoxTest, TakesTheRoomAboveTheKeyboardOnceItSettlesAndScrollsToItsTop) {
  EXPECT_EQ(box->height(), 240);
  setInset(300);
  clock.advance(EditorKeyboardBox::kSettleMs - 1);
  EXPECT_EQ(box->appliedInset(), 0);
  EXPECT_EQ(box->height(), 240);
  clock.advance(1);
  EXPECT_EQ(box->appliedInset(), 300);
  // 844 - 300 - 24 = 520, at most the viewport's height.
  EXPECT_EQ(box->height(), std::min(520, scroll->viewport()->height()));
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(scroll->verticalScrollBar()->value(), box->mapTo(scroll->widget(), QPoint(0, 0)).y());

  // Closing restores the inline height; a new change restarts the timer.
  setInset(0);
  setInset(280);
  setInset(0);
  clock.advance(EditorKeyboardBox::kSettleMs);
  EXPECT_EQ(box->appliedInset(), 0);
  EXPECT_EQ(box->height(), 240);
}

}  // namespace
}  // namespace dravel
