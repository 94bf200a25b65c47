// The configuration dialog's tabs of status rules and of roles and people,
// and the editor of one rule map that both use.
#include <QHBoxLayout>

#include "app/presentation/features/groups/governance/group_configuration_dialog.h"
#include "app/presentation/features/groups/governance/group_configuration_edits.h"
#include "app/presentation/view_support.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_select.h"
#include "app/ui/controls/dv_surface.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_dialog.h"

namespace dravel {

namespace gc = group_config;
using governance::Column;
using governance::LabeledLine;

namespace {

constexpr int kSelectWidth = 130;
constexpr int kScopeSelectWidth = 260;

struct Flag {
  const char* key;
  const char* label;
  // Only the owner hands these out.
  bool lifecycle;
};
constexpr Flag kFlags[] = {
    {"viewOwnTasksOnly", "Ver solo sus tareas", false},
    {"editOwnTasksOnly", "Editar solo sus tareas", false},
    {"manageWorkflowSuggestions", "Organizar flujos sugeridos", false},
    {"manageTaskTrash", "Papelera y restauración", true},
    {"permanentlyDeleteTasks", "Eliminar tareas definitivamente", true},
    {"createTasks", "Crear tareas (se asignan a quien las crea si ve o edita solo las suyas)", false},
};

struct Category {
  const char* id;
  const char* label;
};
constexpr Category kCategories[] = {
    {"pending", "Pendiente"}, {"in_progress", "En progreso"}, {"completed", "Completada"}};

std::vector<DvMenuItem> choices(std::initializer_list<std::pair<const char*, const char*>> entries) {
  std::vector<DvMenuItem> items;
  for (const auto& [id, label] : entries) {
    DvMenuItem item;
    item.id = QString::fromUtf8(id);
    item.label = QString::fromUtf8(label);
    items.push_back(std::move(item));
  }
  return items;
}

const std::vector<DvMenuItem>& accessChoices() {
  static const auto items = choices({{"", "Heredar"},
                                     {"viewer", "Ver"},
                                     {"commenter", "Comentar"},
                                     {"editor", "Editar"},
                                     {"admin", "Administrar"}});
  return items;
}
const std::vector<DvMenuItem>& flagChoices() {
  static const auto items = choices({{"", "Heredar"}, {"true", "Sí"}, {"false", "No"}});
  return items;
}
const std::vector<DvMenuItem>& sprintChoices() {
  static const auto items =
      choices({{"", "Heredar"}, {"all", "Todos los sprints"}, {"selected", "Seleccionados"}});
  return items;
}
const std::vector<DvMenuItem>& stateChoices() {
  static const auto items = choices({{"", "Heredar"}, {"true", "Permitir"}, {"false", "Bloquear"}});
  return items;
}

QString statusName(const Json& status) {
  const QString name = gc::textAt(status, "name");
  return name.isEmpty() ? gc::textAt(status, "id") : name;
}

DvSelect* newSelect(const QString& key, const std::vector<DvMenuItem>& items, int width) {
  auto* select = new DvSelect;
  select->setObjectName(key);
  select->setItems(items);
  select->setFixedWidth(DvTokens::ipx(select, width));
  return select;
}

// A heading and a control at its end.
QWidget* headingRow(const QString& text, QWidget* control) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* label = new DvLabel(text, DvTextRole::label, DvColorRole::text);
  label->setWeight(600);
  layout->addWidget(label, 1, Qt::AlignVCenter);
  if (control) layout->addWidget(control, 0, Qt::AlignVCenter);
  return row;
}

}  // namespace

// ---- The status rules ----

QWidget* GroupConfigDialog::_stateSelect(const QString& stateKey, const QString& label) {
  const QString key = QStringLiteral("state-rule-") + _stateScope + u'-' + stateKey;
  auto* line = _widgets.take<LabeledLine>(QStringLiteral("line:") + key, [&] {
    return new LabeledLine(label, newSelect(key, stateChoices(), kSelectWidth));
  });
  line->setLabel(label);
  auto* select = static_cast<DvSelect*>(line->control());
  const QString scope = _stateScope;
  select->setValue(gc::stateChoice(gc::rulesOfScope(_config, scope), stateKey));
  select->setEnabledFlag(!_saving);
  select->setOnChanged([this, scope, stateKey](const QString& choice) {
    _edit(gc::withScopeRules(_config, scope,
                             gc::chooseState(gc::rulesOfScope(_config, scope), stateKey, choice)));
  });
  return line;
}

