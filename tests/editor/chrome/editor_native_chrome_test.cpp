#include "app/editor/chrome/editor_native_chrome.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "app/editor/chrome/editor_chrome_controller.h"
#include "app/editor/chrome/editor_glyphs.h"
#include "app/editor/chrome/editor_menu_view.h"
#include "app/editor/chrome/editor_platform.h"
#include "app/editor/chrome/editor_toolbar_bar.h"
#include "tests/support/test_support.h"
#include "tests/ui/ui_fixture.h"

namespace dravel {
namespace {

EditorMenuData mentionMenu(int rows, std::int64_t selected) {
  EditorMenuData menu;
  for (int i = 0; i < rows; ++i) {
    menu.items.push_back({QStringLiteral("k%1").arg(i), QStringLiteral("task-item"),
                          QStringLiteral("Fila %1").arg(i), QString(),
                          i == 0 ? QStringLiteral("status-completed") : QString()});
  }
  menu.selected = selected;
  menu.caret = QRectF(20, 40, 0, 20);
  menu.viewport = QSizeF(390, 600);
  menu.activeTab = QStringLiteral("all");
  menu.tabs = {{QStringLiteral("all"), QStringLiteral("Todo"), QStringLiteral("all")},
               {QStringLiteral("task-item"), QStringLiteral("Tareas"), QStringLiteral("task")}};
  return menu;
}

class EditorNativeChromeTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    env->setReducedMotion(true);
    EditorNativeChrome::forgetKeyboardHeight();
    EditorPlatform phone;
    phone.kind = EditorPlatformKind::android;
    phone.screen = QSizeF(390, 844);
    phone.bottomPadding = 20;
    EditorPlatformSource::instance().setValue(phone);
    window->resize(390, 700);
    controller = new EditorChromeController([this](const QString& c) { commands << c; },
                                            [this](const Json& a) { actions.push_back(a); }, window.get());
    page = new QLineEdit;
    chrome = new EditorNativeChrome(controller, page, true, nullptr, window.get());
    chrome->setGeometry(window->rect());
    showWindow();
    page->setFocus();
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
  template <typename T = QWidget>
  T* find(const QString& key) const {
    return chrome->findChild<T*>(key);
  }
  void state(QStringList active, QStringList disabled, int heading, bool focused) {
    controller->applyState({std::move(active), std::move(disabled), heading, focused});
  }

