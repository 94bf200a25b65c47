#include "app/presentation/features/workflow/workflow_toggle.h"

#include <QPainter>
#include <cmath>

#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {

constexpr auto kKey = "task-detail-workflow-toggle";
constexpr auto kInLabel = "En flujo de trabajo";
constexpr auto kOutLabel = "Agregar al flujo";
constexpr auto kInTooltip = "Quitar del flujo";
constexpr auto kOutTooltip = "Agregar al flujo";
constexpr auto kInIcon = "workflow";
constexpr auto kOutIcon = "plus";
constexpr int kFadeMs = 220;
constexpr double kBorderAlpha = 0.35;
constexpr double kDisabledOpacity = 0.5;
constexpr double kPadX = 10;
constexpr double kGap = 6;
constexpr double kHeight = 28;

DvTextStyle labelStyle(const QColor& color) { return DvText::make(color, 500, WorkflowToggle::kLabelSize); }

}  // namespace

WorkflowToggle::WorkflowToggle(bool inWorkflow, std::function<void()> onToggle, QWidget* parent)
    : DvPressable(parent), _inWorkflow(inWorkflow), _on(inWorkflow ? 1 : 0) {
  setObjectName(QString::fromUtf8(kKey));
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  setCursorShape(Qt::PointingHandCursor);
  setFacePainter([this](QPainter& p, const QRect& r, const DvPressState& state) { paintFace(p, r, state); });
  connect(&_on, &DvAnimation::valueChanged, this, [this] { update(); });
  dvFollowEnvironment(this);
  set(inWorkflow, std::move(onToggle));
}

void WorkflowToggle::set(bool inWorkflow, std::function<void()> onToggle) {
  if (inWorkflow != _inWorkflow) {
    _inWorkflow = inWorkflow;
    _on.animateTo(inWorkflow ? 1 : 0, DvMotion::d(this, kFadeMs), QEasingCurve::InOutCubic);
    updateGeometry();
  }
  const bool enabled = static_cast<bool>(onToggle);
  setOnTap(std::move(onToggle));
  setEnabled(enabled);
  dvSetOpacity(this, enabled ? 1.0 : kDisabledOpacity);
  setToolTip(QString::fromUtf8(_inWorkflow ? kInTooltip : kOutTooltip));
  setSemanticLabel(label());
  update();
}

QString WorkflowToggle::label() const { return QString::fromUtf8(_inWorkflow ? kInLabel : kOutLabel); }

QSize WorkflowToggle::sizeHint() const {
  const double s = DvEnvironment::of(this).scale();
  const double text = dvTextWidth(this, label(), labelStyle(QColor()));
  return {static_cast<int>(std::ceil((2 * kPadX + kIconSize + kGap) * s + text)),
          static_cast<int>(std::ceil(kHeight * s))};
}

QSize WorkflowToggle::minimumSizeHint() const {
  const double s = DvEnvironment::of(this).scale();
  return {static_cast<int>(std::ceil((2 * kPadX + kIconSize) * s)), static_cast<int>(std::ceil(kHeight * s))};
}

void WorkflowToggle::paintFace(QPainter& painter, const QRect& rect, const DvPressState& state) const {
  const DravelPalette& palette = DravelPalette::of(this);
  const double t = _on.value();
  const double s = DvEnvironment::of(this).scale();
  const QColor ink = dvMix(palette.textMuted, palette.accent, t);
  const QColor rest = dvWithAlpha(palette.surfaceHover, state.hovered && state.enabled ? 1 : 0);
  const QColor fill = dvMix(rest, palette.accentSoft(), t);
  const QColor border = dvMix(palette.border, dvWithAlpha(palette.accent, kBorderAlpha), t);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
  dvFillRounded(painter, box, kRadius * s, fill, border);
  dvPaintFocusRing(painter, this, box, kRadius * s, state.focused);
  double x = kPadX * s;
  const double icon = kIconSize * s;
  dvPaintIcon(painter, QRectF(x, (rect.height() - icon) / 2, icon, icon),
              DvIconRef(_inWorkflow ? kInIcon : kOutIcon), icon, ink);
  x += icon + kGap * s;
  dvDrawText(painter, this, QRectF(x, 0, std::max(0.0, rect.width() - x - kPadX * s), rect.height()), label(),
             labelStyle(ink));
}

}  // namespace dravel
