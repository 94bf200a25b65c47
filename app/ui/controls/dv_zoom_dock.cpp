#include "app/ui/controls/dv_zoom_dock.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <cmath>

#include "app/ui/controls/dv_label.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {

constexpr double kMargin = 12, kButton = 28, kMinFactor = 0.5, kMaxFactor = 2.0, kStep = 0.1;
const QString kZoomOut = QStringLiteral("Reducir");
const QString kZoomIn = QStringLiteral("Ampliar");

double gLift = 0;

UiZoomLift& liftObject() {
  static UiZoomLift* lift = new UiZoomLift;
  return *lift;
}

QString percent(double factor) { return QString::number(std::lround(factor * 100)) + QStringLiteral(" %"); }

}  // namespace

UiZoomDock::UiZoomDock(QWidget* window, OnZoom onZoom)
    : QWidget(window),
      _onZoom(std::move(onZoom)),
      _out(new DvIconButton(
          DvIconRef("minus"), [this] { step(-1); }, kZoomOut, this)),
      _in(new DvIconButton(
          DvIconRef("plus"), [this] { step(1); }, kZoomIn, this)),
      _value(new DvLabel({}, DvTextRole::small, DvColorRole::textMuted, this)) {
  setObjectName(QStringLiteral("ui-zoom-dock"));
  _out->setBoxSize(kButton);
  _in->setBoxSize(kButton);
  _value->setAlignment(Qt::AlignCenter);
  _value->setWeight(500);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 4, 4, 4);
  row->setSpacing(2);
  row->addWidget(_out);
  row->addWidget(_value, 1);
  row->addWidget(_in);
  window->installEventFilter(this);
  connect(&liftObject(), &UiZoomLift::liftChanged, this, [this] { place(); });
  dvFollowEnvironment(this, [this] {
    _value->setText(percent(DvEnvironment::of(this).scale()));
    place();
  });
}

double UiZoomDock::lift() { return gLift; }

void UiZoomDock::setLift(double lift) {
  if (!std::isfinite(lift) || lift == gLift) return;
  gLift = lift;
  emit liftObject().liftChanged(lift);
}

QObject* UiZoomDock::liftSource() { return &liftObject(); }

double UiZoomDock::reserve(const QWidget* widget) {
  const auto& env = DvEnvironment::of(widget);
  return env.logicalWidth() * env.scale() >= kMinWindowWidth ? kReserve / env.scale() : 0;
}

QSize UiZoomDock::sizeHint() const {
  const double s = DvEnvironment::of(this).scale();
  return {static_cast<int>(std::lround((kReserve - 2 * kMargin) * s)),
          static_cast<int>(std::lround((kButton + 8) * s))};
}

void UiZoomDock::step(int direction) {
  const double current = DvEnvironment::of(this).scale();
  const double next =
      std::clamp(std::round((current + direction * kStep) * 100) / 100, kMinFactor, kMaxFactor);
  OnZoom zoom = _onZoom;
  if (zoom && next != current) zoom(next);
}

void UiZoomDock::place() {
  QWidget* window = parentWidget();
  if (!window) return;
  const auto& env = DvEnvironment::of(this);
  const double s = env.scale();
  setVisible(env.logicalWidth() * s >= kMinWindowWidth);
  const QSize size = sizeHint();
  const int margin = static_cast<int>(std::lround(kMargin * s));
  const int lifted = static_cast<int>(std::lround(gLift * s));
  setGeometry(window->width() - margin - size.width(), window->height() - margin - size.height() - lifted,
              size.width(), size.height());
  QWidget::raise();
}

bool UiZoomDock::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  return false;
}

void UiZoomDock::paintEvent(QPaintEvent*) {
  const auto& p = DravelPalette::of(this);
  QPainter painter(this);
  dvFillRounded(painter, QRectF(rect()), height() / 2.0, p.surface, p.border);
}

}  // namespace dravel
