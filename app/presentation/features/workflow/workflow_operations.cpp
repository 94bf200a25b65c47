#include "app/presentation/features/workflow/workflow_operations.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <algorithm>
#include <cmath>
#include <memory>

#include "app/platform/diagnostics.h"
#include "app/presentation/common_views.h"
#include "app/presentation/features/groups/entity_state_control.h"
#include "app/presentation/features/task_status/task_status_visual.h"
#include "app/presentation/features/workflow/workflow_view.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/ai/dv_ai_effects.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/overlays/dv_dialog.h"
#include "app/ui/overlays/dv_menu.h"
#include "app/ui/overlays/dv_overlay.h"
#include "app/ui/overlays/dv_toast.h"

namespace dravel {

namespace {

constexpr char kNotAllowed[] = "Este cambio de estado no está permitido.";
constexpr char kStatusFailed[] = "No se pudo cambiar el estado.";
constexpr char kLeaveFailed[] = "No se pudo quitar del flujo.";
constexpr char kTaskCompleted[] = "Completada y quitada del flujo";
constexpr char kUndo[] = "Deshacer";
constexpr char kReview[] = "Revisar";
constexpr char kUndoFailed[] = "No se pudo deshacer.";
constexpr char kMoveFailed[] = "No se pudo ordenar el flujo.";
constexpr char kSectionFailed[] = "No se pudo mover en el flujo.";
constexpr char kRemoveFailed[] = "No se pudo actualizar el flujo.";
constexpr char kClearFailed[] = "No se pudo limpiar el flujo.";
constexpr char kClearTitle[] = "¿Limpiar flujo de trabajo?";
constexpr char kClearMessage[] =
    "Se quitarán todos los enlaces de tu flujo, incluidos los que no se muestran. Las tareas, documentos, "
    "grupos y sprints se conservarán.";
constexpr char kClearLabel[] = "Limpiar flujo";
constexpr char kCompleted[] = "completed";

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

// The message, or `fallback` when there is none.
QString orElse(const std::optional<QString>& message, const char* fallback) {
  return message && !message->isEmpty() ? *message : text(fallback);
}

void danger(QWidget* view, const QString& message, DvToastOptions options = {}) {
  options.tone = DvTone::danger;
  DvToast::show(view, message, std::move(options));
}

// The row or card clipped from the top to a fraction of its height, at that opacity.
class LeaveTransition final : public QWidget {
 public:
  LeaveTransition(QWidget* child, QString key, WorkflowViewHost& host, WorkflowLeaveSignal& signal)
      : _child(child), _key(std::move(key)), _host(host) {
    setObjectName(QStringLiteral("workflow-leave-") + _key);
    child->setParent(this);
    // The first build stands at its target.
    _value.setValue(target());
    QObject::connect(&_value, &DvAnimation::valueChanged, this, [this] { apply(); });
    QObject::connect(&signal, &WorkflowLeaveSignal::changed, this, [this] {
      const double to = target();
      if (to != _value.target())
        _value.animateTo(to, DvMotion::d(this, WorkflowOperations::kLeaveMs), QEasingCurve::InCubic);
    });
    setSizePolicy(child->sizePolicy());
    apply();
  }

  [[nodiscard]] double value() const { return _value.value(); }

  [[nodiscard]] QSize sizeHint() const override { return scaled(_child ? _child->sizeHint() : QSize()); }
  [[nodiscard]] QSize minimumSizeHint() const override {
    return scaled(_child ? _child->minimumSizeHint() : QSize());
  }
  [[nodiscard]] bool hasHeightForWidth() const override { return _child && _child->hasHeightForWidth(); }
  [[nodiscard]] int heightForWidth(int width) const override {
    return _child ? static_cast<int>(std::lround(_child->heightForWidth(width) * _value.value())) : 0;
  }

 protected:
  void resizeEvent(QResizeEvent*) override { place(); }
  bool event(QEvent* event) override {
    // The child's size changed: so does the part of it that shows.
    if (event->type() == QEvent::LayoutRequest) {
      updateGeometry();
      place();
    }
    return QWidget::event(event);
  }

