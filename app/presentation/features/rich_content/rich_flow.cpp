#include "app/presentation/features/rich_content/rich_flow.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>
#include <cmath>
#include <exception>

#include "app/presentation/features/rich_content/rich_chips.h"
#include "app/presentation/features/rich_content/rich_table.h"
#include "app/presentation/view_support.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/overlays/dv_menu.h"
#include "app/ui/overlays/dv_overlay.h"

namespace dravel {

namespace {

constexpr double kSelectionOpacity = 0.3;

}  // namespace

RichTextSegment::RichTextSegment(std::unique_ptr<QTextDocument> document, RichChipSet* chips, QWidget* parent)
    : QWidget(parent), _document(std::move(document)), _chips(chips), _selection(_document.get()) {
  setObjectName(QStringLiteral("rich-text"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  setFocusPolicy(Qt::ClickFocus);
  setMouseTracking(true);
  setCursor(Qt::IBeamCursor);
}

void RichTextSegment::layOut(double width) const {
  if (_laidOut) {
    if (_document->textWidth() != width) _document->setTextWidth(width);
    return;
  }
  // The document's layout is made here, at the first width asked for: made
  // earlier it would lay the whole text out once more.
  _laidOut = true;
  _document->setTextWidth(width);
  auto* self = const_cast<RichTextSegment*>(this);
  if (_chips != nullptr) _chips->attach(_document.get());
  QAbstractTextDocumentLayout* layout = _document->documentLayout();
  connect(layout, &QAbstractTextDocumentLayout::documentSizeChanged, self,
          [self] { self->updateGeometry(); });
  connect(layout, &QAbstractTextDocumentLayout::update, self, [self](const QRectF&) { self->update(); });
}

RichTextSegment::~RichTextSegment() = default;

int RichTextSegment::heightForWidth(int width) const {
  layOut(width);
  return static_cast<int>(std::ceil(_document->size().height()));
}

QSize RichTextSegment::sizeHint() const {
  // Layouts ask for the height at the width they give (heightForWidth); this
  // lays nothing out by itself.
  return {0, _laidOut ? static_cast<int>(std::ceil(_document->size().height())) : 0};
}

QSize RichTextSegment::minimumSizeHint() const { return {0, 0}; }

int RichTextSegment::naturalWidth() const {
  if (_natural < 0) {
    // Laid out once unwrapped; the next width given lays it out again anyway.
    layOut(-1);
    _natural = static_cast<int>(std::ceil(_document->idealWidth()));
  }
  return _natural;
}

QRect RichTextSegment::positionRect(int position) const {
  layOut(width());
  const QTextBlock block = _document->findBlock(position);
  const QTextLayout* layout = block.layout();
  if (layout == nullptr) return {};
  const QTextLine line = layout->lineForTextPosition(position - block.position());
  if (!line.isValid()) return {};
  const QPointF origin = layout->position();
  return QRectF(origin.x() + line.cursorToX(position - block.position()), origin.y() + line.y(), 1,
                line.height())
      .toAlignedRect();
}

void RichTextSegment::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layOut(width());
}

void RichTextSegment::paintEvent(QPaintEvent* event) {
  layOut(width());
  QPainter painter(this);
  QAbstractTextDocumentLayout::PaintContext context;
  context.palette = palette();
  context.clip = event->rect();
  if (_selection.hasSelection()) {
    QAbstractTextDocumentLayout::Selection selected;
    selected.cursor = _selection;
    selected.format.setBackground(palette().color(QPalette::Highlight));
    context.selections.append(selected);
  }
  _document->documentLayout()->draw(&painter, context);
}

int RichTextSegment::positionAt(const QPoint& point) const {
  layOut(width());
  const int at = _document->documentLayout()->hitTest(QPointF(point), Qt::FuzzyHit);
  return at < 0 ? 0 : at;
}

int RichTextSegment::reactingChipAt(const QPoint& point) const {
  if (_chips == nullptr) return -1;
  const int index = _chips->chipAt(_document.get(), QPointF(point));
  if (index < 0 || _chips->look(index).target == RichChipTarget::none) return -1;
  return index;
}

void RichTextSegment::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  const QPoint at = event->position().toPoint();
  _pressedChip = reactingChipAt(at);
  if (_pressedChip >= 0) return;
  _selection.setPosition(positionAt(at));
  _selecting = true;
  update();
}

void RichTextSegment::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (_selecting && (event->buttons() & Qt::LeftButton)) {
    _selection.setPosition(positionAt(at), QTextCursor::KeepAnchor);
    update();
  }
  setCursor(reactingChipAt(at) >= 0 ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

void RichTextSegment::mouseReleaseEvent(QMouseEvent* event) {
  _selecting = false;
  const int pressed = std::exchange(_pressedChip, -1);
  if (pressed < 0 || event->button() != Qt::LeftButton) return;
  if (reactingChipAt(event->position().toPoint()) == pressed && _onChipTap) _onChipTap(pressed);
}

void RichTextSegment::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || reactingChipAt(event->position().toPoint()) >= 0) return;
  _selection.setPosition(positionAt(event->position().toPoint()));
  _selection.select(QTextCursor::WordUnderCursor);
  update();
}

