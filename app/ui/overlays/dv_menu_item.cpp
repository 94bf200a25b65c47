#include "app/ui/overlays/dv_menu_item.h"

#include <QWidget>
#include <cmath>

#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_text.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {
constexpr double kPadH = 10;
constexpr double kIconBox = 16;
constexpr double kHeadingH = 28;
constexpr double kDividerH = 9;
constexpr double kSubtitlePadV = 7;
constexpr double kTrailBox = 14;
}  // namespace

DvMenuItem DvMenuItem::heading(QString label) {
  DvMenuItem item;
  item.kind = DvMenuKind::heading;
  item.label = std::move(label);
  return item;
}

DvMenuItem DvMenuItem::divider() {
  DvMenuItem item;
  item.kind = DvMenuKind::divider;
  return item;
}

std::vector<DvMenuItem> dvMenuEntries(const std::vector<DvMenuItem>& items) {
  std::vector<DvMenuItem> out;
  out.reserve(items.size() + 1);
  for (const DvMenuItem& item : items) {
    const bool danger = item.kind == DvMenuKind::item && item.tone == DvTone::danger;
    if (danger && !out.empty()) {
      const DvMenuItem& before = out.back();
      if (before.kind == DvMenuKind::item && before.tone != DvTone::danger)
        out.push_back(DvMenuItem::divider());
    }
    out.push_back(item);
  }
  return out;
}

int dvNextSelectable(const std::vector<DvMenuItem>& entries, int from, int step) {
  const int n = static_cast<int>(entries.size());
  if (n == 0) return -1;
  int i = from;
  for (int tries = 0; tries < n; ++tries) {
    i = ((i + step) % n + n) % n;
    if (entries[static_cast<std::size_t>(i)].selectable()) return i;
  }
  return -1;
}

int dvMenuRowHeight(const QWidget* widget, const DvMenuItem& item) {
  switch (item.kind) {
    case DvMenuKind::divider:
      return DvTokens::ipx(widget, kDividerH);
    case DvMenuKind::heading:
      return DvTokens::ipx(widget, kHeadingH);
    case DvMenuKind::item:
      break;
  }
  const int row = DvTokens::ipx(widget, DvTokens::hRow(widget));
  if (item.subtitle.isEmpty()) return row;
  const DvEnvironment& env = DvEnvironment::of(widget);
  const double scale = env.scale() * env.textScale();
  const double two =
      DvText::body(QColor()).lineHeightPx(scale) + DvText::caption(QColor()).lineHeightPx(scale);
  return std::max(row, static_cast<int>(std::ceil(two + 2 * DvTokens::px(widget, kSubtitlePadV))));
}

int dvMenuRowWidth(const QWidget* widget, const DvMenuItem& item) {
  const auto px = [widget](double v) { return DvTokens::px(widget, v); };
  double w = 2 * px(kPadH);
  if (item.kind == DvMenuKind::heading)
    return static_cast<int>(w + dvTextWidth(widget, item.label, DvText::caption(QColor(), 600)));
  if (item.kind != DvMenuKind::item) return 0;
  if (!item.icon.isEmpty() || item.glyph || item.leading) w += px(kIconBox + DvTokens::gapMd);
  w += std::max(dvTextWidth(widget, item.label, DvText::body(QColor())),
                dvTextWidth(widget, item.subtitle, DvText::caption(QColor())));
  if (!item.shortcut.isEmpty())
    w += px(DvTokens::gapLg) + dvTextWidth(widget, item.shortcut, DvText::small(QColor()));
  // Room for a check mark, a trailing icon or a submenu arrow.
  w += px(DvTokens::gapMd + kTrailBox);
  return static_cast<int>(std::ceil(w));
}

