// The screen's entry points to the group and sprint forms, the pickers,
// the entity state control and the deletion, and the review of changes.
#include "app/presentation/features/groups/entity_form.h"
#include "app/presentation/features/groups/entity_state_control.h"
#include "app/presentation/features/groups/group_forms.h"
#include "app/presentation/workspace/workspace_screen.h"
#include "app/state/controller/dravel_controller.h"

namespace dravel {

namespace {
constexpr int kReviewSection = 7;
}  // namespace

void WorkspaceScreen::_reviewActions() {
  if (_presenters.openSettings) _presenters.openSettings(this, kReviewSection);
}

std::function<void()> WorkspaceScreen::reviewAction() {
  if (!_presenters.openSettings) return {};
  return [self = QPointer<WorkspaceScreen>(this)] {
    if (self) self->_reviewActions();
  };
}

GroupMenuServices WorkspaceScreen::groupMenuServices() {
  GroupMenuServices services;
  services.showConfig = _presenters.showGroupConfig;
  services.showPerformance = _presenters.showGroupPerformance;
  services.showShare = _presenters.showGroupShare;
  services.review = reviewAction();
  return services;
}

QCoro::Task<> WorkspaceScreen::_sprintForm(TaskGroup group, std::optional<Sprint> sprint) {
  auto showing = showSprintForm(this, _controller, std::move(group), std::move(sprint), reviewAction());
  co_await std::move(showing);
}

QCoro::Task<> WorkspaceScreen::_groupFormDialog(TaskGroup group, bool description) {
  auto showing = showGroupFormDialog(this, _controller, std::move(group), description, reviewAction());
  co_await std::move(showing);
}

QCoro::Task<> WorkspaceScreen::_pickSprintIcon(Sprint sprint) {
  auto picking = pickSprintIcon(this, _controller, std::move(sprint), reviewAction());
  co_await std::move(picking);
}

QCoro::Task<> WorkspaceScreen::_pickGroupColor(TaskGroup group) {
  auto picking = pickGroupColor(this, _controller, std::move(group), reviewAction());
  co_await std::move(picking);
}

bool WorkspaceScreen::_canEditGroupMetadata(const TaskGroup& group) const {
  return canEditGroupMetadata(_controller, _demo, group);
}

bool WorkspaceScreen::_canOpenGroupForm(const TaskGroup& group) const {
  return canOpenGroupForm(_controller, _demo, group);
}

Json WorkspaceScreen::_sprintBase(const Sprint& sprint) { return sprintBase(sprint); }

Json WorkspaceScreen::_groupBase(const TaskGroup& group) { return groupBase(group); }

EntityStateControl* WorkspaceScreen::_entityStateControl(
    const QString& kind, const QString& id, const QString& name, bool compact,
    std::function<QCoro::Task<>(QString category, std::optional<QString> customStatusId)> onChoose) {
  EntityStateControlOptions options;
  options.compact = compact;
  options.onChoose = std::move(onChoose);
  // An entry completing out of the flow keeps its state control still until it has left.
  options.busy = [self = QPointer<WorkspaceScreen>(this)](const QString& key) {
    return self && (self->_entityStateBusy.contains(key) || self->_workflowLeaving.contains(key));
  };
  options.reviewActions = reviewAction();
  return new EntityStateControl(_controller, kind, id, name, std::move(options));
}

QCoro::Task<> WorkspaceScreen::_deleteEntity(TaskGroup group) {
  auto deleting = deleteEntity(this, _controller, std::move(group), std::nullopt, reviewAction());
  co_await std::move(deleting);
}

QCoro::Task<> WorkspaceScreen::_deleteEntity(Sprint sprint) {
  auto deleting = deleteEntity(this, _controller, std::nullopt, std::move(sprint), reviewAction());
  co_await std::move(deleting);
}

}  // namespace dravel
