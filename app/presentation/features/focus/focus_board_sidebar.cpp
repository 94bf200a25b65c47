// The focus board's side panel (beside the board from 1024 wide, in a
// drawer below), its sprint rows and menus, and the people and tag pickers.
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/presentation/features/canvas/canvas_host.h"
#include "app/presentation/features/focus/focus_board.h"
#include "app/presentation/features/focus/focus_sidebar.h"
#include "app/presentation/features/focus/focus_strip.h"
#include "app/presentation/features/task_drag/sprint_row_drop.h"
#include "app/presentation/view_support.h"
#include "app/presentation/workflow_link.h"
#include "app/presentation/workspace/workspace_view_fields.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/ai/dv_ai_signal_views.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_select.h"
#include "app/ui/controls/dv_status.h"
#include "app/ui/controls/dv_surface.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_dialog.h"
#include "app/ui/overlays/dv_menu.h"
#include "app/ui/overlays/dv_overlay.h"
#include "app/ui/overlays/dv_toast.h"

namespace dravel {

namespace {

// `scale` is a widget of the board's window.
QWidget* caption(const QWidget* scale, const QString& text, QWidget* trailing = nullptr) {
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(DvTokens::ipx(scale, 4), 0, 0, 0);
  line->setSpacing(DvTokens::ipx(scale, 6));
  auto* label = new DvLabel(text, DvTextRole::caption, DvColorRole::textFaint);
  label->setWeight(QFont::DemiBold);
  line->addWidget(label, 1);
  if (trailing) line->addWidget(trailing);
  return row;
}

// A square tile behind the panel's folder icon.
class FolderTile final : public QWidget {
 public:
  FolderTile() {
    dvFollowEnvironment(this, [this] { setFixedSize(DvTokens::ipx(this, 34), DvTokens::ipx(this, 34)); });
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const DravelPalette& palette = DravelPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette.accent;
    fill.setAlphaF(palette.isDark ? 0.2 : 0.12);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 9, 9);
    dvPaintIcon(p, QRectF(rect()), QStringLiteral("folder"), 17, palette.accent);
  }
};

}  // namespace

void FocusBoard::_closeDrawer() {
  if (_drawerView) {
    _drawerView->close();
    return;
  }
  _host.fields().focusDrawerOpen = false;
  _host.rebuild();
}

QWidget* FocusBoard::_drawer(const TaskGroup* group, const std::vector<TaskItem>& tasks) {
  const double width = focusDrawerWidth(_windowWidth);
  QWidget* panel = _sidebar(group, tasks, true);
  QPointer<FocusBoard> self(this);
  const double start = _drawerValue;
  auto* drawer = new FocusDrawer(panel, width, start, [self] {
    if (!self) return;
    self->_host.fields().focusDrawerOpen = false;
    self->_host.rebuild();
  }, this);
  return drawer;
}

