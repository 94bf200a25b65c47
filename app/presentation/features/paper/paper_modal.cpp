#include "app/presentation/features/paper/paper_modal.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/ui/controls/dv_label.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_overlay.h"

namespace dravel {

namespace {

constexpr int kNarrowInsetX = 6;
constexpr int kNarrowInsetY = 8;
constexpr int kWideInsetX = 20;
constexpr int kWideInsetY = 24;
constexpr double kTitleSize = 22;
constexpr int kHeaderPadX = 24;
constexpr int kHeaderPadTop = 20;
constexpr int kHeaderPadBottom = 14;
constexpr int kHeaderGap = 12;
constexpr int kBodyPadX = 24;
constexpr int kBodyPadY = 16;

bool narrowAt(int width, double scale) { return width / scale < PaperModal::kNarrowWidth; }

// The divider under the header, in the row line colour.
class PaperDivider final : public QWidget {
 public:
  explicit PaperDivider(QWidget* parent) : QWidget(parent) {
    setFixedHeight(1);
    dvFollowEnvironment(this);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), DravelPalette::of(this).rowLine());
  }
};

}  // namespace

QRect paperCardGeometry(QSize area, double scale, int maxWidth, int contentHeight) {
  const bool narrow = narrowAt(area.width(), scale);
  const int insetX = qRound((narrow ? kNarrowInsetX : kWideInsetX) * scale);
  const int insetY = qRound((narrow ? kNarrowInsetY : kWideInsetY) * scale);
  const int w = std::max(0, std::min(qRound(maxWidth * scale), area.width() - 2 * insetX));
  const int h = std::max(0, std::min(contentHeight, area.height() - 2 * insetY));
  const int x = (area.width() - w) / 2;
  const int y = narrow ? area.height() - insetY - h : (area.height() - h) / 2;
  return {x, y, w, h};
}

PaperModal::PaperModal(PaperModalFields fields, QWidget* parent)
    : QWidget(parent),
      _fields(std::move(fields)),
      _frame(new QWidget(this)),
      _overline(new DvLabel(QString(), DvTextRole::overline, DvColorRole::textFaint, _frame)),
      _scroll(new QScrollArea(_frame)) {
  setObjectName(QStringLiteral("paper-modal"));
  _frame->setObjectName(QStringLiteral("paper-frame"));
  _overline->setObjectName(QStringLiteral("paper-overline"));
  _overline->setText(overlineText());
  _overline->setMaxLines(1);
  _overline->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

  auto* column = new QVBoxLayout(_frame);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* header = new QHBoxLayout;
  header->setContentsMargins(kHeaderPadX, kHeaderPadTop, kHeaderPadX, kHeaderPadBottom);
  header->setSpacing(kHeaderGap);
  header->setAlignment(Qt::AlignTop);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(4);
  titles->addWidget(_overline);
  QWidget* title = _fields.titleView;
  if (title == nullptr) {
    auto* label = new DvLabel(_fields.title, DvTextRole::heading, DvColorRole::text, _frame);
    label->setSize(kTitleSize);
    label->setMaxLines(0);
    title = label;
  }
  title->setParent(_frame);
  title->setObjectName(QStringLiteral("paper-title"));
  titles->addWidget(title);
  header->addLayout(titles, 1);
  for (QWidget* action : _fields.actions) {
    action->setParent(_frame);
    header->addWidget(action, 0, Qt::AlignTop);
  }
  column->addLayout(header);
  column->addWidget(new PaperDivider(_frame));

  _scroll->setObjectName(QStringLiteral("paper-body"));
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setWidgetResizable(true);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->setAutoFillBackground(false);
  _scroll->viewport()->setAutoFillBackground(false);
  auto* inner = new QWidget;
  auto* innerColumn = new QVBoxLayout(inner);
  innerColumn->setContentsMargins(kBodyPadX, kBodyPadY, kBodyPadX, kBodyPadY);
  if (_fields.body != nullptr) innerColumn->addWidget(_fields.body);
  innerColumn->addStretch(1);
  _scroll->setWidget(inner);
  // setWidget fills the widget with the toolkit's colour; the paper shows through.
  inner->setAutoFillBackground(false);
  column->addWidget(_scroll, 1);

  dvFollowEnvironment(this, [this] { place(); });
  // The card is as tall as its content: it moves whenever the content's size does.
  _frame->installEventFilter(this);
  inner->installEventFilter(this);
}

