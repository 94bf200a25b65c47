#include "app/presentation/features/workflow/zen_controls.h"

#include <QHBoxLayout>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_text.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {

constexpr double kShadowBlur = 3;
constexpr double kNarrowPad = 8;
constexpr double kWidePad = 10;
constexpr double kPadRight = 6;
constexpr double kInnerGap = 6;
constexpr double kNarrowWidth = 640;
constexpr double kLimitButton = 30;
constexpr double kLimitIcon = 14;
constexpr double kLimitValueWidth = 26;
constexpr double kStripButton = 32;
constexpr double kStripIcon = 15;
constexpr auto kSubtasksLabel = "Subtareas";

// The soft shadow and the face of a pill drawn inside its widget's bounds.
void paintPill(QPainter& painter, const QRectF& pill, const QColor& fill, const DravelPalette& palette) {
  const double radius = pill.height() / 2;
  dvPaintShadows(painter, pill, radius, {DvShadow{dvWithAlpha(QColor(Qt::black), palette.isDark ? 0.3 : 0.08), 0,
                                                  kShadowBlur}});
  dvFillRounded(painter, pill, radius, fill, palette.border);
}

DvIconButton* stripButton(const char* key, const DvIconRef& icon, const QString& tooltip, double box, double iconSize,
                          QWidget* parent) {
  auto* button = new DvIconButton(icon, {}, tooltip, parent);
  button->setObjectName(QString::fromLatin1(key));
  button->setTone(DvTone::neutral);
  button->setFilled(false);
  button->setBoxSize(box);
  button->setIconSize(iconSize);
  return button;
}

}  // namespace

ZenSubtasksSwitch::ZenSubtasksSwitch(bool value, std::function<void(bool)> onToggle, QWidget* parent)
    : DvPressable(parent), _value(value), _onToggle(std::move(onToggle)), _hoverFill(0) {
  _switch = new DvSwitch(value, {}, this);
  _switch->setAttribute(Qt::WA_TransparentForMouseEvents);
  _switch->setFocusPolicy(Qt::NoFocus);
  setSemanticLabel(QStringLiteral("Mostrar subtareas"));
  setOnTap([this] {
    if (_onToggle) _onToggle(!_value);
  });
  connect(this, &DvPressable::stateChanged, this, [this] {
    _hoverFill.animateTo(state().hovered ? 1 : 0, DvMotion::d(this, DvMotion::kHover), QEasingCurve::InOutCubic);
  });
  connect(&_hoverFill, &DvAnimation::valueChanged, this, [this] { update(); });
  dvFollowEnvironment(this, [this] { updateGeometry(); });
  sync(value, false);
}

void ZenSubtasksSwitch::sync(bool value, bool zen) {
  _value = value;
  // The switch repaints itself when its value moves; the pill's face does not depend on it.
  _switch->setValue(value);
  setObjectName(zen ? QStringLiteral("zen-subtasks-toggle") : QStringLiteral("workflow-subtasks-toggle"));
  setToolTip(value ? QStringLiteral("Plegar todas las subtareas") : QStringLiteral("Desplegar todas las subtareas"));
}

double ZenSubtasksSwitch::padLeft() const {
  return DvEnvironment::of(this).logicalWidth() < kNarrowWidth ? kNarrowPad : kWidePad;
}

QSize ZenSubtasksSwitch::sizeHint() const {
  const DvTextStyle style = DvText::small(DravelPalette::of(this).textMuted);
  const double text = dvTextWidth(this, QString::fromLatin1(kSubtasksLabel), style);
  const double width = padLeft() + kIcon + kInnerGap + text + kInnerGap + _switch->sizeHint().width() + kPadRight;
  return {static_cast<int>(std::ceil(width)) + 2, std::max(DvTokens::hRow(this), static_cast<int>(kPillHeight) + 2)};
}

QRectF ZenSubtasksSwitch::pill() const {
  const double top = (height() - kPillHeight) / 2;
  return {1, top, width() - 2.0, kPillHeight};
}

void ZenSubtasksSwitch::resizeEvent(QResizeEvent*) {
  const QSize s = _switch->sizeHint();
  const QRectF p = pill();
  _switch->setGeometry(static_cast<int>(p.right() - kPadRight - s.width()),
                       static_cast<int>(p.center().y() - s.height() / 2.0), s.width(), s.height());
}

