// The calendar's filter toolbar: title search, group and assignee filters
// with their menus, the state chips and "Limpiar".
#pragma once

#include <QHBoxLayout>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>
#include <vector>

#include "app/presentation/features/calendar/calendar_rules.h"
#include "app/ui/overlays/dv_overlay.h"

namespace dravel {

class CalendarScreen;
class DvChip;
class DvFlowLayout;
class DvLabel;
class DvPressable;
class DvTextField;

namespace calendar {

// A multi-select filter: its anchor with the summary and a menu of options
// that stays open while options are ticked.
class MultiFilter final : public QWidget {
  Q_OBJECT

 public:
  using OnChanged = std::function<void(QSet<QString>)>;
  MultiFilter(QString label, QString allLabel, QString searchHint, OnChanged onChanged,
              QWidget* parent = nullptr);

  using Options = std::function<std::vector<FilterOption>()>;
  // The options are read only when they are needed: while something is
  // selected (for the summary) and while the menu is open.
  void setOptions(Options options, QSet<QString> selected);
  [[nodiscard]] QString summary() const;
  [[nodiscard]] bool assigneeFilter() const { return _label == QLatin1String("RESPONSABLE"); }
  [[nodiscard]] bool menuOpen() const { return _menu != nullptr; }
  [[nodiscard]] QWidget* menu() const;
  // Opens the menu or, when it is open, closes it.
  void pressAnchor();
  // Sizes the anchor at the window's scale and density.
  void applyScale();

 private:
  void _fillMenu();
  void _toggle(const QString& id);

  QString _label;
  QString _allLabel;
  QString _searchHint;
  OnChanged _onChanged;
  Options _source;
  std::vector<FilterOption> _options;
  QSet<QString> _selected;
  DvPressable* _anchor;
  QHBoxLayout* _anchorLine;
  std::vector<QWidget*> _anchorIcons;
  DvLabel* _summary;
  QPointer<DvRoute> _menu;
  QPointer<QWidget> _list;
  QPointer<DvTextField> _search;
  QString _query;
};

class CalendarToolbar final : public QWidget {
  Q_OBJECT

 public:
  explicit CalendarToolbar(CalendarScreen& screen, QWidget* parent = nullptr);
  void sync();
  [[nodiscard]] DvTextField* search() const { return _search; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void applyScale();
  void applyWidths(int width);

  CalendarScreen& _screen;
  DvFlowLayout* _flow;
  QHBoxLayout* _chipLine;
  std::vector<QWidget*> _dots;
  DvTextField* _search;
  MultiFilter* _groups;
  MultiFilter* _assignees;
  std::vector<DvChip*> _chips;
};

}  // namespace calendar
}  // namespace dravel
