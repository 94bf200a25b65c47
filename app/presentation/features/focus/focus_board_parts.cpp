// The focus board's cards, status picker, selection bar and toolbar.
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "app/data/write_drafts.h"
#include "app/presentation/features/canvas/canvas_host.h"
#include "app/presentation/features/focus/focus_board.h"
#include "app/presentation/features/focus/focus_card.h"
#include "app/presentation/display_values.h"
#include "app/presentation/view_support.h"
#include "app/presentation/workspace/segment.h"
#include "app/presentation/workspace/workspace_view_fields.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/overlays/dv_menu.h"
#include "app/ui/overlays/dv_overlay.h"
#include "app/ui/overlays/dv_toast.h"

namespace dravel {

namespace {

DvLeadingPainter tinted(const QString& icon, const QColor& color) {
  return [icon, color](QPainter& painter, const QRectF& box, const DravelPalette&) {
    dvPaintIcon(painter, box, icon, 15, color);
  };
}

QString pickerId(const QString& status, const std::optional<QString>& custom) {
  return status + QLatin1Char(':') + custom.value_or(QString());
}

}  // namespace

FocusTaskVisual focusTaskStatus(const DravelController& controller, const DravelPalette& palette,
                                const TaskItem& task) {
  const CustomStatus* custom = task.customStatusId ? controller.statuses.byId(*task.customStatusId) : nullptr;
  FocusTaskVisual visual;
  visual.color = focusCategoryColor(palette, task.status);
  const QString builtInIcon = task.status == QLatin1String(kStatusCompleted)    ? QStringLiteral("check-circle")
                              : task.status == QLatin1String(kStatusInProgress) ? QStringLiteral("rotate-cw")
                                                                                : QStringLiteral("circle");
  if (!custom) {
    visual.icon = builtInIcon;
    visual.label = task.status == QLatin1String(kStatusCompleted) ? QStringLiteral("Completada")
                   : task.status == QLatin1String(kStatusInProgress) || task.status == QLatin1String("in-progress")
                       ? QStringLiteral("En progreso")
                   : task.status == QLatin1String("blocked") ? QStringLiteral("Bloqueada")
                                                            : QStringLiteral("Pendiente");
    return visual;
  }
  visual.icon = custom->icon.value_or(builtInIcon);
  if (!custom->isDefault && custom->color) visual.color = parseColor(custom->color);
  visual.label = custom->name;
  return visual;
}

FocusPickerItems focusStatusPickerItems(const DravelController& controller, const DravelPalette& palette,
                                        const TaskItem& task) {
  const TaskGroup* group = task.groupId ? controller.groups.byId(*task.groupId) : nullptr;
  const bool extended = group && focusExtended(controller, group);
  FocusPickerItems out;
  for (const char* name : {kStatusPending, kStatusInProgress, kStatusCompleted}) {
    const QString category = QString::fromLatin1(name);
    const QColor tint = focusCategoryColor(palette, category);
    const std::vector<CustomStatus> statuses =
        extended ? focusStatuses(controller, *group, category) : std::vector<CustomStatus>{};
    if (extended) {
      const QString plural = category == QLatin1String(kStatusPending)      ? QStringLiteral("Pendientes")
                             : category == QLatin1String(kStatusInProgress) ? QStringLiteral("En progreso")
                                                                             : QStringLiteral("Completadas");
      out.items.push_back(DvMenuItem::heading(plural));
    }
    const auto allowed = [&](const std::optional<QString>& custom) {
      return !task.stateCapabilitiesEnabled || task.allows(category, custom);
    };
    if (statuses.empty()) {
      DvMenuItem item;
      item.id = pickerId(category, std::nullopt);
      item.label = focusCategoryLabel(category);
      item.leading = tinted(focusCategoryIcon(category), tint);
      item.enabled = allowed(std::nullopt);
      out.items.push_back(std::move(item));
      continue;
    }
    for (const CustomStatus& status : statuses) {
      const std::optional<QString> value = status.isDefault ? std::nullopt : std::optional<QString>(status.id);
      DvMenuItem item;
      item.id = pickerId(category, value);
      item.label = status.name;
      item.leading = tinted(status.icon.value_or(focusCategoryIcon(category)),
                            status.isDefault || !status.color ? tint : parseColor(status.color));
      item.enabled = allowed(value);
      out.items.push_back(std::move(item));
    }
  }
  const CustomStatus* current = task.customStatusId ? controller.statuses.byId(*task.customStatusId) : nullptr;
  out.current = pickerId(task.status, current && !current->isDefault ? task.customStatusId : std::nullopt);
  return out;
}

QWidget* FocusBoard::_statusPicker(const TaskItem& task, QWidget* parent) {
  DravelController& controller = _host.controller();
  const DravelPalette& palette = DravelPalette::of(this);
  const FocusTaskVisual visual = focusTaskStatus(controller, palette, task);
  const bool enabled = controller.canEditTask(task) && !controller.pendingTaskWrites.contains(task.id) &&
                       !controller.guardedActionInFlight;
  auto* button = new DvIconButton(visual.icon, DvPressable::Action{}, QStringLiteral("Estado: ") + visual.label, parent);
  button->setObjectName(QStringLiteral("focus-status-") + task.id);
  button->setBoxSize(24);
  button->setIconSize(15);
  button->setIconView(new DravelIcon(visual.icon, 15, enabled ? visual.color : palette.textFaint));
  if (enabled) {
    QPointer<DvIconButton> guard(button);
    const TaskItem captured = task;
    button->setOnPressed([this, guard, captured] {
      if (!guard) return;
      const FocusPickerItems picker = focusStatusPickerItems(_host.controller(), DravelPalette::of(this), captured);
      DvMenuOptions options;
      options.selected = picker.current;
      startCaught([](QPointer<DvIconButton> anchor, DravelController& controller, TaskItem task,
                     std::vector<DvMenuItem> items, DvMenuOptions options) -> QCoro::Task<> {
        const std::optional<QString> chosen = co_await showDvMenu(anchor, std::move(items), std::move(options));
        if (!chosen || !anchor) co_return;
        const auto colon = chosen->indexOf(QLatin1Char(':'));
        const QString status = chosen->left(colon);
        const QString custom = chosen->mid(colon + 1);
        co_await controller.updateStatus(task, status, custom.isEmpty() ? std::nullopt : std::optional<QString>(custom));
      }(guard, _host.controller(), captured, picker.items, options), "change a task's status");
    });
  }
  return button;
}

QWidget* FocusBoard::_card(const TaskItem& task) {
  WorkspaceViewFields& fields = _host.fields();
  QPointer<FocusBoard> self(this);
  FocusCardOptions options;
  options.selected = fields.focusSelection.contains(task.id);
  options.sprintChosen = fields.focusSprintId.has_value();
  options.selectionActive = !fields.focusSelection.isEmpty();
  options.click = [self](const TaskItem& t, std::function<void()> onSelect) {
    if (self && self->_services.clickTask) self->_services.clickTask(t, std::move(onSelect));
  };
  options.toggle = [self](const TaskItem& t) {
    if (self) self->_toggleSelection(t);
  };
  options.menu = _host.taskMenu(task);
  options.showNotes = _host.notes();
  options.statusPicker = [self](const TaskItem& t, QWidget* parent) -> QWidget* {
    return self ? self->_statusPicker(t, parent) : nullptr;
  };
  return new FocusCard(_host.controller(), task, std::move(options));
}

QWidget* FocusBoard::_selectionBar(const TaskGroup& group) {
  DravelController& controller = _host.controller();
  const WorkspaceViewFields& fields = _host.fields();
  auto* bar = new QWidget;
  bar->setObjectName(QStringLiteral("focus-selection-bar"));
  bar->setAttribute(Qt::WA_StyledBackground);
  const DravelPalette& palette = DravelPalette::of(this);
  bar->setStyleSheet(QStringLiteral("#focus-selection-bar{background:%1;border:1px solid %2;border-radius:8px;}")
                         .arg(palette.surfaceAlt.name(), palette.border.name()));
  auto* line = new QHBoxLayout(bar);
  line->setContentsMargins(12, 6, 8, 6);
  line->setSpacing(8);
  auto* count = new DvLabel(focusSelectionCount(static_cast<int>(fields.focusSelection.size())), DvTextRole::small);
  count->setObjectName(QStringLiteral("focus-selection-count"));
  count->setWeight(QFont::Medium);
  line->addWidget(count, 1);
  std::vector<DvMenuItem> items;
  const std::vector<Sprint> sprints = controller.sprintsOf(group.id);
  for (const Sprint& sprint : sprints) {
    DvMenuItem item;
    item.id = sprint.id;
    item.label = sprint.name;
    item.icon = QStringLiteral("zap");
    item.enabled = controller._canEditSprintAccess(sprint.id);
    items.push_back(std::move(item));
  }
  if (!sprints.empty()) items.push_back(DvMenuItem::divider());
  DvMenuItem none;
  none.id = QString();
  none.label = QStringLiteral("Sin sprint");
  none.icon = QStringLiteral("circle-slash");
  items.push_back(std::move(none));
  QPointer<FocusBoard> self(this);
  auto* move = new DvMenuButton([](QWidget* parent, DvMenuButton::Open open) -> QWidget* {
    auto* face = new DvButton(QStringLiteral("Mover a sprint…"), std::move(open), DvButtonVariant::ghost,
                              DvButtonSize::sm, parent);
    face->setIcon(QStringLiteral("zap"));
    return face;
  });
  move->setObjectName(QStringLiteral("focus-move-to-sprint"));
  move->setItems(std::move(items));
  move->setOnSelected([self](const QString& id) {
    if (self) startCaught(self->_moveSelectedToSprint(id.isEmpty() ? std::nullopt : std::optional<QString>(id)),
                          "move the selection to a sprint");
  });
  line->addWidget(move);
  auto* clear = new DvButton(QStringLiteral("Limpiar"), [self] {
    if (!self) return;
    self->_host.fields().focusSelection.clear();
    self->_host.rebuild();
  }, DvButtonVariant::ghost, DvButtonSize::sm);
  clear->setObjectName(QStringLiteral("focus-selection-clear"));
  line->addWidget(clear);
  return bar;
}

QCoro::Task<> FocusBoard::_moveSelectedToSprint(std::optional<QString> target) {
  QPointer<FocusBoard> self(this);
  DravelController& controller = _host.controller();
  const QStringList ids(_host.fields().focusSelection.begin(), _host.fields().focusSelection.end());
  int moved = 0;
  int failed = 0;
  for (const QString& id : ids) {
    if (!self) co_return;
    const TaskItem* found = controller.tasks.byId(id);
    if (!found || found->sprintId == target) {
      _host.fields().focusSelection.remove(id);
      continue;
    }
    TaskPatch patch;
    patch.fields["sprintId"] = target ? Json(target->toStdString()) : Json(nullptr);
    const bool ok = co_await controller.updateTask(*found, std::move(patch));
    if (!self) co_return;
    if (ok) {
      _host.fields().focusSelection.remove(id);
      ++moved;
    } else {
      ++failed;
    }
  }
  if (!self) co_return;
  _host.rebuild();
  QString name = QStringLiteral("sin sprint");
  if (target) {
    const Sprint* sprint = controller.sprints.byId(*target);
    name = sprint ? sprint->name : QStringLiteral("el sprint");
  }
  DvToastOptions options;
  options.tone = failed > 0 ? DvTone::danger : DvTone::success;
  if (failed > 0)
    if (auto review = _host.reviewAction(); review && !controller.uncertainActions().empty()) {
      options.actionLabel = QStringLiteral("Revisar");
      options.onAction = review;
    }
  DvToast::show(this, focusMoveToast(moved, failed, name), std::move(options));
}

QWidget* FocusBoard::_toolbar(const TaskGroup* group) {
  static_cast<void>(group);
  WorkspaceViewFields& fields = _host.fields();
  QPointer<FocusBoard> self(this);
  if (!_search) {
    _search = new DvTextField(this);
    _search->setObjectName(QStringLiteral("focus-search"));
    _search->setHint(QStringLiteral("Buscar en este proyecto..."));
    _search->setPrefixIcon(QStringLiteral("search"));
    _search->setOnChanged([self](const QString& text) {
      if (!self) return;
      self->_host.fields().focusQuery = text;
      self->_host.rebuild();
    });
  }
  // A query restored with a tab's view shows in the field.
  _search->setText(fields.focusQuery);
  _searchHadFocus = _search->lineEdit() && _search->lineEdit()->hasFocus();
  const FocusToolbarForm form = focusToolbarForm(_windowWidth, wide() && !_state.sidebarCollapsed);
  auto* layoutSwitch = new Segment(form == FocusToolbarForm::narrow, focusLayoutChoices(), fields.focusLayout,
                                   [self](int index) {
                                     if (!self) return;
                                     self->_host.fields().focusLayout = index;
                                     self->_host.rebuild();
                                   });
  layoutSwitch->setObjectName(QStringLiteral("focus-layout"));
  auto* bar = new QWidget;
  bar->setObjectName(QStringLiteral("focus-toolbar"));
  bar->setProperty("form", static_cast<int>(form));
  auto* line = new QHBoxLayout(bar);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(8);
  line->addWidget(_search, 1);
  line->addWidget(layoutSwitch);
  return bar;
}

}  // namespace dravel