  EditorChromeController* controller = nullptr;
  QLineEdit* page = nullptr;
  EditorNativeChrome* chrome = nullptr;
  QStringList commands;
  std::vector<Json> actions;
};

TEST_F(EditorNativeChromeTest, ToolsWaitForReadyAndTheDismissToolForFocus) {
  const auto& tools = EditorToolbarBar::tools();
  ASSERT_EQ(tools.size(), 14u);
  for (const auto& t : tools) {
    auto* button = find<EditorToolButton>(QStringLiteral("editor-tool-") + QString::fromLatin1(t.name));
    ASSERT_NE(button, nullptr) << t.name;
    EXPECT_FALSE(button->isEnabled()) << t.name;
  }
  auto* dismiss = find<EditorToolButton>(QStringLiteral("editor-tool-dismiss"));
  EXPECT_FALSE(dismiss->isEnabled());

  controller->setReady(true);
  state({}, {QStringLiteral("redo")}, 0, false);
  EXPECT_TRUE(find(QStringLiteral("editor-tool-bold"))->isEnabled());
  EXPECT_FALSE(find(QStringLiteral("editor-tool-redo"))->isEnabled());
  EXPECT_FALSE(dismiss->isEnabled());
  state({}, {}, 0, true);
  EXPECT_TRUE(dismiss->isEnabled());
  EXPECT_FALSE(dismiss->active());
  state({}, {}, 0, false);
  EXPECT_FALSE(dismiss->isEnabled());
}

TEST_F(EditorNativeChromeTest, TheHeadingToolReadsItsLevel) {
  controller->setReady(true);
  auto* heading = find<EditorToolButton>(QStringLiteral("editor-tool-heading"));
  EXPECT_EQ(heading->label(), "Título");
  EXPECT_FALSE(heading->active());
  state({QStringLiteral("bold")}, {}, 2, true);
  EXPECT_EQ(heading->label(), "Título 2");
  EXPECT_TRUE(heading->active());
  EXPECT_TRUE(heading->accessibleSelected());
  EXPECT_EQ(heading->glyph(), editorMenuGlyph(QStringLiteral("h2")));
  EXPECT_TRUE(find<EditorToolButton>(QStringLiteral("editor-tool-bold"))->active());
  EXPECT_FALSE(find<EditorToolButton>(QStringLiteral("editor-tool-italic"))->active());
}

TEST_F(EditorNativeChromeTest, ATapSendsTheToolsNameAndNeverTakesTheFocus) {
  controller->setReady(true);
  state({}, {QStringLiteral("undo")}, 0, true);
  QTest::mouseClick(find(QStringLiteral("editor-tool-bold")), Qt::LeftButton);
  QTest::mouseClick(find(QStringLiteral("editor-tool-undo")), Qt::LeftButton);
  EXPECT_EQ(commands, QStringList{QStringLiteral("bold")});
  EXPECT_EQ(QApplication::focusWidget(), page);
  EXPECT_EQ(find(QStringLiteral("editor-tool-bold"))->focusPolicy(), Qt::NoFocus);

  QTest::mouseClick(find(QStringLiteral("editor-tool-dismiss")), Qt::LeftButton);
  EXPECT_EQ(commands, (QStringList{QStringLiteral("bold"), QStringLiteral("dismiss")}));
  EXPECT_EQ(QApplication::focusWidget(), page);
}

TEST_F(EditorNativeChromeTest, ReadOnlyPagesHaveNoToolbarAndTheWebViewReachesTheBottom) {
  ASSERT_NE(find(QStringLiteral("editor-native-toolbar")), nullptr);
  // Keyboard flag, no keyboard: the toolbar sits on the safe bottom.
  EXPECT_EQ(page->geometry().bottom() + 1, 700 - 44 - 20);
  controller->setReady(false);
  EXPECT_EQ(find(QStringLiteral("editor-native-toolbar")), nullptr);
  EXPECT_EQ(page->geometry().bottom() + 1, 700 - 20);
}

TEST_F(EditorNativeChromeTest, TheMenuSendsFilterAndPickAndShowsTheSelectedRow) {
  controller->setReady(true);
  controller->applyMenu({mentionMenu(12, 8)});
  auto* view = find<EditorMenuView>(QStringLiteral("editor-native-menu"));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->focusPolicy(), Qt::NoFocus);
  QApplication::processEvents();

  auto* list = find<QScrollArea>(QStringLiteral("editor-menu-list"));
  auto* selected = find<EditorMenuRow>(QStringLiteral("editor-menu-row-k8"));
  ASSERT_NE(selected, nullptr);
  EXPECT_TRUE(selected->selected());
  EXPECT_FALSE(find<EditorMenuRow>(QStringLiteral("editor-menu-row-k7"))->selected());
  // The ninth row lies wholly inside the list's visible part.
  const QRect shown = QRect(QPoint(0, list->verticalScrollBar()->value()), list->viewport()->size());
  EXPECT_TRUE(shown.contains(selected->geometry())) << shown.y() << " " << selected->geometry().y();
  EXPECT_GT(list->verticalScrollBar()->value(), 0);

  auto* tab = find<EditorMenuTabButton>(QStringLiteral("editor-menu-tab-task"));
  ASSERT_NE(tab, nullptr);
  EXPECT_FALSE(tab->active());
  EXPECT_TRUE(find<EditorMenuTabButton>(QStringLiteral("editor-menu-tab-all"))->active());
  QTest::mouseClick(tab, Qt::LeftButton);
  QTest::mouseClick(selected, Qt::LeftButton);
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0], (Json{{"action", "filter"}, {"value", "task"}}));
  EXPECT_EQ(actions[1], (Json{{"action", "pick"}, {"index", 8}}));
  EXPECT_EQ(QApplication::focusWidget(), page);

  // The same view shows an updated menu and keeps its scroll; a closed menu removes it.
  const int scrolled = list->verticalScrollBar()->value();
  EditorMenuData filtered = mentionMenu(12, 8);
  filtered.activeTab = QStringLiteral("task");
  controller->applyMenu({filtered});
  QApplication::processEvents();
  EXPECT_EQ(find<EditorMenuView>(QStringLiteral("editor-native-menu")), view);
  EXPECT_TRUE(tab->active());
  EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);
  controller->applyMenu({std::nullopt});
  EXPECT_EQ(find(QStringLiteral("editor-native-menu")), nullptr);
}

