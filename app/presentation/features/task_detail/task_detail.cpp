#include "app/presentation/features/task_detail/task_detail.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <algorithm>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "app/data/http/url_safe_token.h"
#include "app/presentation/display_values.h"
#include "app/presentation/features/inline_fields/inline_autosave_field.h"
#include "app/presentation/keyed_slot.h"
#include "app/presentation/features/paper/paper_modal.h"
#include "app/presentation/features/paper/paper_rows.h"
#include "app/presentation/features/rich_content/rich_content_view.h"
#include "app/presentation/features/task_form/subtasks_editor.h"
#include "app/presentation/features/task_form/task_date_dialog.h"
#include "app/presentation/features/task_form/task_form.h"
#include "app/presentation/features/task_form/task_recurrence_picker.h"
#include "app/presentation/features/task_form/task_schedule_dialog.h"
#include "app/presentation/features/task_detail/task_detail_hosts.h"
#include "app/presentation/features/task_menu/task_context_menu.h"
#include "app/presentation/features/task_pickers/task_assignee_picker.h"
#include "app/presentation/features/task_pickers/task_tag_picker.h"
#include "app/presentation/features/workflow/workflow_toggle.h"
#include "app/presentation/view_support.h"
#include "app/presentation/workflow_link.h"
#include "app/presentation/workspace/workspace_tab_session.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/tasks/task_recurrence_controller.h"
#include "app/state/tasks/task_schedule_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_select.h"
#include "app/ui/controls/dv_status.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/overlays/dv_dialog.h"
#include "app/ui/overlays/dv_menu.h"
#include "app/ui/overlays/dv_overlay.h"
#include "app/ui/overlays/dv_toast.h"

namespace dravel {

using Slot = KeyedSlot;

namespace {

constexpr int kDebounceMs = 600;
constexpr int kArmDelayMs = 300;
constexpr QRgb kCompleted = 0xFF2F8F5B;
constexpr auto kUncertain = "No se pudo confirmar el último cambio. Actualiza la tarea para ver su estado real.";
constexpr auto kDraftUnsaved = "No se pudo guardar el borrador de la repetición en este dispositivo.";

// An icon and a label in one colour, as narrow as they allow.
QWidget* propValue(const TaskDetailVisual& visual, const QString& label, QWidget* parent = nullptr,
                   bool opens = false) {
  auto* box = new QWidget(parent);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  row->addWidget(new DravelIcon(visual.icon, 14, visual.color, box), 0, Qt::AlignVCenter);
  auto* text = new DvLabel(label, DvTextRole::body, DvColorRole::text, box);
  text->setColor(visual.color);
  text->setMaxLines(1);
  row->addWidget(text, 0, Qt::AlignVCenter);
  // A value that opens a menu ends in a small faint chevron.
  if (opens) {
    auto* chevron = new DravelIcon(QStringLiteral("chevron-down"), 14, QColor(), box);
    dvFollowEnvironment(chevron, [chevron] { chevron->setColor(DravelPalette::of(chevron).textFaint); });
    row->addWidget(chevron, 0, Qt::AlignVCenter);
  }
  row->addStretch(1);
  return box;
}

// A read-only text: selectable, plain, muted.
QWidget* readOnlyText(const QString& text) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setWordWrap(true);
  dvFollowEnvironment(label, [label] {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, DravelPalette::of(label).textMuted);
    label->setPalette(pal);
    QFont font = label->font();
    font.setPixelSize(qRound(13.5 * DvEnvironment::of(label).scale()));
    label->setFont(font);
  });
  return label;
}

QCoro::Task<> dropResult(QCoro::Task<bool> task) { co_await std::move(task); }

QString boolKey(std::initializer_list<bool> flags) {
  QString key;
  for (bool flag : flags) key += flag ? QLatin1Char('1') : QLatin1Char('0');
  return key;
}

}  // namespace

TaskDetailVisual taskDetailStatusVisual(const DravelPalette& palette, const QString& status,
                                        const CustomStatus* customStatus) {
  TaskDetailVisual visual;
  if (status == QLatin1String("completed"))
    visual = {QStringLiteral("check-circle"), QColor::fromRgba(kCompleted)};
  else if (status == QLatin1String("in_progress"))
    visual = {QStringLiteral("rotate-cw"), palette.accent};
  else
    visual = {QStringLiteral("circle"), palette.textFaint};
  if (customStatus) {
    if (customStatus->icon && !customStatus->icon->isEmpty()) visual.icon = *customStatus->icon;
    if (!customStatus->isDefault && customStatus->color) visual.color = parseColor(customStatus->color);
  }
  return visual;
}

QString taskDetailUrgencyLabel(const std::optional<QString>& urgency) {
  if (!urgency) return QStringLiteral("Sin definir");
  if (*urgency == QLatin1String("critical")) return QStringLiteral("Crítica");
  if (*urgency == QLatin1String("high")) return QStringLiteral("Alta");
  if (*urgency == QLatin1String("medium")) return QStringLiteral("Media");
  return QStringLiteral("Baja");
}

TaskDetailVisual taskDetailUrgencyVisual(const DravelPalette& palette, const std::optional<QString>& urgency) {
  if (!urgency) return {QStringLiteral("minus"), palette.textFaint};
  if (*urgency == QLatin1String("critical")) return {QStringLiteral("alert-triangle"), QColor::fromRgba(0xFFEF4444)};
  if (*urgency == QLatin1String("high")) return {QStringLiteral("arrow-up"), QColor::fromRgba(0xFFF97316)};
  if (*urgency == QLatin1String("medium")) return {QStringLiteral("minus"), QColor::fromRgba(0xFFF59E0B)};
  if (*urgency == QLatin1String("low")) return {QStringLiteral("arrow-down"), palette.textMuted};
  return {QStringLiteral("minus"), palette.textFaint};
}

int taskContentBoxHeight(int screenHeight, bool clean) {
  if (!clean) return 150;
  return std::clamp(qRound(screenHeight * 0.55), 320, 640);
}

QString newSprintId(const std::function<QByteArray(int)>& random) {
  return QString::fromLatin1(random(12).toHex());
}

// The panel: the frame with its header actions, the error line and the rows.
class TaskDetail::Panel final : public QWidget {
 public:
  explicit Panel(TaskDetail& detail);
  void sync(const TaskItem& task);
  void followLeaving();

