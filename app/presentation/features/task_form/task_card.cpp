#include "app/presentation/features/task_form/task_card.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_overlay.h"

namespace dravel {

void paintTaskCard(QWidget* widget, double radius) {
  const DravelPalette& palette = DravelPalette::of(widget);
  QPainter painter(widget);
  painter.setRenderHint(QPainter::Antialiasing);
  const double r = DvTokens::px(widget, radius);
  QPainterPath path;
  path.addRoundedRect(QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
  painter.fillPath(path, palette.surface);
  painter.setPen(QPen(palette.border, 1));
  painter.drawPath(path);
}

TaskRule::TaskRule(QWidget* parent) : QWidget(parent) {
  setFixedHeight(1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  dvFollowEnvironment(this);
}

void TaskRule::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), DravelPalette::of(this).rowLine());
}

TaskBodyScroll::TaskBodyScroll(QWidget* content, int maxHeight, QWidget* parent)
    : QScrollArea(parent), _max(maxHeight) {
  setWidget(content);
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAutoFillBackground(false);
  content->setAutoFillBackground(false);
  content->installEventFilter(this);
}

QSize TaskBodyScroll::sizeHint() const {
  const QSize content = widget() ? widget()->sizeHint() : QSize();
  return {content.width(), heightForWidth(content.width())};
}

int TaskBodyScroll::heightForWidth(int width) const {
  if (!widget()) return 0;
  const int content =
      widget()->layout() ? dvLayoutHeightForWidth(widget()->layout(), width) : widget()->sizeHint().height();
  return std::min(content, DvTokens::ipx(this, _max));
}

bool TaskBodyScroll::eventFilter(QObject* watched, QEvent* event) {
  if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
  return QScrollArea::eventFilter(watched, event);
}

void relayoutRouteSoon(QWidget* card) {
  card->updateGeometry();
  QTimer::singleShot(0, card, [card] {
    if (auto* route = DvOverlayStack::routeOf(card)) route->relayout();
  });
}

QWidget* taskDialogHeader(DvLabel* title, DvIconButton* close) {
  auto* header = new QWidget;
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(title, 1);
  row->addWidget(close, 0, Qt::AlignRight | Qt::AlignVCenter);
  return header;
}

}  // namespace dravel
