#include "app/presentation/features/canvas/canvas_shared_column.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "app/presentation/view_support.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/drag/dv_drag_manager.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_palette.h"

namespace dravel {

namespace {

constexpr char32_t kSharedGlyph = 0xE1A4;
constexpr int kGlyphSize = 18;

// The glyph in the accent colour.
class SharedGlyph final : public QWidget {
 public:
  explicit SharedGlyph(QWidget* parent = nullptr) : QWidget(parent) { setFixedSize(kGlyphSize, kGlyphSize); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    dvPaintIcon(painter, QRectF(rect()), DvIconRef(kSharedGlyph), kGlyphSize, DravelPalette::of(this).accent);
  }
};

}  // namespace

CanvasSharedColumn::CanvasSharedColumn(QWidget* parent)
    : QScrollArea(parent), _content(new QWidget), _list(new QVBoxLayout(_content)), _header(new QWidget) {
  setObjectName(QStringLiteral("canvas-shared-column"));
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
  setWidget(_content);
  _content->setAutoFillBackground(false);
  dvPanScrollArea(this, Qt::Vertical);
  _list->setSpacing(0);
  auto* header = new QVBoxLayout(_header);
  header->setContentsMargins(0, 0, 0, kHeaderGap);
  header->setSpacing(4);
  auto* top = new QHBoxLayout;
  top->setSpacing(8);
  top->addWidget(new SharedGlyph);
  auto* heading = new DvLabel(QStringLiteral("Compartidos conmigo"), DvTextRole::title);
  heading->setMaxLines(1);
  top->addWidget(heading, 1);
  header->addLayout(top);
  auto* note = new DvLabel(QStringLiteral("Grupos de otras personas. Solo lectura de posición."),
                           DvTextRole::small, DvColorRole::textMuted);
  note->setMaxLines(0);
  header->addWidget(note);
  _list->addWidget(_header);
  _list->addStretch(1);
}

QWidget* CanvasSharedColumn::cardOf(const QString& groupId) const {
  const auto found = _cards.find(groupId);
  return found != _cards.end() ? found->second.data() : nullptr;
}

void CanvasSharedColumn::setGroups(const std::vector<TaskGroup>& groups,
                                   const CanvasColumnGroups::CardBuilder& build, QMargins insets) {
  _list->setContentsMargins(insets);
  // Everything after the header goes, then the cards come back in order.
  while (_list->count() > 1) {
    QLayoutItem* item = _list->takeAt(1);
    delete item;
  }
  std::map<QString, QPointer<QWidget>> kept;
  for (const TaskGroup& group : groups) {
    QWidget* shown = cardOf(group.id);
    QWidget* card = build(group, shown);
    if (shown && shown != card) shown->deleteLater();
    kept[group.id] = card;
    _list->addWidget(card);
    _list->addSpacing(kCardGap);
    card->show();
  }
  for (auto& [id, card] : _cards)
    if (!kept.contains(id) && card) card->deleteLater();
  _cards = std::move(kept);
  _list->addStretch(1);
  fit();
}

void CanvasSharedColumn::fit() {
  const int w = viewport()->width() > 0 ? viewport()->width() : width();
  const int h = _list->totalHeightForWidth(w);
  _content->resize(w, std::max(h, viewport()->height()));
}

void CanvasSharedColumn::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  fit();
}

}  // namespace dravel