  TaskDetail& d;
  QStackedLayout* stack = nullptr;
  QWidget* gone = nullptr;
  PaperModal* paper = nullptr;
  InlineTaskTitle* title = nullptr;
  DvIconButton* notes = nullptr;
  Slot* edit = nullptr;
  Slot* trash = nullptr;
  Slot* expand = nullptr;
  DvIconButton* closeButton = nullptr;
  DvRowStatus* errorLine = nullptr;
  DvRowStatus* statusRowStatus = nullptr;
  DvRowStatus* dateRowStatus = nullptr;
  Slot* status = nullptr;
  Slot* urgency = nullptr;
  Slot* date = nullptr;
  Slot* recurrence = nullptr;
  TaskRecurrencePicker* recurrencePicker = nullptr;
  Slot* group = nullptr;
  Slot* sprint = nullptr;
  Slot* assigneeSlot = nullptr;
  Slot* tagSlot = nullptr;
  TaskAssigneePicker* assignees = nullptr;
  TaskTagPicker* tags = nullptr;
  Slot* blocked = nullptr;
  WorkflowToggle* workflow = nullptr;
  SubtasksEditor* subtasks = nullptr;
  Slot* blockingReason = nullptr;
  Slot* description = nullptr;
  Slot* content = nullptr;
  DvButton* contentButton = nullptr;
  Slot* rendered = nullptr;
  bool writeLocked = false;
};

namespace {

QWidget* keyed(QWidget* widget, const QString& key) {
  widget->setObjectName(key);
  return widget;
}

QString fieldKey(const QString& label) { return QStringLiteral("task-detail-field-") + label.toUpper(); }

QWidget* section(QWidget* parent) {
  auto* divider = new QWidget(parent);
  divider->setFixedHeight(28);
  divider->setObjectName(QStringLiteral("task-detail-divider"));
  return divider;
}

// A section of one text: a divider, its heading, then the autosaving field
// in a keyed wrapper, or the text read-only when there is no field.
QWidget* textSection(QWidget* heading, QWidget* field, const QString& wrapKey, const QString& readOnly) {
  auto* box = new QWidget;
  auto* col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);
  col->addWidget(section(box));
  col->addWidget(heading);
  if (field) {
    auto* wrap = new QWidget;
    wrap->setObjectName(wrapKey);
    auto* fill = new QVBoxLayout(wrap);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(field);
    col->addWidget(wrap);
  } else {
    col->addWidget(readOnlyText(readOnly));
  }
  return box;
}

}  // namespace

TaskDetail::Panel::Panel(TaskDetail& detail) : d(detail) {
  stack = new QStackedLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);

  // Not found: the card alone.
  gone = new QWidget(this);
  auto* goneBox = new QVBoxLayout(gone);
  auto* goneText = new DvLabel(QStringLiteral("Esta tarea ya no está disponible."), DvTextRole::body,
                               DvColorRole::textMuted);
  goneText->setMaxLines(0);
  auto* goneClose = new DvButton(QStringLiteral("Cerrar"), [this] { d.close(); }, DvButtonVariant::ghost,
                                 DvButtonSize::md);
  goneClose->setObjectName(QStringLiteral("task-detail-gone-close"));
  auto* card = new DvDialog(QStringLiteral("Acceso no disponible"), goneText, {goneClose}, gone);
  card->setObjectName(QStringLiteral("task-detail-gone"));
  card->setTone(DvTone::violet);
  card->setDialogWidth(420);
  goneBox->addWidget(card, 0, Qt::AlignCenter);
  stack->addWidget(gone);

  const bool editable = d._controller.canEditTask(d._task);
  title = new InlineTaskTitle(d._task.title, editable, kDebounceMs, [this](const QString& text) {
    return d.saveText(Json::object({{"title", json::toStd(text)}}));
  });
  title->setObjectName(QStringLiteral("task-detail-title"));

  std::vector<QWidget*> actions;
  const bool taskWindow = d._controller.inTaskWindow();
  notes = paperAction(QStringLiteral("message-square"),
                      taskWindow ? QStringLiteral("Abrir notas en la ventana principal")
                                 : QStringLiteral("Notas de la tarea"));
  notes->setObjectName(QStringLiteral("task-detail-notes"));
  if (taskWindow)
    notes->setOnPressed([this] { d.askMainWindow(QStringLiteral("openInMain")); });
  else if (d._presenters.showNotes)
    notes->setOnPressed([this] { d._presenters.showNotes(notes, QStringLiteral("task"), d._boundId); });
  actions.push_back(notes);
  edit = new Slot;
  trash = new Slot;
  expand = new Slot;
  actions.push_back(edit);
  actions.push_back(trash);
  actions.push_back(expand);
  closeButton = paperAction(QStringLiteral("x"), d._host.onClose ? QStringLiteral("Cerrar pestaña")
                                                                 : QStringLiteral("Cerrar"));
  closeButton->setObjectName(QStringLiteral("task-detail-close"));
  actions.push_back(closeButton);

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);

  auto* head = new QHBoxLayout;
  head->addWidget(paperSection(QStringLiteral("Detalles de la tarea")));
  head->addStretch(1);
  errorLine = new DvRowStatus;
  errorLine->setObjectName(QStringLiteral("task-detail-error"));
  errorLine->setLabel(QStringLiteral("No se pudo completar"));
  errorLine->setTone(DvTone::danger);
  errorLine->setArmDelay(kArmDelayMs);
  errorLine->setBusyLabel(QStringLiteral("Guardando"));
  head->addWidget(errorLine);
  column->addLayout(head);

  auto row = [&](const QString& label, const char* icon, QWidget* value, QWidget* trailing = nullptr) {
    auto* prop = new PaperPropRow(label, DvIconRef(icon), value, trailing);
    prop->setObjectName(fieldKey(label));
    column->addWidget(prop);
  };
  status = new Slot;
  statusRowStatus = new DvRowStatus;
  statusRowStatus->setLabel(QStringLiteral("Estado"));
  statusRowStatus->setTone(DvTone::neutral);
  statusRowStatus->setArmDelay(kArmDelayMs);
  statusRowStatus->setBusyLabel(QStringLiteral("Guardando estado"));
  statusRowStatus->setActions({DvRowStatusAction{QStringLiteral("Actualizar estado"), [this] {
                                                   startCaught(d._controller.refresh(), "task detail refresh");
                                                 }}});
  row(QStringLiteral("Estado"), "list-checks", status, statusRowStatus);
  urgency = new Slot;
  row(QStringLiteral("Urgencia"), "flame", urgency);
  date = new Slot;
  dateRowStatus = new DvRowStatus;
  dateRowStatus->setLabel(QStringLiteral("Fecha límite"));
  dateRowStatus->setTone(DvTone::warning);
  dateRowStatus->setArmDelay(kArmDelayMs);
  dateRowStatus->setBusyLabel(QStringLiteral("Guardando fecha"));
  row(QStringLiteral("Fecha límite"), "calendar", date, dateRowStatus);
  recurrence = new Slot;
  row(QStringLiteral("Repetición"), "rotate-cw", recurrence);
  group = new Slot;
  row(QStringLiteral("Grupo"), "folder", group);
  sprint = new Slot;
  row(QStringLiteral("Sprint"), "zap", sprint);
  assigneeSlot = new Slot;
  row(QStringLiteral("Responsables"), "users", assigneeSlot);
  tagSlot = new Slot;
  row(QStringLiteral("Etiquetas"), "tags", tagSlot);
  blocked = new Slot;
  row(QStringLiteral("Bloqueante"), "lock", blocked);
  // The one row without a field key.
  workflow = new WorkflowToggle(false, {});
  auto* workflowBox = new QWidget;
  auto* workflowLine = new QHBoxLayout(workflowBox);
  workflowLine->setContentsMargins(0, 0, 0, 0);
  workflowLine->addWidget(workflow);
  workflowLine->addStretch(1);
  column->addWidget(new PaperPropRow(QStringLiteral("Flujo"), DvIconRef("workflow"), workflowBox));

  blockingReason = new Slot;
  column->addWidget(blockingReason);
  column->addWidget(section(body));
  subtasks = new SubtasksEditor(d._task, d._controller);
  subtasks->setObjectName(QStringLiteral("task-detail-subtasks"));
  column->addWidget(subtasks);
  description = new Slot;
  column->addWidget(description);
  content = new Slot;
  column->addWidget(content);
  rendered = new Slot;
  column->addWidget(rendered);

  PaperModalFields fields;
  fields.fullPage = static_cast<bool>(d._host.onClose);
  fields.kind = QStringLiteral("TAREA");
  if (d._task.groupId)
    if (const TaskGroup* g = d._controller.groups.byId(*d._task.groupId)) fields.meta = g->title;
  fields.titleView = title;
  fields.actions = actions;
  fields.body = body;
  fields.maxWidth = 760;
  paper = new PaperModal(std::move(fields), this);
  stack->addWidget(paper);
}

