#include "app/presentation/features/focus/focus_rules.h"

#include <QDateTime>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "app/models/base/iso8601.h"
#include "app/presentation/display_values.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"

namespace dravel {

namespace {

constexpr QRgb kCompletedColor = 0xFF2F8F5B;
constexpr double kVisibleMargin = 8;
constexpr double kPagingWidth = 314;  // 300 and the gap
const char* const kCategories[] = {kStatusPending, kStatusInProgress, kStatusCompleted};
const char* const kMonths[] = {"ene", "feb", "mar", "abr", "may", "jun",
                               "jul", "ago", "sep", "oct", "nov", "dic"};

QString pluralLabel(const QString& category) {
  if (category == QLatin1String(kStatusInProgress)) return QStringLiteral("En progreso");
  if (category == QLatin1String(kStatusCompleted)) return QStringLiteral("Completadas");
  return QStringLiteral("Pendientes");
}

bool belongs(const std::vector<FocusCol>& columns, const FocusCol& column, const TaskItem& task) {
  if (task.status != column.category) return false;
  if (!column.customStatusId) return true;
  if (task.customStatusId == column.customStatusId) return true;
  if (!column.primary) return false;
  if (!task.customStatusId) return true;
  for (const FocusCol& other : columns)
    if (other.category == column.category && other.customStatusId == task.customStatusId) return false;
  return true;
}

}  // namespace

QColor focusCategoryColor(const DravelPalette& palette, const QString& category) {
  if (category == QLatin1String(kStatusInProgress)) return palette.accent;
  if (category == QLatin1String(kStatusCompleted)) return QColor::fromRgba(kCompletedColor);
  return palette.textFaint;
}

QString focusCategoryLabel(const QString& category) {
  if (category == QLatin1String(kStatusInProgress)) return QStringLiteral("En progreso");
  if (category == QLatin1String(kStatusCompleted)) return QStringLiteral("Completada");
  return QStringLiteral("Pendiente");
}

QString focusCategoryIcon(const QString& category) {
  if (category == QLatin1String(kStatusInProgress)) return QStringLiteral("rotate-cw");
  if (category == QLatin1String(kStatusCompleted)) return QStringLiteral("check-circle");
  return QStringLiteral("circle");
}

bool focusExtended(const DravelController& controller, const TaskGroup* group) {
  if (!group) return false;
  if (group->focusSubcategoriesEnabled) return *group->focusSubcategoriesEnabled;
  if (group->sharedWithMe) return false;
  const auto setting = controller.sharedConfig.find("focusSubcategoriesEnabled");
  return setting != controller.sharedConfig.end() && setting->is_boolean() && setting->get<bool>();
}

std::vector<CustomStatus> focusStatuses(const DravelController& controller, const TaskGroup& group,
                                        const QString& category) {
  std::vector<CustomStatus> out;
  for (const CustomStatus& status : controller.statuses)
    if (status.userId == group.userId && status.category == category) out.push_back(status);
  std::stable_sort(out.begin(), out.end(), [](const CustomStatus& a, const CustomStatus& b) {
    return a.order != b.order ? a.order < b.order : a.name < b.name;
  });
  return out;
}

std::vector<FocusCol> focusCols(const DravelController& controller, const TaskGroup* group,
                                const DravelPalette& palette) {
  const bool extended = focusExtended(controller, group);
  std::vector<FocusCol> columns;
  for (const char* name : kCategories) {
    const QString category = QString::fromLatin1(name);
    const QColor tint = focusCategoryColor(palette, category);
    const std::vector<CustomStatus> statuses =
        extended ? focusStatuses(controller, *group, category) : std::vector<CustomStatus>{};
    if (statuses.empty()) {
      columns.push_back({category, category, pluralLabel(category), focusCategoryIcon(category), tint,
                         std::nullopt, true});
      continue;
    }
    const auto primary = std::find_if(statuses.begin(), statuses.end(),
                                      [](const CustomStatus& s) { return s.isDefault; });
    const QString primaryId = primary != statuses.end() ? primary->id : statuses.front().id;
    for (const CustomStatus& status : statuses) {
      const QColor color = status.isDefault || !status.color ? tint : parseColor(status.color);
      columns.push_back({status.id, category, status.name, status.icon.value_or(focusCategoryIcon(category)),
                         color, status.id, status.id == primaryId});
    }
  }
  return columns;
}

QStringList focusReorderIds(bool groupChosen, int layout, const std::vector<FocusCol>& columns,
                            const std::vector<TaskItem>& tasks) {
  QStringList ids;
  if (!groupChosen || layout == 2) return ids;
  for (const FocusCol& column : columns) {
    ids << QStringLiteral("focus-col-") + column.id;
    for (const TaskItem& task : focusColTasks(columns, column, tasks)) ids << QStringLiteral("focus-card-") + task.id;
  }
  return ids;
}

std::vector<TaskItem> focusColTasks(const std::vector<FocusCol>& columns, const FocusCol& column,
                                    const std::vector<TaskItem>& tasks) {
  std::vector<TaskItem> out;
  for (const TaskItem& task : tasks)
    if (belongs(columns, column, task)) out.push_back(task);
  return out;
}

int focusColCount(const std::vector<FocusCol>& columns, const FocusCol& column, const std::vector<TaskItem>& tasks) {
  return static_cast<int>(
      std::count_if(tasks.begin(), tasks.end(), [&](const TaskItem& task) { return belongs(columns, column, task); }));
}

std::optional<QString> focusColStatusId(const DravelController& controller, const FocusCol& column) {
  if (!column.customStatusId) return std::nullopt;
  const CustomStatus* status = controller.statuses.byId(*column.customStatusId);
  if (!status || status->isDefault) return std::nullopt;
  return column.customStatusId;
}

bool focusCanDrop(const DravelController& controller, const std::optional<QString>& groupId,
                  const TaskItem& dragged, const FocusCol& column) {
  const TaskItem* live = controller.tasks.byId(dragged.id);
  if (!live || !groupId || live->groupId != groupId) return false;
  if (!controller.canEditTask(*live) || controller.pendingTaskWrites.contains(live->id)) return false;
  return live->allows(column.category, focusColStatusId(controller, column));
}

bool focusDropStatus(DravelController& controller, const std::optional<QString>& groupId,
                     const DravelPalette& palette, const TaskItem& dragged, const FocusCol& column) {
  const TaskItem* live = controller.tasks.byId(dragged.id);
  if (!live) return false;
  const TaskGroup* group = groupId ? controller.groups.byId(*groupId) : nullptr;
  if (belongs(focusCols(controller, group, palette), column, *live)) return false;
  startCaught(controller.updateStatus(*live, column.category, focusColStatusId(controller, column)),
              "change a dropped task's status");
  return true;
}

std::vector<TaskItem> focusGroupTasks(const DravelController& controller, const QString& groupId) {
  std::vector<TaskItem> out;
  for (const TaskItem& task : controller.tasks)
    if (task.groupId == groupId && task.status != QLatin1String(kStatusTrash)) out.push_back(task);
  return out;
}

FocusFit focusFit(int columns, double contentWidth, double windowWidth) {
  const double base = windowWidth >= 1280 ? 200 : 280;
  FocusFit fit;
  if (columns * base + (columns - 1) * kFocusColumnGap <= contentWidth) {
    fit.fits = true;
    fit.visible = columns;
    fit.width = (contentWidth - (columns - 1) * kFocusColumnGap) / columns;
  } else {
    fit.visible = std::max(1, static_cast<int>(std::floor((contentWidth + kFocusColumnGap) / kPagingWidth)));
    fit.width = (contentWidth - (fit.visible - 1) * kFocusColumnGap) / fit.visible;
  }
  fit.stride = fit.width + kFocusColumnGap;
  return fit;
}

std::vector<bool> focusVisibleColumns(double offset, int count, double stride, double columnWidth,
                                      double viewportWidth) {
  std::vector<bool> out;
  for (int i = 0; i < count; ++i) {
    const double start = i * stride;
    const double end = start + columnWidth;
    out.push_back(end > offset + kVisibleMargin && start < offset + viewportWidth - kVisibleMargin);
  }
  return out;
}

QString focusOriginLabel(int origin) {
  switch (origin) {
    case 1: return QStringLiteral("Flujo");
    case 3: return QStringLiteral("Calendario");
    case 4: return QStringLiteral("Bloqueos");
    case 5: return QStringLiteral("Docs");
    case 6: return QStringLiteral("Tarjetas");
    default: return QStringLiteral("Canvas");
  }
}

double focusContentWidth(double windowWidth, bool sidebarShown) {
  return windowWidth - 40 - (sidebarShown ? 260 : 0);
}

FocusToolbarForm focusToolbarForm(double windowWidth, bool sidebarShown) {
  if (windowWidth < 640) return FocusToolbarForm::narrow;
  return focusContentWidth(windowWidth, sidebarShown) < 900 ? FocusToolbarForm::compact : FocusToolbarForm::row;
}

double focusDrawerWidth(double windowWidth) { return windowWidth < 640 ? windowWidth - 40 : 360; }

double focusDrawerLeft(double panelWidth, double t) { return 8 - (panelWidth + 16) * (1 - t); }

QString focusNoteDate(const QString& text) {
  const auto ms = parseIso8601Ms(text);
  if (!ms) return {};
  const QDate date = QDateTime::fromMSecsSinceEpoch(*ms).toLocalTime().date();
  return QString::number(date.day()) + QStringLiteral(" de ") +
         QString::fromLatin1(kMonths[date.month() - 1]);
}

QString focusMoveToast(int moved, int failed, const QString& target) {
  const QString mark = moved == 1 ? QString() : QStringLiteral("s");
  if (failed > 0)
    return QString::number(moved) + QStringLiteral(" movida") + mark + QStringLiteral("; ") +
           QString::number(failed) + QStringLiteral(" no se pudo mover");
  return QString::number(moved) + QStringLiteral(" tarea") + mark + QStringLiteral(" movida") + mark +
         QStringLiteral(" a ") + target;
}

QString focusSelectionCount(int count) {
  return QString::number(count) + QStringLiteral(" seleccionada") + (count == 1 ? QString() : QStringLiteral("s"));
}

namespace {

// The spring's stiffness over its mass: critically damped, it settles in about a third of a second.
constexpr double kSpringOmega = 14.142135623730951;  // sqrt(100 / 0.5)

}  // namespace

double FocusSpringMotion::x(double ms) const {
  const double t = ms / 1000;
  const double c1 = from - to;
  const double c2 = velocity + kSpringOmega * c1;
  return to + (c1 + c2 * t) * std::exp(-kSpringOmega * t);
}

double FocusSpringMotion::dx(double ms) const {
  const double t = ms / 1000;
  const double c1 = from - to;
  const double c2 = velocity + kSpringOmega * c1;
  return (c2 - kSpringOmega * (c1 + c2 * t)) * std::exp(-kSpringOmega * t);
}

bool FocusSpringMotion::done(double ms) const {
  return std::abs(x(ms) - to) < 0.5 && std::abs(dx(ms)) < kFocusSnapToleranceVelocity;
}

FocusSettle FocusColumnSnapPhysics::settle(double pixels, double velocity, double minExtent, double maxExtent) const {
  FocusSettle out;
  if ((velocity <= 0 && pixels <= minExtent) || (velocity >= 0 && pixels >= maxExtent) || _stride <= 0) {
    out.kind = FocusSettle::Kind::inherited;
    return out;
  }
  double page = pixels / _stride;
  if (velocity < -kFocusSnapToleranceVelocity) page -= 0.5;
  else if (velocity > kFocusSnapToleranceVelocity) page += 0.5;
  // std::round takes halves away from zero.
  const double target = std::clamp(std::round(page) * _stride, minExtent, maxExtent);
  if (target == pixels) return out;
  out.kind = FocusSettle::Kind::spring;
  out.motion = FocusSpringMotion{pixels, target, velocity};
  return out;
}

std::optional<FocusColumnSnapPhysics> focusBoardPhysics(FocusPlatform platform, double stride) {
  if (platform == FocusPlatform::touch) return FocusColumnSnapPhysics(stride);
  return std::nullopt;
}

}  // namespace dravel