QWidget* GroupConfigDialog::_statesTab() {
  auto* tab = _widgets.take<Column>(QStringLiteral("tab-states"), [] { return new Column(10); });
  std::vector<QWidget*> rows;
  auto* restrict = _widgets.take<governance::SwitchRow>(QStringLiteral("config-status-row"), [] {
    auto* made = new governance::SwitchRow(
        QStringLiteral("Restringir estados"),
        QStringLiteral("Propietario y administradores sin restricciones pueden usar todos los estados."));
    made->toggle()->setObjectName(QStringLiteral("config-status"));
    return made;
  });
  const bool enabled = json::onlyTrue(_config, "statusEnabled");
  restrict->toggle()->setValue(enabled);
  restrict->toggle()->setOnChanged(_saving ? DvToggle::OnChanged() : [this](bool on) {
    Json config = _config;
    config["statusEnabled"] = on;
    _edit(std::move(config));
  });
  rows.push_back(restrict);
  if (!enabled) {
    tab->setChildren(rows);
    return tab;
  }

  const QString mode = gc::statusModeOf(_config);
  auto* modes = _widgets.take<DvSegmented>(QStringLiteral("state-mode"), [] {
    return new DvSegmented({{QString::fromLatin1(gc::kTargets), QStringLiteral("Destinos"), {}},
                            {QString::fromLatin1(gc::kTransitions), QStringLiteral("Transiciones"), {}}},
                           QString::fromLatin1(gc::kTargets), {});
  });
  modes->setValue(mode);
  modes->setOnChanged(_saving ? DvSegmented::OnChanged() : [this](const QString& chosen) {
    startCaught(_changeStatusMode(chosen), "status mode change");
  });
  rows.push_back(modes);

  const auto scopes = gc::ruleScopes(_config, _users(), _ownerId());
  _stateScope = gc::effectiveScope(scopes, _stateScope);
  auto* scopeLine = _widgets.take<LabeledLine>(QStringLiteral("line:state-scope"), [] {
    return new LabeledLine(QStringLiteral("Configurar reglas de"),
                           newSelect(QStringLiteral("state-scope"), {}, kScopeSelectWidth));
  });
  auto* scopeSelect = static_cast<DvSelect*>(scopeLine->control());
  std::vector<DvMenuItem> scopeItems;
  for (const auto& scope : scopes) {
    DvMenuItem item;
    item.id = scope.id;
    item.label = scope.label;
    scopeItems.push_back(std::move(item));
  }
  scopeSelect->setItems(std::move(scopeItems));
  scopeSelect->setValue(_stateScope);
  scopeSelect->setEnabledFlag(!_saving);
  scopeSelect->setOnChanged([this](const QString& scope) {
    _stateScope = scope;
    _scheduler->schedule();
  });
  rows.push_back(scopeLine);
  rows.push_back(
      _label(QStringLiteral("state-caption"),
             QStringLiteral("Heredar consulta la siguiente regla. Si ninguna permite un cambio, se "
                            "bloquea. «Nueva tarea» controla el estado inicial."),
             int(DvTextRole::caption), int(DvColorRole::textMuted)));

  const Json statuses = _statuses();
  if (statuses.empty()) {
    rows.push_back(_label(QStringLiteral("state-empty"), QStringLiteral("No hay estados para configurar."),
                          int(DvTextRole::small), int(DvColorRole::textMuted)));
  } else if (mode == QLatin1String(gc::kTargets)) {
    for (const Category& category : kCategories) {
      std::vector<const Json*> members;
      for (const Json& status : statuses)
        if (status.value("category", Json()) == category.id) members.push_back(&status);
      if (members.empty()) continue;
      auto* heading = static_cast<DvLabel*>(
          _label(QStringLiteral("state-heading-") + QString::fromLatin1(category.id),
                 QString::fromUtf8(category.label), int(DvTextRole::label), int(DvColorRole::text)));
      heading->setWeight(600);
      rows.push_back(heading);
      for (const Json* status : members)
        rows.push_back(_stateSelect(gc::textAt(*status, "id"), statusName(*status)));
    }
  } else {
    Json leaving = Json::array({{{"id", gc::kNewTaskState}, {"name", "Nueva tarea"}}});
    for (const Json& status : statuses) leaving.push_back(status);
    for (const Json& from : leaving) {
      const QString fromId = gc::textAt(from, "id");
      const QString title = QStringLiteral("Desde ") + statusName(from);
      auto* card = _widgets.take<DvExpansion>(QStringLiteral("state-from-") + fromId,
                                              [&] { return new DvExpansion(title, new Column(8)); });
      card->setTitle(title);
      std::vector<QWidget*> lines;
      for (const Json& to : statuses)
        lines.push_back(
            _stateSelect(fromId + u'>' + gc::textAt(to, "id"), QStringLiteral("→ ") + statusName(to)));
      static_cast<Column*>(card->body())->setChildren(lines);
      rows.push_back(card);
    }
  }
  tab->setChildren(rows);
  return tab;
}

