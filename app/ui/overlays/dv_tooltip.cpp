#include "app/ui/overlays/dv_tooltip.h"

#include <QFontMetricsF>
#include <QPainter>

#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_text.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {
constexpr double kPadX = 8, kPadY = 4, kGap = 6, kMaxWidth = 280;
constexpr const char* kTooltipName = "dv-tooltip";
}  // namespace

DvTooltip::DvTooltip(QWidget* window) : QWidget(window) {
  setObjectName(QString::fromLatin1(kTooltipName));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  hide();
}

DvTooltip* DvTooltip::current(const QWidget* window) {
  if (!window) return nullptr;
  return window->findChild<DvTooltip*>(QString::fromLatin1(kTooltipName), Qt::FindDirectChildrenOnly);
}

void DvTooltip::showFor(QWidget* anchor, const QString& text) {
  QWidget* window = anchor->window();
  if (!window || window == anchor) return;
  DvTooltip* tip = current(window);
  if (!tip) tip = new DvTooltip(window);
  tip->_text = text;
  tip->_anchor = anchor;
  tip->setAccessibleName(text);
  tip->place();
  tip->raise();
  tip->show();
  tip->update();
}

void DvTooltip::hideFor(const QWidget* anchor) {
  if (!anchor) return;
  DvTooltip* tip = current(anchor->window());
  if (tip && tip->_anchor == anchor) tip->hide();
}

QSize DvTooltip::sizeHint() const {
  const auto style = DvText::caption(QColor());
  const QFontMetricsF fm(style.fontFor(this));
  const double s = DvEnvironment::of(this).scale();
  const double w = std::min(fm.horizontalAdvance(_text), kMaxWidth * s);
  return QSize(static_cast<int>(std::ceil(w + 2 * kPadX * s)),
               static_cast<int>(
                   std::ceil(style.lineHeightPx(s * DvEnvironment::of(this).textScale()) + 2 * kPadY * s)));
}

void DvTooltip::place() {
  if (!_anchor) return;
  QWidget* window = parentWidget();
  const QSize size = sizeHint();
  const double gap = DvTokens::px(this, kGap);
  const QRect a(_anchor->mapTo(window, QPoint(0, 0)), _anchor->size());
  int x = a.center().x() - size.width() / 2;
  int y = a.bottom() + 1 + static_cast<int>(gap);
  if (y + size.height() > window->height()) y = a.top() - static_cast<int>(gap) - size.height();
  x = std::clamp(x, 0, std::max(0, window->width() - size.width()));
  y = std::max(0, y);
  setGeometry(QRect(QPoint(x, y), size));
}

void DvTooltip::paintEvent(QPaintEvent*) {
  const auto& palette = DravelPalette::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(palette.text);
  const double r = DvTokens::px(this, DvTokens::rSm);
  p.drawRoundedRect(QRectF(rect()), r, r);
  const auto style = DvText::caption(palette.bg, 500);
  p.setFont(style.fontFor(this));
  p.setPen(style.color);
  const double s = DvEnvironment::of(this).scale();
  const QRectF inner = QRectF(rect()).adjusted(kPadX * s, 0, -kPadX * s, 0);
  p.drawText(inner, Qt::AlignCenter,
             QFontMetricsF(p.font()).elidedText(_text, Qt::ElideRight, inner.width()));
}

}  // namespace dravel