void ZenSubtasksSwitch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const DravelPalette& palette = DravelPalette::of(this);
  const QRectF p = pill();
  paintPill(painter, p, dvMix(palette.surface, palette.surfaceHover, _hoverFill.value()), palette);
  dvPaintFocusRing(painter, this, p, p.height() / 2, state().focused);
  const QRectF icon(p.left() + padLeft(), p.center().y() - kIcon / 2, kIcon, kIcon);
  dvPaintIcon(painter, icon, "list-checks", kIcon, palette.textMuted);
  const QRectF text(icon.right() + kInnerGap, p.top(), p.width(), p.height());
  dvDrawText(painter, this, text, QString::fromLatin1(kSubtasksLabel), DvText::small(palette.textMuted));
}

// The surface behind the limit's three parts.
class ZenControls::LimitPill final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const DravelPalette& palette = DravelPalette::of(this);
    paintPill(painter, QRectF(rect()).adjusted(1, 1, -1, -1), palette.surface, palette);
  }
};

ZenControls::ZenControls(ZenControlsActions actions, QWidget* parent)
    : QWidget(parent), _actions(std::move(actions)) {
  setObjectName(QStringLiteral("zen-controls"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(static_cast<int>(kGap));

  _pill = new LimitPill(this);
  _pill->setFixedHeight(static_cast<int>(ZenSubtasksSwitch::kPillHeight) + 2);
  auto* pillRow = new QHBoxLayout(_pill);
  pillRow->setContentsMargins(2, 1, 2, 1);
  pillRow->setSpacing(0);
  _dec = stripButton("zen-limit-dec", "minus", QStringLiteral("Ver menos tareas"), kLimitButton, kLimitIcon, _pill);
  _value = new DvLabel(QString(), DvTextRole::small, DvColorRole::textMuted, _pill);
  _value->setObjectName(QStringLiteral("zen-limit-value"));
  _value->setAlignment(Qt::AlignCenter);
  _value->setFixedWidth(static_cast<int>(kLimitValueWidth));
  _inc = stripButton("zen-limit-inc", "plus", QStringLiteral("Ver más tareas"), kLimitButton, kLimitIcon, _pill);
  pillRow->addWidget(_dec, 0, Qt::AlignVCenter);
  pillRow->addWidget(_value, 0, Qt::AlignVCenter);
  pillRow->addWidget(_inc, 0, Qt::AlignVCenter);
  row->addWidget(_pill, 0, Qt::AlignVCenter);

  _switch = new ZenSubtasksSwitch(false, [this](bool value) {
    if (_actions.setSubtasks) _actions.setSubtasks(value);
  });
  row->addWidget(_switch, 0, Qt::AlignVCenter);
  _timer = stripButton("zen-timer-toggle", "clock", QString(), kStripButton, kStripIcon, this);
  row->addWidget(_timer, 0, Qt::AlignVCenter);
  _exit = stripButton("zen-exit", "x", QStringLiteral("Salir del modo zen (Esc)"), kStripButton, kStripIcon, this);
  _exit->setOnPressed([this] {
    if (_actions.exit) _actions.exit();
  });
  row->addWidget(_exit, 0, Qt::AlignVCenter);
  sync(1, 0, false, true);
}

void ZenControls::sync(int shownLimit, int focusEntries, bool subtasksOn, bool showTimer) {
  const auto inputs = std::make_tuple(shownLimit, focusEntries, subtasksOn, showTimer);
  if (_synced == inputs) return;
  _synced = inputs;
  _shown = shownLimit;
  _value->setText(QString::number(shownLimit));
  if (shownLimit >= 2) {
    _dec->setOnPressed([this] {
      if (_actions.setLimit) _actions.setLimit(_shown - 1);
    });
  } else {
    _dec->setOnPressed({});
  }
  if (shownLimit < focusEntries) {
    _inc->setOnPressed([this] {
      if (_actions.setLimit) _actions.setLimit(_shown + 1);
    });
  } else {
    _inc->setOnPressed({});
  }
  _switch->sync(subtasksOn, true);
  _timer->setTooltip(showTimer ? QStringLiteral("Ocultar temporizador") : QStringLiteral("Mostrar temporizador"));
  _timer->setIcon(showTimer ? DvIconRef("clock") : DvIconRef("eye-off"));
  _timer->setOnPressed([this] {
    if (_actions.toggleTimer) _actions.toggleTimer();
  });
}

}  // namespace dravel
