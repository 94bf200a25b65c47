// A painted run of plain text in one of the kit's text styles: wraps to its
// width (or cuts with an ellipsis after a number of lines). Never reads markup.
#pragma once

#include <QWidget>
#include <functional>

#include "app/ui/dv_text.h"

namespace dravel {

class DvTextBlock final : public QWidget {
  Q_OBJECT

 public:
  // The style is made from the window's palette each time it paints.
  using StyleOf = std::function<DvTextStyle(const QWidget*)>;

  explicit DvTextBlock(QString text, StyleOf style, QWidget* parent = nullptr);

  void setText(const QString& text);
  [[nodiscard]] QString text() const { return _text; }
  void setStyle(StyleOf style);
  // 0 = as many lines as the text needs.
  void setMaxLines(int lines);
  void setAlignment(Qt::Alignment alignment);

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _text;
  StyleOf _style;
  int _maxLines = 0;
  Qt::Alignment _alignment = Qt::AlignLeft | Qt::AlignTop;
};

// Paints `text` in `style` inside `box` on one line, cut with an ellipsis.
void dvPaintElided(QPainter& painter, const QWidget* widget, const QRectF& box, const QString& text,
                   const DvTextStyle& style, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
// Height of `text` wrapped at `width` (at most `maxLines` lines; 0 = all).
[[nodiscard]] double dvWrappedHeight(const QWidget* widget, const QString& text, const DvTextStyle& style,
                                     double width, int maxLines = 0);
// Paints `text` wrapped inside `box`; the last shown line ends with an ellipsis
// when lines are left out.
void dvPaintWrapped(QPainter& painter, const QWidget* widget, const QRectF& box, const QString& text,
                    const DvTextStyle& style, int maxLines = 0,
                    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop);
// Width of `text` in `style` as `widget` shows it.
[[nodiscard]] double dvTextWidth(const QWidget* widget, const QString& text, const DvTextStyle& style);

}  // namespace dravel
