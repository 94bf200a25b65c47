// The calendar's parts under the period row: the month grid, the week strip,
// the day panel, the agenda, assignee groups and rows, and the drop targets
// that schedule a dragged row on a day. Built anew from the screen's state.
#pragma once

#include <QBoxLayout>
#include <QPointer>
#include <QWidget>

namespace dravel {

class CalendarScreen;
class DvDropTarget;
class DvFlowLayout;
class DvSegmented;
class DvIconButton;
class DvLabel;

namespace calendar {

// A drop target for one date: an accent frame while an accepted row hovers.
class DateTarget final : public QWidget {
  Q_OBJECT

 public:
  DateTarget(CalendarScreen& screen, const QString& kind, const QString& dateKey, QWidget* child,
             QWidget* parent = nullptr);
  [[nodiscard]] bool highlighted() const { return _highlighted; }
  [[nodiscard]] QWidget* child() const { return _child; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* _child;
  QWidget* _ring;
  bool _highlighted = false;
};

// The title, arrows, "Hoy" and the segments above the views.
class PeriodRow final : public QWidget {
  Q_OBJECT

 public:
  explicit PeriodRow(CalendarScreen& screen, QWidget* parent = nullptr);
  void sync();
  // Gaps at the window's scale.
  void applyScale();

 private:
  void buildGrouping(bool icons);

  CalendarScreen& _screen;
  DvFlowLayout* _flow;
  QHBoxLayout* _navigation;
  DvIconButton* _previous;
  DvIconButton* _next;
  DvLabel* _title;
  DvSegmented* _mode;
  QHBoxLayout* _segments;
  DvSegmented* _grouping = nullptr;
  bool _groupingIcons = false;
};

// The grid or strip with the day panel, or the agenda. It stays while the
// mode and the width's layout stay, and follows the items in place.
class CalendarBody final : public QWidget {
  Q_OBJECT

 public:
  explicit CalendarBody(CalendarScreen& screen, QWidget* parent = nullptr);
  // Whether it shows this mode and width's layout at this interface scale.
  [[nodiscard]] bool fits(const QString& mode, bool wide, bool narrow, double scale) const;
  void sync();

 private:
  void replace(QPointer<QWidget>& slot, QWidget* made, int stretch);

  CalendarScreen& _screen;
  QString _mode;
  bool _wide;
  bool _narrow;
  double _scale;
  bool _panelMonth = true;
  QBoxLayout* _layout;
  QPointer<QWidget> _view;
  QPointer<QWidget> _panel;
};

}  // namespace calendar
}  // namespace dravel
