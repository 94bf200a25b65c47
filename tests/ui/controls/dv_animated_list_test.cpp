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

// Two animated lists under one scope: a key that comes back in the other list
// as a new widget glides there from its old place; one that stays in its list
// is left to that list.
TEST_F(DvAnimatedListTest, AKeyThatChangesListGlidesAcrossWhileOneThatStaysIsLeftToItsList) {
  auto* content = new QWidget;
  auto* left = new DvAnimatedColumn(content);
  auto* right = new DvAnimatedColumn(content);
  left->setGeometry(0, 0, 100, 200);
  right->setGeometry(100, 0, 100, 200);
  auto* scope = new DvReorderScope(content, window.get());
  scope->setGeometry(0, 0, 200, 200);
  scope->show();
  const auto keyed = [](const QString& key) {
    QWidget* w = box(40);
    DvReorderKey::set(w, key);
    return w;
  };
  QWidget* a = keyed("a");
  QWidget* b = keyed("b");
  left->setChildren({{"a", a}, {"b", b}});
  right->setChildren({});
  QApplication::processEvents();
  const auto ghosts = [&] {
    return scope->findChildren<DvGhost*>(QString(), Qt::FindDirectChildrenOnly).size();
  };

  struct Case {
    const char* name;
    bool dragging;
    bool reduced;
    bool glides;
  };
  const Case cases[] = {
      {"free", false, false, true}, {"dragging", true, false, false}, {"reduced", false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    env->setReducedMotion(c.reduced);
    for (auto* holder : {left, right}) holder->setIsUserDragging([&] { return c.dragging; });
    scope->setIsUserDragging([&] { return c.dragging; });
    // "b" moves to the right list as a new widget; "a" stays where it is.
    const bool toRight = left->child("b") != nullptr;
    DvAnimatedColumn* from = toRight ? left : right;
    DvAnimatedColumn* to = toRight ? right : left;
    scope->setIds(toRight ? QStringList{"a", "|", "b"} : QStringList{"a", "b"});
    QWidget* moved = keyed("b");
    from->setChildren(toRight ? std::vector<DvKeyedChild>{{"a", a}} : std::vector<DvKeyedChild>{});
    to->setChildren(toRight ? std::vector<DvKeyedChild>{{"b", moved}}
                            : std::vector<DvKeyedChild>{{"a", a}, {"b", moved}});
    if (!toRight) a = left->child("a");
    QApplication::processEvents();
    EXPECT_EQ(scope->gliding(), c.glides);
    EXPECT_EQ(ghosts(), c.glides ? 1 : 0) << "only the key that changed list has a copy";
    if (c.glides) {
      auto* ghost = scope->findChild<DvGhost*>(QString(), Qt::FindDirectChildrenOnly);
      const QPoint start = ghost->pos();
      const QPoint end = moved->mapTo(scope, QPoint(0, 0));
      EXPECT_NE(start, end);
      test::expectGlidesBetween(clock, *ghost, start, end);
    }
    EXPECT_FALSE(scope->gliding());
    EXPECT_EQ(moved->graphicsEffect(), nullptr) << "the widget shows in its place at the end";
  }
}

}  // namespace
}  // namespace dravel