void TaskDetail::Panel::followLeaving() {
  const bool leaveAllowed = !d.busy() && !d._contentUnpersisted;
  if (contentButton)
    contentButton->setOnPressed(d._contentUnpersisted ? DvButton::Action() : DvButton::Action([this] {
      d.toggleContent();
    }));
  if (auto* button = qobject_cast<DvIconButton*>(trash->child()))
    button->setOnPressed(leaveAllowed && !writeLocked ? DvIconButton::Action([this] {
      const TaskItem current = d.currentTask() ? *d.currentTask() : d._task;
      startCaught(trashTaskWithUndo(window(), d._controller, current), "task detail trash");
      d.close();
    })
                                                      : DvIconButton::Action());
  closeButton->setOnPressed(leaveAllowed ? [this] { d.close(); } : DvIconButton::Action());
  if (auto* button = qobject_cast<DvIconButton*>(expand->child())) {
    button->setOnPressed(leaveAllowed ? DvIconButton::Action([this] {
      const TaskItem task = d.currentTask() ? *d.currentTask() : d._task;
      auto open = d._host.onOpenInTab;
      if (d._route) d._route->dismiss();
      open(task);
    })
                                      : DvIconButton::Action());
  }
}

void TaskDetail::Panel::sync(const TaskItem& task) {
  DravelController& c = d._controller;
  const DravelPalette& palette = DravelPalette::of(this);
  const bool taskWindow = c.inTaskWindow();
  const bool pending = c.pendingTaskWrites.contains(task.id);
  const bool uncertain = c.uncertainTaskWrites.contains(task.id);
  const bool editable = c.canEditTask(task);
  const bool structure = editable && !pending && !uncertain;

  title->setValue(task.title);
  title->input()->setEnabled(editable && !uncertain);

  edit->put(editable ? boolKey({pending || uncertain}) : QString(), [&]() -> QWidget* {
    if (!editable) return nullptr;
    auto* button = paperAction(QStringLiteral("edit"), QStringLiteral("Editar tarea"));
    button->setObjectName(QStringLiteral("task-detail-edit"));
    if (!pending && !uncertain)
      button->setOnPressed([this] {
        const TaskItem current = d.currentTask() ? *d.currentTask() : d._task;
        TaskFormOptions options;
        options.task = current;
        options.openSettings = d._presenters.openSettings;
        startCaught(showTaskForm(this, d._controller, options), "task detail edit form");
      });
    return button;
  });
  const bool canTrash = c.canTrashTask(task);
  writeLocked = pending || uncertain;
  trash->put(canTrash ? QStringLiteral("1") : QString(), [&]() -> QWidget* {
    if (!canTrash) return nullptr;
    auto* button = paperAction(QStringLiteral("trash-2"), QStringLiteral("Enviar a papelera"));
    button->setObjectName(QStringLiteral("task-detail-trash"));
    return button;
  });
  const bool expandShown = d._host.onOpenInTab && !d._host.onClose;
  expand->put(expandShown ? QStringLiteral("1") : QString(), [&]() -> QWidget* {
    if (!expandShown) return nullptr;
    auto* button = paperAction(QStringLiteral("maximize"), QStringLiteral("Abrir en pestaña"));
    button->setObjectName(QStringLiteral("task-detail-expand"));
    return button;
  });
  followLeaving();

  errorLine->setMessage(c.error.value_or(QString()));

  // 1. Estado
  const CustomStatus* custom =
      task.customStatusId ? c.statuses.byId(*task.customStatusId) : nullptr;
  const TaskDetailVisual statusVisual = taskDetailStatusVisual(palette, task.status, custom);
  const QString statusLabelText = custom ? custom->name : statusLabel(task.status);
  statusRowStatus->setBusy(pending);
  statusRowStatus->setMessage(uncertain && !pending ? QString::fromUtf8(kUncertain) : QString());
  status->put(boolKey({structure}) + statusLabelText + statusVisual.icon + statusVisual.color.name(), [&] {
    if (!structure) return propValue(statusVisual, statusLabelText);
    auto* menu = new DvMenuButton([this, statusVisual, statusLabelText](QWidget* parent, DvMenuButton::Open open) {
      auto* face = new PaperBare(propValue(statusVisual, statusLabelText, nullptr, true), std::move(open), parent);
      face->setToolTip(QStringLiteral("Cambiar estado"));
      return face;
    });
    menu->setObjectName(QStringLiteral("task-detail-status-menu"));
    menu->setItems(d.statusMenuItems());
    menu->setOnSelected([this](const QString& id) { d.chooseStatus(id); });
    return static_cast<QWidget*>(menu);
  });
  if (auto* menu = qobject_cast<DvMenuButton*>(status->child())) menu->setItems(d.statusMenuItems());

  // 2. Urgencia
  const TaskDetailVisual urgencyVisual = taskDetailUrgencyVisual(palette, task.urgency);
  const QString urgencyLabel = taskDetailUrgencyLabel(task.urgency);
  urgency->put(boolKey({structure}) + task.urgency.value_or(QStringLiteral("-")) + urgencyVisual.color.name(), [&] {
    if (!structure) return propValue(urgencyVisual, urgencyLabel);
    auto* menu = new DvMenuButton([urgencyVisual, urgencyLabel](QWidget* parent, DvMenuButton::Open open) {
      auto* face = new PaperBare(propValue(urgencyVisual, urgencyLabel, nullptr, true), std::move(open), parent);
      face->setToolTip(QStringLiteral("Cambiar urgencia"));
      return face;
    });
    std::vector<DvMenuItem> items;
    for (const char* value : {"low", "medium", "high", "critical"}) {
      const QString v = QString::fromLatin1(value);
      DvMenuItem item;
      item.id = v;
      item.label = taskDetailUrgencyLabel(v);
      item.icon = taskDetailUrgencyVisual(palette, v).icon;
      items.push_back(item);
    }
    menu->setItems(items);
    menu->setOnSelected([this](const QString& id) { d.chooseUrgency(id); });
    return static_cast<QWidget*>(menu);
  });

  // 3. Fecha límite
  TaskScheduleController& schedule = *d._schedule;
  dateRowStatus->setBusy(schedule.saving() || d._dateSaving);
  dateRowStatus->setMessage(schedule.error().value_or(QString()));
  QString dateText;
  if (!task.dueDateKnown)
    dateText = QStringLiteral("Fecha no disponible");
  else if (!task.dueDate || task.dueDate->isEmpty())
    dateText = QStringLiteral("Sin fecha");
  else
    dateText = dateLabel(*task.dueDate, true);
  const bool quickDate = schedule.canEdit() && task.dueDateKnown && !schedule.saving() && !d._dateSaving &&
                         !schedule.uncertain();
  const bool scheduleOpen = schedule.canEdit() && !schedule.saving();
  date->put(dateText + boolKey({quickDate, scheduleOpen}), [&] {
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    auto* quick = new DvButton(dateText, {}, DvButtonVariant::ghost, DvButtonSize::sm);
    quick->setObjectName(QStringLiteral("task-detail-date"));
    quick->setIcon(DvIconRef("calendar"));
    if (quickDate) quick->setOnPressed([this] { startCaught(d.quickDateChange(), "task detail date"); });
    auto* plan = new DvButton(QStringLiteral("Programar fecha y hora"), {}, DvButtonVariant::ghost,
                              DvButtonSize::sm);
    plan->setObjectName(QStringLiteral("task-detail-schedule"));
    plan->setIcon(DvIconRef("clock"));
    if (scheduleOpen)
      plan->setOnPressed([this] {
        const TaskItem current = d.currentTask() ? *d.currentTask() : d._task;
        startCaught(showTaskScheduleDialog(this, d._controller, d._boundId, current.title),
                    "task detail schedule");
      });
    line->addWidget(quick);
    line->addWidget(plan);
    line->addStretch(1);
    return box;
  });

  // 4. Repetición
  TaskRecurrenceController& rec = *d._recurrence;
  if (task.recurrenceKnown) {
    recurrence->put(QStringLiteral("picker"), [this] {
      recurrencePicker = new TaskRecurrencePicker([this](std::optional<RecurrenceRule> rule) {
        startCaught(d.changeRecurrence(std::move(rule)), "task detail recurrence");
      });
      return recurrencePicker;
    });
    TaskRecurrencePickerState state;
    state.recurrence = rec.canEdit() ? rec.rule() : task.recurrence;
    state.canEdit = rec.canEdit();
    state.loading = rec.loading();
    const bool draftMark = d._recurrenceDraftUnsaved && !d._recurrenceSaving;
    state.error = rec.error() ? rec.error() : (draftMark ? std::optional(QString::fromUtf8(kDraftUnsaved)) : std::nullopt);
    state.saving = d._recurrenceSaving;
    if (draftMark)
      state.actions = {DvRowStatusAction{QStringLiteral("Reintentar guardar borrador"), [this] {
                                           startCaught(d.retryRecurrenceDraft(), "task detail recurrence retry");
                                         }}};
    state.nextAt = task.recurrenceNextAt;
    state.history = task.recurrenceHistory.value_or(std::vector<Json>());
    recurrencePicker->setState(std::move(state));
  } else {
    recurrencePicker = nullptr;
    recurrence->put(QStringLiteral("none"), [] {
      return new DvLabel(QStringLiteral("Repetición no disponible"), DvTextRole::body, DvColorRole::textMuted);
    });
  }

  // 5. Grupo and 6. Sprint
  const std::optional<QStringList> choices = c.taskSprintChoices(task);
  const TaskGroup* taskGroup = task.groupId ? c.groups.byId(*task.groupId) : nullptr;
  const Sprint* taskSprint = task.sprintId ? c.sprints.byId(*task.sprintId) : nullptr;
  const bool groupChoosable = structure && !choices;
  QString groupKey = boolKey({groupChoosable}) + task.groupId.value_or(QString());
  for (const TaskGroup& g : c.groups) groupKey += g.id + g.title + (g.archived.value_or(false) ? "a" : "");
  group->put(groupKey, [&]() -> QWidget* {
    if (!groupChoosable)
      return new DvLabel(taskGroup ? taskGroup->title : QStringLiteral("Sin grupo"), DvTextRole::body,
                         DvColorRole::text);
    auto* box = new DvCombobox;
    box->setObjectName(QStringLiteral("task-detail-group"));
    std::vector<DvMenuItem> items;
    DvMenuItem none;
    none.id = QString();
    none.label = QStringLiteral("Sin grupo");
    none.icon = QStringLiteral("folder");
    items.push_back(none);
    for (const TaskGroup& g : c.groups) {
      if (g.archived.value_or(false) && g.id != task.groupId.value_or(QString())) continue;
      DvMenuItem item;
      item.id = g.id;
      item.label = g.title;
      const QColor color = parseColor(g.color);
      item.leading = [color](QPainter& p, const QRectF& box, const DravelPalette&) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        const QPointF c = box.center();
        p.drawEllipse(QRectF(c.x() - 4, c.y() - 4, 8, 8));
      };
      items.push_back(item);
    }
    box->setItems(items);
    box->setNoneLabel(QStringLiteral("Sin grupo"));
    box->setSearchHint(QStringLiteral("Buscar grupo…"));
    box->setEmptyText(QStringLiteral("Sin grupos"));
    box->setValue(task.groupId.value_or(QString()));
    box->setOnChanged([this](const QString& value) { d.chooseGroup(value); });
    return box;
  });

  const bool sprintChoosable = structure && !(choices && choices->isEmpty());
  const bool canCreate = task.groupId && c.canEditGroup(*task.groupId);
  QString sprintKey = boolKey({sprintChoosable, canCreate}) + task.sprintId.value_or(QString()) +
                      task.groupId.value_or(QString()) + (choices ? choices->join(',') : QStringLiteral("*"));
  for (const Sprint& s : c.sprints) sprintKey += s.id + s.name;
  sprint->put(sprintKey, [&]() -> QWidget* {
    if (!sprintChoosable)
      return new DvLabel(taskSprint ? taskSprint->name : QStringLiteral("Sin sprint"), DvTextRole::body,
                         DvColorRole::text);
    auto* box = new DvCombobox;
    box->setObjectName(QStringLiteral("task-detail-sprint"));
    std::vector<DvMenuItem> items;
    DvMenuItem none;
    none.id = QString();
    none.label = QStringLiteral("Sin sprint");
    none.icon = QStringLiteral("zap");
    items.push_back(none);
    if (task.groupId) {
      for (const Sprint& s : c.sprints) {
        if (s.groupId != *task.groupId) continue;
        if (choices && !choices->contains(s.id) && s.id != task.sprintId.value_or(QString())) continue;
        DvMenuItem item;
        item.id = s.id;
        item.label = s.name;
        items.push_back(item);
      }
    }
    box->setItems(items);
    box->setNoneLabel(QStringLiteral("Sin sprint"));
    box->setSearchHint(QStringLiteral("Buscar sprint…"));
    box->setEmptyText(QStringLiteral("Sin sprints"));
    box->setValue(task.sprintId.value_or(QString()));
    box->setOnChanged([this](const QString& value) { d.chooseSprint(value); });
    if (canCreate)
      box->setOnCreate([this](const QString& text) { startCaught(d.createSprint(text), "task detail sprint"); });
    return box;
  });

  // 7. and 8.: pickers of the bound id's own, so a receipt's new id gets
  // pickers bound to it; the reports of a replaced pair are not heard.
  const QString pickerId = d._boundId;
  assignees = static_cast<TaskAssigneePicker*>(
      assigneeSlot->put(QStringLiteral("task-assignees-") + pickerId, [this, &pickerId] {
        auto* picker = new TaskAssigneePicker(d._controller, pickerId, [this, pickerId](bool dirty) {
          if (pickerId == d._boundId) d.setAssigneesDirty(dirty);
        });
        picker->setObjectName(QStringLiteral("task-assignees-") + pickerId);
        return picker;
      }));
  tags = static_cast<TaskTagPicker*>(tagSlot->put(QStringLiteral("task-tags-") + pickerId, [this, &pickerId] {
    auto* picker = new TaskTagPicker(
        d._controller, pickerId,
        [this, pickerId](bool dirty) {
          if (pickerId == d._boundId) d.setTagsDirty(dirty);
        },
        !d._assigneesDirty);
    picker->setObjectName(QStringLiteral("task-tags-") + pickerId);
    return picker;
  }));
  // The pickers lock each other.
  assignees->setAttribute(Qt::WA_TransparentForMouseEvents, d._tagsDirty);
  tags->setPickerEnabled(!d._assigneesDirty);

  // 9. Bloqueante
  const bool switchable = editable && !pending && !uncertain;
  blocked->put(boolKey({task.isBlocked, switchable}), [&] {
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    auto* toggle = new DvSwitch(task.isBlocked, switchable ? DvToggle::OnChanged([this](bool value) {
      d.setBlocked(value);
    })
                                                           : DvToggle::OnChanged());
    toggle->setObjectName(QStringLiteral("task-detail-blocked-switch"));
    line->addWidget(toggle);
    line->addStretch(1);
    return box;
  });

  // 10. Flujo: changeable only while the list may change, nothing runs on
  // it and no action awaits review.
  const WorkflowRef ref{QStringLiteral("task"), task.id};
  const bool listed = d._controller.workflowEntry(ref.type, ref.itemId).has_value();
  std::function<void()> toggleWorkflow;
  if (workflowToggleAction(d._controller, ref))
    toggleWorkflow = [this, ref] {
      startCaught(toggleWorkflowLink(QPointer<QWidget>(this), d._controller, ref), "task detail workflow");
    };
  workflow->set(listed, std::move(toggleWorkflow));

  // Sections: the blocking reason, the subtasks, the plain description.
  const QString reason = task.blockingReason.value_or(QString());
  const bool reasonShown = task.isBlocked && (editable || !reason.isEmpty());
  const bool reasonEditable = editable && !uncertain;
  blockingReason->put(reasonShown ? boolKey({reasonEditable}) + (reasonEditable ? QString() : reason) : QString(),
                      [&]() -> QWidget* {
                        if (!reasonShown) return nullptr;
                        auto* label = new DvLabel(QStringLiteral("Motivo o impacto del bloqueo"), DvTextRole::label);
                        label->setColor(QColor::fromRgba(0xFFD0443A));
                        QWidget* field = nullptr;
                        if (reasonEditable)
                          field = new InlineBlockingReason(reason, kDebounceMs, [this](const QString& text) {
                            return d.saveText(Json::object({{"blockingReason", json::toStd(text)}}));
                          });
                        return textSection(label, field, QStringLiteral("task-blocking-reason-") + task.id, reason);
                      });
  if (auto* field = blockingReason->child() ? blockingReason->child()->findChild<InlineBlockingReason*>() : nullptr)
    field->setValue(reason);

  subtasks->setTask(task);

  static const QRegularExpression markup(QStringLiteral("<[^>]+>"));
  const QString text = task.description.value_or(QString());
  const bool hasMarkup = task.description && markup.match(text).hasMatch();
  const bool descriptionShown = !hasMarkup && (editable || !text.isEmpty());
  const bool descriptionEditable = editable && !uncertain;
  description->put(
      descriptionShown ? boolKey({descriptionEditable}) + (descriptionEditable ? QString() : text) : QString(),
      [&]() -> QWidget* {
        if (!descriptionShown) return nullptr;
        QWidget* field = nullptr;
        if (descriptionEditable)
          field = new InlineTaskDescription(text, kDebounceMs, [this](const QString& value) {
            return d.saveText(Json::object({{"description", json::toStd(value)}}));
          });
        return textSection(paperSection(QStringLiteral("Descripción")), field,
                           QStringLiteral("task-description-") + task.id, text);
      });
  if (auto* field = description->child() ? description->child()->findChild<InlineTaskDescription*>() : nullptr)
    field->setValue(text);

  // 4. Content: the live editor, where one is built.
  const ContentEditorFactory& editors = d._presenters.contentEditors;
  // A task window edits content in the main window: its button asks there.
  const bool contentShown =
      editable && !pending && !uncertain && (taskWindow ? static_cast<bool>(d._presenters.taskWindowRequest)
                                                        : static_cast<bool>(editors.taskEditor));
  const bool clean = d.contentClean(task);
  const int screenHeight = editors.screenHeight ? qRound(editors.screenHeight(this))
                           : screen()           ? screen()->geometry().height()
                                                : 900;
  const int boxHeight = taskContentBoxHeight(screenHeight, clean);
  // The height stays out of the key: the open editor may hold edits, so a
  // new screen height only resizes its box.
  const QString contentKey = contentShown ? boolKey({d._contentOpen}) + task.id : QString();
  // The editor that reported edits goes with its slot (it hands them on by
  // itself), so its report must not keep the detail from being left.
  if (contentKey != content->key() && d._contentUnpersisted) d.setContentUnpersisted(false);
  content->put(contentKey, [&]() -> QWidget* {
    contentButton = nullptr;
    if (!contentShown) return nullptr;
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    col->addWidget(section(box));
    auto* line = new QHBoxLayout;
    line->addWidget(paperSection(QStringLiteral("Contenido")));
    line->addStretch(1);
    contentButton = new DvButton(taskWindow      ? QStringLiteral("Editar en la ventana principal")
                                 : d._contentOpen ? QStringLiteral("Listo")
                                                  : QStringLiteral("Editar contenido"),
                                 {},
                                 DvButtonVariant::ghost, DvButtonSize::sm);
    contentButton->setObjectName(QStringLiteral("task-detail-edit-content"));
    line->addWidget(contentButton);
    col->addLayout(line);
    if (d._contentOpen) {
      ContentEditorFields fields;
      fields.id = task.id;
      fields.onUnpersistedChanged = [this](bool value) { d.setContentUnpersisted(value); };
      fields.onOpenReference = [this](const QString& type, const QString& id) { d.openContentReference(type, id); };
      QWidget* editor = editors.taskEditor(c, fields, nullptr);
      auto* frame = new QWidget;
      frame->setObjectName(QStringLiteral("task-detail-content-box"));
      frame->setFixedHeight(boxHeight);
      auto* fill = new QVBoxLayout(frame);
      fill->setContentsMargins(0, 0, 0, 0);
      if (editor) {
        editor->setObjectName(QStringLiteral("task-content-") + task.id);
        fill->addWidget(editor);
      }
      col->addWidget(frame);
    }
    return box;
  });
  if (auto* frame = content->child()
                        ? content->child()->findChild<QWidget*>(QStringLiteral("task-detail-content-box"))
                        : nullptr)
    frame->setFixedHeight(boxHeight);
  followLeaving();

  // 5. The rendered content, unless the open editor shows it.
  const QString html = task.content && !task.content->isEmpty() ? *task.content : text;
  const bool hasRich = hasMarkup || (task.content && !task.content->isEmpty());
  const bool renderedShown = hasRich && !(d._contentOpen && clean);
  rendered->put(renderedShown ? QStringLiteral("1") : QString(), [&]() -> QWidget* {
    if (!renderedShown) return nullptr;
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(section(box));
    auto* view = new DravelRichContent(
        html, c, [this](const TaskItem& linked) { d.openLinkedTask(linked); },
        [this](const TaskDocument& document) { d.openLinkedDocument(document); });
    view->setObjectName(QStringLiteral("task-detail-rich-content"));
    view->setTextStyle(14, 1.6);
    col->addWidget(view);
    return box;
  });
  if (auto* view = rendered->child() ? rendered->child()->findChild<DravelRichContent*>() : nullptr)
    view->setHtml(html);
}

