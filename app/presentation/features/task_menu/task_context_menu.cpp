#include "app/presentation/features/task_menu/task_context_menu.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTouchEvent>

#include "app/data/write_drafts.h"
#include "app/models/logic/group_menu_texts.h"
#include "app/models/logic/task_ordering.h"
#include "app/presentation/entity_open.h"
#include "app/presentation/features/notes/notes_panel.h"
#include "app/presentation/features/task_form/task_schedule_dialog.h"
#include "app/presentation/features/task_menu/task_bulk_menu.h"
#include "app/presentation/features/task_status/task_status_visual.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/tasks/task_bulk_actions.h"
#include "app/ui/drag/dv_drag_manager.h"
#include "app/ui/foundation/dv_motion.h"
#include "app/ui/overlays/dv_menu.h"
#include "app/ui/overlays/dv_overlay.h"
#include "app/ui/overlays/dv_toast.h"

namespace dravel {

namespace {

constexpr auto kExtraPrefix = "extra:";
constexpr auto kClick = "clic";
constexpr auto kNewTaskTitle = "Nueva tarea";
constexpr auto kLow = "low";

DvMenuItem entry(const char* id, const QString& label, char32_t glyph, bool enabled = true,
                 DvTone tone = DvTone::neutral) {
  return taskMenuEntry(id, label, glyph, enabled, tone);
}

DvMenuItem submenuEntry(const char* id, const QString& label, char32_t glyph, bool enabled) {
  DvMenuItem item = entry(id, label, glyph, enabled);
  item.trailingGlyph = task_glyph::submenu;
  return item;
}

bool isTemporary(const QString& id) { return id.startsWith(QLatin1String(kTemporaryIdPrefix)); }

std::optional<TaskGroup> groupOf(const DravelController& controller, const TaskItem& task) {
  if (!task.groupId) return std::nullopt;
  if (const TaskGroup* group =
          controller.groups.find([&](const TaskGroup& g) { return g.id == *task.groupId; }))
    return *group;
  return std::nullopt;
}

// What the menu knows when it opens.
struct MenuState {
  bool locked = false;
  bool editable = false;
  std::optional<TaskGroup> group;
  std::vector<TaskItem> order;
  int index = -1;
  bool positionable = false;
};

MenuState menuState(const DravelController& controller, const TaskItem& task) {
  MenuState state;
  state.locked = controller.pendingTaskWrites.contains(task.id) || controller.guardedActionInFlight ||
                 isTemporary(task.id);
  state.editable = controller.canEditTask(task) && !state.locked;
  state.group = groupOf(controller, task);
  if (task.groupId) state.order = controller.orderedTasksOf(*task.groupId);
  for (std::size_t i = 0; i < state.order.size(); ++i)
    if (state.order[i].id == task.id) state.index = static_cast<int>(i);
  state.positionable =
      state.index != -1 && !state.locked && task.groupId && controller.canPlaceTask(task, *task.groupId);
  return state;
}

void toastIfMounted(const QPointer<QWidget>& context, const QString& text, DvTone tone) {
  if (context) DvToast::show(context, text, {.tone = tone});
}

TaskDraft newTaskDraft(const TaskItem& next) {
  TaskDraft draft;
  draft.title = QString::fromUtf8(kNewTaskTitle);
  draft.description = QString();
  draft.urgency = next.urgency.value_or(QString::fromLatin1(kLow));
  draft.status = QString::fromLatin1(kStatusPending);
  draft.groupId = next.groupId;
  draft.sprintId = next.sprintId;
  return draft;
}

QCoro::Task<> createNext(QPointer<QWidget> context, DravelController& controller, TaskItem task, int index,
                         std::function<void(const TaskItem&)> onOpenTask) {
  const auto alive = controller.aliveToken();
  auto creating = controller.createTaskNow(newTaskDraft(task));
  const std::optional<TaskItem> made = co_await std::move(creating);
  if (alive.expired()) co_return;
  if (!made) {
    toastIfMounted(context, QStringLiteral("No se pudo crear la tarea"), DvTone::danger);
    co_return;
  }
  auto placing = controller.placeTask(*made, *task.groupId, index);
  co_await std::move(placing);
  if (alive.expired()) co_return;
  if (onOpenTask) onOpenTask(*made);
}

QCoro::Task<> restoreWithReport(QPointer<DvOverlayStack> overlay, DravelPalette palette,
                                DravelController& controller, std::weak_ptr<bool> alive, TaskItem task) {
  if (alive.expired()) co_return;
  auto restoring = controller.restoreTask(std::move(task));
  const bool restored = co_await std::move(restoring);
  if (restored || alive.expired() || !overlay) co_return;
  DvToastOptions options{.tone = DvTone::danger, .overlay = overlay, .palette = palette};
  DvToast::show(overlay->window(),
                controller.error.value_or(QStringLiteral("No se pudo restaurar la tarea.")), options);
}

const std::pair<const char*, const char*> kUrgencies[] = {
    {"low", "Baja"}, {"medium", "Media"}, {"high", "Alta"}, {"critical", "Crítica"}};

}  // namespace

DvMenuItem taskMenuEntry(const char* id, const QString& label, char32_t glyph, bool enabled, DvTone tone) {
  DvMenuItem item;
  item.id = QString::fromLatin1(id);
  item.label = label;
  item.glyph = glyph;
  item.enabled = enabled;
  item.tone = tone;
  return item;
}

std::vector<DvMenuItem> taskUrgencyMenuItems() {
  std::vector<DvMenuItem> items;
  for (const auto& [value, label] : kUrgencies) {
    DvMenuItem item;
    item.id = QString::fromLatin1(value);
    item.label = QString::fromUtf8(label);
    items.push_back(std::move(item));
  }
  return items;
}

void appendTaskMenuExtras(std::vector<DvMenuItem>& items, const std::vector<TaskMenuExtra>& extras) {
  for (std::size_t i = 0; i < extras.size(); ++i) {
    DvMenuItem item;
    item.id = QString::fromLatin1(kExtraPrefix) + QString::number(i);
    item.label = extras[i].label;
    item.icon = extras[i].icon.name;
    item.glyph = extras[i].icon.codePoint;
    item.enabled = extras[i].enabled;
    items.push_back(std::move(item));
  }
}

std::optional<std::size_t> taskMenuExtraIndex(const QString& id) {
  if (!id.startsWith(QLatin1String(kExtraPrefix))) return std::nullopt;
  bool ok = false;
  const auto index = id.mid(static_cast<int>(qstrlen(kExtraPrefix))).toUInt(&ok);
  if (!ok) return std::nullopt;
  return index;
}

QCoro::Task<std::optional<QString>> taskSubmenu(QPointer<QWidget> anchor, std::vector<DvMenuItem> items,
                                                int width, QString selected) {
  if (!anchor) co_return std::nullopt;
  DvMenuOptions options;
  options.width = width;
  options.maxHeight = kTaskMenuMaxHeight;
  options.growToFit = true;
  options.selected = std::move(selected);
  auto choosing = showDvMenu(anchor, std::move(items), options);
  std::optional<QString> chosen = co_await std::move(choosing);
  if (!anchor) co_return std::nullopt;
  co_return chosen;
}

void TaskMenuAnchor::remove() {
  if (_entry) {
    _entry->hide();
    _entry->deleteLater();
  }
  _entry = nullptr;
}

TaskMenuAnchor taskMenuAnchor(QWidget* context, std::optional<QPoint> globalPosition) {
  DvOverlayStack* overlay = DvOverlayStack::of(context);
  QWidget* window = overlay ? overlay->window() : nullptr;
  if (!globalPosition || !window || window->size().isEmpty()) return TaskMenuAnchor(context, nullptr);
  auto* box = new QWidget(window);
  box->setObjectName(QStringLiteral("task-menu-anchor"));
  box->setAttribute(Qt::WA_TransparentForMouseEvents);
  box->setGeometry(QRect(window->mapFromGlobal(*globalPosition), QSize(1, 1)));
  box->show();
  return TaskMenuAnchor(box, box);
}

std::vector<DvMenuItem> taskContextMenuItems(const DravelController& controller, const TaskItem& task,
                                             const TaskMenuOptions& options, bool hasSelect) {
  const MenuState state = menuState(controller, task);
  std::vector<DvMenuItem> items;
  const QString click = QString::fromLatin1(kClick);
  if (options.onOpenInTab) {
    DvMenuItem tab = entry("openTab", QStringLiteral("Abrir en pestaña nueva"), task_glyph::openTab);
    tab.shortcut = entityShortcut(click, false, true);
    items.push_back(std::move(tab));
  }
  if (options.onOpenInWindow) {
    DvMenuItem window = entry("openWindow", QStringLiteral("Abrir en ventana nueva"), task_glyph::openWindow);
    window.shortcut = entityShortcut(click, options.windowNeedsAlt);
    items.push_back(std::move(window));
  }
  if (options.onOpenInTab || options.onOpenInWindow) items.push_back(DvMenuItem::divider());
  if (task.status == QLatin1String(kStatusCompleted))
    items.push_back(entry("reopen", QStringLiteral("Reabrir"), task_glyph::reopen,
                          state.editable && task.allows(QString::fromLatin1(kStatusPending))));
  else
    items.push_back(entry("complete", QStringLiteral("Completar"), task_glyph::complete,
                          state.editable && task.allows(QString::fromLatin1(kStatusCompleted)),
                          DvTone::success));
  items.push_back(submenuEntry("status", QStringLiteral("Estado"), task_glyph::status, state.editable));
  items.push_back(submenuEntry("urgency", QStringLiteral("Urgencia"), task_glyph::urgency, state.editable));
  items.push_back(entry("date", QStringLiteral("Asignar fecha…"), task_glyph::date,
                        state.editable && !controller.scheduleTaskBlocked(task.id)));
  items.push_back(DvMenuItem::divider());
  items.push_back(entry("duplicate", QStringLiteral("Duplicar"), task_glyph::duplicate,
                        controller.canCreateTaskIn(task.groupId, task.sprintId)));
  if (task.groupId) {
    items.push_back(submenuEntry("position", QStringLiteral("Posición en el grupo"), task_glyph::position,
                                 state.positionable));
    items.push_back(entry("focus", QStringLiteral("Ir a Focus"), task_glyph::focus));
  }
  items.push_back(entry("note", QStringLiteral("Agregar nota"), task_glyph::note, bool(options.showNotes)));
  items.push_back(entry("ai", QStringLiteral("Copiar para IA"), task_glyph::ai));
  if (hasSelect) {
    DvMenuItem select = entry(
        "select", options.selected ? QStringLiteral("Quitar de la selección") : QStringLiteral("Seleccionar"),
        task_glyph::select);
    select.shortcut = entityShortcut(click);
    items.push_back(std::move(select));
  }
  appendTaskMenuExtras(items, options.extras);
  items.push_back(DvMenuItem::divider());
  items.push_back(entry("trash", QStringLiteral("Enviar a papelera"), task_glyph::trash,
                        controller.canTrashTask(task) && !state.locked, DvTone::danger));
  return items;
}

std::vector<DvMenuItem> taskPositionMenuItems(const DravelController& controller, const TaskItem& task) {
  const MenuState state = menuState(controller, task);
  const int n = static_cast<int>(state.order.size());
  const bool creatable = controller.canCreateTaskIn(task.groupId, task.sprintId);
  return {entry("moveFirst", QStringLiteral("Colocar de primera"), task_glyph::position, state.index > 0),
          entry("moveLast", QStringLiteral("Mandar de último"), task_glyph::moveLast, state.index < n - 1),
          entry("createAbove", QStringLiteral("Crear tarea arriba"), task_glyph::createAbove, creatable),
          entry("createBelow", QStringLiteral("Crear tarea abajo"), task_glyph::createBelow, creatable)};
}

int taskContextMenuWidth(const TaskMenuOptions& options, bool hasSelect) {
  return options.onOpenInTab || options.onOpenInWindow || hasSelect ? kTaskMenuWide : kTaskMenuNarrow;
}

QCoro::Task<> showTaskContextMenu(QWidget* contextWidget, DravelController& controller,
                                  std::function<void()> onSelect, TaskItem task, TaskMenuOptions options) {
  if (options.bulk) {
    auto bulk = showTaskBulkMenu(contextWidget, controller, options.globalPosition, std::move(onSelect),
                                 std::move(*options.bulk), std::move(task), std::move(options.showNotes));
    co_await std::move(bulk);
    co_return;
  }
  const QPointer<QWidget> context(contextWidget);
  const bool hasSelect = static_cast<bool>(onSelect);
  const MenuState state = menuState(controller, task);
  std::vector<DvMenuItem> items = taskContextMenuItems(controller, task, options, hasSelect);
  // Removed on every path out, also when an action throws.
  TaskMenuAnchor anchor = taskMenuAnchor(contextWidget, options.globalPosition);
  const QPointer<QWidget> at(anchor.context());
  if (!at) co_return;
  DvMenuOptions menuOptions;
  menuOptions.width = taskContextMenuWidth(options, hasSelect);
  menuOptions.maxHeight = kTaskMenuMaxHeight;
  menuOptions.growToFit = true;
  auto choosing = showDvMenu(at, std::move(items), menuOptions);
  const std::optional<QString> chosen = co_await std::move(choosing);
  if (!chosen || !context) co_return;
  const QString id = *chosen;
  const auto alive = controller.aliveToken();

  if (const auto index = taskMenuExtraIndex(id)) {
    if (*index < options.extras.size() && options.extras[*index].onTap) options.extras[*index].onTap();
  } else if (id == QLatin1String("complete") || id == QLatin1String("reopen")) {
    const char* status = id == QLatin1String("complete") ? kStatusCompleted : kStatusPending;
    auto updating = controller.updateStatus(task, QString::fromLatin1(status));
    co_await std::move(updating);
  } else if (id == QLatin1String("status")) {
    auto choosingStatus = taskSubmenu(at, taskStatusMenuItems(DravelPalette::of(context), controller, task),
                                      kStatusSubmenuWidth);
    const std::optional<QString> picked = co_await std::move(choosingStatus);
    const std::optional<StatusMenuValue> value = picked ? statusMenuValue(*picked) : std::nullopt;
    if (value && !alive.expired()) {
      auto updating = controller.updateStatus(task, value->status, value->customStatusId);
      co_await std::move(updating);
    }
  } else if (id == QLatin1String("urgency")) {
    auto choosingUrgency =
        taskSubmenu(at, taskUrgencyMenuItems(), kUrgencySubmenuWidth, task.urgency.value_or(QString()));
    const std::optional<QString> picked = co_await std::move(choosingUrgency);
    // The current urgency sends nothing.
    if (picked && *picked != task.urgency && !alive.expired()) {
      TaskPatch patch;
      patch.fields["urgency"] = picked->toStdString();
      auto updating = controller.updateTask(task, std::move(patch));
      co_await std::move(updating);
    }
  } else if (id == QLatin1String("date")) {
    auto scheduling = showTaskScheduleDialog(context, controller, task.id, task.title);
    co_await std::move(scheduling);
  } else if (id == QLatin1String("duplicate")) {
    auto creating = controller.createTaskNow(taskCopyDraft(task));
    const std::optional<TaskItem> copy = co_await std::move(creating);
    if (!alive.expired())
      toastIfMounted(
          context, copy ? QStringLiteral("Tarea duplicada") : QStringLiteral("No se pudo duplicar la tarea"),
          copy ? DvTone::success : DvTone::danger);
  } else if (id == QLatin1String("position") && task.groupId) {
    const int n = static_cast<int>(state.order.size());
    auto choosingPlace = taskSubmenu(at, taskPositionMenuItems(controller, task), kPositionSubmenuWidth);
    const std::optional<QString> picked = co_await std::move(choosingPlace);
    if (picked && !alive.expired()) {
      if (*picked == QLatin1String("moveFirst") || *picked == QLatin1String("moveLast")) {
        auto placing =
            controller.placeTask(task, *task.groupId, *picked == QLatin1String("moveFirst") ? 0 : n);
        co_await std::move(placing);
      } else {
        const int index = state.index + (*picked == QLatin1String("createBelow") ? 1 : 0);
        auto creating = createNext(context, controller, task, index, options.onOpenTask);
        co_await std::move(creating);
      }
    }
  } else if (id == QLatin1String("focus") && task.groupId) {
    if (options.onOpenFocus) options.onOpenFocus(*task.groupId, std::nullopt, false);
  } else if (id == QLatin1String("note")) {
    if (options.showNotes) options.showNotes(context, QStringLiteral("task"), task.id);
  } else if (id == QLatin1String("ai")) {
    QGuiApplication::clipboard()->setText(taskAiCopyText(task, state.group));
    toastIfMounted(context, QStringLiteral("Copiado para IA"), DvTone::success);
  } else if (id == QLatin1String("select")) {
    if (onSelect) onSelect();
  } else if (id == QLatin1String("openTab")) {
    if (options.onOpenInTab) options.onOpenInTab();
  } else if (id == QLatin1String("openWindow")) {
    if (options.onOpenInWindow) options.onOpenInWindow();
  } else if (id == QLatin1String("trash")) {
    auto trashing = trashTaskWithUndo(context, controller, task);
    co_await std::move(trashing);
  }
}

QCoro::Task<> trashTaskWithUndo(QWidget* contextWidget, DravelController& controller, TaskItem task) {
  const QPointer<DvOverlayStack> overlay(DvOverlayStack::of(contextWidget));
  const DravelPalette palette = contextWidget ? DravelPalette::of(contextWidget) : DravelPalette{};
  const auto alive = controller.aliveToken();
  // A task window's controller names this task too, and its window refuses any but its own.
  auto trashing = controller.trashTask(task);
  const bool trashed = co_await std::move(trashing);
  if (alive.expired() || !overlay || !overlay->window()) co_return;
  DvToastOptions options{.overlay = overlay, .palette = palette};
  if (!trashed) {
    options.tone = DvTone::danger;
    DvToast::show(overlay->window(),
                  controller.error.value_or(QStringLiteral("No se pudo enviar a la papelera")), options);
    co_return;
  }
  // A task window's restore cannot reach the main window's trash: no undo there.
  if (!controller.inTaskWindow()) {
    options.actionLabel = QStringLiteral("Deshacer");
    DravelController* owner = &controller;
    options.onAction = [overlay, palette, owner, alive, task] {
      if (alive.expired()) return;
      startCaught(restoreWithReport(overlay, palette, *owner, alive, task), "restore a trashed task");
    };
  }
  DvToast::show(overlay->window(), QStringLiteral("Enviada a la papelera"), options);
}

QCoro::Task<> showTaskNotes(QWidget* context, DravelController& controller, TaskItem task) {
  auto showing = showNotesThread(context, controller, QStringLiteral("task"), task.id);
  co_await std::move(showing);
}

// ---- The region ----

namespace {

QCoro::Task<> openCaught(QPointer<QWidget> child, DravelController& controller,
                         std::function<void()> onSelect, TaskItem task, TaskMenuOptions options) {
  bool failed = false;
  try {
    auto showing =
        showTaskContextMenu(child, controller, std::move(onSelect), std::move(task), std::move(options));
    co_await std::move(showing);
  } catch (...) {
    failed = true;
  }
  // The anchor is gone by now; the gesture that opened the menu hears nothing.
  if (failed && child) DvToast::show(child, QString::fromUtf8(kActionFailed), {.tone = DvTone::danger});
}

}  // namespace

TaskContextMenuRegion::TaskContextMenuRegion(QWidget* child, DravelController& controller, TaskItem task,
                                             TaskMenuRegionOptions options)
    : QObject(child),
      _child(child),
      _controller(controller),
      _task(std::move(task)),
      _options(std::move(options)) {
  setObjectName(QStringLiteral("task-context-menu-region"));
  child->installEventFilter(this);
  child->setAttribute(Qt::WA_AcceptTouchEvents);
}

void TaskContextMenuRegion::open(QPoint global) {
  if (!_child) return;
  TaskMenuOptions options;
  options.bulk = _options.bulk ? _options.bulk() : std::nullopt;
  options.extras = _options.extras;
  options.globalPosition = global;
  options.onOpenFocus = _options.onOpenFocus;
  options.onOpenInTab = _options.onOpenInTab;
  options.onOpenInWindow = _options.onOpenInWindow;
  options.onOpenTask = _options.onOpenTask;
  options.selected = _options.selected;
  options.windowNeedsAlt = _options.windowNeedsAlt;
  options.showNotes = _options.showNotes;
  startCaught(openCaught(_child, _controller, _options.onSelect, _task, std::move(options)),
              "open a task menu");
}

void TaskContextMenuRegion::pressStarted(QPoint global) {
  _pressGlobal = global;
  _longPress = DvMotion::clock().callAfter(kLongPressMs, [this] {
    // A press that became a drag is the drag's.
    if (DvDragManager* drags = DvDragManager::of(_child); drags && drags->active()) return;
    _swallowRelease = true;
    open(_pressGlobal);
  });
}

void TaskContextMenuRegion::pressEnded() { _longPress.cancel(); }

bool TaskContextMenuRegion::eventFilter(QObject* watched, QEvent* event) {
  if (watched != _child) return false;
  switch (event->type()) {
    case QEvent::ContextMenu:
      pressEnded();
      open(static_cast<QContextMenuEvent*>(event)->globalPos());
      return true;
    case QEvent::MouseButtonPress: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) pressStarted(mouse->globalPosition().toPoint());
      return false;
    }
    case QEvent::TouchBegin: {
      const auto* touch = static_cast<QTouchEvent*>(event);
      if (!touch->points().isEmpty()) pressStarted(touch->points().first().globalPosition().toPoint());
      return false;
    }
    case QEvent::MouseMove: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if ((mouse->globalPosition().toPoint() - _pressGlobal).manhattanLength() >=
          QApplication::startDragDistance())
        pressEnded();
      return false;
    }
    case QEvent::TouchUpdate: {
      const auto* touch = static_cast<QTouchEvent*>(event);
      if (!touch->points().isEmpty() &&
          (touch->points().first().globalPosition().toPoint() - _pressGlobal).manhattanLength() >=
              QApplication::startDragDistance())
        pressEnded();
      return false;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
      pressEnded();
      // The release that ends a long press is not also a tap.
      return std::exchange(_swallowRelease, false);
    default:
      return false;
  }
}

}  // namespace dravel
