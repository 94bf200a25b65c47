// The row of controls under the workflow view's heading: the layout switch,
// the subtasks switch, "Modo Zen", the group filter and its sprint choice,
// and the sections and columns menus.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/models/records/task_group.h"
#include "app/presentation/features/workflow/workflow_group_filter_popup.h"
#include "app/state/controller/row_list.h"
#include "app/ui/controls/dv_select.h"

namespace dravel {

class DravelController;
class DvButton;
class DvSegmented;
class ZenSubtasksSwitch;

struct WorkflowToolbarState {
  bool zen = false;
  // The switch of the current subtasks view.
  bool subtasksOn = false;
  WorkflowGroupFilter filter;
};

struct WorkflowToolbarActions {
  // Gets the opposite of the switch shown.
  std::function<void(bool)> setSubtasks;
  std::function<void()> enterZen;
  // Opens the group filter by the button.
  std::function<void(QWidget* anchor)> openGroupFilter;
  // None for every sprint.
  std::function<void(std::optional<QString>)> setSprint;
};

class WorkflowToolbar final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kGap = 8;
  static constexpr int kSprintWidth = 200;

  WorkflowToolbar(DravelController& controller, WorkflowToolbarActions actions, QWidget* parent = nullptr);

  // Reads the layout, the sections the controller supports and the sprints.
  void sync(const WorkflowToolbarState& state);

  [[nodiscard]] DvSegmented* layoutSwitch() const { return _layout; }
  [[nodiscard]] DvButton* groupFilterButton() const { return _groups; }
  // Null unless the filter shows exactly one group.
  [[nodiscard]] DvSelect* sprintSelect() const { return _sprint; }

  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 private:
  void syncSprint(const WorkflowToolbarState& state);
  // What the last sync showed: a sync that would show the same touches nothing.
  struct Shown {
    bool cards = false;
    bool watch = false;
    WorkflowToolbarState state;
    RowList<Sprint> sprints;
  };
  [[nodiscard]] bool showsAlready(const Shown& next) const;
  std::optional<Shown> _shown;

  DravelController& _controller;
  WorkflowToolbarActions _actions;
  DvSegmented* _layout;
  ZenSubtasksSwitch* _subtasks;
  DvButton* _zen;
  DvButton* _groups;
  QPointer<DvSelect> _sprint;
  DvButton* _sections;
  DvButton* _columns;
};

}  // namespace dravel
