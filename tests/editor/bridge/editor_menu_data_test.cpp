// What an open menu of the page becomes for the native chrome.
#include "app/editor/bridge/editor_menu_data.h"

#include <gtest/gtest.h>

#include "tests/editor/bridge/bridge_messages.h"

namespace dravel {
namespace {

TEST(EditorMenuData, KeepsRowsAndTabsInOrderWithAbsentIconsAsEmpty) {
  const std::optional<EditorMenuData> menu = parseEditorMenu(test::openMenuFields());
  ASSERT_TRUE(menu);
  const std::vector<EditorMenuItem> items{
      {"heading-1", "heading-1", QStringLiteral("Título 1"), "#", "check"},
      {"task-list", "list-checks", "Lista", "", ""},
      {"quote", "quote", "Cita", ">", ""},
  };
  const std::vector<EditorMenuTab> tabs{
      {"layers", "Todo", "all"},
      {"", "Tareas", "tasks"},
      {"", "Documentos", "docs"},
  };
  EXPECT_EQ(menu->items, items);
  EXPECT_EQ(menu->tabs, tabs);
  EXPECT_EQ(menu->selected, 1);
  EXPECT_EQ(menu->emptyText, QStringLiteral("Sin resultados"));
  EXPECT_EQ(menu->activeTab, QStringLiteral("all"));
  EXPECT_EQ(menu->viewport, QSizeF(800, 600.5));
  // The caret's right edge is its left one, whatever the page sent as right.
  EXPECT_EQ(menu->caret.left(), 12.5);
  EXPECT_EQ(menu->caret.right(), 12.5);
  EXPECT_EQ(menu->caret.top(), 30);
  EXPECT_EQ(menu->caret.bottom(), 48);
}

}  // namespace
}  // namespace dravel
