#include "app/presentation/features/task_status/task_status_visual.h"

#include <algorithm>
#include <cmath>

#include "app/state/controller/dravel_controller.h"
#include "app/ui/foundation/dv_icon.h"

namespace dravel {

namespace {

struct BuiltIn {
  const char* label;
  const char* icon;
};

BuiltIn builtInOf(const QString& status) {
  if (status == QLatin1String(kStatusCompleted)) return {"Completada", "check-circle"};
  if (status == QLatin1String(kStatusInProgress)) return {"En progreso", "rotate-cw"};
  return {"Pendiente", "circle"};
}

QColor builtInColor(const DravelPalette& palette, const QString& status) {
  if (status == QLatin1String(kStatusCompleted)) return QColor(0x2F, 0x8F, 0x5B);
  if (status == QLatin1String(kStatusInProgress)) return palette.accent;
  return palette.textFaint;
}

double channel(double value) {
  const double c = value / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& color) {
  return 0.2126 * channel(color.red()) + 0.7152 * channel(color.green()) + 0.0722 * channel(color.blue());
}

double contrast(const QColor& a, const QColor& b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor mix(const QColor& from, const QColor& to, double t) {
  const auto lerp = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
  return QColor(lerp(from.red(), to.red()), lerp(from.green(), to.green()), lerp(from.blue(), to.blue()),
                lerp(from.alpha(), to.alpha()));
}

}  // namespace

std::optional<QColor> statusHexColor(const std::optional<QString>& text) {
  QString digits = text.value_or(QString());
  if (digits.startsWith(QLatin1Char('#'))) digits.remove(0, 1);
  bool ok = false;
  const qulonglong value = digits.toULongLong(&ok, 16);
  if (!ok) return std::nullopt;
  return QColor(static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>(value & 0xFF));
}

StatusVisual statusVisualFor(const DravelPalette& palette, const std::vector<CustomStatus>& statuses,
                             const QString& status, const std::optional<QString>& customStatusId) {
  const CustomStatus* match = nullptr;
  if (customStatusId) {
    for (const CustomStatus& candidate : statuses) {
      if (candidate.id == *customStatusId) {
        match = &candidate;
        break;
      }
    }
  }
  const BuiltIn builtIn = builtInOf(status);
  if (!match || match->isDefault) {
    return StatusVisual{builtInColor(palette, status), std::nullopt, QString::fromLatin1(builtIn.icon),
                        match ? match->name : QString::fromUtf8(builtIn.label)};
  }
  const QString icon = match->icon ? *match->icon : QString::fromLatin1(builtIn.icon);
  return StatusVisual{statusHexColor(match->color).value_or(builtInColor(palette, status)), *match, icon,
                      match->name};
}

StatusIconColor taskStatusVisualIn(const DravelPalette& palette, const std::vector<CustomStatus>& statuses,
                                   const TaskItem& task) {
  const StatusVisual visual = statusVisualFor(palette, statuses, task.status, task.customStatusId);
  return {visual.icon, visual.color};
}

StatusIconColor taskStatusVisual(const DravelPalette& palette, const DravelController& controller,
                                 const TaskItem& task) {
  return taskStatusVisualIn(palette, controller.statuses.values(), task);
}

QString taskStatusName(const DravelController& controller, const TaskItem& task) {
  if (task.customStatusId) {
    if (const CustomStatus* found =
            controller.statuses.find([&](const CustomStatus& s) { return s.id == *task.customStatusId; }))
      return found->name;
  }
  return QString::fromUtf8(builtInOf(task.status).label);
}

QColor readableStatusColor(const QColor& color, const QColor& background, const QColor& target) {
  QColor candidate = color;
  double factor = 0.1;
  while (contrast(candidate, background) < 4.5 && factor < 1.05) {
    candidate = mix(color, target, factor);
    factor += 0.1;
  }
  return candidate;
}

namespace {

constexpr double kMenuIconSize = 15;
constexpr auto kStatusIdPrefix = "status:";

DvLeadingPainter iconPainter(const QString& icon, const QColor& color) {
  return [icon, color](QPainter& painter, const QRectF& box, const DravelPalette&) {
    dvPaintIcon(painter, box, icon, kMenuIconSize, color);
  };
}

bool customStatusesOffered(const DravelController& controller, const TaskItem& task, const TaskGroup* group) {
  if (task.customStatusId) return true;
  if (!group) return false;
  if (group->focusSubcategoriesEnabled) return *group->focusSubcategoriesEnabled;
  const auto setting = controller.sharedConfig.find("focusSubcategoriesEnabled");
  return !group->sharedWithMe && setting != controller.sharedConfig.end() && setting->is_boolean() &&
         setting->get<bool>();
}

}  // namespace

QString statusMenuId(const StatusMenuValue& value) {
  return QString::fromLatin1(kStatusIdPrefix) + value.status + QLatin1Char(':') +
         value.customStatusId.value_or(QString());
}

std::optional<StatusMenuValue> statusMenuValue(const QString& id) {
  if (!id.startsWith(QLatin1String(kStatusIdPrefix))) return std::nullopt;
  const QString rest = id.mid(static_cast<int>(qstrlen(kStatusIdPrefix)));
  const auto colon = rest.indexOf(QLatin1Char(':'));
  if (colon < 0) return std::nullopt;
  StatusMenuValue value{rest.left(colon), std::nullopt};
  if (colon + 1 < rest.size()) value.customStatusId = rest.mid(colon + 1);
  return value;
}

std::vector<DvMenuItem> taskStatusMenuItems(const DravelPalette& palette, const DravelController& controller,
                                            const TaskItem& task, StatusAllowed allowed) {
  if (!allowed)
    allowed = [task](const QString& status, const std::optional<QString>& custom) {
      return task.allows(status, custom);
    };
  const TaskGroup* group =
      task.groupId ? controller.groups.find([&](const TaskGroup& g) { return g.id == *task.groupId; })
                   : nullptr;
  const bool offered = customStatusesOffered(controller, task, group);
  const QString owner = group && !group->userId.isEmpty() ? group->userId : task.userId;
  std::vector<DvMenuItem> items;
  for (const char* category : {kStatusPending, kStatusInProgress, kStatusCompleted}) {
    const QString status = QString::fromLatin1(category);
    const BuiltIn builtIn = builtInOf(status);
    const QColor builtInTint = builtInColor(palette, status);
    std::vector<CustomStatus> candidates;
    if (offered) {
      for (const CustomStatus& s : controller.statuses)
        if (s.userId == owner && s.category == status) candidates.push_back(s);
      std::stable_sort(candidates.begin(), candidates.end(),
                       [](const CustomStatus& a, const CustomStatus& b) {
                         return a.order != b.order ? a.order < b.order : a.name < b.name;
                       });
      items.push_back(DvMenuItem::heading(QString::fromUtf8(builtIn.label)));
    }
    if (candidates.empty()) {
      DvMenuItem item;
      item.id = statusMenuId({status, std::nullopt});
      item.label = QString::fromUtf8(builtIn.label);
      item.leading = iconPainter(QString::fromLatin1(builtIn.icon), builtInTint);
      item.enabled = allowed(status, std::nullopt);
      items.push_back(std::move(item));
      continue;
    }
    for (const CustomStatus& candidate : candidates) {
      const StatusMenuValue value{status,
                                  candidate.isDefault ? std::nullopt : std::optional<QString>(candidate.id)};
      DvMenuItem item;
      item.id = statusMenuId(value);
      item.label = candidate.name;
      const QString icon = candidate.icon ? *candidate.icon : QString::fromLatin1(builtIn.icon);
      const QColor tint =
          candidate.isDefault ? builtInTint : statusHexColor(candidate.color).value_or(builtInTint);
      item.leading = iconPainter(icon, tint);
      item.enabled = allowed(status, value.customStatusId);
      items.push_back(std::move(item));
    }
  }
  return items;
}

}  // namespace dravel