void dvPaintMenuRow(QPainter& p, const QWidget* widget, const QRectF& box, const DvMenuItem& item,
                    const DvRowLook& look) {
  const DravelPalette& pal = DravelPalette::of(widget);
  const auto px = [widget](double v) { return DvTokens::px(widget, v); };
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  if (item.kind == DvMenuKind::divider) {
    p.fillRect(QRectF(box.left(), box.center().y(), box.width(), 1), pal.rowLine());
    p.restore();
    return;
  }
  if (item.kind == DvMenuKind::heading) {
    dvDrawText(p, widget, box.adjusted(px(kPadH), px(6), -px(kPadH), 0), item.label,
               DvText::caption(pal.textFaint, 600), Qt::AlignLeft | Qt::AlignVCenter);
    p.restore();
    return;
  }
  if (item.enabled && (look.highlighted || look.pressed)) {
    p.setPen(Qt::NoPen);
    p.setBrush(pal.surfaceHover);
    p.drawRoundedRect(box, px(DvTokens::rSm), px(DvTokens::rSm));
  } else if (look.selected) {
    p.setPen(Qt::NoPen);
    p.setBrush(pal.surfaceAlt);
    p.drawRoundedRect(box, px(DvTokens::rSm), px(DvTokens::rSm));
  }
  if (!item.enabled) p.setOpacity(DvTokens::disabledOpacity);
  const bool danger = item.tone == DvTone::danger;
  const QColor textColor = danger ? dvToneColor(DvTone::danger) : pal.text;
  const QColor iconColor =
      danger ? dvToneColor(DvTone::danger)
             : (item.tone == DvTone::neutral ? pal.textMuted : dvToneAccent(item.tone, pal));
  double x = box.left() + px(kPadH);
  double right = box.right() - px(kPadH);
  const double icon = px(kIconBox);
  const double cy = box.center().y();
  if (item.leading) {
    item.leading(p, QRectF(x, cy - icon / 2, icon, icon), pal);
    x += icon + px(DvTokens::gapMd);
  } else if (!item.icon.isEmpty() || item.glyph) {
    const DvIconRef ref = item.icon.isEmpty() ? DvIconRef(item.glyph) : DvIconRef(item.icon);
    dvPaintIcon(p, QRectF(x, cy - icon / 2, icon, icon), ref, icon, iconColor);
    x += icon + px(DvTokens::gapMd);
  }
  // Trailing marks, right to left: check, trailing icon or submenu arrow, shortcut.
  const double trail = px(kTrailBox);
  const QString trailing = look.submenu                        ? QStringLiteral("chevron-right")
                           : (look.selected && look.checkMark) ? QStringLiteral("check")
                                                               : item.trailingIcon;
  if (!trailing.isEmpty() || item.trailingGlyph) {
    const QColor c = (look.selected && look.checkMark && !look.submenu) ? pal.accent : pal.textMuted;
    const DvIconRef ref = trailing.isEmpty() ? DvIconRef(item.trailingGlyph) : DvIconRef(trailing);
    dvPaintIcon(p, QRectF(right - trail, cy - trail / 2, trail, trail), ref, trail, c);
    right -= trail + px(DvTokens::gapMd);
  }
  if (!item.shortcut.isEmpty()) {
    const DvTextStyle style = DvText::small(pal.textFaint);
    const double w = dvTextWidth(widget, item.shortcut, style);
    dvDrawText(p, widget, QRectF(right - w, box.top(), w, box.height()), item.shortcut, style,
               Qt::AlignRight | Qt::AlignVCenter);
    right -= w + px(DvTokens::gapLg);
  }
  const QRectF textBox(x, box.top(), std::max(0.0, right - x), box.height());
  if (item.subtitle.isEmpty()) {
    dvDrawText(p, widget, textBox, item.label, DvText::body(textColor));
  } else {
    const DvEnvironment& env = DvEnvironment::of(widget);
    const double scale = env.scale() * env.textScale();
    const double l1 = DvText::body(QColor()).lineHeightPx(scale);
    const double l2 = DvText::caption(QColor()).lineHeightPx(scale);
    const double top = cy - (l1 + l2) / 2;
    dvDrawText(p, widget, QRectF(x, top, textBox.width(), l1), item.label, DvText::body(textColor));
    dvDrawText(p, widget, QRectF(x, top + l1, textBox.width(), l2), item.subtitle,
               DvText::caption(pal.textMuted));
  }
  p.restore();
}

}  // namespace dravel
