// Wrapped text in the kit's line height: how tall it is at a width, and
// painting it with an ellipsis on the last line when lines are left out.
#pragma once

#include <QPainter>
#include <QString>

#include "app/ui/dv_text.h"

class QWidget;

namespace dravel {

// Height of `text` wrapped at `width` (at most `maxLines` lines; 0 = all).
[[nodiscard]] double dvWrappedHeight(const QWidget* widget, const QString& text, const DvTextStyle& style,
                                     double width, int maxLines = 0);
// Paints `text` wrapped inside `box`, one line per line height.
void dvPaintWrapped(QPainter& painter, const QWidget* widget, const QRectF& box, const QString& text,
                    const DvTextStyle& style, int maxLines = 0,
                    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop);

}  // namespace dravel