QWidget* FocusBoard::_sidebar(const TaskGroup* group, const std::vector<TaskItem>& tasks, bool drawer) {
  DravelController& controller = _host.controller();
  WorkspaceViewFields& fields = _host.fields();
  QPointer<FocusBoard> self(this);
  // A row's action in the drawer closes it first.
  const auto closing = [self, drawer](std::function<void()> fn) {
    return [self, drawer, fn = std::move(fn)] {
      if (!self) return;
      if (drawer) self->_closeDrawer();
      fn();
    };
  };

  auto* list = new QWidget;
  list->setObjectName(QStringLiteral("focus-sidebar-list"));
  auto* column = new QVBoxLayout(list);
  const auto px = [this](double logical) { return DvTokens::ipx(this, logical); };
  column->setContentsMargins(px(12), px(12), px(12), px(16));
  column->setSpacing(px(4));

  // 1. The header.
  auto* header = new QWidget;
  auto* headLine = new QHBoxLayout(header);
  headLine->setContentsMargins(0, 0, 0, 0);
  headLine->setSpacing(px(10));
  headLine->addWidget(new FolderTile, 0, Qt::AlignTop);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(px(2));
  auto* title = new DvLabel(group ? group->title : QStringLiteral("Proyecto"), DvTextRole::label, DvColorRole::text);
  title->setWeight(QFont::DemiBold);
  title->setMaxLines(1);
  titles->addWidget(title);
  auto* summary = new DvLabel(focusSidebarSummary(tasks), DvTextRole::caption, DvColorRole::textFaint);
  summary->setMaxLines(2);
  summary->setObjectName(QStringLiteral("focus-sidebar-summary"));
  titles->addWidget(summary);
  headLine->addLayout(titles, 1);
  if (group && _services.stateControl)
    if (QWidget* state = _services.stateControl(QStringLiteral("group"), group->id, group->title))
      headLine->addWidget(state, 0, Qt::AlignTop);
  auto* fold = new DvIconButton(drawer ? QStringLiteral("x") : QStringLiteral("panel-left"), [self, drawer] {
    if (!self) return;
    if (drawer) {
      self->_closeDrawer();
    } else {
      self->_state.sidebarCollapsed = true;
      self->_host.rebuild();
    }
  }, drawer ? QStringLiteral("Cerrar panel") : QStringLiteral("Plegar barra lateral"));
  fold->setObjectName(QStringLiteral("focus-sidebar-fold"));
  headLine->addWidget(fold, 0, Qt::AlignTop);
  column->addWidget(header);
  column->addSpacing(px(10));

  // 2. The group picker.
  column->addWidget(_groupPicker());
  column->addSpacing(px(14));

  // 3. The group's progress.
  int done = 0;
  for (const TaskItem& task : tasks) done += task.status == QLatin1String(kStatusCompleted) ? 1 : 0;
  const int total = static_cast<int>(tasks.size());
  auto* percent = new DvLabel(focusProgressPercent(done, total), DvTextRole::caption, DvColorRole::textMuted);
  percent->setObjectName(QStringLiteral("focus-sidebar-percent"));
  column->addWidget(caption(this, QStringLiteral("Avance del proyecto"), percent));
  auto* bar = new DvProgressBar(total == 0 ? 0 : static_cast<double>(done) / total);
  bar->setColor(DravelPalette::of(this).accent);
  bar->setTrackColor(DravelPalette::of(this).surfaceHover);
  column->addSpacing(px(4));
  column->addWidget(bar);
  auto* progress = new DvLabel(QStringLiteral("%1 de %2 tareas completadas").arg(done).arg(total), DvTextRole::caption,
                               DvColorRole::textFaint);
  progress->setObjectName(QStringLiteral("focus-sidebar-progress"));
  column->addWidget(progress);
  column->addSpacing(px(12));

  // 4. The AI signals.
  auto* signalsSection = new DvAiSignalsSection(
      controller.taskSignals(),
      [&controller](const QString& id) -> std::optional<QString> {
        const TaskItem* task = controller.tasks.byId(id);
        return task ? std::optional<QString>(task->title) : std::nullopt;
      },
      [&controller](const QString& taskId, const QString& subtaskId) {
        return controller.aiSignalSubtaskTitleById(taskId, subtaskId);
      },
      [self, drawer](const QString& id) {
        if (!self) return;
        const TaskItem* found = self->_host.controller().tasks.byId(id);
        if (!found) return;
        const TaskItem task = *found;
        if (drawer) self->_closeDrawer();
        if (self->_services.clickTask) self->_services.clickTask(task, {});
      },
      true, list);
  column->addWidget(signalsSection);
  column->addSpacing(px(8));

  // 5. All tasks.
  auto* all = new FocusSideRow(QString::number(total), QStringLiteral("list"), QStringLiteral("Todas las tareas"),
                               closing([self] {
                                 self->_host.fields().focusSprintId.reset();
                                 self->_host.rebuild();
                               }),
                               !fields.focusSprintId.has_value());
  all->setObjectName(QStringLiteral("focus-all-tasks"));
  column->addWidget(all);
  column->addSpacing(px(10));

  // 6. The sprints.
  const bool canCreate = focusCanCreateSprint(controller, group);
  std::optional<TaskGroup> owner = group ? std::optional<TaskGroup>(*group) : std::nullopt;
  auto* create = new DvIconButton(QStringLiteral("plus"), canCreate ? DvPressable::Action(closing([self, owner] {
    if (owner && self->_services.sprintForm) self->_services.sprintForm(*owner, std::nullopt);
  })) : DvPressable::Action{}, QStringLiteral("Crear sprint"));
  create->setBoxSize(24);
  create->setIconSize(14);
  create->setObjectName(QStringLiteral("focus-create-sprint"));
  column->addWidget(caption(this, QStringLiteral("Sprints"), create));
  if (group) {
    const std::vector<Sprint> sprints = controller.sprintsOf(group->id);
    for (const Sprint& sprint : sprints) column->addWidget(_sprintRow(*group, sprint, sprints.size() >= 2, drawer));
  }
  column->addStretch(1);

  auto* scroll = focusScrollArea(list, Qt::ScrollBarAlwaysOff, Qt::ScrollBarAsNeeded);
  auto* surface = new DvSurface(scroll, 0);
  surface->setObjectName(drawer ? QStringLiteral("focus-drawer-surface") : QStringLiteral("focus-sidebar"));
  if (!drawer) surface->setFixedWidth(DvTokens::ipx(this, kFocusSidebarWidth));
  return surface;
}