// ---- The detail ----

TaskDetail::TaskDetail(DravelController& controller, TaskItem task, TaskDetailHost host,
                       WorkspacePresenters presenters, QWidget* parent)
    : QWidget(parent),
      _controller(controller),
      _task(std::move(task)),
      _host(std::move(host)),
      _presenters(std::move(presenters)),
      _random(secureRandomSource()) {
  setObjectName(QStringLiteral("task-detail"));
  _scheduler = new SyncScheduler(this, [this] { sync(); });
  _boundId = _controller.resolveTaskId(_task.id);
  // A task created a moment ago has nothing on the server to load yet.
  const bool pendingCreate = !_controller.inTaskWindow() && _controller.isTaskCreatePending(_boundId);
  bind(!pendingCreate);
  connect(&_controller, &DravelController::changed, this, [this] {
    idChanged();
    _scheduler->schedule();
  });
  // The inline editor's box follows the screen's height.
  if (_presenters.contentEditors.followScreen)
    _presenters.contentEditors.followScreen(this, [this] { _scheduler->schedule(); });
  if (_host.guard) {
    std::weak_ptr<bool> alive = _alive;
    TaskDetail* self = this;
    _host.guard->canClose = [alive, self] { return alive.expired() || self->canLeave(); };
  }
  auto* fill = new QVBoxLayout(this);
  fill->setContentsMargins(0, 0, 0, 0);
  _panel = new Panel(*this);
  fill->addWidget(_panel);
  sync();
}

