#include "app/presentation/features/groups/governance/group_performance_chart.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/ui/controls/dv_label.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_text.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {

constexpr int kShortDayFrom = 5;
constexpr int kFullDayLength = 10;

double asDouble(const Json& value) { return value.is_number() ? value.get<double>() : 0; }

// The sum, kept whole while every part is whole.
Json sumOf(const std::vector<DailyCredit>& days) {
  bool whole = true;
  std::int64_t wholeSum = 0;
  double realSum = 0;
  for (const DailyCredit& day : days) {
    whole = whole && json::isInteger(day.personCredits);
    if (json::isInteger(day.personCredits)) wholeSum += day.personCredits.get<std::int64_t>();
    realSum += asDouble(day.personCredits);
  }
  return whole ? Json(wholeSum) : Json(realSum);
}

}  // namespace

QString performanceNumber(const Json& value) {
  if (json::isInteger(value)) return json::toQString(value.dump());
  if (value.is_number_float() && std::isfinite(value.get<double>())) return json::toQString(value.dump());
  return QStringLiteral("0");
}

std::vector<DailyCredit> DailyCredit::parse(const Json& value) {
  std::vector<DailyCredit> days;
  if (!value.is_array()) return days;
  for (const Json& item : value) {
    if (!item.is_object() || !item.contains("day") || !item["day"].is_string()) continue;
    const Json& credits = item.value("personCredits", Json());
    days.push_back(
        {json::toQString(item["day"].get<std::string>()), credits.is_number() ? credits : Json(0)});
  }
  return days;
}

PerformanceTile::PerformanceTile(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  dvFollowEnvironment(this);
}

void PerformanceTile::setValue(const QString& value) {
  _value = value;
  update();
}

void PerformanceTile::setLabel(const QString& label) {
  _label = label;
  setAccessibleName(label);
  update();
}

namespace {
DvTextStyle tileValueStyle(const QColor& color) {
  return DvText::make(color, 600, PerformanceTile::kValueSize);
}
constexpr int kTileLabelLines = 2;
}  // namespace

QSize PerformanceTile::sizeHint() const {
  const double s = DvEnvironment::of(this).scale();
  const double h = tileValueStyle(QColor()).lineHeightPx(s) + DvTokens::gapXs * s +
                   kTileLabelLines * DvText::caption(QColor()).lineHeightPx(s);
  return {DvTokens::ipx(this, 120), static_cast<int>(std::ceil(h))};
}

QSize PerformanceTile::minimumSizeHint() const { return {0, sizeHint().height()}; }

void PerformanceTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const DravelPalette& pal = DravelPalette::of(this);
  const double s = DvEnvironment::of(this).scale();
  const DvTextStyle value = tileValueStyle(pal.text);
  const double valueHeight = value.lineHeightPx(s);
  dvDrawText(p, this, QRectF(0, 0, width(), valueHeight), _value, value);
  const DvTextStyle caption = DvText::caption(pal.textMuted);
  const double top = valueHeight + DvTokens::gapXs * s;
  p.setClipRect(QRectF(0, top, width(), kTileLabelLines * caption.lineHeightPx(s)));
  dvDrawText(p, this, QRectF(0, top, width(), kTileLabelLines * caption.lineHeightPx(s)), _label, caption,
             Qt::AlignLeft | Qt::AlignTop, true);
}

DailyCreditsPainter::DailyCreditsPainter(std::vector<DailyCredit> days, double scaleMax, QColor bar,
                                         QColor grid, QColor baseLine)
    : _days(std::move(days)), _scaleMax(scaleMax), _bar(bar), _grid(grid), _baseLine(baseLine) {}

std::vector<QRectF> DailyCreditsPainter::bars(const QSizeF& size) const {
  std::vector<QRectF> out;
  if (_days.empty()) return out;
  const double w = size.width(), h = size.height();
  const double slot = w / static_cast<double>(_days.size());
  const double barWidth = std::clamp(kBarShare * slot, kMinBarWidth, kMaxBarWidth);
  for (std::size_t i = 0; i < _days.size(); ++i) {
    const double credits = asDouble(_days[i].personCredits);
    if (!(credits > 0)) continue;
    const double barHeight = std::max(kMinBarHeight, credits / _scaleMax * (h - 2));
    const double left = static_cast<double>(i) * slot + (slot - barWidth) / 2;
    out.emplace_back(left, h - 1 - barHeight, barWidth, barHeight);
  }
  return out;
}

