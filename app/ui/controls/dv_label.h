// Plain text in a kit style and a palette colour role, repainted with the theme.
// Always plain text: what users or the server wrote is never read as markup.
#pragma once

#include <QFont>
#include <QStaticText>
#include <QWidget>
#include <utility>
#include <vector>

#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_text.h"

namespace dravel {

enum class DvTextRole { heading, title, label, body, small, caption, overline };
enum class DvColorRole { text, textMuted, textFaint, accent, bg, danger, warning, success };

[[nodiscard]] DvTextStyle dvTextStyle(DvTextRole role, const QColor& color, int weight = 0);
[[nodiscard]] QColor dvColor(DvColorRole role, const DravelPalette& palette);

class DvLabel final : public QWidget {
  Q_OBJECT

 public:
  explicit DvLabel(const QString& text = {}, DvTextRole role = DvTextRole::body,
                   DvColorRole color = DvColorRole::text, QWidget* parent = nullptr);

  void setText(const QString& text);
  [[nodiscard]] QString text() const { return _text; }
  void setRole(DvTextRole role);
  void setColorRole(DvColorRole color);
  // Overrides the role's colour; an invalid colour restores it.
  void setColor(const QColor& color);
  // Zero keeps the role's weight.
  void setWeight(int weight);
  // A size in logical pixels in place of the role's; zero keeps the role's.
  void setSize(double size);
  // Wraps onto at most `maxLines` lines (0 = no limit); one line is elided.
  void setMaxLines(int maxLines);
  void setAlignment(Qt::Alignment align);
  // A line through each line of the text in `color`; an invalid colour draws none.
  void setStrike(const QColor& color);

  [[nodiscard]] DvTextStyle style() const;
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override { return _maxLines != 1; }
  [[nodiscard]] int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  [[nodiscard]] int linesFor(int width) const;
  QString _text;
  DvTextRole _role;
  DvColorRole _colorRole;
  QColor _color;
  int _weight = 0;
  double _size = 0;
  int _maxLines = 1;
  Qt::Alignment _align = Qt::AlignLeft | Qt::AlignVCenter;
  QColor _strike;
  // What the shown lines were laid out for; compared field by field, since
  // building a font's key string on every paint costs more than the text.
  struct Laid {
    QFont font;
    int width = -1;
    int maxLines = 0;
    double lineHeight = 0;
    QString text;
    bool operator==(const Laid&) const = default;
  };
  // One line laid out once per text, width and font, not on every paint.
  Laid _shownFor;
  QStaticText _shown;
  double _shownWidth = 0;
  Laid _linesFor;
  struct Wrap {
    QString text;
    QFont font;
    int width = -1;
    int maxLines = 0;
    int lines = 0;
  };
  mutable Wrap _wrap;
  // The text's width in its font, measured once per text and font: layouts ask the hint many times a pass.
  mutable QString _advanceText;
  mutable QFont _advanceFont;
  mutable double _advance = -1;
  std::vector<std::pair<QPointF, QStaticText>> _lines;
};

}  // namespace dravel