QWidget* FocusBoard::_sprintRow(const TaskGroup& group, const Sprint& sprint, bool handles, bool drawer) {
  DravelController& controller = _host.controller();
  QPointer<FocusBoard> self(this);
  const TaskGroup owner = group;
  auto* drop = new SprintRowDrop(
      controller, sprint,
      [self, owner, sprint, handles, drawer](QWidget* parent, bool hot) -> QWidget* {
        if (!self) return nullptr;
        DravelController& c = self->_host.controller();
        QWidget* leading = handles && c._canEditSprintAccess(sprint.id) ? new SprintDragHandle(sprint) : nullptr;
        std::vector<QWidget*> trailing;
        if (self->_services.stateControl)
          if (QWidget* state = self->_services.stateControl(QStringLiteral("sprint"), sprint.id, sprint.name))
            trailing.push_back(state);
        trailing.push_back(self->_sprintMenu(owner, sprint, drawer ? std::function<void()>([self] {
          if (self) self->_closeDrawer();
        }) : std::function<void()>{}));
        const QString id = sprint.id;
        auto* row = new FocusSideRow(QString::number(focusSprintCount(c, sprint.id)), QStringLiteral("zap"),
                                     sprint.name, [self, id, drawer] {
                                       if (!self) return;
                                       if (drawer) self->_closeDrawer();
                                       self->_host.fields().focusSprintId = id;
                                       self->_host.rebuild();
                                     },
                                     self->_host.fields().focusSprintId == sprint.id, hot, leading, trailing, parent);
        row->setObjectName(QStringLiteral("focus-sprint-row-") + sprint.id);
        return row;
      },
      [self, sprint](const TaskItem&, bool updated) {
        if (!self) return;
        DvToastOptions options;
        options.tone = updated ? DvTone::success : DvTone::danger;
        const std::optional<QString> error = self->_host.controller().error;
        DvToast::show(self, updated ? QStringLiteral("Movida a ") + sprint.name
                                    : error.value_or(QStringLiteral("No se pudo mover la tarea")),
                      std::move(options));
      });
  drop->setObjectName(QStringLiteral("focus-sprint-") + sprint.id);
  drop->setFixedHeight(FocusSideRow::kHeight);
  return drop;
}

QWidget* FocusBoard::_sprintMenu(const TaskGroup& group, const Sprint& sprint, std::function<void()> before) {
  auto* button = new DvMenuButton([name = sprint.name](QWidget* parent, DvMenuButton::Open open) -> QWidget* {
    auto* face = new DvIconButton(QStringLiteral("more-vertical"), std::move(open), QStringLiteral("Opciones de ") + name,
                                  parent);
    face->setBoxSize(24);
    face->setIconSize(14);
    return face;
  });
  button->setObjectName(QStringLiteral("focus-sprint-menu-") + sprint.id);
  button->setItems(focusSprintMenuItems(_host.controller(), _host.demo(), sprint));
  QPointer<FocusBoard> self(this);
  button->setOnSelected([self, group, sprint, before](const QString& id) {
    if (!self) return;
    if (before) before();
    self->_runSprintMenu(id, group, sprint);
  });
  return button;
}