 private:
  [[nodiscard]] double target() const { return _host.workflowLeaving().contains(_key) ? 0 : 1; }
  [[nodiscard]] QSize scaled(QSize size) const {
    return {size.width(), static_cast<int>(std::lround(std::max(size.height(), 0) * _value.value()))};
  }
  [[nodiscard]] int fullHeight() const {
    if (!_child) return 0;
    return _child->hasHeightForWidth() ? _child->heightForWidth(width()) : _child->sizeHint().height();
  }
  void place() {
    if (_child) _child->setGeometry(0, 0, width(), std::max(fullHeight(), height()));
  }
  void apply() {
    if (!_child) return;
    const double v = _value.value();
    _child->setVisible(v > 0);
    if (v >= 1) {
      // At rest the child is drawn as it is.
      if (_child->graphicsEffect() == _opacity) _child->setGraphicsEffect(nullptr);
      _opacity = nullptr;
    } else if (v > 0) {
      if (!_opacity) {
        _opacity = new QGraphicsOpacityEffect;
        _child->setGraphicsEffect(_opacity);
      }
      _opacity->setOpacity(v);
    }
    updateGeometry();
    place();
  }

  QPointer<QWidget> _child;
  QString _key;
  WorkflowViewHost& _host;
  DvAnimation _value{1};
  QPointer<QGraphicsOpacityEffect> _opacity;
};

// "Deshacer" of a task's completion: back in the flow where it stood, then its status; silent.
QCoro::Task<> undoTaskCompletion(QPointer<QWidget> view, DravelController* controller, WorkflowRef ref,
                                 int index, QString status, std::optional<QString> custom) {
  co_await controller->addToWorkflow(ref, std::max(index, 0));
  if (!view) co_return;
  const TaskItem* task = controller->tasks.byId(ref.itemId);
  if (!task) co_return;
  co_await controller->updateStatus(*task, status, custom);
}

// "Deshacer" of an entity's completion: its state first, then its place in the flow.
QCoro::Task<> undoEntityCompletion(QPointer<QWidget> view, DravelController* controller, QString type,
                                   QString id, WorkflowRef ref, int index, WorkflowEntityState previous) {
  const bool restored =
      co_await controller->mutateEntityState(type, id, previous.status, previous.customStatusId);
  bool added = false;
  if (restored) added = co_await controller->addToWorkflow(ref, std::max(index, 0));
  if (added || !view) co_return;
  const std::optional<QString> message = restored ? controller->workflowActionError : controller->error;
  danger(view, orElse(message, kUndoFailed));
}

}  // namespace

QString workflowRotatedStatus(const QString& status) {
  if (status == QLatin1String("pending")) return QStringLiteral("in_progress");
  if (status == QLatin1String("in_progress")) return QString::fromLatin1(kCompleted);
  return QStringLiteral("pending");
}

WorkflowEntityState workflowEntityState(const DravelController& controller, const QString& type,
                                        const QString& id) {
  const QString pending = QStringLiteral("pending");
  if (type == QLatin1String(kWorkflowTypeGroup)) {
    const TaskGroup* group = controller.groups.byId(id);
    if (!group) return {pending, std::nullopt};
    if (group->status) return {*group->status, group->customStatusId};
    return {group->completed.value_or(false) ? QString::fromLatin1(kCompleted) : pending,
            group->customStatusId};
  }
  if (type == QLatin1String(kWorkflowTypeSprint)) {
    const Sprint* sprint = controller.sprints.byId(id);
    if (!sprint) return {pending, std::nullopt};
    return {sprint->status.value_or(pending), sprint->customStatusId};
  }
  const TaskDocument* document = controller.documents.byId(id);
  if (!document) return {pending, std::nullopt};
  return {document->status.value_or(pending), document->customStatusId};
}

QString workflowEntityCompletedText(const QString& type) {
  QString kind = QStringLiteral("Tarea");
  if (type == QLatin1String(kWorkflowTypeDocument)) kind = QStringLiteral("Documento");
  if (type == QLatin1String(kWorkflowTypeSprint)) kind = QStringLiteral("Sprint");
  if (type == QLatin1String(kWorkflowTypeGroup)) kind = QStringLiteral("Grupo");
  return kind + QStringLiteral(" completado y quitado del flujo");
}

WorkflowOperations::WorkflowOperations(WorkflowViewHost& host, QWidget* view)
    : _host(host), _controller(host.controller()), _view(view) {
  // Only a view's operations put entries in the set, and they stop with their
  // view: what an earlier view left there is no longer leaving.
  _host.workflowLeaving().clear();
}

void WorkflowOperations::_setLeaving(const QString& key, bool leaving) {
  QSet<QString>& set = _host.workflowLeaving();
  if (leaving)
    set.insert(key);
  else
    set.remove(key);
  emit _leaveSignal.changed();
  _host.rebuild();
}

int WorkflowOperations::_indexOf(const WorkflowRef& ref) const {
  int i = 0;
  for (const WorkflowItem& item : _controller.workflowItems) {
    if (item.workflowType == ref.type && item.id == ref.itemId) return i;
    ++i;
  }
  return -1;
}

QCoro::Task<> WorkflowOperations::_leaveDelay() {
  const int ms = DvMotion::d(_view, kLeaveMs);
  if (ms > 0) co_await DvMotion::clock().sleep(ms);
}

QCoro::Task<> WorkflowOperations::moveWorkflow(WorkflowRef ref, WorkflowRef target, bool after) {
  const QPointer<QWidget> view = _view;
  if (!view || !workflowEnabled(_controller)) co_return;
  const std::vector<WorkflowRef> companions =
      workflowDragRefs(ref, _host.workflowSelection(), _controller.workflowItems);
  if (std::find(companions.begin(), companions.end(), target) != companions.end()) co_return;
  const bool ok = co_await _controller.moveWorkflow(companions, target, after);
  if (!view) co_return;
  if (ok) {
    _host.workflowSelection().clear();
    _host.rebuild();
  } else {
    danger(view, orElse(_controller.workflowActionError, kMoveFailed));
  }
}

void WorkflowOperations::moveWorkflowStep(const WorkflowItem& entry,
                                          const std::vector<const WorkflowItem*>& list, int index, int step) {
  const QSet<WorkflowRef>& selection = _host.workflowSelection();
  const int size = static_cast<int>(list.size());
  int at = index + step;
  while (at >= 0 && at < size && selection.contains(workflowRef(*list[static_cast<std::size_t>(at)])))
    at += step;
  if (at < 0 || at >= size) return;
  startCaught(moveWorkflow(workflowRef(entry), workflowRef(*list[static_cast<std::size_t>(at)]), step > 0),
              "step a workflow entry");
}

QCoro::Task<> WorkflowOperations::moveWorkflowToSection(std::vector<WorkflowRef> refs, QString section) {
  const QPointer<QWidget> view = _view;
  if (!view || !workflowEnabled(_controller) || !_controller.workflowWatchSupported() || refs.empty())
    co_return;
  const bool ok = co_await _controller.moveWorkflowToSection(std::move(refs), std::move(section));
  if (!view) co_return;
  if (ok) {
    _host.workflowSelection().clear();
    _host.rebuild();
  } else if (_controller.workflowWatchSupported()) {
    danger(view, orElse(_controller.workflowActionError, kSectionFailed));
  }
}

QCoro::Task<> WorkflowOperations::removeWorkflow(std::vector<WorkflowRef> refs) {
  const QPointer<QWidget> view = _view;
  if (!view || !workflowEnabled(_controller) || refs.empty()) co_return;
  const std::vector<WorkflowRef> removed = refs;
  const bool ok = co_await _controller.removeFromWorkflow(std::move(refs));
  if (!view) co_return;
  if (ok) {
    // The other selected entries stay selected.
    for (const WorkflowRef& ref : removed) _host.workflowSelection().remove(ref);
    _host.rebuild();
  } else {
    danger(view, orElse(_controller.workflowActionError, kRemoveFailed));
  }
}

QWidget* WorkflowOperations::entryStatus(const WorkflowItem& entry, QWidget* parent) {
  QWidget* control = entryStatusControl(entry, nullptr);
  if (!control) return nullptr;
  auto* drawIn = new DvAiDrawIn(control, parent);
  drawIn->setObjectName(QStringLiteral("workflow-status-draw-in-") + entry.id);
  return drawIn;
}

QWidget* WorkflowOperations::entryStatusControl(const WorkflowItem& entry, QWidget* parent) {
  const QString& type = entry.workflowType;
  const bool entity = type == QLatin1String(kWorkflowTypeGroup) ||
                      type == QLatin1String(kWorkflowTypeSprint) ||
                      (type == QLatin1String(kWorkflowTypeDocument) && _controller.documents.byId(entry.id));
  if (entity) {
    const QPointer<QWidget> view = _view;
    const WorkflowItem copy = entry;
    auto onChoose = [this, view, copy](QString status, std::optional<QString> custom) -> QCoro::Task<> {
      if (!view) return []() -> QCoro::Task<> { co_return; }();
      return setEntityStatus(copy, std::move(status), std::move(custom));
    };
    if (EntityStateControl* control =
            _host.workflowEntityStateControl(type, entry.id, entry.title, onChoose)) {
      control->setParent(parent);
      // The leaving set disables it; it is told when that set changes.
      QObject::connect(&_leaveSignal, &WorkflowLeaveSignal::changed, control, [control] { control->sync(); });
      return control;
    }
    return nullptr;
  }
  if (type == QLatin1String(kWorkflowTypeTask)) {
    if (const TaskItem* task = _controller.tasks.byId(entry.id))
      return taskStatusControl(entry, *task, parent);
  }
  if (entry.status) {
    auto* badge = new StatusBadge(*entry.status, parent);
    badge->setObjectName(QStringLiteral("workflow-status-badge-") + entry.id);
    badge->setFixedSize(kStatusBox, kStatusBox);
    return badge;
  }
  return nullptr;
}

bool WorkflowOperations::taskStatusEnabled(const TaskItem& task) const {
  // Asked by every status control on each change: the leaving key is made only when something leaves.
  const QSet<QString>& leaving = _host.workflowLeaving();
  return !_controller.guardedActionInFlight && !_controller.pendingTaskWrites.contains(task.id) &&
         (leaving.isEmpty() || !leaving.contains(QStringLiteral("task:") + task.id)) &&
         _controller.canEditTask(task);
}

QWidget* WorkflowOperations::taskStatusControl(const WorkflowItem& entry, const TaskItem& task,
                                               QWidget* parent) {
  auto* button = new DvIconButton(DvIconRef(), DvPressable::Action{}, QString(), parent);
  button->setObjectName(QStringLiteral("workflow-status-") + task.id);
  button->setBoxSize(kStatusBox);
  button->setIconSize(kStatusIcon);
  const QPointer<DvIconButton> guard(button);
  const QString id = task.id;
  const TaskItem given = task;
  // The controller's copy, else the one the control was made with.
  const auto current = [this, id, given] {
    const TaskItem* now = _controller.tasks.byId(id);
    return now ? *now : given;
  };
  // What the button shows; every notification reads it, the button changes only with it.
  struct Shown {
    QString tooltip;
    QString icon;
    QColor color;
    bool enabled = false;
    bool made = false;
    // What the look was last read from: the task's row (none: the copy made
    // with) and the custom statuses.
    std::shared_ptr<const TaskItem> row;
    RowList<CustomStatus> statuses;
  };
  const auto shown = std::make_shared<Shown>();
  // `force`: the window's palette may have changed.
  const auto refresh = [this, guard, id, given, shown](bool force) {
    if (!guard) return;
    const std::optional<std::size_t> at = _controller.tasks.indexOf(id);
    std::shared_ptr<const TaskItem> row = at ? _controller.tasks.rowPtr(*at) : nullptr;
    const TaskItem& now = row ? *row : given;
    const bool enabled = taskStatusEnabled(now);
    // Most notifications are about other rows: the look stands as it is.
    if (!force && shown->made && row == shown->row && enabled == shown->enabled &&
        _controller.statuses.sameAs(shown->statuses))
      return;
    shown->row = std::move(row);
    shown->statuses = _controller.statuses;
    const DravelPalette& palette = DravelPalette::of(guard);
    const StatusIconColor visual = taskStatusVisual(palette, _controller, now);
    const QColor color = enabled ? visual.color : palette.textFaint;
    const QString tooltip = QStringLiteral("Estado: ") + taskStatusName(_controller, now);
    const bool first = !shown->made;
    shown->made = true;
    if (first || tooltip != shown->tooltip) {
      shown->tooltip = tooltip;
      guard->setTooltip(tooltip);
    }
    // The button paints the status's icon in its colour, whatever its hover.
    if (first || visual.icon != shown->icon || color != shown->color) {
      guard->setIcon(DvIconRef(visual.icon));
      guard->setIconColor(color);
    }
    shown->icon = visual.icon;
    shown->color = color;
    if (first || enabled != shown->enabled) guard->setEnabled(enabled);
    shown->enabled = enabled;
  };
  const QPointer<QWidget> view = _view;
  button->setOnPressed([this, view, current] {
    if (view) startCaught(rotateTask(current()), "rotate a workflow task's status");
  });
  const auto menu = [this, view, guard, current] {
    if (view && guard) startCaught(statusMenu(guard, current()), "workflow status menu");
  };
  button->setOnLongPress(menu);
  button->setOnSecondaryTap(menu);
  // Read now and again whenever the button lands in a window or its window's look changes.
  dvFollowEnvironment(button, [refresh] { refresh(true); });
  QObject::connect(&_controller, &DravelController::changed, button, [refresh] { refresh(false); });
  QObject::connect(&_leaveSignal, &WorkflowLeaveSignal::changed, button, [refresh] { refresh(false); });
  static_cast<void>(entry);
  return button;
}

QCoro::Task<> WorkflowOperations::statusMenu(QWidget* anchor, TaskItem task) {
  const QPointer<QWidget> view = _view;
  if (!view || !anchor) co_return;
  DvMenuOptions options;
  options.width = kStatusMenuWidth;
  options.maxHeight = kStatusMenuMaxHeight;
  const std::optional<QString> chosen =
      co_await showDvMenu(anchor, taskStatusMenuItems(DravelPalette::of(view), _controller, task), options);
  if (!view || !chosen) co_return;
  const std::optional<StatusMenuValue> value = statusMenuValue(*chosen);
  if (!value) co_return;
  const TaskItem* now = _controller.tasks.byId(task.id);
  co_await setTaskStatus(now ? *now : task, value->status, value->customStatusId);
}

QCoro::Task<> WorkflowOperations::rotateTask(TaskItem task) {
  const QString next = workflowRotatedStatus(task.status);
  co_await setTaskStatus(std::move(task), next, std::nullopt);
}

QCoro::Task<> WorkflowOperations::setTaskStatus(TaskItem task, QString status,
                                                std::optional<QString> customId) {
  const QPointer<QWidget> view = _view;
  if (!view) co_return;
  DravelController* controller = &_controller;
  if (!controller->canEditTask(task) || !task.allows(status, customId)) {
    DvToast::show(view, text(kNotAllowed));
    co_return;
  }
  const QString keptStatus = task.status;
  const std::optional<QString> keptCustom = task.customStatusId;
  const WorkflowRef ref{QString::fromLatin1(kWorkflowTypeTask), task.id};
  const QString key = ref.type + QLatin1Char(':') + ref.itemId;
  const int index = _indexOf(ref);
  const bool completing = status == QLatin1String(kCompleted) && workflowEnabled(*controller);
  if (completing) _setLeaving(key, true);

  co_await controller->updateStatus(task, status, customId);
  if (!view) co_return;
  const TaskItem* now = controller->tasks.byId(task.id);
  if (!now || now->status != status || now->customStatusId != customId) {
    if (completing) _setLeaving(key, false);
    danger(view, orElse(controller->error, kStatusFailed));
    co_return;
  }
  if (!completing) co_return;
  co_await _leaveDelay();
  if (!view) co_return;
  const bool removed = co_await controller->removeFromWorkflow(std::vector<WorkflowRef>(1, ref));
  if (!view) co_return;
  _setLeaving(key, false);
  if (!removed) {
    danger(view, orElse(controller->workflowActionError, kLeaveFailed));
    co_return;
  }
  DvToastOptions options;
  options.actionLabel = text(kUndo);
  options.onAction = [view, controller, ref, index, keptStatus, keptCustom] {
    if (!view) return;
    startCaught(undoTaskCompletion(view, controller, ref, index, keptStatus, keptCustom),
                "undo a workflow completion");
  };
  DvToast::show(view, text(kTaskCompleted), std::move(options));
}

QCoro::Task<> WorkflowOperations::setEntityStatus(WorkflowItem entry, QString status,
                                                  std::optional<QString> customId) {
  const QPointer<QWidget> view = _view;
  if (!view) co_return;
  DravelController* controller = &_controller;
  const QString type = entry.workflowType;
  const QString id = entry.id;
  const WorkflowEntityState previous = workflowEntityState(*controller, type, id);
  const WorkflowRef ref = workflowRef(entry);
  const QString key = workflowLeaveKey(entry);
  const int index = _indexOf(ref);
  const bool completing = status == QLatin1String(kCompleted) && workflowEnabled(*controller);
  if (completing) _setLeaving(key, true);

  const bool ok = co_await controller->mutateEntityState(type, id, status, customId);
  if (!view) co_return;
  if (!ok) {
    if (completing) _setLeaving(key, false);
    DvToastOptions options;
    if (!controller->uncertainActions().empty()) {
      if (std::function<void()> review = _host.reviewAction()) {
        options.actionLabel = text(kReview);
        options.onAction = std::move(review);
      }
    }
    danger(view, orElse(controller->error, kStatusFailed), std::move(options));
    co_return;
  }
  if (!completing) co_return;
  co_await _leaveDelay();
  if (!view) co_return;
  const bool removed = co_await controller->removeFromWorkflow(std::vector<WorkflowRef>(1, ref));
  if (!removed) co_await controller->mutateEntityState(type, id, previous.status, previous.customStatusId);
  if (!view) co_return;
  _setLeaving(key, false);
  if (!removed) {
    danger(view, orElse(controller->workflowActionError, kLeaveFailed));
    co_return;
  }
  DvToastOptions options;
  options.actionLabel = text(kUndo);
  options.onAction = [view, controller, type, id, ref, index, previous] {
    if (!view) return;
    startCaught(undoEntityCompletion(view, controller, type, id, ref, index, previous),
                "undo a workflow entity completion");
  };
  DvToast::show(view, workflowEntityCompletedText(type), std::move(options));
}

QCoro::Task<> WorkflowOperations::confirmClearWorkflow() {
  const QPointer<QWidget> view = _view;
  if (!view) co_return;
  DravelController* controller = &_controller;
  const std::optional<QString> userId =
      controller->user ? std::optional<QString>(controller->user->id) : std::nullopt;
  DvConfirmOptions options;
  options.destructive = true;
  options.icon = DvIconRef("alert-triangle");
  const bool confirmed =
      co_await showDvConfirm(view, text(kClearTitle), text(kClearMessage), text(kClearLabel), options);
  if (!view || !confirmed) co_return;
  // The state may have changed while the dialog was open.
  const bool sameUser = userId && controller->user && controller->user->id == *userId;
  if (!sameUser || !controller->canMutateWorkflow() || controller->workflowBusy ||
      !controller->uncertainActions().empty())
    co_return;
  const bool ok = co_await controller->clearWorkflow();
  if (!view) co_return;
  if (ok) {
    _host.workflowSelection().clear();
    _host.rebuild();
  } else {
    danger(view, orElse(controller->workflowActionError, kClearFailed));
  }
}

QWidget* WorkflowOperations::leave(const WorkflowItem& entry, QWidget* child) {
  return new LeaveTransition(child, workflowLeaveKey(entry), _host, _leaveSignal);
}

}  // namespace dravel