void DailyCreditsPainter::paint(QPainter& painter, const QSizeF& size) const {
  const double w = size.width(), h = size.height();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.fillRect(QRectF(0, 0, w, 1), _grid);
  painter.fillRect(QRectF(0, h / 2, w, 1), _grid);
  painter.setPen(QPen(_baseLine, 1));
  painter.drawLine(QPointF(0, h - 0.5), QPointF(w, h - 0.5));
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(_bar);
  for (const QRectF& bar : bars(size)) {
    // Rounded at the top only.
    const double r = std::min({kRadius, bar.width() / 2, bar.height()});
    QPainterPath path;
    path.moveTo(bar.left(), bar.bottom());
    path.lineTo(bar.left(), bar.top() + r);
    path.quadTo(bar.left(), bar.top(), bar.left() + r, bar.top());
    path.lineTo(bar.right() - r, bar.top());
    path.quadTo(bar.right(), bar.top(), bar.right(), bar.top() + r);
    path.lineTo(bar.right(), bar.bottom());
    path.closeSubpath();
    painter.drawPath(path);
  }
  painter.restore();
}

bool DailyCreditsPainter::shouldRepaint(const DailyCreditsPainter& old) const {
  return _days != old._days || _scaleMax != old._scaleMax || _bar != old._bar || _grid != old._grid ||
         _baseLine != old._baseLine;
}

class DailyCreditsChart::Plot final : public QWidget {
 public:
  explicit Plot(DailyCreditsChart* chart) : QWidget(chart), _chart(chart) {}
  [[nodiscard]] QSize sizeHint() const override { return {200, DvTokens::ipx(this, kPlotHeight)}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    _chart->painter().paint(p, QSizeF(size()));
  }

 private:
  DailyCreditsChart* _chart;
};

DailyCreditsChart::DailyCreditsChart(QWidget* parent)
    : QWidget(parent),
      _scale(new DvLabel({}, DvTextRole::caption, DvColorRole::textFaint)),
      _plot(new Plot(this)) {
  setObjectName(QStringLiteral("group-performance-chart"));
  _plot->setFixedHeight(DvTokens::ipx(this, kPlotHeight));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(DvTokens::ipx(this, DvTokens::gapXs));
  column->addWidget(_scale);
  column->addWidget(_plot);
  auto* bottom = new QHBoxLayout;
  bottom->setContentsMargins(0, 0, 0, 0);
  for (int i = 0; i < 3; ++i) {
    auto* label = new DvLabel({}, DvTextRole::caption, DvColorRole::textFaint);
    label->setAlignment((i == 0   ? Qt::AlignLeft
                         : i == 1 ? Qt::AlignHCenter
                                  : Qt::AlignRight) |
                        Qt::AlignVCenter);
    _labels.push_back(label);
    bottom->addWidget(label, 1);
  }
  column->addLayout(bottom);
  dvFollowEnvironment(this, [this] {
    _plot->setFixedHeight(DvTokens::ipx(this, kPlotHeight));
    _plot->update();
  });
}

void DailyCreditsChart::setDays(std::vector<DailyCredit> days) {
  _days = std::move(days);
  Json most = 1;
  for (const DailyCredit& day : _days)
    if (asDouble(day.personCredits) > asDouble(most)) most = day.personCredits;
  _scaleMax = most;
  _scale->setText(scaleText());
  const QStringList labels = dayLabels();
  // First at the left, the middle one centred, the last at the right.
  _labels[0]->setText(labels.value(0));
  _labels[1]->setText(labels.size() > 2 ? labels[1] : QString());
  _labels[2]->setText(labels.size() > 1 ? labels.back() : QString());
  setAccessibleName(QStringLiteral("Créditos acreditados por día: %1 en %2 días, máximo %3")
                        .arg(performanceNumber(sumOf(_days)))
                        .arg(_days.size())
                        .arg(scaleText()));
  _plot->update();
}

QString DailyCreditsChart::scaleText() const { return performanceNumber(_scaleMax); }

QStringList DailyCreditsChart::dayLabels() const {
  QStringList labels;
  const std::size_t n = _days.size();
  if (n == 0) return labels;
  labels << shortDay(_days.front().day);
  if (n > 2) labels << shortDay(_days[n / 2].day);
  if (n > 1) labels << shortDay(_days.back().day);
  return labels;
}

DailyCreditsPainter DailyCreditsChart::painter() const {
  const DravelPalette& p = DravelPalette::of(this);
  return DailyCreditsPainter(_days, asDouble(_scaleMax), p.accent, p.rowLine(), p.border);
}

QString DailyCreditsChart::shortDay(const QString& day) {
  return day.size() >= kFullDayLength ? day.mid(kShortDayFrom) : day;
}

}  // namespace dravel
