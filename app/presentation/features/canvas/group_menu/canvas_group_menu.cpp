#include "app/presentation/features/canvas/group_menu/canvas_group_menu.h"

#include <QClipboard>
#include <QGuiApplication>

#include "app/models/logic/group_menu_texts.h"
#include "app/presentation/features/task_form/task_date_dialog.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/overlays/dv_dialog.h"
#include "app/ui/overlays/dv_toast.h"

namespace dravel {

namespace {

// Glyphs of the icon font.
constexpr char32_t kConfigGlyph = 0xE154;
constexpr char32_t kPerformanceGlyph = 0xE2A5;
constexpr char32_t kDueGlyph = 0xE630;
constexpr char32_t kClearDueGlyph = 0xE1B2;
constexpr char32_t kDuplicateGlyph = 0xE09E;
constexpr char32_t kAiGlyph = 0xE1BB;
constexpr char32_t kCompleteGlyph = 0xE38E;
constexpr char32_t kClearGlyph = 0xE1D3;
constexpr char32_t kArchiveGlyph = 0xE041;
constexpr char32_t kUnarchiveGlyph = 0xE2CD;
constexpr int kFullDate = 10;

const QString kCompleted = QStringLiteral("completed");

struct ArchiveChoice {
  const char* id;
  const char* label;
  char32_t glyph;
};
constexpr ArchiveChoice kArchiveChoices[] = {
    {"completed", "Completado", 0xE226},
    {"paused", "Pausado", 0xE07F},
    {"cancelled", "Cancelado", 0xE084},
    {"postponed", "Pospuesto", 0xE087},
};

DvLeadingPainter glyphLeading(char32_t glyph) {
  const DvIconRef icon(glyph);
  return [icon](QPainter& painter, const QRectF& box, const DravelPalette& palette) {
    dvPaintIcon(painter, box, icon, box.height(), palette.textMuted);
  };
}

DvMenuItem entry(const char* id, const char* label, char32_t glyph, bool enabled = true) {
  DvMenuItem item;
  item.id = QString::fromLatin1(id);
  item.label = QString::fromUtf8(label);
  item.leading = glyphLeading(glyph);
  item.enabled = enabled;
  return item;
}

// Shows the toast while the context lives; a failure offers the review
// while uncertain actions wait.
void groupToast(QWidget* context, DravelController& controller, const GroupMenuServices& services,
                const QString& message, DvTone tone) {
  if (!context) return;
  DvToastOptions options;
  options.tone = tone;
  if (tone == DvTone::danger && services.review && !controller.uncertainActions().empty()) {
    options.actionLabel = QStringLiteral("Revisar");
    options.onAction = services.review;
  }
  DvToast::show(context, message, std::move(options));
}

void outcomeToast(QWidget* context, DravelController& controller, const GroupMenuServices& services, bool ok,
                  const char* success, const char* failure) {
  groupToast(context, controller, services, QString::fromUtf8(ok ? success : failure),
             ok ? DvTone::success : DvTone::danger);
}

QString quoted(const QString& title) { return QStringLiteral("\"") + title + QStringLiteral("\""); }

// The tasks "Completar Todo" or "Limpiar" would change, by the controller's own tests.
QStringList bulkTargets(DravelController& controller, GroupBulkKind kind, const TaskGroup& group) {
  QStringList ids;
  for (const TaskItem& task : controller.tasksOfGroup(group.id)) {
    if (!controller.canEditTask(task)) continue;
    if (kind == GroupBulkKind::complete &&
        (task.status == kCompleted || !task.allows(kCompleted, std::nullopt)))
      continue;
    ids << task.id;
  }
  return ids;
}

int bulkChanged(DravelController& controller, GroupBulkKind kind, const TaskGroup& group,
                const QStringList& targets) {
  int changed = 0;
  for (const QString& id : targets) {
    const QString resolved = controller.resolveTaskId(id);
    const TaskItem* task = controller.tasks.find([&](const TaskItem& t) { return t.id == resolved; });
    if (!task) continue;
    if (kind == GroupBulkKind::complete ? task->status == kCompleted : task->groupId != group.id) ++changed;
  }
  return changed;
}

QCoro::Task<> runBulk(QPointer<QWidget> context, DravelController& controller, GroupMenuServices services,
                      GroupBulkKind kind, TaskGroup group) {
  const bool complete = kind == GroupBulkKind::complete;
  DvConfirmOptions options;
  options.icon = DvIconRef(complete ? kCompleteGlyph : kClearGlyph);
  options.destructive = !complete;
  auto asking =
      complete
          ? showDvConfirm(context, QStringLiteral("Completar todo"),
                          QStringLiteral("Se marcarán como completadas todas las tareas pendientes de ") +
                              quoted(group.title) + QStringLiteral("."),
                          QStringLiteral("Completar todo"), options)
          : showDvConfirm(context, QStringLiteral("Limpiar"),
                          QStringLiteral("Se limpiarán las tareas de ") + quoted(group.title) +
                              QStringLiteral(". Esta acción no se puede deshacer."),
                          QStringLiteral("Limpiar grupo"), options);
  const bool confirmed = co_await std::move(asking);
  if (!confirmed || !context) co_return;
  const QStringList targets = bulkTargets(controller, kind, group);
  if (complete) {
    auto running = controller.completeAllInGroup(group);
    co_await std::move(running);
  } else {
    auto running = controller.clearGroup(group);
    co_await std::move(running);
  }
  if (!context) co_return;
  // The controller answers only a count, which reads a refusal or a run
  // stopped half-way as "nothing to do": the tasks themselves tell.
  const GroupBulkOutcome outcome =
      groupBulkOutcome(kind, static_cast<int>(targets.size()), bulkChanged(controller, kind, group, targets),
                       controller.error);
  groupToast(context, controller, services, outcome.message, outcome.tone);
}

}  // namespace

std::vector<DvMenuItem> groupExtraItems(DravelController& controller, const TaskGroup& group,
                                        const GroupMenuServices& services, bool withConfig) {
  const bool manage = controller.canEditGroupMenu(group);
  const bool archived = group.archived.value_or(false);
  const bool active = manage && !archived;
  std::vector<DvMenuItem> items;
  if (withConfig)
    items.push_back(
        entry("config", "Configuración del grupo", kConfigGlyph, static_cast<bool>(services.showConfig)));
  items.push_back(
      entry("performance", "Rendimiento", kPerformanceGlyph, static_cast<bool>(services.showPerformance)));
  if (active) items.push_back(entry("due", "Editar fecha límite", kDueGlyph));
  if (active && group.dueDate.value_or(QString()).size() >= kFullDate)
    items.push_back(entry("clear-due", "Quitar fecha límite", kClearDueGlyph));
  if (manage && !group.sharedWithMe && controller.canCreateGroup())
    items.push_back(entry("duplicate", "Duplicar", kDuplicateGlyph));
  items.push_back(entry("ai", "Copiar para IA", kAiGlyph));
  if (active) {
    items.push_back(entry("complete", "Completar Todo", kCompleteGlyph));
    items.push_back(entry("clear", "Limpiar", kClearGlyph));
    items.push_back(entry("archive", "Archivar como...", kArchiveGlyph));
  }
  if (manage && archived) items.push_back(entry("unarchive", "Desarchivar", kUnarchiveGlyph));
  return items;
}

void showGroupShare(QWidget* context, const GroupMenuServices& services, const TaskGroup& group) {
  if (context && services.showShare) services.showShare(context, group);
}

GroupBulkOutcome groupBulkOutcome(GroupBulkKind kind, int targets, int changed,
                                  const std::optional<QString>& error) {
  const bool complete = kind == GroupBulkKind::complete;
  if (targets <= 0)
    return {complete ? QStringLiteral("No había tareas por completar")
                     : QStringLiteral("No había tareas que limpiar"),
            DvTone::neutral};
  const auto done = [complete](int n) {
    if (complete)
      return n == 1 ? QStringLiteral("1 tarea completada") : QStringLiteral("%1 tareas completadas").arg(n);
    return n == 1 ? QStringLiteral("1 tarea limpiada") : QStringLiteral("%1 tareas limpiadas").arg(n);
  };
  if (changed >= targets) return {done(targets), DvTone::success};
  if (changed <= 0) {
    const QString fallback = complete ? QStringLiteral("No se pudieron completar las tareas.")
                                      : QStringLiteral("No se pudieron limpiar las tareas.");
    return {error && !error->isEmpty() ? *error : fallback, DvTone::danger};
  }
  const int failed = targets - changed;
  QString rest;
  if (complete)
    rest = failed == 1 ? QStringLiteral("1 no se pudo completar")
                       : QStringLiteral("%1 no se pudieron completar").arg(failed);
  else
    rest = failed == 1 ? QStringLiteral("1 no se pudo limpiar")
                       : QStringLiteral("%1 no se pudieron limpiar").arg(failed);
  return {done(changed) + QStringLiteral(" · ") + rest, DvTone::danger};
}

QCoro::Task<> runGroupMenu(QPointer<QWidget> context, DravelController& controller,
                           GroupMenuServices services, QString id, TaskGroup group) {
  if (!context) co_return;
  if (id == QLatin1String("config")) {
    if (services.showConfig) services.showConfig(context, group);
  } else if (id == QLatin1String("performance")) {
    if (services.showPerformance) services.showPerformance(context, group);
  } else if (id == QLatin1String("due")) {
    const QString due = group.dueDate.value_or(QString());
    std::optional<QString> initial;
    if (due.size() >= kFullDate) initial = due.left(kFullDate);
    auto picking = showTaskDatePicker(context, initial, controller._clock);
    const std::optional<QString> picked = co_await std::move(picking);
    if (!picked || !context) co_return;
    const std::optional<QDate> day = taskDateWritten(*picked);
    if (!day) co_return;
    auto writing = controller.setGroupDueDate(group, *day);
    const bool ok = co_await std::move(writing);
    outcomeToast(context, controller, services, ok, "Fecha límite actualizada",
                 "No se pudo cambiar la fecha");
  } else if (id == QLatin1String("clear-due")) {
    auto writing = controller.clearGroupDueDate(group);
    const bool ok = co_await std::move(writing);
    outcomeToast(context, controller, services, ok, "Fecha límite quitada",
                 "No se pudo quitar la fecha límite");
  } else if (id == QLatin1String("duplicate")) {
    auto writing = controller.duplicateGroup(group);
    const bool ok = co_await std::move(writing);
    outcomeToast(context, controller, services, ok, "Grupo duplicado", "No se pudo duplicar el grupo");
  } else if (id == QLatin1String("ai")) {
    QGuiApplication::clipboard()->setText(controller.groupAiCopy(group));
    groupToast(context, controller, services, QString::fromUtf8(kCopiedForAi), DvTone::success);
  } else if (id == QLatin1String("complete") || id == QLatin1String("clear")) {
    auto running = runBulk(context, controller, std::move(services),
                           id == QLatin1String("complete") ? GroupBulkKind::complete : GroupBulkKind::clear,
                           std::move(group));
    co_await std::move(running);
  } else if (id == QLatin1String("archive")) {
    std::vector<DvMenuItem> items;
    for (const ArchiveChoice& choice : kArchiveChoices)
      items.push_back(entry(choice.id, choice.label, choice.glyph));
    auto choosing = showDvChoiceDialog(context, std::move(items), QStringLiteral("Archivar como..."));
    const std::optional<QString> status = co_await std::move(choosing);
    if (!status || !context) co_return;
    auto writing = controller.archiveGroup(group, *status);
    const bool ok = co_await std::move(writing);
    outcomeToast(context, controller, services, ok, "Grupo archivado", "No se pudo archivar el grupo");
  } else if (id == QLatin1String("unarchive")) {
    auto writing = controller.unarchiveGroup(group);
    const bool ok = co_await std::move(writing);
    outcomeToast(context, controller, services, ok, "Grupo desarchivado", "No se pudo desarchivar el grupo");
  }
}

}  // namespace dravel
