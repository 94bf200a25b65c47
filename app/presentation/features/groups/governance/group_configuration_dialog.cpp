#include "app/presentation/features/groups/governance/group_configuration_dialog.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/data/write_drafts.h"
#include "app/presentation/features/groups/governance/group_configuration_edits.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_status.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/overlays/dv_dialog.h"
#include "app/ui/overlays/dv_overlay.h"
#include "app/ui/overlays/dv_toast.h"

namespace dravel {

namespace gc = group_config;

namespace {

constexpr int kBodyMinimum = 160;
constexpr double kSpinnerSize = 22;
const auto kCredits = QStringLiteral("credits");
const auto kRoles = QStringLiteral("roles");
const auto kStates = QStringLiteral("states");
const auto kLoadFailedText = QStringLiteral("No se pudo cargar la configuración.");
const auto kSavedText = QStringLiteral("Configuración guardada");
const auto kSaveFailedText = QStringLiteral("No se pudo guardar la configuración");
const auto kDiscardTitle = QStringLiteral("¿Descartar los cambios?");
const auto kDiscardMessage =
    QStringLiteral("Lo que cambiaste en la configuración del grupo y no guardaste se perderá.");
const auto kDiscardLabel = QStringLiteral("Descartar cambios");
const auto kKeepEditing = QStringLiteral("Seguir editando");

}  // namespace

GroupConfigDialog::GroupConfigDialog(DravelController& controller, TaskGroup group, QWidget* parent)
    : QWidget(parent),
      _controller(controller),
      _group(std::move(group)),
      _creditDefaultController(new DvTextField(this)),
      _timeZoneController(new DvTextField(this)),
      _micros([] { return QDateTime::currentMSecsSinceEpoch() * 1000; }),
      _content(new governance::Column(14)),
      _cancel(new DvButton(QStringLiteral("Cancelar"), {}, DvButtonVariant::ghost)),
      _saveButton(new DvButton(QStringLiteral("Guardar"), {}, DvButtonVariant::primary)),
      _scheduler(new SyncScheduler(this, [this] { _sync(); })) {
  setObjectName(QStringLiteral("group-config-dialog"));
  _cancel->setObjectName(QStringLiteral("config-cancel"));
  _saveButton->setObjectName(QStringLiteral("config-save"));
  _creditDefaultController->setObjectName(QStringLiteral("config-credit-default"));
  _creditDefaultController->setLabel(QStringLiteral("Valor por defecto"));
  _creditDefaultController->setInputLimits({.digitsOnly = true});
  _creditDefaultController->setKeyboardType(Qt::ImhDigitsOnly);
  _timeZoneController->setObjectName(QStringLiteral("config-timezone"));
  _timeZoneController->setLabel(QStringLiteral("Zona horaria"));
  _timeZoneController->setHint(QString::fromLatin1(gc::kDefaultTimeZone));
  for (DvTextField* field : {_creditDefaultController, _timeZoneController}) field->hide();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new governance::BodyScroll(_content, kBodyMinimum));

  _policyVersion = _controller.groupPolicyVersion(_group.id);
  connect(&_controller, &DravelController::changed, this, [this] {
    _onController();
    _scheduler->schedule();
  });
  _sync();
  // After the first build, as the first turn of the event loop.
  QMetaObject::invokeMethod(
      this, [this] { startCaught(_load(), "group configuration load"); }, Qt::QueuedConnection);
}

GroupConfigDialog::~GroupConfigDialog() = default;

std::vector<QWidget*> GroupConfigDialog::actions() const { return {_cancel, _saveButton}; }

void GroupConfigDialog::syncNow() { _sync(); }

// ---- Derived values ----

Json GroupConfigDialog::_users() const { return gc::mapListAt(_response.value_or(Json()), "users"); }
Json GroupConfigDialog::_roles() const { return gc::mapListAt(_config, "roles"); }
Json GroupConfigDialog::_statuses() const { return gc::statusesOf(_response.value_or(Json())); }
Json GroupConfigDialog::_credits() const { return gc::creditsOf(_config, _response.value_or(Json())); }
QString GroupConfigDialog::_ownerId() const { return gc::textAt(_response.value_or(Json()), "ownerId"); }

Json GroupConfigDialog::_groupSprints() const {
  Json listed = gc::mapListAt(_response.value_or(Json()), "sprints");
  if (!listed.empty()) return listed;
  Json own = Json::array();
  for (const Sprint& sprint : _controller.sprintsOf(_group.id))
    own.push_back({{"id", json::toStd(sprint.id)}, {"name", json::toStd(sprint.name)}});
  return own;
}

