#include "app/presentation/workspace/dv_list_row.h"

#include <QPainter>
#include <cmath>

#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {

constexpr double kPadX = 16;
constexpr double kGap = 12;
constexpr double kRadius = 10;
constexpr double kLabelSize = 13;
constexpr int kLabelWeight = 400;

DvTextStyle labelStyle(const QColor& color) { return DvText::make(color, kLabelWeight, kLabelSize); }

}  // namespace

DvListRow::DvListRow(const QString& label, DravelIcon* icon, Action onTap, QWidget* parent)
    : DvPressable(parent), _label(label) {
  setSemanticLabel(label);
  setOnTap(std::move(onTap));
  adoptFaceView(_icon, icon);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  dvFollowEnvironment(this, [this] { placeIcon(); });
}

DravelIcon* DvListRow::icon() const { return qobject_cast<DravelIcon*>(_icon.data()); }

QColor DvListRow::fill() const {
  const double amount = state().focused ? 1.0 : hoverAmount();
  return amount > 0 ? dvWithAlpha(DravelPalette::of(this).surfaceHover, amount) : QColor();
}

QSize DvListRow::sizeHint() const {
  const auto& env = DvEnvironment::of(this);
  const double s = env.scale();
  const QSize icon = _icon ? _icon->sizeHint() : QSize();
  const DvTextStyle style = labelStyle(Qt::black);
  const double w = kPadX * 2 * s + icon.width() + kGap * s + dvTextWidth(this, _label, style);
  const double content = std::max<double>(icon.height(), style.lineHeightPx(s * env.textScale()));
  return {static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(std::max(kMinHeight * s, content)))};
}

QSize DvListRow::minimumSizeHint() const {
  const double s = DvEnvironment::of(this).scale();
  const int icon = _icon ? _icon->sizeHint().width() : 0;
  return {static_cast<int>(std::ceil(kPadX * 2 * s)) + icon, sizeHint().height()};
}

void DvListRow::resizeEvent(QResizeEvent* event) {
  DvPressable::resizeEvent(event);
  placeIcon();
}

void DvListRow::placeIcon() {
  if (!_icon) return;
  const QSize hint = _icon->sizeHint();
  _icon->setGeometry(DvTokens::ipx(this, kPadX), (height() - hint.height()) / 2, hint.width(), hint.height());
}

void DvListRow::paintEvent(QPaintEvent*) {
  const double s = DvEnvironment::of(this).scale();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  dvFillRounded(painter, QRectF(rect()), kRadius * s, fill());
  const double x = kPadX * s + (_icon ? _icon->sizeHint().width() + kGap * s : 0);
  // The label fills the rest of the row and is cut short with an ellipsis.
  dvDrawText(painter, this, QRectF(x, 0, std::max(0.0, width() - x - kPadX * s), height()), _label,
             labelStyle(DravelPalette::of(this).text));
}

}  // namespace dravel
