// The dialogs that create or rename a sprint and edit a group's title or
// description, both one-field entity forms with device-local drafts; the
// sprint icon and group colour pickers; and the rights that decide whether
// the group actions are offered.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "app/models/json/json.h"
#include "app/models/records/task_group.h"

class QWidget;

namespace dravel {

class DravelController;

// The record as editing began, stored with every draft and handed back on
// submit so that the write names the version the user started from.
[[nodiscard]] Json sprintBase(const Sprint& sprint);
[[nodiscard]] Json groupBase(const TaskGroup& group);

struct SprintIconChoice {
  QString label;
  // What the sprint record stores; "" removes the icon.
  QString key;
  char32_t glyph;
};
struct GroupColorChoice {
  QString label;
  // "#" and six hex digits as stored; "" removes the colour.
  QString value;
};
[[nodiscard]] const std::vector<SprintIconChoice>& sprintIconChoices();
[[nodiscard]] const std::vector<GroupColorChoice>& groupColorChoices();

// The user may edit the group, entity metadata may change and, outside the
// demo, the group's last-update stamp reads as a date.
[[nodiscard]] bool canEditGroupMetadata(const DravelController& controller, bool demo,
                                        const TaskGroup& group);
// As above; while offline also whenever its drafts may be written.
[[nodiscard]] bool canOpenGroupForm(const DravelController& controller, bool demo, const TaskGroup& group);

// The new-sprint dialog without a sprint, the rename dialog with one.
// `reviewActions` opens the review of pending changes; none leaves it out.
QCoro::Task<> showSprintForm(QWidget* context, DravelController& controller, TaskGroup group,
                             std::optional<Sprint> sprint, std::function<void()> reviewActions);
// The title dialog, or the description dialog with `description`.
QCoro::Task<> showGroupFormDialog(QWidget* context, DravelController& controller, TaskGroup group,
                                  bool description, std::function<void()> reviewActions);
// "Cambiar icono": the choice, then the write; a failure shows a toast.
QCoro::Task<> pickSprintIcon(QWidget* context, DravelController& controller, Sprint sprint,
                             std::function<void()> reviewActions);
// "Color del grupo": the choice, then the write; a failure shows a toast.
QCoro::Task<> pickGroupColor(QWidget* context, DravelController& controller, TaskGroup group,
                             std::function<void()> reviewActions);

// The toast of a write that answered false: the controller's error text or
// `fallback`, with "Revisar" while uncertain actions exist and a review is offered.
void showWriteFailureToast(QWidget* context, const DravelController& controller, const QString& fallback,
                           const std::function<void()>& reviewActions);

}  // namespace dravel