bool GroupConfigDialog::canManage() const {
  return _response && json::onlyTrue(*_response, "canManage") && !_config.empty();
}

bool GroupConfigDialog::_canDelegate() const {
  return _response && json::onlyTrue(*_response, "canDelegateLifecycle");
}

bool GroupConfigDialog::isOwner() const {
  return _controller.user && _group.userId == _controller.user->id && !_group.sharedWithMe &&
         _controller.canEditGroupMenu(_group);
}

bool GroupConfigDialog::_subcategoriesDefault() const {
  if (_group.focusSubcategoriesEnabled) return *_group.focusSubcategoriesEnabled;
  if (_group.sharedWithMe) return false;
  return json::onlyTrue(_controller.sharedConfig, "focusSubcategoriesEnabled");
}

// ---- Edits ----

void GroupConfigDialog::_edit(Json config) {
  _config = std::move(config);
  _scheduler->schedule();
}

void GroupConfigDialog::_setRoles(Json roles) { _edit(gc::withRoles(_config, std::move(roles))); }

void GroupConfigDialog::_updateMember(const QString& userId, const Json& patch) {
  _edit(gc::withMember(_config, userId, patch));
}

// ---- Life cycle ----

QCoro::Task<> GroupConfigDialog::_load() {
  QPointer<GroupConfigDialog> self(this);
  const std::int64_t version = _controller.groupPolicyVersion(_group.id);
  auto reading = _controller.getGroupConfiguration(_group.id);
  std::optional<Json> answer = co_await std::move(reading);
  if (!self) co_return;
  _policyVersion = version;
  _loading = false;
  _loadFailed = !answer;
  _response = std::move(answer);
  _config = gc::deepMap(_response ? _response->value("config", Json()) : Json());
  if (const auto texts = gc::creditFieldTexts(_config, _response.value_or(Json()))) {
    _creditDefaultController->setText(texts->first);
    _timeZoneController->setText(texts->second);
  }
  _initialSubcategories = _subcategoriesDefault();
  _subcategories = _initialSubcategories;
  _loadedConfig = _config;
  _loadedFieldTexts = {_creditDefaultController->text(), _timeZoneController->text()};
  _scheduler->schedule();
}

bool GroupConfigDialog::hasUnsavedEdits() const {
  if (_loading || !_response) return false;
  const std::pair<QString, QString> fields{_creditDefaultController->text(), _timeZoneController->text()};
  return _config != _loadedConfig || (canManage() && fields != _loadedFieldTexts) ||
         (isOwner() && _subcategories.value_or(false) != _initialSubcategories);
}

void GroupConfigDialog::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  _guardRoute();
}

// A click beside the dialog or Escape closes it at once only while nothing
// would be lost; otherwise it asks first. "Cancelar" stays a plain close.
void GroupConfigDialog::_guardRoute() {
  if (_routeGuarded) return;
  DvRoute* route = DvOverlayStack::routeOf(this);
  if (!route) return;
  _routeGuarded = true;
  QPointer<GroupConfigDialog> self(this);
  const auto handle = route->addPopCheck(DvPopCheck{[self] { return !self || !self->hasUnsavedEdits(); },
                                                    [self] {
                                                      if (self)
                                                        startCaught(self->_askToDiscard(),
                                                                    "group configuration discard question");
                                                    }});
  Q_UNUSED(handle);
}

QCoro::Task<> GroupConfigDialog::_askToDiscard() {
  if (_askingToDiscard) co_return;
  QPointer<GroupConfigDialog> self(this);
  _askingToDiscard = true;
  DvConfirmOptions options;
  options.cancelLabel = kKeepEditing;
  options.destructive = true;
  auto asking = showDvConfirm(this, kDiscardTitle, kDiscardMessage, kDiscardLabel, options);
  const bool discard = co_await std::move(asking);
  if (!self) co_return;
  _askingToDiscard = false;
  if (!discard) co_return;
  DvRoute* route = DvOverlayStack::routeOf(this);
  if (route && !route->closed()) route->dismiss();
}

void GroupConfigDialog::_onController() {
  if (_loading || _saving || _remoteChanged) return;
  if (_controller.groupPolicyVersion(_group.id) != _policyVersion) _remoteChanged = true;
}

void GroupConfigDialog::_reload() {
  _loading = true;
  _remoteChanged = false;
  _scheduler->schedule();
  startCaught(_load(), "group configuration reload");
}

void GroupConfigDialog::_toast(const QString& message, bool failure) {
  DvToast::show(this, message, {.tone = failure ? DvTone::danger : DvTone::success});
}