bool PaperModal::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::LayoutRequest && !_placePending) {
    _placePending = true;
    QTimer::singleShot(0, this, [this] {
      _placePending = false;
      place();
    });
  }
  return QWidget::eventFilter(watched, event);
}

QString PaperModal::overlineText() const {
  if (_fields.meta.isEmpty()) return _fields.kind;
  return _fields.kind + QString::fromUtf8(kMetaSeparator) + _fields.meta;
}

void PaperModal::setMeta(const QString& meta) {
  if (meta == _fields.meta) return;
  _fields.meta = meta;
  _overline->setText(overlineText());
}

int PaperModal::contentHeight(int width) const {
  const QLayout* column = _frame->layout();
  const QLayout* header = column->itemAt(0)->layout();
  // A title view may answer no (or too small a) height for width; the header
  // never gets less than it asks for.
  const int chrome = std::max(header->hasHeightForWidth() ? header->heightForWidth(width) : 0,
                              header->sizeHint().height()) +
                     1;
  // Measured as if the scroll bar showed, so that showing it never makes
  // the content taller than the card just made room for.
  const int inner = width - _scroll->verticalScrollBar()->sizeHint().width();
  const QWidget* body = _scroll->widget();
  const int height =
      body->layout()->hasHeightForWidth() ? body->layout()->heightForWidth(inner) : body->sizeHint().height();
  return chrome + height;
}

QSize PaperModal::sizeHint() const {
  if (QWidget* window = parentWidget()) return window->size();
  return {qRound(_fields.maxWidth * DvEnvironment::of(this).scale()), 600};
}

QRect PaperModal::frameRect() const {
  const double scale = DvEnvironment::of(this).scale();
  if (_fields.fullPage) {
    const int w = std::min(width(), qRound(kFullPageMaxWidth * scale));
    return {(width() - w) / 2, 0, w, height()};
  }
  const int w = std::min(qRound(_fields.maxWidth * scale), width());
  return paperCardGeometry(size(), scale, _fields.maxWidth, contentHeight(w));
}

void PaperModal::place() {
  _frame->setGeometry(frameRect());
  update();
}

void PaperModal::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void PaperModal::mousePressEvent(QMouseEvent* event) {
  // Around the card the route's barrier takes the tap.
  if (!_fields.fullPage && !_frame->geometry().contains(event->position().toPoint())) {
    if (DvRoute* route = DvOverlayStack::routeOf(this)) return route->requestDismiss();
  }
  QWidget::mousePressEvent(event);
}

void PaperModal::paintEvent(QPaintEvent*) {
  const DravelPalette& palette = DravelPalette::of(this);
  QPainter p(this);
  if (_fields.fullPage) {
    p.fillRect(rect(), palette.surface);
    return;
  }
  p.setRenderHint(QPainter::Antialiasing);
  const double scale = DvEnvironment::of(this).scale();
  const double radius = DvTokens::rLg * scale;
  const QRectF card = QRectF(_frame->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
  // A soft drop shadow, stronger on dark themes.
  const double strength = palette.isDark ? 0.32 : 0.12;
  constexpr int kRings = 12;
  for (int i = kRings; i >= 1; --i) {
    const double grow = i * scale * 2;
    QPainterPath ring;
    ring.addRoundedRect(card.adjusted(-grow, -grow + 4 * scale, grow, grow + 4 * scale), radius + grow,
                        radius + grow);
    p.fillPath(ring, QColor(0, 0, 0, qRound(255 * strength / kRings * (1.0 - double(i) / (kRings + 1)))));
  }
  QPainterPath shape;
  shape.addRoundedRect(card, radius, radius);
  p.fillPath(shape, palette.surface);
  p.setPen(QPen(palette.border, 1));
  p.drawPath(shape);
}

DvRoute* PaperModal::showCard(QWidget* context, PaperModalFields fields) {
  DvRouteOptions options;
  options.placement = DvRoutePlacement::centered;
  options.margin = 0;
  return DvRoute::push(
      context, [&fields](DvRoute*) { return new PaperModal(std::move(fields)); }, options);
}

}  // namespace dravel