TaskDetail::~TaskDetail() {
  _alive.reset();
  if (_route && _popCheck) _route->removePopCheck(_popCheck);
  unbind();
}

void TaskDetail::bind(bool load) {
  _schedule = std::make_unique<TaskScheduleController>(_controller, _boundId);
  connect(_schedule.get(), &TaskBinding::changed, this, &TaskDetail::scheduleChanged);
  _recurrence = std::make_unique<TaskRecurrenceController>(_controller, _boundId);
  connect(_recurrence.get(), &TaskBinding::changed, this, &TaskDetail::scheduleChanged);
  if (load) {
    startCaught(dropResult(_schedule->load()), "task detail schedule load");
    startCaught(dropResult(_recurrence->load()), "task detail recurrence load");
  }
}

void TaskDetail::unbind() {
  if (_recurrence) {
    disconnect(_recurrence.get(), nullptr, this, nullptr);
    _recurrence->dispose();
    _recurrence.reset();
  }
  if (_schedule) {
    disconnect(_schedule.get(), nullptr, this, nullptr);
    _schedule->dispose();
    _schedule.reset();
  }
}

void TaskDetail::idChanged() {
  const QString id = _controller.resolveTaskId(_task.id);
  if (id == _boundId) return;
  _boundId = id;
  unbind();
  bind(true);
  // The pickers of the old id go with it; the new id's start clean.
  _assigneesDirty = false;
  _tagsDirty = false;
}

