#include "app/presentation/features/focus/focus_strip.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "app/ui/controls/dv_toggles.h"
#include "app/ui/drag/dv_drag_manager.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_motion.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

QScrollArea* focusScrollArea(QWidget* content, Qt::ScrollBarPolicy horizontal, Qt::ScrollBarPolicy vertical,
                             bool resizable, QWidget* parent) {
  auto* area = new QScrollArea(parent);
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(resizable);
  area->setHorizontalScrollBarPolicy(horizontal);
  area->setVerticalScrollBarPolicy(vertical);
  area->setAutoFillBackground(false);
  area->viewport()->setAutoFillBackground(false);
  if (content) {
    area->setWidget(content);
    // setWidget turns the fill on: the page's background shows through.
    content->setAutoFillBackground(false);
  }
  return area;
}

FocusSmoothWheel::FocusSmoothWheel(QScrollBar* bar, QWidget* context)
    : QObject(bar), _bar(bar), _context(context), _animation(new QVariantAnimation(this)) {
  _animation->setEasingCurve(QEasingCurve::OutCubic);
  connect(_animation, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { _bar->setValue(static_cast<int>(std::lround(value.toDouble()))); });
  connect(_animation, &QVariantAnimation::finished, this, [this] {
    if (_target && std::lround(*_target) == _bar->value()) _target.reset();
  });
}

void FocusSmoothWheel::step(double delta) {
  if (delta == 0) return;
  if (DvMotion::reduced(_context)) {
    _target.reset();
    _animation->stop();
    _bar->setValue(std::clamp(static_cast<int>(std::lround(_bar->value() + delta)), _bar->minimum(), _bar->maximum()));
    return;
  }
  const bool running = _animation->state() == QAbstractAnimation::Running;
  const double base = _target && running ? *_target : _bar->value();
  const double target = std::clamp(base + delta, static_cast<double>(_bar->minimum()), static_cast<double>(_bar->maximum()));
  if (std::lround(target) == _bar->value() && !running) return;
  _target = target;
  _animation->stop();
  _animation->setDuration(kWheelMs);
  _animation->setStartValue(static_cast<double>(_bar->value()));
  _animation->setEndValue(target);
  _animation->start();
}

void focusScrollToColumn(QScrollArea* area, int index, double stride) {
  if (!area) return;
  QScrollBar* bar = area->horizontalScrollBar();
  const int target = std::clamp(static_cast<int>(std::lround(index * stride)), 0, bar->maximum());
  const int ms = DvMotion::d(area);
  if (ms == 0) {
    bar->setValue(target);
    return;
  }
  auto* animation = new QVariantAnimation(bar);
  animation->setEasingCurve(QEasingCurve::OutCubic);
  animation->setDuration(ms);
  animation->setStartValue(static_cast<double>(bar->value()));
  animation->setEndValue(static_cast<double>(target));
  QObject::connect(animation, &QVariantAnimation::valueChanged, bar,
                   [bar](const QVariant& v) { bar->setValue(static_cast<int>(std::lround(v.toDouble()))); });
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

FocusStrip::FocusStrip(const FocusFit& fit, int count, QWidget* parent)
    : QWidget(parent),
      _fit(fit),
      _area(focusScrollArea(nullptr, Qt::ScrollBarAlwaysOff, Qt::ScrollBarAlwaysOff, false, this)),
      _row(new QWidget) {
  static_cast<void>(count);
  auto* box = new QHBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(_area);
  _area->setObjectName(QStringLiteral("focus-board"));
  // Panned by a drag, the wheel and the chips.
  _row->setAutoFillBackground(false);
  _area->setWidget(_row);
  _row->setAutoFillBackground(false);
  _area->viewport()->installEventFilter(this);
  _wheel = new FocusSmoothWheel(_area->horizontalScrollBar(), _area);
  dvPanScrollArea(_area, Qt::Horizontal);
}

void FocusStrip::addColumn(QWidget* column) {
  auto* item = new QWidget(_row);
  item->setObjectName(QStringLiteral("focus-board-") + column->objectName().mid(QStringLiteral("focus-col-").size()));
  auto* box = new QHBoxLayout(item);
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(column);
  _columns.push_back(item);
  place();
}

void FocusStrip::place() {
  const int height = _area->viewport()->height();
  const int n = static_cast<int>(_columns.size());
  // The fit is in the strip's own pixels: the last column ends one width after its stride.
  const double total = n > 0 ? (n - 1) * _fit.stride + _fit.width : 0;
  _row->resize(static_cast<int>(std::ceil(total)), height);
  for (int i = 0; i < n; ++i) {
    _columns[static_cast<std::size_t>(i)]->setGeometry(static_cast<int>(std::lround(i * _fit.stride)), 0,
                                                       static_cast<int>(std::lround(_fit.width)), height);
    _columns[static_cast<std::size_t>(i)]->show();
  }
}

bool FocusStrip::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _area->viewport()) {
    if (event->type() == QEvent::Resize) place();
    if (event->type() == QEvent::Wheel && !_fit.fits) {
      auto* wheel = static_cast<QWheelEvent*>(event);
      const QPoint delta = wheel->pixelDelta().isNull() ? wheel->angleDelta() : wheel->pixelDelta();
      const int d = delta.x() != 0 ? delta.x() : delta.y();
      // Down and right move towards the end of the strip.
      _wheel->step(-d);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

FocusChipRow::FocusChipRow(QWidget* parent)
    : QWidget(parent), _area(focusScrollArea(nullptr, Qt::ScrollBarAlwaysOff, Qt::ScrollBarAlwaysOff, true, this)) {
  setObjectName(QStringLiteral("focus-chips"));
  auto* inner = new QWidget;
  inner->setAutoFillBackground(false);
  _line = new QHBoxLayout(inner);
  _line->setContentsMargins(0, 0, 0, 0);
  // Made before it joins the board: its height follows the window it lands in.
  dvFollowEnvironment(this, [this] {
    setFixedHeight(DvTokens::ipx(this, 34));
    _line->setSpacing(DvTokens::ipx(this, 6));
  });
  _line->addStretch(1);
  _area->setWidget(inner);
  inner->setAutoFillBackground(false);
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(_area);
  dvPanScrollArea(_area, Qt::Horizontal);
}

void FocusChipRow::addChip(DvChip* chip, bool selected) {
  _line->insertWidget(_line->count() - 1, chip);
  chip->setSelected(selected);
  _chips.push_back(chip);
  _selected.push_back(selected);
}

bool FocusChipRow::setVisibleColumns(const std::vector<bool>& visible) {
  if (visible == _selected) return false;
  _selected = visible;
  ++_changes;
  restoreSelection();
  return true;
}

void FocusChipRow::restoreSelection() {
  for (std::size_t i = 0; i < _chips.size(); ++i)
    if (!_chips[i]->property("dropHover").toBool()) _chips[i]->setSelected(i < _selected.size() && _selected[i]);
}

}  // namespace dravel
