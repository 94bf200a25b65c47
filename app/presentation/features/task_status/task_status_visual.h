// How a task's status is drawn wherever it shows: its label, icon and
// colour from the built-in statuses or the owner's custom ones, and the
// rule that keeps a status colour readable on a tinted background.
#pragma once

#include <QColor>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "app/models/records/task_group.h"
#include "app/models/records/task_item.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/overlays/dv_menu_item.h"

namespace dravel {

class DravelController;

struct StatusVisual {
  QColor color;
  // None also for a default custom status.
  std::optional<CustomStatus> customStatus;
  QString icon;
  QString label;
};

struct StatusIconColor {
  QString icon;
  QColor color;
  friend bool operator==(const StatusIconColor&, const StatusIconColor&) = default;
};

[[nodiscard]] StatusVisual statusVisualFor(const DravelPalette& palette,
                                           const std::vector<CustomStatus>& statuses, const QString& status,
                                           const std::optional<QString>& customStatusId);
[[nodiscard]] StatusIconColor taskStatusVisualIn(const DravelPalette& palette,
                                                 const std::vector<CustomStatus>& statuses,
                                                 const TaskItem& task);
[[nodiscard]] StatusIconColor taskStatusVisual(const DravelPalette& palette,
                                               const DravelController& controller, const TaskItem& task);
[[nodiscard]] QString taskStatusName(const DravelController& controller, const TaskItem& task);
// An opaque colour from "#RRGGBB" (bits above 24 ignored); none when it
// does not parse.
[[nodiscard]] std::optional<QColor> statusHexColor(const std::optional<QString>& text);
// The colour moved toward `target` in tenths until it contrasts 4.5:1
// with `background`; the target itself when nothing reaches it.
[[nodiscard]] QColor readableStatusColor(const QColor& color, const QColor& background, const QColor& target);

// What an entry of the status submenu sets: a status and, for a custom
// status that is not its category's default, that status's id.
struct StatusMenuValue {
  QString status;
  std::optional<QString> customStatusId;
  friend bool operator==(const StatusMenuValue&, const StatusMenuValue&) = default;
};
[[nodiscard]] QString statusMenuId(const StatusMenuValue& value);
// The value of an entry's id; none for an id the submenu did not make.
[[nodiscard]] std::optional<StatusMenuValue> statusMenuValue(const QString& id);

using StatusAllowed =
    std::function<bool(const QString& status, const std::optional<QString>& customStatusId)>;
// The status submenu of a task: the three categories, each with the owner's
// custom statuses when they are offered. `allowed` decides which entries are
// enabled; none asks the task's own state rules.
[[nodiscard]] std::vector<DvMenuItem> taskStatusMenuItems(const DravelPalette& palette,
                                                          const DravelController& controller,
                                                          const TaskItem& task, StatusAllowed allowed = {});

}  // namespace dravel