QCoro::Task<> GroupConfigDialog::_save() {
  if (!_response || _saving) co_return;
  const bool manage = canManage();
  const bool kanbanChanged = isOwner() && _subcategories.value_or(false) != _initialSubcategories;
  if (!manage && !kanbanChanged) co_return;
  std::optional<Json> body;
  if (manage) {
    gc::SaveBody built =
        gc::saveBody(*_response, _config, _creditDefaultController->text(), _timeZoneController->text());
    if (!built.body) {
      _toast(built.error, true);
      co_return;
    }
    body = std::move(built.body);
  }
  QPointer<GroupConfigDialog> self(this);
  _saving = true;
  _scheduler->schedule();
  const std::optional<QString> errorBefore = _controller.error;
  bool saved = true;
  if (body) {
    auto saving = _controller.updateGroupConfiguration(_group.id, *body);
    saved = co_await std::move(saving);
    if (!self) co_return;
  }
  if (saved && kanbanChanged) {
    GroupPatch patch;
    patch.focusSubcategoriesEnabled = _subcategories.value_or(false);
    // The group as the controller now holds it, so its edit time is the current one.
    const auto* current = _controller.groups.find([this](const TaskGroup& g) { return g.id == _group.id; });
    auto updating = _controller.updateGroup(current ? *current : _group, patch);
    saved = co_await std::move(updating);
    if (!self) co_return;
  }
  _saving = false;
  if (saved) {
    _toast(kSavedText, false);
    if (_close) _close();
    co_return;
  }
  QString message = kSaveFailedText;
  const std::optional<QString> error = _controller.error;
  if (error && !error->isEmpty() && error != errorBefore) message += QStringLiteral(": ") + *error;
  _toast(message, true);
  _scheduler->schedule();
}

// ---- The frame ----

QWidget* GroupConfigDialog::_label(const QString& key, const QString& text, int role, int color) {
  auto* label = _widgets.take<DvLabel>(key, [] { return new DvLabel; });
  label->setRole(static_cast<DvTextRole>(role));
  label->setColorRole(static_cast<DvColorRole>(color));
  label->setMaxLines(0);
  label->setText(text);
  return label;
}

void GroupConfigDialog::_sync() {
  _widgets.begin();
  _creditFieldsPlaced = false;
  _content->setChildren({_frame()});
  // The fields outlive the credits tab: they keep what was typed for the save.
  if (!_creditFieldsPlaced) {
    for (DvTextField* field : {_creditDefaultController, _timeZoneController}) {
      field->hide();
      if (field->parentWidget() != this) field->setParent(this);
    }
  }
  _widgets.end();
  _syncActions();
}

void GroupConfigDialog::_syncActions() {
  const bool editor = canManage() || isOwner();
  _cancel->setLabel(editor ? QStringLiteral("Cancelar") : QStringLiteral("Cerrar"));
  _cancel->setOnPressed(_saving ? DvPressable::Action() : [this] {
    if (_close) _close();
  });
  _saveButton->setVisible(editor);
  _saveButton->setLoading(_saving);
  _saveButton->setOnPressed(_loading || _saving ? DvPressable::Action() : [this] {
    startCaught(_save(), "group configuration save");
  });
}