void TaskDetail::scheduleChanged() { _scheduler->schedule(); }

const TaskItem* TaskDetail::currentTask() const {
  if (!_controller.user) return nullptr;
  return _controller.tasks.byId(_controller.resolveTaskId(_task.id));
}

bool TaskDetail::busy() const {
  if (_assigneesDirty || _tagsDirty || _dateSaving || _recurrenceSaving || _schedule->saving()) return true;
  return _recurrenceDraftUnsaved && _recurrence->canEdit();
}

bool TaskDetail::canLeave(bool unpersisted) const {
  if (_assigneesDirty || _tagsDirty || _schedule->saving() || _dateSaving || _recurrenceSaving || unpersisted)
    return false;
  if (_recurrenceDraftUnsaved) return !_recurrence->canEdit();
  return true;
}

void TaskDetail::setAssigneesDirty(bool dirty) {
  if (_alive && _assigneesDirty != dirty) {
    _assigneesDirty = dirty;
    sync();
  }
}

void TaskDetail::setTagsDirty(bool dirty) {
  if (_alive && _tagsDirty != dirty) {
    _tagsDirty = dirty;
    sync();
  }
}

void TaskDetail::setContentUnpersisted(bool value) {
  if (!_alive) return;
  if (_syncing) {
    _deferredUnpersisted = value;
    return;
  }
  if (value == _contentUnpersisted) return;
  _contentUnpersisted = value;
  _panel->followLeaving();
}

