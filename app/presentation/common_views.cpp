#include "app/presentation/common_views.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "app/presentation/centred_box.h"
#include "app/presentation/display_values.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_paint.h"

namespace dravel {

namespace {

constexpr double kChipPadX = 8, kChipPadY = 4, kChipRadius = 6;
constexpr int kChipWeight = 500;
constexpr double kBadgePadding = 4, kBadgeRadius = 6;
constexpr int kGap = 12;
constexpr int kViewWidth = 420;
constexpr double kErrorIconSize = 36;

int ceilPx(double value) { return static_cast<int>(std::ceil(value)); }

// An icon of either kind in the theme's faint colour.
class FaintIcon final : public QWidget {
 public:
  FaintIcon(DvIconRef icon, double size) : _icon(std::move(icon)), _size(size) {
    dvFollowEnvironment(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }
  [[nodiscard]] QSize sizeHint() const override {
    const int side = ceilPx(DvEnvironment::of(this).px(_size));
    return {side, side};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    dvPaintIcon(painter, QRectF(rect()), _icon, DvEnvironment::of(this).px(_size),
                DravelPalette::of(this).textFaint);
  }

 private:
  DvIconRef _icon;
  double _size;
};

}  // namespace

LabelChip::LabelChip(const QString& text, Kind kind, QWidget* parent)
    : QWidget(parent), _text(text), _kind(kind) {
  dvFollowEnvironment(this);
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  setAccessibleName(text);
}

void LabelChip::setText(const QString& text) {
  if (text == _text) return;
  _text = text;
  setAccessibleName(text);
  updateGeometry();
  update();
}

QColor LabelChip::textColor() const {
  const auto& p = DravelPalette::of(this);
  return _kind == Kind::accent ? p.accent : p.textMuted;
}

QColor LabelChip::fillColor() const {
  const auto& p = DravelPalette::of(this);
  return _kind == Kind::accent ? p.accentSoft() : p.surfaceHover;
}

QSize LabelChip::sizeHint() const {
  const auto& env = DvEnvironment::of(this);
  const DvTextStyle style = DvText::caption(textColor(), kChipWeight);
  const double textWidth = dvTextWidth(this, _text, style);
  return {ceilPx(textWidth + env.px(2 * kChipPadX)) + 1,
          ceilPx(style.lineHeightPx(env.scale() * env.textScale()) + env.px(2 * kChipPadY))};
}

QSize LabelChip::minimumSizeHint() const {
  const QSize hint = sizeHint();
  return {std::min(hint.width(), ceilPx(DvEnvironment::of(this).px(2 * kChipPadX + kGap))), hint.height()};
}

void LabelChip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const auto& env = DvEnvironment::of(this);
  dvFillRounded(painter, QRectF(rect()), env.px(kChipRadius), fillColor());
  const QRectF inner = QRectF(rect()).adjusted(env.px(kChipPadX), 0, -env.px(kChipPadX), 0);
  dvDrawText(painter, this, inner, _text, DvText::caption(textColor(), kChipWeight),
             Qt::AlignLeft | Qt::AlignVCenter);
}

LabelChip* chip(const QString& text) { return new LabelChip(text, LabelChip::Kind::accent); }

LabelChip* darkChip(const QString& text) { return new LabelChip(text, LabelChip::Kind::muted); }

StatusBadge::StatusBadge(const QString& status, QWidget* parent) : QWidget(parent) {
  dvFollowEnvironment(this);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setStatus(status);
}

void StatusBadge::setStatus(const QString& status) {
  _status = status;
  setAccessibleName(QStringLiteral("Estado: ") + statusLabel(status));
  update();
}

QString taskStatusIconName(const QString& status) {
  if (status == QLatin1String("completed")) return QStringLiteral("check");
  // Both spellings read "En progreso": the icon says the same.
  if (status == QLatin1String("in_progress") || status == QLatin1String("in-progress"))
    return QStringLiteral("rotate-cw");
  return QStringLiteral("circle");
}

QString StatusBadge::iconName() const { return taskStatusIconName(_status); }

QSize StatusBadge::sizeHint() const {
  const int side = ceilPx(DvEnvironment::of(this).px(kIconSize + 2 * kBadgePadding));
  return {side, side};
}

void StatusBadge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const auto& env = DvEnvironment::of(this);
  const auto& p = DravelPalette::of(this);
  const double side = std::min(width(), height());
  const QRectF face((width() - side) / 2, (height() - side) / 2, side, side);
  dvFillRounded(painter, face, env.px(kBadgeRadius), p.accentSoft());
  dvPaintIcon(painter, face, DvIconRef(iconName()), env.px(kIconSize), p.accent);
}

EmptyView::EmptyView(const DvIconRef& icon, const QString& title, const QString& text, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("empty-view"));
  auto* column = centredColumn(this, kViewWidth, kGap);
  auto* glyph = new FaintIcon(icon, kIconSize);
  glyph->setObjectName(QStringLiteral("empty-view-icon"));
  column->addWidget(glyph, 0, Qt::AlignHCenter);
  auto* titleLabel = new DvLabel(title, DvTextRole::title);
  titleLabel->setObjectName(QStringLiteral("empty-view-title"));
  auto* textLabel = new DvLabel(text, DvTextRole::body, DvColorRole::textMuted);
  textLabel->setObjectName(QStringLiteral("empty-view-text"));
  for (DvLabel* label : {titleLabel, textLabel}) {
    label->setMaxLines(0);
    label->setAlignment(Qt::AlignHCenter);
    label->setVisible(!label->text().isEmpty());
    column->addWidget(label);
  }
}

ErrorView::ErrorView(const QString& key, const std::optional<QString>& message, std::function<void()> onRetry,
                     QWidget* parent)
    : QWidget(parent) {
  setObjectName(key);
  auto* column = centredColumn(this, kViewWidth, kGap);
  auto* icon = new DravelIcon(QStringLiteral("alert-circle"), kErrorIconSize, dvToneColor(DvTone::danger));
  column->addWidget(icon, 0, Qt::AlignHCenter);
  _message = new DvLabel({}, DvTextRole::title);
  _message->setObjectName(key + QStringLiteral("-message"));
  _message->setMaxLines(0);
  _message->setAlignment(Qt::AlignHCenter);
  setMessage(message);
  column->addWidget(_message);
  _actions = new QHBoxLayout;
  _actions->setSpacing(kGap);
  _actions->addStretch(1);
  auto* retry = new DvButton(QStringLiteral("Reintentar"), std::move(onRetry), DvButtonVariant::secondary);
  retry->setObjectName(key + QStringLiteral("-retry"));
  retry->setIcon("rotate-cw");
  _actions->addWidget(retry);
  _actions->addStretch(1);
  column->addLayout(_actions);
}

void ErrorView::setMessage(const std::optional<QString>& message) {
  _message->setText(message.value_or(QString::fromUtf8(kDefaultMessage)));
}

QString ErrorView::message() const { return _message->text(); }

void ErrorView::addAction(DvButton* button) { _actions->insertWidget(_actions->count() - 1, button); }

}  // namespace dravel
