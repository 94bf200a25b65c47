#include "app/editor/chrome/editor_chrome_layout.h"

#include <algorithm>

#include "app/editor/bridge/editor_menu_data.h"

namespace dravel {

namespace {
constexpr double kMenuMaxWidth = 240;
constexpr double kMenuSideMargin = 8;
constexpr double kCaretRoom = 12;
constexpr double kCaretGap = 4;
constexpr double kMenuMinHeight = 76;
constexpr double kListPadding = 4;
constexpr double kBorder = 1;
constexpr std::size_t kMaxShownRows = 5;
}  // namespace

EditorChromeMetrics editorChromeMetrics(bool followsKeyboard, bool editable, double screenInset,
                                        double screenBottomPadding, double appliedKeyboard) {
  EditorChromeMetrics m;
  m.inset = followsKeyboard ? screenInset : 0;
  m.safeBottom = followsKeyboard && m.inset == 0 ? screenBottomPadding : 0;
  m.toolbarHeight = editable ? kEditorToolbarHeight : 0;
  m.keyboard = followsKeyboard ? appliedKeyboard : 0;
  m.contentBottom = m.toolbarHeight + m.keyboard + (m.keyboard == 0 ? m.safeBottom : 0);
  return m;
}

double editorMenuDesiredHeight(std::size_t rows, bool hasTabs) {
  const auto shown = static_cast<double>(std::clamp<std::size_t>(rows, 1, kMaxShownRows));
  return shown * kEditorMenuRowHeight + 2 * kListPadding + (hasTabs ? kEditorMenuTabsHeight : 0) +
         2 * kBorder;
}

QRectF placeEditorMenu(QSizeF area, QRectF caret, double desiredHeight) {
  const double width = std::min(std::max(area.width() - 2 * kMenuSideMargin, 0.0), kMenuMaxWidth);
  const double caretBottom = std::min(caret.bottom(), area.height());
  const double caretTop = std::min(caret.top(), area.height());
  const double below = area.height() - caretBottom - kCaretRoom;
  const double above = caretTop - kCaretRoom;
  bool placeBelow;
  if (desiredHeight <= below) {
    placeBelow = true;
  } else if (desiredHeight <= above) {
    placeBelow = false;
  } else {
    placeBelow = below >= above;
  }
  const double height = std::min(desiredHeight, std::max(placeBelow ? below : above, kMenuMinHeight));
  const double top =
      std::max(placeBelow ? caretBottom + kCaretGap : caretTop - kCaretGap - height, kMenuSideMargin);
  const double left = std::clamp(caret.left(), kMenuSideMargin,
                                 std::max(area.width() - width - kMenuSideMargin, kMenuSideMargin));
  return {left, top, width, height};
}

QRectF editorMenuGeometry(QSizeF stack, const EditorChromeMetrics& metrics, const EditorMenuData& menu) {
  const QSizeF area(stack.width(), std::max(0.0, stack.height() - metrics.inset - metrics.toolbarHeight -
                                                     metrics.safeBottom));
  const double contentWidth = stack.width();
  const double scale = menu.viewport.width() > 0 ? contentWidth / menu.viewport.width() : 1.0;
  const QRectF caret(menu.caret.left() * scale, menu.caret.top() * scale, menu.caret.width() * scale,
                     menu.caret.height() * scale);
  return placeEditorMenu(area, caret, editorMenuDesiredHeight(menu.items.size(), !menu.tabs.empty()));
}

}  // namespace dravel
