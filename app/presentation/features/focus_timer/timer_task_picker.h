// The task field of the focus timer's dialog: a text field that filters the
// group's editable tasks as the user types, with the matching titles listed
// under it.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "app/models/records/task_item.h"

namespace dravel {

class DvBoundedScroll;
class DvComboRow;
class DvTextField;

// The candidates whose lower-cased title holds the lower-cased, trimmed
// query, in their order; an empty query keeps them all.
[[nodiscard]] std::vector<TaskItem> timerTaskOptions(const std::vector<TaskItem>& candidates, const QString& query);

class TimerTaskPicker final : public QWidget {
  Q_OBJECT

 public:
  static inline const QString kKeyPrefix = QStringLiteral("timer-task-");
  static constexpr int kFieldHeight = 44;
  static constexpr int kListMaxHeight = 220;

  TimerTaskPicker(std::vector<TaskItem> candidates, std::optional<TaskItem> selected, bool enabled,
                  std::function<void(const TaskItem&)> onChosen, QWidget* parent = nullptr);
  ~TimerTaskPicker() override;

  // "timer-task-" and the selected task's id.
  [[nodiscard]] static QString keyFor(const std::optional<TaskItem>& selected);

  [[nodiscard]] DvTextField* field() const { return _field; }
  // The list under the field, or null while it is closed.
  [[nodiscard]] QWidget* list() const { return _list; }
  [[nodiscard]] std::vector<DvComboRow*> rows() const;
  [[nodiscard]] int highlighted() const { return _highlighted; }
  void setPickerEnabled(bool enabled);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _refilter();
  void _openList();
  void _closeList();
  void _placeList();
  void _highlight(int index);
  void _choose(int index);

  std::vector<TaskItem> _candidates;
  std::vector<TaskItem> _options;
  std::function<void(const TaskItem&)> _onChosen;
  DvTextField* _field = nullptr;
  QPointer<QWidget> _list;
  DvBoundedScroll* _scroll = nullptr;
  std::vector<DvComboRow*> _rows;
  int _highlighted = -1;
};

}  // namespace dravel