QCoro::Task<> GroupConfigDialog::_changeStatusMode(QString mode) {
  if (gc::statusModeOf(_config) == mode) co_return;
  QPointer<GroupConfigDialog> self(this);
  auto asking =
      showDvConfirm(this, QStringLiteral("Cambiar tipo de regla"),
                    QStringLiteral("Cambiar de modo vacía las reglas de estados anteriores. ¿Continuar?"),
                    QStringLiteral("Cambiar"));
  const bool confirmed = co_await std::move(asking);
  if (!self) co_return;
  if (confirmed)
    _edit(gc::withStatusMode(_config, mode));
  else
    _scheduler->schedule();  // the control shows the mode in force again
}

// ---- The rule editor ----

QWidget* GroupConfigDialog::_ruleFields(const QString& prefix, const RulesReader& read,
                                        const RulesWriter& write) {
  auto* fields = _widgets.take<Column>(QStringLiteral("rules-") + prefix, [] { return new Column(8); });
  const Json rules = read();
  std::vector<QWidget*> lines;
  using Apply = std::function<Json(const Json&, const QString&)>;
  const auto line = [&](const QString& name, const QString& label, const std::vector<DvMenuItem>& items,
                        const QString& value, bool enabled, Apply apply) {
    const QString key = QStringLiteral("rule-") + prefix + u'-' + name;
    auto* row = _widgets.take<LabeledLine>(QStringLiteral("line:") + key, [&] {
      return new LabeledLine(label, newSelect(key, items, kSelectWidth));
    });
    auto* select = static_cast<DvSelect*>(row->control());
    select->setValue(value);
    select->setEnabledFlag(enabled && !_saving);
    select->setOnChanged(
        [read, write, apply = std::move(apply)](const QString& choice) { write(apply(read(), choice)); });
    lines.push_back(row);
  };
  line(QStringLiteral("role"), QStringLiteral("Acceso"), accessChoices(), gc::accessChoice(rules), true,
       &gc::chooseAccess);
  for (const Flag& flag : kFlags) {
    const char* key = flag.key;
    line(QString::fromLatin1(key), QString::fromUtf8(flag.label), flagChoices(), gc::flagChoice(rules, key),
         !flag.lifecycle || _canDelegate(),
         [key](const Json& current, const QString& choice) { return gc::chooseFlag(current, key, choice); });
  }
  const QString sprintMode = gc::sprintChoice(rules);
  line(QStringLiteral("sprintScope"), QStringLiteral("Sprints (si ve o edita solo sus tareas)"),
       sprintChoices(), sprintMode, true, &gc::chooseSprintMode);
  if (sprintMode == u"selected") {
    auto* chips =
        _widgets.take<governance::ChipRow>(QStringLiteral("rule-") + prefix + QStringLiteral("-sprints"),
                                           [] { return new governance::ChipRow(6); });
    const Json sprints = _groupSprints();
    std::vector<QWidget*> shown;
    if (sprints.empty()) {
      shown.push_back(_label(QStringLiteral("rule-") + prefix + QStringLiteral("-no-sprints"),
                             QStringLiteral("Este grupo aún no tiene sprints."), int(DvTextRole::caption),
                             int(DvColorRole::textMuted)));
    } else {
      const QStringList chosen = gc::chosenSprints(rules);
      for (const Json& sprint : sprints) {
        const QString id = gc::textAt(sprint, "id");
        const QString name = gc::textAt(sprint, "name");
        auto* chip = _widgets.take<DvChip>(QStringLiteral("rule-") + prefix + QStringLiteral("-sprint-") + id,
                                           [&] { return new DvChip(name); });
        chip->setLabel(name);
        chip->setTone(DvTone::violet);
        chip->setSelected(chosen.contains(id));
        chip->setOnTap(_saving ? DvPressable::Action()
                               : [read, write, id] { write(gc::toggleSprint(read(), id)); });
        shown.push_back(chip);
      }
    }
    chips->setChildren(shown);
    lines.push_back(chips);
  }
  fields->setChildren(lines);
  return fields;
}

// ---- Roles and people ----

