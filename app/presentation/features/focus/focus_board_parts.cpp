// The focus board's cards, status picker, selection bar and toolbar.
#include <QHBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QScrollArea>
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
#include "app/presentation/features/canvas/group_menu/canvas_group_menu.h"
#include "app/ui/controls/dv_animated_list.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_flow_layout.h"
#include "app/ui/drag/dv_drag_manager.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_tokens.h"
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
      // The task's row as it is now: a card retitled in place keeps its picker.
      const TaskItem* live = _host.controller().tasks.byId(captured.id);
      const TaskItem current = live ? *live : captured;
      const FocusPickerItems picker = focusStatusPickerItems(_host.controller(), DravelPalette::of(this), current);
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
      }(guard, _host.controller(), current, picker.items, options), "change a task's status");
    });
  }
  return button;
}

QWidget* FocusBoard::_card(const TaskItem& task) {
  // Built under the board, so it takes the board's theme; its column takes it in.
  auto* card = new FocusCard(_host.controller(), task, _cardOptions(task), this);
  DvReorderKey::set(card, QStringLiteral("focus-card-") + task.id);
  return card;
}

FocusCardOptions FocusBoard::_cardOptions(const TaskItem& task) {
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
  return options;
}

QWidget* FocusBoard::_selectionBar(const TaskGroup& group) {
  DravelController& controller = _host.controller();
  const WorkspaceViewFields& fields = _host.fields();
  auto* bar = new QWidget;
  bar->setObjectName(QStringLiteral("focus-selection-bar"));
  bar->setAttribute(Qt::WA_StyledBackground);
  const DravelPalette& palette = DravelPalette::of(this);
  bar->setStyleSheet(
      QStringLiteral("#focus-selection-bar{background:%1;border:1px solid %2;border-radius:%3px;}")
          .arg(palette.surfaceAlt.name(), palette.border.name())
          .arg(DvTokens::ipx(this, DvTokens::rMd)));
  auto* line = new QHBoxLayout(bar);
  line->setContentsMargins(DvTokens::ipx(this, 12), DvTokens::ipx(this, 6), DvTokens::ipx(this, 8),
                           DvTokens::ipx(this, 6));
  line->setSpacing(DvTokens::ipx(this, 8));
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
  none.icon = QStringLiteral("x-circle");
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
  const FocusToolbarForm form = focusToolbarForm(_windowWidth, sidebarShown());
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
  auto* column = new QVBoxLayout(bar);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(DvTokens::ipx(this, 8));
  auto* searchRow = new QHBoxLayout;
  searchRow->setSpacing(DvTokens::ipx(this, 8));
  auto* filters = new QWidget;
  filters->setObjectName(QStringLiteral("focus-filters"));
  if (form == FocusToolbarForm::narrow) {
    auto* line = new QHBoxLayout(filters);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(DvTokens::ipx(this, 6));
    for (QWidget* filter : _filters(group)) line->addWidget(filter);
    line->addStretch(1);
    auto* scroller = new QScrollArea;
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->viewport()->setAutoFillBackground(false);
    scroller->setWidget(filters);
    filters->setAutoFillBackground(false);
    // Measured again once the row stands in its window and when the scale changes.
    dvFollowEnvironment(scroller,
                        [scroller, filters] { scroller->setFixedHeight(filters->sizeHint().height()); });
    dvPanScrollArea(scroller, Qt::Horizontal);
    column->addWidget(scroller);
    searchRow->addWidget(_search, 1);
    searchRow->addWidget(layoutSwitch);
    column->addLayout(searchRow);
  } else if (form == FocusToolbarForm::compact) {
    auto* flow = new DvFlowLayout(filters, DvTokens::ipx(this, 8));
    flow->setContentsMargins(0, 0, 0, 0);
    for (QWidget* filter : _filters(group)) flow->addWidget(filter);
    searchRow->addWidget(_search, 1);
    searchRow->addWidget(layoutSwitch);
    column->addLayout(searchRow);
    column->addWidget(filters);
  } else {
    auto* flow = new DvFlowLayout(filters, DvTokens::ipx(this, 8));
    flow->setContentsMargins(0, 0, 0, 0);
    _search->setFixedWidth(DvTokens::ipx(this, 160));
    flow->addWidget(_search);
    for (QWidget* filter : _filters(group)) flow->addWidget(filter);
    searchRow->addWidget(filters, 1, Qt::AlignTop);
    searchRow->addWidget(layoutSwitch, 0, Qt::AlignTop);
    column->addLayout(searchRow);
  }
  if (form != FocusToolbarForm::row) _search->setMinimumWidth(0), _search->setMaximumWidth(QWIDGETSIZE_MAX);
  return bar;
}

