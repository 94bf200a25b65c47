// An entry of the kit's menus, selects, comboboxes and suggestion lists, and
// the one way such an entry is painted as a row.
#pragma once

#include <QPainter>
#include <QString>
#include <functional>
#include <vector>

#include "app/ui/foundation/dv_palette.h"

class QWidget;

namespace dravel {

enum class DvMenuKind { item, heading, divider };

// Draws a leading view (a colour dot, an avatar) in the box it is given.
using DvLeadingPainter = std::function<void(QPainter&, const QRectF&, const DravelPalette&)>;

struct DvMenuItem {
  DvMenuKind kind = DvMenuKind::item;
  QString id;
  QString label;
  QString icon;              // a name of the app's icon set
  DvLeadingPainter leading;  // drawn in place of the icon
  QString subtitle;
  QString trailingIcon;
  QString shortcut;  // a hint such as "Ctrl+D", drawn at the end
  DvTone tone = DvTone::neutral;
  bool enabled = true;
  std::vector<DvMenuItem> children;  // a submenu opens from this entry
  // Code points of the icon font, drawn where `icon` and `trailingIcon` are empty.
  char32_t glyph = 0;
  char32_t trailingGlyph = 0;

  [[nodiscard]] static DvMenuItem heading(QString label);
  [[nodiscard]] static DvMenuItem divider();
  // Only enabled items are chosen; headings and dividers never are.
  [[nodiscard]] bool selectable() const { return kind == DvMenuKind::item && enabled; }
};

// The entries as a menu shows them: a divider goes before a danger item that
// follows an ordinary one, so a destructive entry is always set apart.
[[nodiscard]] std::vector<DvMenuItem> dvMenuEntries(const std::vector<DvMenuItem>& items);

// The index of the next selectable entry after `from` going by `step` (+1 or
// -1), wrapping around; -1 when none is selectable.
[[nodiscard]] int dvNextSelectable(const std::vector<DvMenuItem>& entries, int from, int step);

struct DvRowLook {
  bool highlighted = false;  // hovered or the keyboard's current row
  bool selected = false;     // the entry whose id is the current value
  bool pressed = false;
  bool checkMark = true;  // draw a check mark on the selected row
  bool submenu = false;   // draw the arrow of an entry that opens a submenu
};

// Height of an entry's row in `widget`'s density.
[[nodiscard]] int dvMenuRowHeight(const QWidget* widget, const DvMenuItem& item);
void dvPaintMenuRow(QPainter& painter, const QWidget* widget, const QRectF& box, const DvMenuItem& item,
                    const DvRowLook& look);
// The width a row needs to show its entry without cutting it.
[[nodiscard]] int dvMenuRowWidth(const QWidget* widget, const DvMenuItem& item);

}  // namespace dravel
