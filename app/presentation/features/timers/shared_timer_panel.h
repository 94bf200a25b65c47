// The shared timer's panel: start, pause and reset, the mode, the pomodoro's
// lengths or the stopwatch's adjustment, the sounds and the session's tasks.
// Built once; every notification of the controller only updates its widgets.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "app/models/records/task_group.h"
#include "app/models/records/task_item.h"
#include "app/ui/overlays/dv_menu_item.h"

class QVBoxLayout;

namespace dravel {

class DvButton;
class DvIconButton;
class DvLabel;
class DvMultiCombobox;
class DvSegmented;
class DvSlider;
class DvSwitch;
class SharedTimerController;
class TimerRing;
class TimerTaskSelection;

// The tasks the picker offers: not completed, the most recently updated
// first; tasks without a readable update time last, in their given order.
[[nodiscard]] std::vector<TaskItem> timerPickerTasks(const std::vector<TaskItem>& tasks);

struct SharedTimerPanelSources {
  std::function<std::vector<TaskItem>()> tasks;
  std::function<void(const TaskItem&)> onOpenTask;
  std::function<std::vector<CustomStatus>()> statuses;
  std::function<std::vector<TaskGroup>()> groups;
};

class SharedTimerPanel final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 340;

  SharedTimerPanel(SharedTimerController& controller, SharedTimerPanelSources sources,
                   QWidget* parent = nullptr);

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;
  [[nodiscard]] TimerTaskSelection& selection() const { return *_selection; }

  // Reads the controller again.
  void sync();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Stepper {
    QWidget* row = nullptr;
    DvLabel* value = nullptr;
    DvIconButton* minus = nullptr;
    DvIconButton* plus = nullptr;
  };

  void _build();
  Stepper _stepper(QVBoxLayout* into, const QString& key, const QString& label);
  QWidget* _switchRow(QVBoxLayout* into, const QString& key, const QString& label, DvSwitch** toggle,
                      std::function<void(bool)> onChanged);
  void _syncSteppers();
  void _syncSounds();
  void _syncTasks();
  void _send(const QString& action, Json arguments = Json::object());
  [[nodiscard]] DvMenuItem _option(const TaskItem& task) const;
  [[nodiscard]] std::vector<TaskItem> _chosen() const;

  QPointer<SharedTimerController> _controller;
  SharedTimerPanelSources _sources;
  TimerTaskSelection* _selection;
  QVBoxLayout* _column = nullptr;
  DvLabel* _syncLabel = nullptr;
  QWidget* _modeBox = nullptr;
  DvSegmented* _mode = nullptr;
  TimerRing* _ring = nullptr;
  DvLabel* _clock = nullptr;
  DvLabel* _session = nullptr;
  DvLabel* _caption = nullptr;
  DvLabel* _stopNotice = nullptr;
  DvLabel* _error = nullptr;
  DvButton* _main = nullptr;
  DvIconButton* _reset = nullptr;
  QWidget* _config = nullptr;
  Stepper _work, _break, _sessions, _adjust;
  DvSwitch* _sounds = nullptr;
  QWidget* _volumeRow = nullptr;
  DvSlider* _volume = nullptr;
  QWidget* _tickRow = nullptr;
  DvSwitch* _tick = nullptr;
  DvMultiCombobox* _picker = nullptr;
  DvLabel* _noTasks = nullptr;
  QVBoxLayout* _taskRows = nullptr;
  QStringList _shownTaskRows;
};

}  // namespace dravel