namespace {

// The face of a filter: highlighted while active, at half opacity while disabled.
DvButton* filterButton(const QString& label, const QString& icon, bool active, DvPressable::Action onTap,
                       bool chevron, bool narrow) {
  auto* face = new DvButton(label, std::move(onTap), active ? DvButtonVariant::soft : DvButtonVariant::secondary,
                            narrow ? DvButtonSize::sm : DvButtonSize::md);
  face->setIcon(icon);
  face->setProperty("active", active);
  if (chevron) face->setProperty("chevron", true);
  if (!face->hasTapAction()) {
    auto* dim = new QGraphicsOpacityEffect(face);
    dim->setOpacity(0.5);
    face->setGraphicsEffect(dim);
  }
  return face;
}

template <typename T>
QWidget* menuChip(bool active, const QString& icon, const std::vector<std::pair<T, QString>>& choices,
                  const QString& label, std::function<void(T)> onChoice, const QString& tooltip, T current,
                  bool narrow, const QString& key) {
  std::vector<DvMenuItem> items;
  QString selected;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    DvMenuItem item;
    item.id = QString::number(i);
    item.label = choices[i].second;
    if (choices[i].first == current) selected = item.id;
    items.push_back(std::move(item));
  }
  auto* button = new DvMenuButton([label, icon, active, narrow, tooltip](QWidget* parent, DvMenuButton::Open open) -> QWidget* {
    DvButton* face = filterButton(label, icon, active, std::move(open), true, narrow);
    face->setParent(parent);
    face->setToolTip(tooltip);
    return face;
  });
  button->setObjectName(key);
  button->setItems(std::move(items));
  button->setSelected(selected);
  button->setOnSelected([choices, onChoice](const QString& id) {
    const auto index = static_cast<std::size_t>(id.toInt());
    if (index < choices.size()) onChoice(choices[index].first);
  });
  return button;
}

}  // namespace

std::vector<QWidget*> FocusBoard::_filters(const TaskGroup* group) {
  WorkspaceViewFields& fields = _host.fields();
  DravelController& controller = _host.controller();
  const bool small = narrow();
  QPointer<FocusBoard> self(this);
  std::vector<QWidget*> out;
  out.push_back(menuChip<FocusWorkflowScope>(
      fields.focusWorkflowScope != FocusWorkflowScope::all, QStringLiteral("list-checks"),
      {{FocusWorkflowScope::all, QStringLiteral("Todo el flujo")},
       {FocusWorkflowScope::included, QStringLiteral("En flujo de trabajo")},
       {FocusWorkflowScope::excluded, QStringLiteral("Fuera del flujo de trabajo")}},
      QStringLiteral("Más filtros"),
      [self](FocusWorkflowScope scope) {
        if (!self) return;
        self->_host.fields().focusWorkflowScope = scope;
        self->_host.rebuild();
      },
      QStringLiteral("Más filtros"), fields.focusWorkflowScope, small, QStringLiteral("focus-filter-workflow")));
  const int tags = static_cast<int>(fields.focusTags.size());
  auto* tagButton = filterButton(tags == 0 ? QStringLiteral("Etiquetas") : QStringLiteral("Etiquetas (%1)").arg(tags),
                                 QStringLiteral("tags"), tags > 0, group ? DvPressable::Action([self] {
                                   if (self) startCaught(self->_selectFocusOptions(false), "pick the tag filter");
                                 }) : DvPressable::Action{},
                                 false, small);
  tagButton->setObjectName(QStringLiteral("focus-filter-tags"));
  out.push_back(tagButton);
  const int people = static_cast<int>(fields.focusPeople.size());
  auto* personButton = filterButton(people == 0 ? QStringLiteral("Todas las personas") : QStringLiteral("Personas (%1)").arg(people),
                                    QStringLiteral("users"), people > 0, group ? DvPressable::Action([self] {
                                      if (self) startCaught(self->_selectFocusOptions(true), "pick the person filter");
                                    }) : DvPressable::Action{},
                                    false, small);
  personButton->setObjectName(QStringLiteral("focus-filter-people"));
  out.push_back(personButton);
  const std::vector<std::pair<FocusTaskScope, QString>> scopes{
      {FocusTaskScope::all, QStringLiteral("Todos")},
      {FocusTaskScope::mine, QStringLiteral("Para mí")},
      {FocusTaskScope::unassigned, QStringLiteral("Sin responsable")},
      {FocusTaskScope::assigned, QStringLiteral("Con responsable")}};
  QString scopeLabel;
  for (const auto& [scope, text] : scopes)
    if (scope == controller.focusScope) scopeLabel = text;
  out.push_back(menuChip<FocusTaskScope>(
      controller.focusScope != FocusTaskScope::all, QStringLiteral("user"), scopes, scopeLabel,
      [self](FocusTaskScope scope) {
        // The controller shows the scope once it is stored.
        if (self) startCaught([](DravelController& c, FocusTaskScope s) -> QCoro::Task<> {
                                co_await c.setFocusScope(s);
                              }(self->_host.controller(), scope), "save the task scope");
      },
      QStringLiteral("Alcance"), controller.focusScope, small, QStringLiteral("focus-filter-scope")));
  const std::vector<std::pair<FocusDateScope, QString>> dates{
      {FocusDateScope::all, QStringLiteral("Todas las fechas")},
      {FocusDateScope::dated, QStringLiteral("Con fecha")},
      {FocusDateScope::undated, QStringLiteral("Sin fecha")}};
  QString dateLabel;
  for (const auto& [scope, text] : dates)
    if (scope == fields.focusDateScope) dateLabel = text;
  out.push_back(menuChip<FocusDateScope>(
      fields.focusDateScope != FocusDateScope::all, QStringLiteral("calendar"), dates, dateLabel,
      [self](FocusDateScope scope) {
        if (!self) return;
        self->_host.fields().focusDateScope = scope;
        self->_host.rebuild();
      },
      QStringLiteral("Fechas"), fields.focusDateScope, small, QStringLiteral("focus-filter-date")));
  return out;
}

