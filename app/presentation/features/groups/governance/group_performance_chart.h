// The daily chart of a group's performance report: the days as the server
// sent them, the bars' geometry and painting, and the chart with its scale
// and day labels. Numbers are shown as they came.
#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <vector>

#include "app/models/json/json.h"

class QPainter;

namespace dravel {

class DvLabel;

// A whole number without decimals; a real number as its shortest round-trip
// text with at least one decimal (2.0, 2.5); anything else as 0.
[[nodiscard]] QString performanceNumber(const Json& value);

struct DailyCredit {
  QString day;
  // A number, whole or real; 0 when the day had none.
  Json personCredits = 0;

  // The days of the answer's `daily`, in order; items that are no object or
  // whose day is no text are skipped.
  [[nodiscard]] static std::vector<DailyCredit> parse(const Json& value);

  friend bool operator==(const DailyCredit&, const DailyCredit&) = default;
};

// One figure of the report: the value, large, over its label.
class PerformanceTile final : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kValueSize = 20;

  explicit PerformanceTile(QWidget* parent = nullptr);
  void setValue(const QString& value);
  void setLabel(const QString& label);
  [[nodiscard]] QString value() const { return _value; }
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _value, _label;
};

class DailyCreditsPainter final {
 public:
  static constexpr double kBarShare = 0.55;
  static constexpr double kMinBarWidth = 2;
  static constexpr double kMaxBarWidth = 10;
  static constexpr double kMinBarHeight = 2;
  static constexpr double kRadius = 2;

  DailyCreditsPainter(std::vector<DailyCredit> days, double scaleMax, QColor bar, QColor grid,
                      QColor baseLine);

  // The bars of the days with more than zero credits, in a plot of `size`.
  [[nodiscard]] std::vector<QRectF> bars(const QSizeF& size) const;
  void paint(QPainter& painter, const QSizeF& size) const;
  [[nodiscard]] bool shouldRepaint(const DailyCreditsPainter& old) const;

 private:
  std::vector<DailyCredit> _days;
  double _scaleMax;
  QColor _bar, _grid, _baseLine;
};

class DailyCreditsChart final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPlotHeight = 96;

  explicit DailyCreditsChart(QWidget* parent = nullptr);
  void setDays(std::vector<DailyCredit> days);
  [[nodiscard]] const std::vector<DailyCredit>& days() const { return _days; }
  // The larger of 1 and the most credits of a day, as text.
  [[nodiscard]] QString scaleText() const;
  // The day labels shown under the plot, left to right.
  [[nodiscard]] QStringList dayLabels() const;
  [[nodiscard]] DailyCreditsPainter painter() const;

  // "2025-03-07" is "03-07"; shorter texts stay whole.
  [[nodiscard]] static QString shortDay(const QString& day);

 private:
  class Plot;
  std::vector<DailyCredit> _days;
  Json _scaleMax = 1;
  DvLabel* _scale;
  Plot* _plot;
  std::vector<DvLabel*> _labels;
};

}  // namespace dravel