void TaskDetail::attachToRoute() {
  DvRoute* route = DvOverlayStack::routeOf(this);
  if (route == _route) return;
  if (_route && _popCheck) _route->removePopCheck(_popCheck);
  _route = route;
  _popCheck = 0;
  if (!_route) return;
  std::weak_ptr<bool> alive = _alive;
  _popCheck = _route->addPopCheck(DvPopCheck{[alive, this] { return alive.expired() || canLeave(); }, {}});
}

QSize TaskDetail::sizeHint() const {
  if (!_host.onClose && parentWidget()) return parentWidget()->size();
  return QWidget::sizeHint();
}

void TaskDetail::close() {
  if (_host.onClose) {
    _host.onClose();
    return;
  }
  if (DvRoute* route = DvOverlayStack::routeOf(this)) route->dismiss();
}

void TaskDetail::sync() {
  if (!_alive) return;
  attachToRoute();
  const TaskItem* task = currentTask();
  _syncing = true;
  if (!task) {
    _panel->stack->setCurrentWidget(_panel->gone);
  } else {
    _panel->stack->setCurrentWidget(_panel->paper);
    const TaskItem copy = *task;
    _panel->sync(copy);
  }
  _syncing = false;
  if (_deferredUnpersisted) {
    const bool value = *_deferredUnpersisted;
    _deferredUnpersisted.reset();
    setContentUnpersisted(value);
  }
}

// ---- Content and links ----

bool TaskDetail::contentClean(const TaskItem& task) const {
  if (_contentOpen) return _contentClean;
  // Clean: the content gate finds nothing the live editor could not keep.
  const auto& gate = _presenters.contentEditors.inspect;
  return !gate || gate(task.content.value_or(QString())).isEmpty();
}

void TaskDetail::toggleContent() {
  if (_contentUnpersisted) return;
  if (_controller.inTaskWindow()) {
    askMainWindow(QStringLiteral("openInMain"));
    return;
  }
  if (_contentOpen) {
    _contentOpen = false;
    sync();
    return;
  }
  const TaskItem* task = currentTask();
  if (!task) return;
  const auto& fullscreen = _presenters.contentEditors.usesFullscreen;
  // Desktops edit inline; a full-screen page is for the platforms whose
  // factory asks for one, and it is theirs to build.
  if (fullscreen && fullscreen(this)) return;
  _contentClean = contentClean(*task);
  _contentOpen = true;
  sync();
}

void TaskDetail::openLinkedTask(const TaskItem& linked) {
  // A task window hands linked tasks to the main window, which opens or
  // focuses a window of their own.
  if (_controller.inTaskWindow()) {
    askMainWindow(QStringLiteral("openTaskWindow"), Json{{"targetTaskId", json::toStd(linked.id)}});
    return;
  }
  TaskDetailHost host;
  if (_host.onOpenInTab) {
    const std::weak_ptr<bool> alive = _alive;
    QPointer<TaskDetail> self = this;
    const bool inTab = static_cast<bool>(_host.onClose);
    auto openInTab = _host.onOpenInTab;
    host.onOpenInTab = [alive, self, inTab, openInTab](const TaskItem& task) {
      // The opening dialog closes only when it may be left: a choice it
      // holds only in memory keeps it open, and the tab opens behind it.
      if (!inTab && !alive.expired() && self && self->canLeave())
        if (DvRoute* route = DvOverlayStack::routeOf(self)) route->dismiss();
      openInTab(task);
    };
  }
  showTaskDetail(this, _controller, linked, std::move(host), _presenters);
}

void TaskDetail::askMainWindow(const QString& method, Json body) {
  if (!_presenters.taskWindowRequest) return;
  auto asking = [](QPointer<TaskDetail> self, DravelController& controller,
                   QCoro::Task<bool> request) -> QCoro::Task<> {
    const bool done = co_await std::move(request);
    if (done || !self) co_return;
    DvToastOptions options;
    options.tone = DvTone::danger;
    DvToast::show(self, controller.error.value_or(QStringLiteral("No se pudo guardar.")), options);
  };
  startCaught(asking(this, _controller, _presenters.taskWindowRequest(method, std::move(body))),
              "task window request");
}

void TaskDetail::openLinkedDocument(const TaskDocument& document) {
  if (!_presenters.showLinkedDocument) return;
  _presenters.showLinkedDocument(this, document, [this](const TaskItem& task) { openLinkedTask(task); });
}