QWidget* FocusBoard::_settingsButton(const TaskGroup* group) {
  DravelController& controller = _host.controller();
  std::vector<DvMenuItem> items;
  const auto add = [&items](const char* id, const char* label, bool enabled = true) {
    DvMenuItem item;
    item.id = QString::fromLatin1(id);
    item.label = QString::fromUtf8(label);
    item.enabled = enabled;
    items.push_back(std::move(item));
  };
  if (group) {
    const GroupMenuServices services = _host.groupMenuServices();
    add("group", "Configuración del grupo", static_cast<bool>(services.showConfig));
    add("share", "Compartir grupo", static_cast<bool>(services.showShare));
    add("notes", "Notas del grupo", static_cast<bool>(_host.notes()));
    for (DvMenuItem& item : groupExtraItems(controller, *group, services, false)) items.push_back(std::move(item));
    if (_services.canOpenGroupForm && _services.canOpenGroupForm(*group)) {
      items.push_back(DvMenuItem::divider());
      add("title", "Editar título");
      add("description", "Editar descripción");
    }
    if (_services.canEditGroupMetadata && _services.canEditGroupMetadata(*group)) add("color", "Color");
    items.push_back(DvMenuItem::divider());
  }
  add("app", "Ajustes de la aplicación", static_cast<bool>(_services.openSettings));
  QPointer<FocusBoard> self(this);
  auto* button = new DvMenuButton([](QWidget* parent, DvMenuButton::Open open) -> QWidget* {
    return new DvIconButton(QStringLiteral("settings"), std::move(open), QStringLiteral("Configuración"), parent);
  });
  button->setObjectName(QStringLiteral("focus-settings"));
  button->setItems(std::move(items));
  const std::optional<QString> groupId = group ? std::optional<QString>(group->id) : std::nullopt;
  button->setOnSelected([self, groupId](const QString& id) {
    if (self) self->_runSettings(id, groupId);
  });
  return button;
}

void FocusBoard::_runSettings(const QString& id, const std::optional<QString>& groupId) {
  if (id == QLatin1String("app")) {
    if (_services.openSettings) _services.openSettings(this);
    return;
  }
  DravelController& controller = _host.controller();
  const TaskGroup* found = groupId ? controller.groups.byId(*groupId) : nullptr;
  // An inline group form's unsaved input keeps the group's choices idle.
  if (!found || _host.fields().inlineFormDirty) return;
  const TaskGroup group = *found;
  const GroupMenuServices services = _host.groupMenuServices();
  if (id == QLatin1String("group")) {
    if (services.showConfig) services.showConfig(this, group);
  } else if (id == QLatin1String("share")) {
    showGroupShare(this, services, group);
  } else if (id == QLatin1String("notes")) {
    if (auto notes = _host.notes()) notes(this, QStringLiteral("group"), group.id);
  } else if (id == QLatin1String("title") || id == QLatin1String("description")) {
    if (_services.editGroup) _services.editGroup(group, id == QLatin1String("description"));
  } else if (id == QLatin1String("color")) {
    _host.chooseGroupColor(group);
  } else {
    startCaught(runGroupMenu(this, controller, services, id, group), "run a group menu entry");
  }
}

}  // namespace dravel