QWidget* GroupConfigDialog::_rolesTab() {
  auto* tab = _widgets.take<Column>(QStringLiteral("tab-roles"), [] { return new Column(10); });
  std::vector<QWidget*> rows;

  auto* defaults = _widgets.take<DvExpansion>(QStringLiteral("roles-defaults"), [] {
    auto* card = new DvExpansion(QStringLiteral("Configuración predeterminada"), new Column(8));
    card->setSubtitle(
        QStringLiteral("Excepción individual, primer rol con regla explícita, predeterminado."));
    return card;
  });
  static_cast<Column*>(defaults->body())
      ->setChildren({_ruleFields(
          QString::fromLatin1(gc::kDefaultsScope),
          [this] { return gc::deepMap(_config.value("defaults", Json())); },
          [this](const Json& rules) {
            Json config = _config;
            config["defaults"] = rules;
            _edit(std::move(config));
          })});
  rows.push_back(defaults);

  auto* rolesHeading = _widgets.take<QWidget>(QStringLiteral("roles-heading"), [] {
    auto* add = new DvButton(QStringLiteral("Crear rol"), {}, DvButtonVariant::secondary, DvButtonSize::sm);
    add->setObjectName(QStringLiteral("role-add"));
    add->setIcon(QStringLiteral("plus"));
    return headingRow(QStringLiteral("Roles en orden de prioridad"), add);
  });
  rolesHeading->findChild<DvButton*>(QStringLiteral("role-add"))
      ->setOnPressed(_saving ? DvPressable::Action()
                             : [this] { _setRoles(gc::withNewRole(_roles(), _micros())); });
  rows.push_back(rolesHeading);

  const Json roles = _roles();
  if (roles.empty())
    rows.push_back(_label(
        QStringLiteral("roles-empty"),
        QStringLiteral("No hay roles personalizados. Puedes comenzar con los permisos de cada persona."),
        int(DvTextRole::small), int(DvColorRole::textMuted)));
  for (std::size_t i = 0; i < roles.size(); ++i)
    rows.push_back(_roleCard(static_cast<int>(i), roles[i], static_cast<int>(roles.size())));

  rows.push_back(_widgets.take<QWidget>(QStringLiteral("people-heading"), [] {
    return headingRow(QStringLiteral("Personas y excepciones"), nullptr);
  }));
  rows.push_back(
      _label(QStringLiteral("people-caption"),
             QStringLiteral("Los roles se combinan según el orden de arriba. Solo el propietario delega "
                            "papelera/restauración y borrado definitivo."),
             int(DvTextRole::caption), int(DvColorRole::textMuted)));
  const QString owner = _ownerId();
  std::vector<QWidget*> people;
  for (const Json& person : _users())
    if (gc::textAt(person, "id") != owner) people.push_back(_personCard(person));
  if (people.empty())
    rows.push_back(_label(QStringLiteral("people-empty"),
                          QStringLiteral("Aún no hay otras personas en este grupo."), int(DvTextRole::small),
                          int(DvColorRole::textMuted)));
  rows.insert(rows.end(), people.begin(), people.end());
  tab->setChildren(rows);
  return tab;
}

QWidget* GroupConfigDialog::_roleCard(int index, const Json& role, int count) {
  const QString id = gc::textAt(role, "id");
  const QString name = gc::textAt(role, "name");
  auto* card = _widgets.take<DvExpansion>(QStringLiteral("role-card-") + id,
                                          [&] { return new DvExpansion(name, new Column(10)); });
  card->setTitle(name);
  card->setTrailingText(QString::number(index + 1));

  auto* field = _widgets.take<DvTextField>(QStringLiteral("role-name-") + id, [&] {
    auto* made = new DvTextField;
    made->setHint(QStringLiteral("Nombre del rol"));
    made->setInputLimits({.maxLength = gc::kRoleNameMax});
    made->setText(name);
    return made;
  });
  field->setEnabled(!_saving);
  // Stored at once, without a redraw, so typing is never interrupted.
  field->setOnChanged([this, id](const QString& text) {
    Json roles = _roles();
    for (Json& entry : roles)
      if (gc::textAt(entry, "id") == id) entry["name"] = json::toStd(text);
    _config = gc::withRoles(_config, std::move(roles));
  });

  auto* actions = _widgets.take<QWidget>(QStringLiteral("role-actions-") + id, [&] {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto button = [&](const char* icon, const char* tooltip, const QString& key) {
      auto* made = new DvIconButton(QString::fromLatin1(icon), {}, QString::fromUtf8(tooltip));
      made->setObjectName(key);
      layout->addWidget(made);
      return made;
    };
    button("arrow-up", "Subir rol", QStringLiteral("role-up-") + id);
    button("arrow-down", "Bajar rol", QStringLiteral("role-down-") + id);
    layout->addStretch(1);
    button("trash-2", "Eliminar rol", QStringLiteral("role-delete-") + id)->setTone(DvTone::danger);
    return row;
  });
  const auto move = [this, id](int step) {
    const Json current = _roles();
    for (std::size_t i = 0; i < current.size(); ++i) {
      if (gc::textAt(current[i], "id") != id) continue;
      if (auto moved = gc::movedRoles(current, static_cast<int>(i), static_cast<int>(i) + step))
        _setRoles(std::move(*moved));
      return;
    }
  };
  actions->findChild<DvIconButton*>(QStringLiteral("role-up-") + id)
      ->setOnPressed(_saving || index == 0 ? DvPressable::Action() : [move] { move(-1); });
  actions->findChild<DvIconButton*>(QStringLiteral("role-down-") + id)
      ->setOnPressed(_saving || index == count - 1 ? DvPressable::Action() : [move] { move(1); });
  actions->findChild<DvIconButton*>(QStringLiteral("role-delete-") + id)
      ->setOnPressed(_saving ? DvPressable::Action()
                             : [this, role] { startCaught(_deleteRole(role), "role deletion"); });

  const auto read = [this, id] {
    for (const Json& entry : _roles())
      if (gc::textAt(entry, "id") == id) return gc::deepMap(entry.value("rules", Json()));
    return Json(Json::object());
  };
  const auto write = [this, id](const Json& rules) {
    Json roles = _roles();
    for (Json& entry : roles)
      if (gc::textAt(entry, "id") == id) entry["rules"] = rules;
    _setRoles(std::move(roles));
  };
  static_cast<Column*>(card->body())->setChildren({field, actions, _ruleFields(id, read, write)});
  return card;
}

