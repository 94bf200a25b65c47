// The "Repetición" control of a task: the unit, the interval and the reset
// switch of its rule, the next opening and the past cycles. It only reports
// each new rule to its owner, who hands it back through setState().
#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "app/models/json/json.h"
#include "app/models/records/task_item.h"
#include "app/ui/controls/dv_status.h"

namespace dravel {

class DvLabel;
class DvSelect;
class DvSwitch;
class DvTextField;
class TaskBodyScroll;

struct TaskRecurrencePickerState {
  std::optional<RecurrenceRule> recurrence;
  bool canEdit = false;
  bool loading = false;
  std::optional<QString> error;
  bool saving = false;
  std::vector<DvRowStatusAction> actions;
  std::optional<QString> nextAt;
  std::vector<Json> history;
};

// An ISO-8601 instant as local "dd/MM/yyyy HH:mm"; "Fecha no disponible" otherwise.
[[nodiscard]] QString recurrenceDateText(const std::optional<QString>& text);

class TaskRecurrencePicker final : public QWidget {
  Q_OBJECT

 public:
  using OnChanged = std::function<void(std::optional<RecurrenceRule>)>;
  static constexpr int kMinIntervalWidth = 44;
  static constexpr int kMaxIntervalWidth = 64;
  static constexpr int kHistoryMaxHeight = 192;

  explicit TaskRecurrencePicker(OnChanged onChanged, QWidget* parent = nullptr);
  void setState(TaskRecurrencePickerState state);
  [[nodiscard]] const TaskRecurrencePickerState& state() const { return _state; }

  [[nodiscard]] DvTextField* intervalField() const { return _interval; }
  [[nodiscard]] DvSelect* unitSelect() const { return _unit; }
  [[nodiscard]] bool historyOpen() const { return _historyOpen; }
  void toggleHistory();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  [[nodiscard]] bool editable() const { return _state.canEdit && !_state.loading; }
  void sync();
  void fitInterval();
  void restoreInvalidInterval();
  void intervalEdited(const QString& text);
  void report(std::optional<RecurrenceRule> rule);
  void rebuildHistory();

  OnChanged _onChanged;
  TaskRecurrencePickerState _state;
  bool _historyOpen = false;
  DvSelect* _unit = nullptr;
  DvRowStatus* _status = nullptr;
  QWidget* _rule = nullptr;
  DvLabel* _cada = nullptr;
  DvTextField* _interval = nullptr;
  DvLabel* _word = nullptr;
  DvSwitch* _reset = nullptr;
  DvLabel* _next = nullptr;
  QWidget* _historyLine = nullptr;
  DvLabel* _historyTitle = nullptr;
  QWidget* _historyList = nullptr;
  TaskBodyScroll* _historyScroll = nullptr;
};

}  // namespace dravel
