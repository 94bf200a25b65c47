#include "app/ui/controls/dv_plain_text_box.h"

#include <QTextDocument>
#include <algorithm>
#include <cmath>

#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_text.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {
constexpr int kMinMeasureWidth = 120;
constexpr int kPreferredWidth = 200;
}  // namespace

DvPlainTextBox::DvPlainTextBox(const QString& text, int maxHeight, int padding, QWidget* parent)
    : QPlainTextEdit(parent), _maxHeight(maxHeight), _padding(padding) {
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(maxHeight > 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setPlainText(text);
  dvFollowEnvironment(this, [this] { applyLook(); });
  applyLook();
}

void DvPlainTextBox::setText(const QString& text) {
  if (toPlainText() == text) return;
  setPlainText(text);
  fit();
}

QSize DvPlainTextBox::sizeHint() const { return {DvTokens::ipx(this, kPreferredWidth), height()}; }

void DvPlainTextBox::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  fit();
}

void DvPlainTextBox::applyLook() {
  const DravelPalette& pal = DravelPalette::of(this);
  QPalette colours = palette();
  colours.setColor(QPalette::Base, pal.surfaceAlt);
  colours.setColor(QPalette::Text, pal.text);
  colours.setColor(QPalette::Highlight, pal.accent);
  colours.setColor(QPalette::HighlightedText, Qt::white);
  setPalette(colours);
  setFont(DvText::small(pal.text).fontFor(this));
  setViewportMargins(0, 0, 0, 0);
  document()->setDocumentMargin(DvTokens::ipx(this, _padding));
  fit();
}

void DvPlainTextBox::fit() {
  QTextDocument measure;
  measure.setDefaultFont(font());
  measure.setDocumentMargin(document()->documentMargin());
  measure.setPlainText(toPlainText());
  measure.setTextWidth(std::max(width(), DvTokens::ipx(this, kMinMeasureWidth)));
  int h = static_cast<int>(std::ceil(measure.size().height())) + 2;
  if (_maxHeight > 0) h = std::min(h, DvTokens::ipx(this, _maxHeight));
  if (h != height()) setFixedHeight(h);
}

}  // namespace dravel