void FocusBoard::_runSprintMenu(const QString& id, const TaskGroup& group, const Sprint& sprint) {
  DravelController& controller = _host.controller();
  if (id == QLatin1String("notes")) {
    if (auto notes = _host.notes()) notes(this, QStringLiteral("sprint"), sprint.id);
  } else if (id == QLatin1String("workflow")) {
    startCaught(toggleWorkflowLink(this, controller, WorkflowRef{QStringLiteral("sprint"), sprint.id}),
                "toggle a sprint on the workflow");
  } else if (id == QLatin1String("edit")) {
    if (_services.sprintForm) _services.sprintForm(group, sprint);
  } else if (id == QLatin1String("icon")) {
    if (_services.pickSprintIcon) _services.pickSprintIcon(sprint);
  } else if (id == QLatin1String("up") || id == QLatin1String("down")) {
    const std::vector<Sprint> sprints = controller.sprintsOf(group.id);
    int index = -1;
    for (std::size_t i = 0; i < sprints.size(); ++i)
      if (sprints[i].id == sprint.id) index = static_cast<int>(i);
    const int to = index + (id == QLatin1String("up") ? -1 : 1);
    if (index < 0 || to < 0 || to >= static_cast<int>(sprints.size())) return;
    startCaught([](DravelController& c, QString groupId, int from, int target) -> QCoro::Task<> {
      co_await c.reorderSprints(std::move(groupId), from, target);
    }(controller, group.id, index, to), "reorder sprints");
  } else if (id == QLatin1String("delete")) {
    if (_services.deleteSprint) _services.deleteSprint(sprint);
  }
}

QWidget* FocusBoard::_groupPicker() {
  DravelController& controller = _host.controller();
  auto* select = new DvSelect;
  select->setObjectName(QStringLiteral("focus-group-picker"));
  select->setLabel(QStringLiteral("Grupo"));
  select->setPlaceholder(QStringLiteral("Seleccionar"));
  select->setIcon(QStringLiteral("folder"));
  select->setFullWidth(true);
  std::vector<DvMenuItem> items;
  DvMenuItem all;
  all.id = QString();
  all.label = QStringLiteral("Todos los grupos");
  items.push_back(std::move(all));
  for (const TaskGroup& group : controller.groups) {
    DvMenuItem item;
    item.id = group.id;
    item.label = group.title;
    items.push_back(std::move(item));
  }
  select->setItems(std::move(items));
  select->setValue(_host.fields().focusGroupId.value_or(QString()));
  QPointer<FocusBoard> self(this);
  select->setOnChanged([self](const QString& id) {
    if (self) self->_chooseGroup(id);
  });
  return select;
}

void FocusBoard::_chooseGroup(const QString& id) {
  WorkspaceViewFields& fields = _host.fields();
  fields.focusGroupId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
  if (!id.isEmpty() && _services.retargetFocusTab) _services.retargetFocusTab(id);
  fields.focusSprintId.reset();
  fields.focusSelection.clear();
  fields.focusPeople.clear();
  fields.focusTags.clear();
  _host.rebuild();
}

std::vector<FocusPickerOption> focusPickerOptions(const DravelController& controller, const QString& groupId,
                                                  bool people, const QSet<QString>& selected) {
  std::vector<FocusPickerOption> out;
  QSet<QString> listed;
  if (people) {
    for (const FocusAssignee& person : controller.focusAssigneeOptions(groupId)) {
      out.push_back({person.id, person.name.isEmpty() ? person.email : person.name, person.email, true});
      listed.insert(person.id);
    }
  } else {
    for (const FocusTag& tag : controller.focusTagOptions(groupId)) {
      out.push_back({tag.id, tag.name, QString(), true});
      listed.insert(tag.id);
    }
  }
  // A chosen id without an option still filters: it is listed so it can be unticked.
  QStringList missing;
  for (const QString& id : selected)
    if (!listed.contains(id)) missing << id;
  missing.sort();
  for (const QString& id : missing) out.push_back({id, QStringLiteral("No disponible"), id, false});
  return out;
}

bool focusPickerMatches(const FocusPickerOption& option, const QString& query) {
  return (option.label + QLatin1Char(' ') + option.detail).toLower().contains(query);
}