QCoro::Task<> GroupConfigDialog::_deleteRole(Json role) {
  QPointer<GroupConfigDialog> self(this);
  DvConfirmOptions options;
  options.destructive = true;
  auto asking = showDvConfirm(this, QStringLiteral("Eliminar rol"),
                              QStringLiteral("¿Eliminar el rol «") + gc::textAt(role, "name") +
                                  QStringLiteral("»? Sus personas heredarán las reglas restantes."),
                              QStringLiteral("Eliminar"), options);
  const bool confirmed = co_await std::move(asking);
  if (!self || !confirmed) co_return;
  _edit(gc::withoutRole(_config, gc::textAt(role, "id")));
}

QWidget* GroupConfigDialog::_personCard(const Json& person) {
  const QString id = gc::textAt(person, "id");
  const QString key = QStringLiteral("person-") + id;
  auto* card = _widgets.take<governance::LinesCard>(key, [&] {
    auto* made = new governance::LinesCard(new Column(10), 2);
    made->line(1)->setObjectName(key + QStringLiteral("-scope"));
    made->line(1)->setMaxLines(0);
    return made;
  });
  card->setTitle(gc::personName(person));
  card->line(0)->setText(gc::textAt(person, "email") + QStringLiteral(" · ") + gc::accessLabel(_config, id));
  card->line(1)->setText(
      gc::scopeSummary(_response.value_or(Json()), _config, id, _statuses(), _groupSprints()));

  std::vector<QWidget*> body;
  const Json roles = _roles();
  if (!roles.empty()) {
    const QStringList held = gc::roleIdsOf(_config, id);
    auto* chips = _widgets.take<governance::ChipRow>(key + QStringLiteral("-roles"),
                                                     [] { return new governance::ChipRow(6); });
    std::vector<QWidget*> shown;
    for (const Json& role : roles) {
      const QString roleId = gc::textAt(role, "id");
      const QString name = gc::textAt(role, "name");
      auto* chip =
          _widgets.take<DvChip>(key + QStringLiteral("-role-") + roleId, [&] { return new DvChip(name); });
      chip->setLabel(name);
      chip->setTone(DvTone::violet);
      chip->setSelected(held.contains(roleId));
      chip->setOnTap(_saving ? DvPressable::Action() : [this, id, roleId] {
        QStringList next = gc::roleIdsOf(_config, id);
        if (!next.removeAll(roleId)) next << roleId;
        _updateMember(id, Json{{"roleIds", json::stringList(next)}});
      });
      shown.push_back(chip);
    }
    chips->setChildren(shown);
    body.push_back(chips);
  }
  body.push_back(_ruleFields(
      QStringLiteral("user-") + id,
      [this, id] {
        const auto member = gc::memberOf(_config, id);
        return member ? gc::deepMap(member->value("overrides", Json())) : Json(Json::object());
      },
      [this, id](const Json& rules) {
        _updateMember(id, Json{{"overrides", rules}});
      }));
  static_cast<Column*>(card->body())->setChildren(body);
  return card;
}

}  // namespace dravel