void RichTextSegment::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) return copy();
  if (event->matches(QKeySequence::SelectAll)) return selectAll();
  QWidget::keyPressEvent(event);
}

void RichTextSegment::selectAll() {
  _selection.select(QTextCursor::Document);
  update();
}

void RichTextSegment::copy() const {
  if (_selection.hasSelection()) QGuiApplication::clipboard()->setText(selectedText());
}

namespace {

// Built outside the coroutine: GCC 12 cannot take string literals in one.
std::vector<DvMenuItem> textMenuItems(bool canCopy) {
  DvMenuItem copy;
  copy.id = QStringLiteral("copy");
  copy.label = QStringLiteral("Copiar");
  copy.icon = QStringLiteral("copy");
  copy.shortcut = QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText);
  copy.enabled = canCopy;
  DvMenuItem all;
  all.id = QStringLiteral("select-all");
  all.label = QStringLiteral("Seleccionar todo");
  all.shortcut = QKeySequence(QKeySequence::SelectAll).toString(QKeySequence::NativeText);
  return {copy, all};
}

QCoro::Task<> openTextMenu(QPointer<RichTextSegment> segment, QPoint at) {
  std::vector<DvMenuItem> items = textMenuItems(segment->hasSelection());
  const QString copyId = items.front().id;
  const std::optional<QString> chosen = co_await showDvMenuAt(segment, at, std::move(items));
  if (!segment || !chosen) co_return;
  if (*chosen == copyId)
    segment->copy();
  else
    segment->selectAll();
}

}  // namespace

void RichTextSegment::contextMenuEvent(QContextMenuEvent* event) {
  startCaught(openTextMenu(this, event->pos()), "rich text menu");
}

QString RichTextSegment::selectedText() const {
  QString text;
  for (int at = _selection.selectionStart(); at < _selection.selectionEnd(); ++at) {
    const QChar c = _document->characterAt(at);
    if (c == QChar::ObjectReplacementCharacter) {
      const int index = _chips == nullptr ? -1 : _chips->chipAtPosition(_document.get(), at);
      if (index >= 0) text += _chips->look(index).label;
    } else if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
      text += u'\n';
    } else {
      text += c;
    }
  }
  return text;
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
      const RichTable::CellBuilder cells = [&](std::int32_t cell, bool header, QWidget* parent) {
        return new RichFlow(context, cell, true, header, onChipTap, parent);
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

QSize RichFlow::sizeHint() const { return _column->sizeHint(); }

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
      segment->update();
    else if (auto* table = qobject_cast<RichTable*>(part))
      table->repaintText();
  }
}

}  // namespace dravel
