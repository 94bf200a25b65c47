#include "app/presentation/features/task_status/task_status_visual.h"

#include <cmath>

#include "app/state/controller/dravel_controller.h"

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

}  // namespace dravel