QWidget* GroupConfigDialog::_frame() {
  auto* frame = _widgets.take<governance::Column>(QStringLiteral("config-frame"),
                                                  [] { return new governance::Column(14); });
  if (_loading) {
    auto* holder = _widgets.take<QWidget>(QStringLiteral("config-loading"), [] {
      auto* box = new QWidget;
      auto* row = new QHBoxLayout(box);
      row->addStretch(1);
      row->addWidget(new DvSpinner(kSpinnerSize));
      row->addStretch(1);
      return box;
    });
    frame->setChildren({holder});
    return frame;
  }
  if (_loadFailed) {
    frame->setChildren({_label(QStringLiteral("config-load-failed"), kLoadFailedText, int(DvTextRole::body),
                               int(DvColorRole::textMuted))});
    return frame;
  }
  std::vector<QWidget*> rows;
  auto* title = static_cast<DvLabel*>(_label(QStringLiteral("config-group-title"), _group.title,
                                             int(DvTextRole::body), int(DvColorRole::text)));
  title->setWeight(600);
  rows.push_back(title);

  if (_remoteChanged) {
    auto* notice = _widgets.take<QWidget>(QStringLiteral("config-remote-changed"), [] {
      auto* row = new QWidget;
      auto* layout = new QHBoxLayout(row);
      layout->setContentsMargins(0, 0, 0, 0);
      auto* text = new DvLabel(
          QStringLiteral("Hay cambios remotos. Recarga para verlos; se perderá lo que no hayas guardado."),
          DvTextRole::small, DvColorRole::warning);
      text->setMaxLines(0);
      layout->addWidget(text, 1);
      auto* reload =
          new DvButton(QStringLiteral("Recargar"), {}, DvButtonVariant::secondary, DvButtonSize::sm);
      reload->setObjectName(QStringLiteral("config-reload"));
      layout->addWidget(reload, 0, Qt::AlignVCenter);
      QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
      policy.setHeightForWidth(true);
      row->setSizePolicy(policy);
      return row;
    });
    if (auto* reload = notice->findChild<DvButton*>(QStringLiteral("config-reload")))
      reload->setOnPressed(_saving ? DvPressable::Action() : [this] { _reload(); });
    rows.push_back(notice);
  }

  if (isOwner()) {
    auto* row = _widgets.take<governance::SwitchRow>(QStringLiteral("config-subcategories-row"), [] {
      auto* made = new governance::SwitchRow(
          QStringLiteral("Subcategorías Kanban"),
          QStringLiteral("El tablero Focus muestra una columna por estado del grupo."));
      made->toggle()->setObjectName(QStringLiteral("config-subcategories"));
      return made;
    });
    row->toggle()->setValue(_subcategories.value_or(false));
    row->toggle()->setOnChanged(_saving ? DvToggle::OnChanged() : [this](bool on) {
      _subcategories = on;
      _scheduler->schedule();
    });
    rows.push_back(row);
  }

  if (canManage()) {
    auto* tabs = _widgets.take<DvSegmented>(QStringLiteral("config-tabs"), [] {
      return new DvSegmented({{kCredits, QStringLiteral("Créditos"), {}},
                              {kRoles, QStringLiteral("Roles y personas"), {}},
                              {kStates, QStringLiteral("Estados"), {}}},
                             kCredits, {});
    });
    tabs->setValue(_tab);
    tabs->setOnChanged([this](const QString& tab) {
      _tab = tab;
      _scheduler->schedule();
    });
    rows.push_back(tabs);
    rows.push_back(_tab == kRoles ? _rolesTab() : _tab == kStates ? _statesTab() : _creditsTab());
  } else {
    rows.push_back(_creditsTab());
    rows.push_back(_label(QStringLiteral("config-read-only"),
                          QStringLiteral("Solo quien administra el grupo puede cambiar la configuración."),
                          int(DvTextRole::small), int(DvColorRole::textMuted)));
  }
  frame->setChildren(rows);
  return frame;
}

QWidget* GroupConfigDialog::_creditsTab() {
  auto* tab = _widgets.take<governance::Column>(QStringLiteral("tab-credits"),
                                                [] { return new governance::Column(12); });
  const bool editable = canManage() && !_saving;
  auto* row = _widgets.take<governance::SwitchRow>(QStringLiteral("config-credits-row"), [] {
    auto* made =
        new governance::SwitchRow(QStringLiteral("Créditos por tarea"),
                                  QStringLiteral("Solo nuevos cierres. No se acreditan tareas históricas."));
    made->toggle()->setObjectName(QStringLiteral("config-credits"));
    return made;
  });
  row->toggle()->setValue(json::onlyTrue(_credits(), "enabled"));
  row->toggle()->setOnChanged(!editable ? DvToggle::OnChanged() : [this](bool on) {
    Json credits = _credits();
    credits["enabled"] = on;
    Json config = _config;
    config["credits"] = std::move(credits);
    _edit(std::move(config));
  });
  for (DvTextField* field : {_creditDefaultController, _timeZoneController}) field->setEnabled(editable);
  _creditFieldsPlaced = true;
  tab->setChildren({row, _creditDefaultController, _timeZoneController,
                    _label(QStringLiteral("config-timezone-note"),
                           QStringLiteral("Define el día en que cuenta cada cierre en el rendimiento."),
                           int(DvTextRole::caption), int(DvColorRole::textMuted))});
  return tab;
}

QCoro::Task<> showGroupConfigDialog(QWidget* context, DravelController& controller, TaskGroup group) {
  auto shown = showDvDialog<bool>(context, [&controller, group](DvCloser<bool> closer) -> QWidget* {
    auto* body = new GroupConfigDialog(controller, group);
    body->setOnClose([closer] { closer.close(true); });
    auto* card = new DvDialog(GroupConfigDialog::kTitle, body, body->actions());
    card->setIcon(GroupConfigDialog::kIcon);
    card->setTone(DvTone::violet);
    card->setDialogWidth(GroupConfigDialog::kWidth);
    return card;
  });
  co_await std::move(shown);
}

}  // namespace dravel