TEST_F(EditorNativeChromeTest, AMenuWithoutRowsShowsItsEmptyText) {
  controller->setReady(true);
  EditorMenuData empty = mentionMenu(0, 0);
  empty.tabs.clear();
  controller->applyMenu({empty});
  auto* view = find<EditorMenuView>(QStringLiteral("editor-native-menu"));
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(find(QStringLiteral("editor-menu-list"))->isVisible());
  // The box is the 46 a menu without rows asks for.
  EXPECT_EQ(view->geometry().marginsRemoved(EditorMenuView::shadowMargins()).height(), 46);
}

TEST_F(EditorNativeChromeTest, FollowsTheKeyboardAfterItSettles) {
  const std::size_t idle = clock.pendingTimers();
  setInset(300);
  EXPECT_EQ(chrome->appliedKeyboard(), 0);
  // The toolbar rides on the keyboard at once.
  auto* toolbar = find(QStringLiteral("editor-native-toolbar"));
  EXPECT_EQ(toolbar->geometry().bottom() + 1, 700 - 300);
  clock.advance(EditorNativeChrome::kKeyboardSettleMs);
  EXPECT_EQ(chrome->appliedKeyboard(), 300);
  EXPECT_EQ(EditorNativeChrome::rememberedKeyboardHeight(), std::optional<double>(300));
  EXPECT_EQ(page->geometry().bottom() + 1, 700 - 300 - 44);

  // An unchanged inset starts nothing.
  EditorPlatform same = editorPlatform();
  same.topPadding = 10;
  EditorPlatformSource::instance().setValue(same);
  EXPECT_EQ(clock.pendingTimers(), idle);

  setInset(0);
  clock.advance(EditorNativeChrome::kKeyboardSettleMs);
  EXPECT_EQ(chrome->appliedKeyboard(), 0);
  // Opening again: the remembered height at once, the new inset once settled.
  setInset(310);
  EXPECT_EQ(chrome->appliedKeyboard(), 300);
  clock.advance(EditorNativeChrome::kKeyboardSettleMs - 1);
  EXPECT_EQ(chrome->appliedKeyboard(), 300);
  clock.advance(1);
  EXPECT_EQ(chrome->appliedKeyboard(), 310);
}

TEST_F(EditorNativeChromeTest, AnInlineChromeIgnoresTheKeyboard) {
  auto* inlinePage = new QWidget;
  EditorNativeChrome inlineChrome(controller, inlinePage, false, nullptr, window.get());
  inlineChrome.setGeometry(0, 0, 390, 400);
  inlineChrome.show();
  setInset(300);
  clock.advance(EditorNativeChrome::kKeyboardSettleMs);
  EXPECT_EQ(inlineChrome.appliedKeyboard(), 0);
  EXPECT_EQ(inlinePage->geometry().bottom() + 1, 400 - 44);
}

TEST_F(EditorNativeChromeTest, TheCoverLetsInputThroughWhileHidden) {
  env->setReducedMotion(false);
  auto* cover = new QWidget;
  EditorNativeChrome covered(controller, new QWidget, false, cover, window.get());
  QWidget* layer = covered.findChild<QWidget*>(QStringLiteral("editor-cover"));
  ASSERT_NE(layer, nullptr);
  EXPECT_TRUE(layer->testAttribute(Qt::WA_TransparentForMouseEvents));
  covered.setCoverVisible(true);
  EXPECT_FALSE(layer->testAttribute(Qt::WA_TransparentForMouseEvents));
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(layer->graphicsEffect());
  ASSERT_NE(effect, nullptr);
  EXPECT_LT(effect->opacity(), 1);
  clock.advance(EditorNativeChrome::kCoverMs + DvMotion::kFrameMs);
  EXPECT_EQ(effect->opacity(), 1);
  covered.setCoverVisible(false);
  EXPECT_TRUE(layer->testAttribute(Qt::WA_TransparentForMouseEvents));
}

}  // namespace
}  // namespace dravel
