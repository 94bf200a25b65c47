#include "app/ui/controls/dv_animated_list.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <map>

#include "tests/ui/ui_fixture.h"

namespace dravel {
namespace {

class DvAnimatedListTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    showWindow();
  }

  static QWidget* box(int height) {
    auto* w = new QWidget;
    w->setFixedHeight(height);
    return w;
  }
};

TEST_F(DvAnimatedListTest, MovedChildrenGlideOnTheKitClockAndHoldStillWhileDragging) {
  auto* column = new DvAnimatedColumn(window.get());
  column->setGeometry(0, 0, 200, 300);
  column->show();
  QWidget* a = box(40);
  QWidget* b = box(40);
  column->setChildren({{"a", a}, {"b", b}});
  ASSERT_EQ(b->y(), 40);

  column->setChildren({{"b", b}, {"a", a}});
  EXPECT_EQ(column->targetGeometry("a").y(), 40);
  EXPECT_EQ(a->y(), 0);  // still where it was
  clock.advance(DvMotion::kHover / 2);
  EXPECT_GT(a->y(), 0);
  EXPECT_LT(a->y(), 40);
  clock.advance(DvMotion::kHover);
  EXPECT_EQ(a->y(), 40);
  EXPECT_EQ(b->y(), 0);

  bool dragging = true;
  column->setIsUserDragging([&] { return dragging; });
  column->setChildren({{"a", a}, {"b", b}});
  EXPECT_EQ(a->y(), 0);
  EXPECT_EQ(b->y(), 40);
}

TEST_F(DvAnimatedListTest, RemovedChildrenLeaveAFadingCopyUnlessMotionIsReduced) {
  QStringList keys = {"a", "b", "c"};
  auto* list = new DvAnimatedChildren(
      [&](const DvAnimatedChildren::Reuse& reuse) {
        std::vector<DvKeyedChild> out;
        for (const QString& k : keys) out.push_back({k, reuse(k) ? reuse(k) : box(30)});
        return out;
      },
      window.get());
  list->setGeometry(0, 0, 200, 200);
  list->show();
  QWidget* c = list->column()->child("c");
  keys = {"a", "c"};
  list->rebuild();
  EXPECT_EQ(list->column()->child("c"), c);  // kept, not rebuilt
  EXPECT_EQ(list->fadingCopies(), 1);
  clock.advance(DvMotion::kBase + DvMotion::kFrameMs);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(list->fadingCopies(), 0);

  env->setReducedMotion(true);
  keys = {"a"};
  list->rebuild();
  EXPECT_EQ(list->fadingCopies(), 0);
  EXPECT_EQ(list->column()->keys(), QStringList{"a"});
}

TEST_F(DvAnimatedListTest, ReorderedItemsGlideFromTheirOldPlaceUnlessTheUserDrags) {
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  std::map<QString, DvReorderItem*> items;
  for (const QString key : {"a", "b", "c"}) {
    items[key] = new DvReorderItem(key, box(30));
    layout->addWidget(items[key]);
  }
  auto* scope = new DvReorderScope(content, window.get());
  scope->setGeometry(0, 0, 200, 90);
  scope->show();
  QApplication::processEvents();
  const auto reorder = [&](const QStringList& keys) {
    scope->setIds(keys);
    for (const QString& k : keys) layout->removeWidget(items[k]);
    for (const QString& k : keys) layout->addWidget(items[k]);
    QApplication::processEvents();
  };
  reorder({"c", "a", "b"});
  EXPECT_TRUE(scope->gliding());
  EXPECT_EQ(items["c"]->y(), 0);
  clock.advance(DvMotion::kBase + DvMotion::kFrameMs);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(scope->gliding());
  EXPECT_EQ(items["c"]->graphicsEffect(), nullptr);

  bool dragging = true;
  scope->setIsUserDragging([&] { return dragging; });
  reorder({"a", "b", "c"});
  EXPECT_FALSE(scope->gliding());
  EXPECT_EQ(items["a"]->y(), 0);
}

}  // namespace
}  // namespace dravel
