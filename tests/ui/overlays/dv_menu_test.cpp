#include "app/ui/overlays/dv_menu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "app/ui/overlays/dv_overlay.h"
#include "tests/support/test_support.h"
#include "tests/ui/ui_fixture.h"

namespace dravel {
namespace {

DvMenuItem item(QString id, DvTone tone = DvTone::neutral, bool enabled = true) {
  DvMenuItem i;
  i.id = id;
  i.label = id;
  i.tone = tone;
  i.enabled = enabled;
  return i;
}

// Each entry as a letter: i item, d danger item, h heading, - divider.
QString shape(const std::vector<DvMenuItem>& entries) {
  QString out;
  for (const DvMenuItem& e : entries) {
    if (e.kind == DvMenuKind::divider) out += u'-';
    if (e.kind == DvMenuKind::heading) out += u'h';
    if (e.kind == DvMenuKind::item) out += e.tone == DvTone::danger ? u'd' : u'i';
  }
  return out;
}

std::vector<DvMenuItem> fromShape(const QString& s) {
  std::vector<DvMenuItem> items;
  for (const QChar c : s) {
    if (c == u'i') items.push_back(item(QStringLiteral("a")));
    if (c == u'd') items.push_back(item(QStringLiteral("x"), DvTone::danger));
    if (c == u'h') items.push_back(DvMenuItem::heading(QStringLiteral("H")));
    if (c == u'-') items.push_back(DvMenuItem::divider());
  }
  return items;
}

TEST(DvMenuEntries, ADividerGoesBeforeADangerItemThatFollowsAnOrdinaryOne) {
  const std::vector<std::pair<QString, QString>> cases = {
      {"id", "i-d"},       // danger after normal
      {"idd", "i-dd"},     // danger after danger: one divider only
      {"d", "d"},          // danger first
      {"di", "di"},        // an ordinary item after danger
      {"i-d", "i-d"},      // already set apart
      {"hd", "hd"},        // right under a heading
      {"idid", "i-di-d"},  // each switch
  };
  for (const auto& [in, want] : cases) {
    EXPECT_EQ(shape(dvMenuEntries(fromShape(in))), want) << in.toStdString();
  }
}

class DvMenuTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    anchor = new QWidget(window.get());
    anchor->setGeometry(40, 40, 120, 30);
    showWindow();
  }

  [[nodiscard]] DvMenuPanel* openPanel() const {
    auto* route = DvOverlayStack::of(window.get())->top();
    return route ? qobject_cast<DvMenuPanel*>(route->card()) : nullptr;
  }

  QWidget* anchor = nullptr;
};

TEST_F(DvMenuTest, ArrowKeysSkipHeadingsAndDisabledEntriesAndEnterReturnsTheId) {
  std::vector<DvMenuItem> items = {DvMenuItem::heading(QStringLiteral("Estado")),
                                   item(QStringLiteral("todo")),
                                   item(QStringLiteral("blocked"), DvTone::neutral, false),
                                   DvMenuItem::divider(),
                                   item(QStringLiteral("done")),
                                   DvMenuItem::heading(QStringLiteral("Más")),
                                   item(QStringLiteral("delete"), DvTone::danger)};
  auto task = showDvMenu(anchor, items);
  DvMenuPanel* panel = openPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(QApplication::focusWidget(), panel);
  const auto current = [&] { return panel->entries()[static_cast<std::size_t>(panel->highlighted())].id; };
  QTest::keyClick(panel, Qt::Key_Down);
  EXPECT_EQ(current(), QStringLiteral("todo"));
  QTest::keyClick(panel, Qt::Key_Down);
  EXPECT_EQ(current(), QStringLiteral("done"));
  QTest::keyClick(panel, Qt::Key_Down);
  EXPECT_EQ(current(), QStringLiteral("delete"));
  QTest::keyClick(panel, Qt::Key_Down);  // wraps past the heading
  EXPECT_EQ(current(), QStringLiteral("todo"));
  QTest::keyClick(panel, Qt::Key_Up);
  EXPECT_EQ(current(), QStringLiteral("delete"));
  QTest::keyClick(panel, Qt::Key_Up);
  QTest::keyClick(panel, Qt::Key_Return);
  EXPECT_EQ(test::await(std::move(task)), std::optional<QString>(QStringLiteral("done")));
}

TEST_F(DvMenuTest, ClickingADisabledEntryChoosesNothingAndEscapeDismisses) {
  auto task =
      showDvMenu(anchor, {item(QStringLiteral("a"), DvTone::neutral, false), item(QStringLiteral("b"))});
  DvMenuPanel* panel = openPanel();
  ASSERT_NE(panel, nullptr);
  QTest::mouseClick(panel, Qt::LeftButton, {}, panel->rowRect(0).center());
  EXPECT_NE(openPanel(), nullptr);
  QTest::keyClick(panel, Qt::Key_Escape);
  EXPECT_EQ(test::await(std::move(task)), std::nullopt);
}

TEST_F(DvMenuTest, TheSelectedEntryIsMarkedAndASubmenuChoiceClosesEveryMenu) {
  DvMenuItem more = item(QStringLiteral("more"));
  more.children = {item(QStringLiteral("one")), item(QStringLiteral("two"))};
  DvMenuOptions options;
  options.selected = QStringLiteral("more");
  auto task = showDvMenu(anchor, {item(QStringLiteral("top")), more}, options);
  DvMenuPanel* panel = openPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->highlighted(), 1);
  // The menu opens under its anchor.
  EXPECT_GE(panel->geometry().top(), anchor->geometry().bottom());
  QTest::keyClick(panel, Qt::Key_Right);
  DvMenuPanel* sub = panel->submenu();
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(DvOverlayStack::of(window.get())->depth(), 2);
  EXPECT_GE(sub->geometry().left(), panel->geometry().right());
  QTest::keyClick(sub, Qt::Key_Down);
  QTest::keyClick(sub, Qt::Key_Return);
  EXPECT_EQ(test::await(std::move(task)), std::optional<QString>(QStringLiteral("two")));
  EXPECT_EQ(DvOverlayStack::of(window.get())->depth(), 0);
}

TEST_F(DvMenuTest, MenuButtonCallsBackOnlyOnAChoice) {
  QStringList chosen;
  DvMenuButton::Open openMenu;
  auto* button = new DvMenuButton(
      [&](QWidget* parent, DvMenuButton::Open open) {
        openMenu = std::move(open);
        auto* face = new QWidget(parent);
        face->setMinimumSize(80, 28);
        return face;
      },
      window.get());
  button->setGeometry(300, 100, 80, 28);
  button->show();
  button->setItems({item(QStringLiteral("a")), item(QStringLiteral("b"))});
  button->setOnSelected([&](const QString& id) { chosen << id; });

  openMenu();
  ASSERT_NE(openPanel(), nullptr);
  EXPECT_EQ(openPanel()->width(), DvMenuButton::kDefaultWidth);
  button->openRoute()->dismiss();
  QApplication::processEvents();
  EXPECT_TRUE(chosen.isEmpty());

  openMenu();
  DvMenuPanel* panel = openPanel();
  QTest::mouseClick(panel, Qt::LeftButton, {}, panel->rowRect(1).center());
  QApplication::processEvents();
  EXPECT_EQ(chosen, QStringList{QStringLiteral("b")});
}

}  // namespace
}  // namespace dravel
