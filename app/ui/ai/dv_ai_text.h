// Text that resolves out of random glyphs while the nearest effect host plays
// an effect that reveals text; plain text otherwise.
#pragma once

#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QString>
#include <QTextLayout>
#include <QWidget>
#include <memory>
#include <array>
#include <optional>
#include <vector>

#include "app/ui/foundation/dv_text.h"

namespace dravel {

class DvAiPhase;

// The glyph shown in place of the character `c` (one grapheme cluster) at
// index `i` on step `k`: blanks stay, letters keep their case, anything else
// takes digits and signs. The same arguments always give the same glyph.
[[nodiscard]] QString dvAiGlyphFor(const QString& c, int i, int k);

// A plain-text view of `text` in `style` (the body style in the text colour
// when none), on at most `maxLines` lines (0: no limit), the last one cut by
// `overflow`. While an effect resolves it the layout stays put: hidden
// characters are drawn transparent with a glyph over each.
class DvAiText final : public QWidget {
  Q_OBJECT

 public:
  explicit DvAiText(const QString& text = {}, std::optional<DvTextStyle> style = std::nullopt,
                    int maxLines = 1, Qt::TextElideMode overflow = Qt::ElideRight, QWidget* parent = nullptr);
  ~DvAiText() override;

  void setText(const QString& text);
  [[nodiscard]] QString text() const { return _text; }
  void setStyle(std::optional<DvTextStyle> style);
  void setMaxLines(int maxLines);
  void setOverflow(Qt::TextElideMode overflow);

  // Whether the text is resolving now.
  [[nodiscard]] bool resolving() const;
  // Characters (grapheme clusters) of the text, and how many show as themselves now.
  [[nodiscard]] int characterCount() const;
  [[nodiscard]] int revealedCount() const;
  // The glyphs painted now over the hidden characters, in text order.
  [[nodiscard]] QStringList shownGlyphs() const;
  // Distinct glyph texts laid out for the current effect.
  [[nodiscard]] int cachedGlyphs() const { return _cachedGlyphs; }
  // Lines whose glyphs are kept between frames for the current layout.
  [[nodiscard]] int cachedLines() const;

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override { return _maxLines != 1; }
  [[nodiscard]] int heightForWidth(int width) const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Frame {
    double phase = 1;
    int step = 0;
    int revealed = 0;
  };
  struct Glyph {
    int cluster;
    char glyph;  // every alphabet is ASCII
  };
  // A glyph text laid out once: its glyphs from the origin on the baseline,
  // its advance, and its images squeezed into boxes narrower than it.
  struct GlyphFace {
    QList<QGlyphRun> runs;
    double advance = 0;
    QHash<int, QImage> squeezed;  // by the box's width in 1/64 pixel
  };

  [[nodiscard]] DvTextStyle shownStyle() const;
  [[nodiscard]] double lineHeight() const;
  // Lines of the text at `width`, the last shown one cut; laid out once per change.
  void ensureLayout() const;
  void invalidate();
  [[nodiscard]] Frame frame() const;
  [[nodiscard]] std::vector<Glyph> glyphs(const Frame& frame) const;
  [[nodiscard]] QRectF boxOf(int cluster) const;
  [[nodiscard]] const QList<QGlyphRun>& lineRuns(int line) const;
  void paintRevealed(QPainter& painter, const Frame& frame, const QRect& exposed) const;
  void paintGlyphs(QPainter& painter, const std::vector<Glyph>& glyphs, const QRect& exposed);
  void onPhase();

  QString _text;
  std::optional<DvTextStyle> _style;
  int _maxLines;
  Qt::TextElideMode _overflow;
  // Owned, not a child: a widget's children are walked on each render.
  std::unique_ptr<DvAiPhase> _phase;

  // The laid-out paragraph: the shown text (the cut last line ends in an
  // ellipsis), how much of `_text` it keeps, and the cluster boundaries.
  // The last height asked for, by what it was worked out from: layouts ask a row's height often.
  struct Measured {
    QString text;
    QFont font;
    int width = -1;
    int maxLines = -1;
    int height = 0;
  };
  mutable Measured _measured;
  mutable bool _laidOut = false;
  mutable int _layoutWidth = -1;
  mutable QTextLayout _layout;
  mutable int _kept = 0;
  mutable std::vector<int> _clusters;           // start offsets, then the text's length
  mutable std::vector<QRectF> _boxes;           // tight boxes of the characters, on first need
  mutable std::vector<const char*> _alphabets;  // each character's glyph alphabet, null for a blank
  // The glyphs of each whole line, shaped once per layout: a frame draws the
  // revealed lines from these and shapes only the line being revealed.
  mutable std::vector<std::optional<QList<QGlyphRun>>> _lineRuns;

  // Glyph texts laid out in the glyph style, for the style and text scale they were made for.
  std::array<std::optional<GlyphFace>, 128> _glyphCache;
  int _cachedGlyphs = 0;
  QFont _glyphFont;
  QColor _glyphColor;  // for the squeezed images
  double _glyphScale = 0;
  double _glyphDpr = 0;
};

}  // namespace dravel