QCoro::Task<> FocusBoard::_selectFocusOptions(bool people) {
  const std::optional<QString> groupId = _host.fields().focusGroupId;
  if (!groupId) co_return;
  QPointer<FocusBoard> self(this);
  const QString group = *groupId;
  // The dialog edits the live set: the board follows every tick.
  const auto liveSet = [self, people]() -> QSet<QString>* {
    if (!self) return nullptr;
    return people ? &self->_host.fields().focusPeople : &self->_host.fields().focusTags;
  };
  auto shown = showDvDialog<bool>(this, [self, people, group, liveSet](DvCloser<bool> closer) -> QWidget* {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* search = new DvTextField;
    search->setObjectName(QStringLiteral("focus-picker-search"));
    search->setLabel(people ? QStringLiteral("Buscar nombre o correo") : QStringLiteral("Buscar etiqueta"));
    search->setPrefixIcon(QStringLiteral("search"));
    column->addWidget(search);
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("focus-picker-list"));
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    auto* scroll = focusScrollArea(list, Qt::ScrollBarAlwaysOff, Qt::ScrollBarAsNeeded);
    scroll->setMinimumHeight(120);
    scroll->setMaximumHeight(320);
    column->addWidget(scroll);
    auto query = std::make_shared<QString>();
    auto redraw = std::make_shared<std::function<void()>>();
    QPointer<QWidget> listGuard(list);
    *redraw = [self, people, group, liveSet, query, rows, listGuard, again = std::weak_ptr(redraw)] {
      if (!self || !listGuard) return;
      QSet<QString>* set = liveSet();
      if (!set) return;
      while (QLayoutItem* item = rows->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
      }
      for (const FocusPickerOption& option : focusPickerOptions(self->_host.controller(), group, people, *set)) {
        if (!focusPickerMatches(option, *query)) continue;
        const QString id = option.id;
        auto* box = new DvCheckbox(set->contains(id), [self, liveSet, id, again](bool on) {
          if (!self) return;
          if (QSet<QString>* s = liveSet()) on ? static_cast<void>(s->insert(id)) : static_cast<void>(s->remove(id));
          self->_host.rebuild();
          if (auto fn = again.lock()) (*fn)();
        });
        box->setObjectName(QStringLiteral("focus-picker-") + id);
        auto* text = new QWidget;
        auto* lines = new QVBoxLayout(text);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(0);
        auto* name = new DvLabel(option.label, DvTextRole::body, option.available ? DvColorRole::text : DvColorRole::textMuted);
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        lines->addWidget(name);
        if (!option.detail.isEmpty()) {
          auto* detail = new DvLabel(option.detail, DvTextRole::caption, DvColorRole::textFaint);
          detail->setAttribute(Qt::WA_TransparentForMouseEvents);
          lines->addWidget(detail);
        }
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->setLabelView(text);
        // Two lines with a detail; the list must not squeeze them.
        box->setMinimumHeight(option.detail.isEmpty() ? 32 : 44);
        box->setSemanticLabel(option.label);
        rows->addWidget(box);
      }
      rows->addStretch(1);
    };
    search->setOnChanged([query, redraw](const QString& text) {
      *query = text.toLower();
      (*redraw)();
    });
    (*redraw)();
    auto* clear = new DvButton(QStringLiteral("Limpiar"), [self, liveSet, redraw] {
      if (!self) return;
      if (QSet<QString>* set = liveSet()) set->clear();
      self->_host.rebuild();
      (*redraw)();
    }, DvButtonVariant::ghost);
    clear->setObjectName(QStringLiteral("focus-picker-clear"));
    auto* doneButton = new DvButton(QStringLiteral("Listo"), [closer] { closer.close(true); }, DvButtonVariant::primary);
    doneButton->setObjectName(QStringLiteral("focus-picker-done"));
    auto* card = new DvDialog(people ? QStringLiteral("Personas") : QStringLiteral("Etiquetas"), body, {clear, doneButton});
    card->setObjectName(QStringLiteral("focus-picker"));
    card->setTone(DvTone::violet);
    card->setDialogWidth(420);
    return card;
  });
  co_await std::move(shown);
}

}  // namespace dravel
