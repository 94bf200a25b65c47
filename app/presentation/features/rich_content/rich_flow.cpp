#include "app/presentation/features/rich_content/rich_flow.h"

#include <QAbstractTextDocumentLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextCursor>
#include <QVBoxLayout>
#include <cmath>
#include <exception>

#include "app/presentation/features/rich_content/rich_chips.h"
#include "app/presentation/features/rich_content/rich_table.h"
#include "app/ui/controls/dv_label.h"

namespace dravel {

namespace {

constexpr double kSelectionOpacity = 0.3;

}  // namespace

RichTextSegment::RichTextSegment(std::unique_ptr<QTextDocument> document, RichChipSet* chips, QWidget* parent)
    : QTextEdit(parent), _chips(chips) {
  setObjectName(QStringLiteral("rich-text"));
  QTextDocument* doc = document.release();
  doc->setParent(this);
  setDocument(doc);
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setLineWrapMode(QTextEdit::WidgetWidth);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
  viewport()->setMouseTracking(true);
  setContentsMargins(0, 0, 0, 0);
  setViewportMargins(0, 0, 0, 0);
  connect(doc->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
          [this] { updateGeometry(); });
}

RichTextSegment::~RichTextSegment() = default;

int RichTextSegment::heightForWidth(int width) const {
  QTextDocument* doc = document();
  if (doc->textWidth() != width) doc->setTextWidth(width);
  return static_cast<int>(std::ceil(doc->size().height()));
}

QSize RichTextSegment::sizeHint() const {
  const int w = width() > 0 ? width() : naturalWidth();
  return {naturalWidth(), heightForWidth(w)};
}

QSize RichTextSegment::minimumSizeHint() const { return {0, 0}; }

int RichTextSegment::naturalWidth() const {
  QTextDocument* doc = document();
  const double kept = doc->textWidth();
  doc->setTextWidth(-1);
  const int natural = static_cast<int>(std::ceil(doc->idealWidth()));
  doc->setTextWidth(kept);
  return natural;
}

void RichTextSegment::resizeEvent(QResizeEvent* event) {
  QTextEdit::resizeEvent(event);
  updateGeometry();
}

int RichTextSegment::reactingChipAt(const QPoint& point) const {
  if (_chips == nullptr) return -1;
  const int index = _chips->chipAt(document(), QPointF(point));
  if (index < 0 || _chips->look(index).target == RichChipTarget::none) return -1;
  return index;
}

void RichTextSegment::mousePressEvent(QMouseEvent* event) {
  _pressedChip = event->button() == Qt::LeftButton ? reactingChipAt(event->position().toPoint()) : -1;
  QTextEdit::mousePressEvent(event);
}

void RichTextSegment::mouseReleaseEvent(QMouseEvent* event) {
  QTextEdit::mouseReleaseEvent(event);
  const int pressed = std::exchange(_pressedChip, -1);
  if (pressed < 0 || event->button() != Qt::LeftButton) return;
  if (reactingChipAt(event->position().toPoint()) == pressed && _onChipTap) _onChipTap(pressed);
}

void RichTextSegment::mouseMoveEvent(QMouseEvent* event) {
  QTextEdit::mouseMoveEvent(event);
  const bool overChip = reactingChipAt(event->position().toPoint()) >= 0;
  viewport()->setCursor(overChip ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

QMimeData* RichTextSegment::createMimeDataFromSelection() const {
  // Chips copy as their labels, line and block breaks as newlines.
  const QTextCursor selection = textCursor();
  QString text;
  for (int at = selection.selectionStart(); at < selection.selectionEnd(); ++at) {
    const QChar c = document()->characterAt(at);
    if (c == QChar::ObjectReplacementCharacter) {
      const int index = _chips == nullptr ? -1 : _chips->chipAtPosition(document(), at);
      if (index >= 0) text += _chips->look(index).label;
    } else if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
      text += u'\n';
    } else {
      text += c;
    }
  }
  auto* data = new QMimeData;
  data->setText(text);
  return data;
}

RichFlow::RichFlow(const RichRenderContext& context, std::int32_t node, bool inCell, bool bold,
                   std::function<void(int)> onChipTap, QWidget* parent)
    : QWidget(parent), _column(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("rich-flow"));
  _column->setContentsMargins(0, 0, 0, 0);
  _column->setSpacing(0);
  const auto failed = [this] {
    auto* label = new DvLabel(QString::fromUtf8(kPartError), DvTextRole::small, DvColorRole::textMuted, this);
    label->setObjectName(QStringLiteral("rich-content-part-error"));
    _column->addWidget(label);
  };
  const auto onText = [&](std::unique_ptr<QTextDocument> document) {
    auto* segment = new RichTextSegment(std::move(document), context.chips, this);
    // What the text draws without a colour of its own: list markers, the selection.
    QPalette colours = segment->palette();
    colours.setColor(QPalette::Text, context.palette.text);
    colours.setColor(QPalette::WindowText, context.palette.text);
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Highlight, dvWithAlpha(context.palette.accent, kSelectionOpacity));
    colours.setColor(QPalette::HighlightedText, context.palette.text);
    segment->setPalette(colours);
    segment->setOnChipTap(onChipTap);
    _column->addWidget(segment);
  };
  const auto onTable = [&](std::int32_t table) {
    try {
      const RichTable::CellBuilder cells = [&](std::int32_t cell, bool header) {
        return new RichFlow(context, cell, true, header, onChipTap);
      };
      _column->addWidget(new RichTable(context, table, cells, this));
    } catch (const std::exception&) {
      failed();
    }
  };
  try {
    RichTextBuilder(context, inCell, bold).build(node, onText, onTable);
  } catch (const std::exception&) {
    failed();
  }
}

int RichFlow::heightForWidth(int width) const { return _column->heightForWidth(width); }

QSize RichFlow::sizeHint() const {
  return {naturalWidth(), heightForWidth(width() > 0 ? width() : naturalWidth())};
}

int RichFlow::naturalWidth() const {
  int widest = 0;
  for (int i = 0; i < _column->count(); ++i) {
    QWidget* part = _column->itemAt(i)->widget();
    if (auto* segment = qobject_cast<RichTextSegment*>(part))
      widest = std::max(widest, segment->naturalWidth());
    else if (auto* table = qobject_cast<RichTable*>(part))
      widest = std::max(widest, table->gridWidth());
    else if (part != nullptr)
      widest = std::max(widest, part->sizeHint().width());
  }
  return widest;
}

void RichFlow::repaintText() {
  for (int i = 0; i < _column->count(); ++i) {
    QWidget* part = _column->itemAt(i)->widget();
    if (auto* segment = qobject_cast<RichTextSegment*>(part))
      segment->viewport()->update();
    else if (auto* table = qobject_cast<RichTable*>(part))
      table->repaintText();
  }
}

}  // namespace dravel