void TaskDetail::openContentReference(const QString& type, const QString& id) {
  if (type == QLatin1String("task")) {
    if (const TaskItem* task = _controller.tasks.byId(id)) openLinkedTask(*task);
  } else if (type == QLatin1String("document")) {
    if (const TaskDocument* document = _controller.documents.byId(id)) openLinkedDocument(*document);
  }
}

// ---- Row operations ----

std::vector<DvMenuItem> TaskDetail::statusMenuItems() const {
  std::vector<DvMenuItem> items;
  const TaskItem* task = currentTask();
  if (!task) return items;
  const DravelPalette& palette = DravelPalette::of(this);
  auto allowed = [&](const QString& id) {
    if (!task->stateCapabilitiesEnabled) return true;
    return task->stateCapabilitiesAllowed && task->stateCapabilitiesAllowed->contains(id);
  };
  for (const char* value : {"pending", "in_progress", "completed"}) {
    const QString status = QString::fromLatin1(value);
    if (!allowed(status)) continue;
    DvMenuItem item;
    item.id = status + QLatin1Char('|');
    item.label = statusLabel(status);
    const TaskDetailVisual visual = taskDetailStatusVisual(palette, status, nullptr);
    item.icon = visual.icon;
    items.push_back(item);
  }
  for (const CustomStatus& custom : _controller.statuses) {
    if (custom.userId != task->userId || !allowed(custom.id)) continue;
    DvMenuItem item;
    item.id = custom.category + QLatin1Char('|') + custom.id;
    item.label = custom.name;
    item.icon = taskDetailStatusVisual(palette, custom.category, &custom).icon;
    items.push_back(item);
  }
  return items;
}

void TaskDetail::chooseStatus(const QString& id) {
  const TaskItem* task = currentTask();
  if (!task) return;
  const qsizetype bar = id.indexOf(QLatin1Char('|'));
  if (bar < 0) return;
  const QString status = id.left(bar);
  const QString custom = id.mid(bar + 1);
  startCaught(_controller.updateStatus(*task, status, custom.isEmpty() ? std::nullopt : std::optional(custom)),
              "task detail status");
}

QCoro::Task<bool> TaskDetail::savePatch(Json fields) {
  const TaskItem* found = currentTask();
  TaskItem task = found ? *found : _task;
  auto updating = _controller.updateTask(std::move(task), TaskPatch{std::move(fields)});
  co_return co_await std::move(updating);
}

QCoro::Task<bool> TaskDetail::saveText(Json fields) {
  auto updating = _controller.updateTaskText(_controller.resolveTaskId(_task.id), std::move(fields));
  co_return co_await std::move(updating);
}

void TaskDetail::chooseUrgency(const QString& value) {
  const TaskItem* task = currentTask();
  if (!task || task->urgency == std::optional(value)) return;
  Json fields = Json::object({{"urgency", json::toStd(value)}});
  startCaught(dropResult(savePatch(std::move(fields))), "task detail urgency");
}

void TaskDetail::chooseGroup(const QString& value) {
  const TaskItem* task = currentTask();
  if (!task || task->groupId.value_or(QString()) == value) return;
  Json fields = Json::object({{"groupId", value.isEmpty() ? Json() : Json(json::toStd(value))}});
  if (task->sprintId) fields["sprintId"] = Json();
  startCaught(dropResult(_controller.updateTask(*task, TaskPatch{std::move(fields)})), "task detail group");
}

void TaskDetail::chooseSprint(const QString& value) {
  const TaskItem* task = currentTask();
  if (!task || task->sprintId.value_or(QString()) == value) return;
  Json fields = Json::object({{"sprintId", value.isEmpty() ? Json() : Json(json::toStd(value))}});
  startCaught(dropResult(_controller.updateTask(*task, TaskPatch{std::move(fields)})), "task detail sprint");
}

void TaskDetail::setBlocked(bool blocked) {
  Json fields = Json::object({{"isBlocked", blocked}});
  if (!blocked) fields["blockingReason"] = Json();
  startCaught(dropResult(savePatch(std::move(fields))), "task detail blocked");
}

QCoro::Task<> TaskDetail::quickDateChange() {
  const std::weak_ptr<bool> alive = _alive;
  const TaskItem* task = currentTask();
  if (!task) co_return;
  auto picking = showTaskDatePicker(this, task->dueDate, _controller._clock);
  const std::optional<QString> picked = co_await std::move(picking);
  if (!picked || alive.expired()) co_return;
  _dateSaving = true;
  sync();
  TaskScheduleController* schedule = _schedule.get();
  std::exception_ptr failure;
  try {
    if (picked->isEmpty())
      co_await schedule->clearDate();
    else
      co_await schedule->setDate(*picked);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!alive.expired()) {
    _dateSaving = false;
    sync();
  }
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> TaskDetail::changeRecurrence(std::optional<RecurrenceRule> rule) {
  const std::weak_ptr<bool> alive = _alive;
  const int seq = ++_recurrenceSeq;
  _recurrenceSaving = true;
  _recurrenceDraftUnsaved = true;
  sync();
  auto enqueuing = _recurrence->enqueue(std::move(rule));
  const bool ok = co_await std::move(enqueuing);
  if (alive.expired() || _recurrenceSeq != seq) co_return;
  _recurrenceSaving = false;
  _recurrenceDraftUnsaved = !ok;
  sync();
}

QCoro::Task<> TaskDetail::retryRecurrenceDraft() {
  const std::weak_ptr<bool> alive = _alive;
  const int seq = ++_recurrenceSeq;
  _recurrenceSaving = true;
  sync();
  auto enqueuing = _recurrence->enqueue(_recurrence->rule());
  const bool ok = co_await std::move(enqueuing);
  if (alive.expired() || _recurrenceSeq != seq) co_return;
  _recurrenceSaving = false;
  _recurrenceDraftUnsaved = !ok;
  sync();
}

QCoro::Task<> TaskDetail::createSprint(QString name) {
  const std::weak_ptr<bool> alive = _alive;
  const TaskItem* found = currentTask();
  const TaskItem task = found ? *found : _task;
  const QString trimmed = name.trimmed();
  if (!task.groupId || trimmed.isEmpty()) co_return;
  const QString id = newSprintId(_random);
  auto creating = _controller.createSprint(SprintDraft{task.groupId, trimmed}, id);
  const bool ok = co_await std::move(creating);
  if (!ok || alive.expired()) co_return;
  const TaskItem* now = currentTask();
  auto updating = _controller.updateTask(now ? *now : task, TaskPatch{Json::object({{"sprintId", json::toStd(id)}})});
  co_await std::move(updating);
}

}  // namespace dravel
