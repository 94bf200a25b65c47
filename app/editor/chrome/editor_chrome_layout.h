// The geometry of the native chrome as pure functions: the bands at the
// bottom (keyboard, toolbar, safe area) and where the caret's menu goes.
#pragma once

#include <QRectF>
#include <QSizeF>
#include <cstddef>

namespace dravel {

struct EditorMenuData;

struct EditorChromeMetrics {
  double inset = 0;          // the keyboard's inset (0 without the keyboard flag)
  double safeBottom = 0;     // the bottom bar while no keyboard shows
  double toolbarHeight = 0;  // 44 while the page is editable
  double keyboard = 0;       // the applied keyboard height
  double contentBottom = 0;  // the room the web view leaves at the bottom
};

inline constexpr double kEditorToolbarHeight = 44;
inline constexpr double kEditorMenuRowHeight = 36;
inline constexpr double kEditorMenuTabsHeight = 34;

[[nodiscard]] EditorChromeMetrics editorChromeMetrics(bool followsKeyboard, bool editable, double screenInset,
                                                      double screenBottomPadding, double appliedKeyboard);

// Rows clamped to 1..5 at 36, the list padding, the tab bar when there are
// tabs, the border.
[[nodiscard]] double editorMenuDesiredHeight(std::size_t rows, bool hasTabs);

// The menu's box in `area` beside `caret`: below when it fits, else above
// when that fits, else the larger side, at least 76 high.
[[nodiscard]] QRectF placeEditorMenu(QSizeF area, QRectF caret, double desiredHeight);

// Where the menu goes in a chrome of `stack` size: the caret scaled from the
// page's viewport to the content area, placed in the area above the toolbar.
[[nodiscard]] QRectF editorMenuGeometry(QSizeF stack, const EditorChromeMetrics& metrics,
                                        const EditorMenuData& menu);

}  // namespace dravel
