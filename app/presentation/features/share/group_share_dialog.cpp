#include "app/presentation/features/share/group_share_dialog.h"

#include <QBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>

#include "app/presentation/features/task_pickers/contact_autocomplete_field.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_combo_row.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_scroll_bar.h"
#include "app/ui/controls/dv_select.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/overlays/dv_dialog.h"
#include "app/ui/overlays/dv_overlay.h"

namespace dravel {

namespace {

constexpr int kGap = 10;
constexpr int kRoleWidth = 150;
constexpr int kRowRoleWidth = 160;

struct Role {
  const char* id;
  const char* label;
};
constexpr Role kRoles[] = {{"viewer", "Ver"}, {"commenter", "Comentar"}, {"editor", "Editar"}, {"admin", "Admin"}};

bool readOnlyRole(const QString& role) {
  return role == QLatin1String("viewer") || role == QLatin1String("commenter");
}

QString roleDescription(const QString& role) {
  QString text;
  if (role == QLatin1String("viewer")) text = QStringLiteral("Puede leer, sin modificar ni comentar.");
  else if (role == QLatin1String("commenter"))
    text = QStringLiteral("Puede leer y agregar notas, sin modificar el contenido.");
  else if (role == QLatin1String("editor"))
    text = QStringLiteral("Puede editar y organizar; no puede eliminar la tarea ni administrar accesos.");
  else text = QStringLiteral("Puede editar y administrar los accesos de este recurso.");
  return text + QStringLiteral(" Los permisos heredados se suman: prevalece el permiso más amplio.");
}

std::vector<DvMenuItem> roleItems() {
  std::vector<DvMenuItem> items;
  for (const Role& role : kRoles) {
    DvMenuItem item;
    item.id = QString::fromLatin1(role.id);
    item.label = QString::fromUtf8(role.label);
    items.push_back(std::move(item));
  }
  return items;
}

// A layout on `widget` with no margins.
template <typename Layout>
Layout* laidOut(QWidget* widget, int spacing) {
  auto* layout = new Layout(widget);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

DvLabel* wrapped(const QString& text, DvTextRole role, DvColorRole color) {
  auto* label = new DvLabel(text, role, color);
  label->setMaxLines(0);
  return label;
}

// A hairline between two access rows.
class Separator final : public QWidget {
 public:
  Separator() { setFixedHeight(1); }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), DravelPalette::of(this).rowLine()); }
};

QCoro::Task<> running(QPointer<GroupShareDialog> dialog, QCoro::Task<bool> call, std::function<void(bool)> done) {
  bool ok = false;
  try {
    ok = co_await std::move(call);
  } catch (...) {
    ok = false;
  }
  if (dialog) done(ok);
}

}  // namespace

GroupShareDialog::GroupShareDialog(DravelController& controller, QString resourceType, QString resourceId,
                                   QString title, QWidget* parent)
    : QWidget(parent),
      _controller(controller),
      _resourceType(std::move(resourceType)),
      _resourceId(std::move(resourceId)),
      _title(std::move(title)),
      _email(new ContactTextController(this)),
      _scheduler(new SyncScheduler(this, [this] { _render(); })) {
  setObjectName(QStringLiteral("share-dialog"));
  // The body scrolls inside the window; the submit button is kept in view.
  auto* content = new QWidget;
  _scroll = new DvBoundedScroll(content, 560);
  _scroll->setVerticalScrollBar(new DvScrollBar(Qt::Vertical));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(_scroll);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 8, 0);
  column->setSpacing(kGap);
  column->addWidget(wrapped(QStringLiteral("La persona verá: ") + _title, DvTextRole::body, DvColorRole::text));
  column->addWidget(wrapped(isGroup() ? QStringLiteral("Este proyecto, sus sprints y tareas. Los documentos requieren "
                                                       "acceso independiente.")
                                      : QStringLiteral("Solo este recurso; las referencias enlazadas mantienen sus "
                                                       "propios permisos."),
                            DvTextRole::small, DvColorRole::textMuted));
  _description = wrapped({}, DvTextRole::small, DvColorRole::textMuted);
  _description->setObjectName(QStringLiteral("share-role-description"));
  column->addWidget(_description);

  ContactAutocompleteOptions options;
  options.fetch = [this](QString query, int limit) { return _controller.contactSuggestions(query, limit); };
  options.label = QStringLiteral("Correo de la persona");
  options.hint = QStringLiteral("nombre@empresa.com");
  options.debounceMs = 200;
  options.limit = 8;
  options.onChanged = [this](const QString&) { _renderForm(); };
  options.onSubmitted = [this](const QString&) { submit(); };
  options.onOpenChanged = [this](bool open) {
    if (!open) return;
    // After the list is laid out, so the submit button stays in view under it.
    QTimer::singleShot(0, this, [this] { _scroll->ensureWidgetVisible(_submit, 0, 0); });
  };
  _emailField = new ContactAutocompleteField(_email, std::move(options));
  _emailField->setObjectName(QStringLiteral("share-email"));
  _roleSelect = new DvSelect;
  _roleSelect->setObjectName(QStringLiteral("share-role"));
  _roleSelect->setLabel(QStringLiteral("Permiso"));
  _roleSelect->setPlaceholder(QStringLiteral("Seleccionar"));
  _roleSelect->setItems(roleItems());
  _roleSelect->setOnChanged([this](const QString& role) { _setRole(role); });
  _roleSelect->setFixedWidth(kRoleWidth);
  _inviteRow = new QWidget;
  auto* invite = new QBoxLayout(QBoxLayout::LeftToRight, _inviteRow);
  invite->setContentsMargins(0, 0, 0, 0);
  invite->setSpacing(kGap);
  invite->addWidget(_emailField, 1);
  invite->addWidget(_roleSelect, 0, Qt::AlignBottom);
  column->addWidget(_inviteRow);

  if (isGroup()) {
    _scopes = new QWidget;
    auto* scopes = laidOut<QVBoxLayout>(_scopes, kGap);
    scopes->addWidget(_scope(QStringLiteral("Ver solo sus tareas"),
                             QStringLiteral("Solo tareas asignadas a esta persona y los sprints que las contienen."),
                             _viewOwn, true, [this](bool on) {
                               _viewOwn = on;
                               _renderForm();
                             },
                             QString()));
    _viewSwitch = _scopes->findChild<DvSwitch*>(QStringLiteral("share-view-own"));
    scopes->addWidget(_scope(QStringLiteral("Editar solo sus tareas"),
                             QStringLiteral("Al activarlo selecciona Editar. Las demás tareas visibles quedan en solo "
                                            "lectura."),
                             _editOwn, true, [this](bool on) { _setEditOwn(on); }, QString()));
    _editSwitch = _scopes->findChild<DvSwitch*>(QStringLiteral("share-edit-own"));
    scopes->addWidget(wrapped(QStringLiteral("Son opciones independientes. Con restricciones no puede reorganizar el "
                                             "proyecto ni sus sprints. «Sus tareas» significa que es la persona "
                                             "responsable asignada."),
                              DvTextRole::caption, DvColorRole::textFaint));
    column->addWidget(_scopes);
  }

  _errorLabel = wrapped({}, DvTextRole::small, DvColorRole::danger);
  _errorLabel->setObjectName(QStringLiteral("share-error"));
  column->addWidget(_errorLabel);
  _noticeLabel = wrapped({}, DvTextRole::small, DvColorRole::textMuted);
  _noticeLabel->setObjectName(QStringLiteral("share-notice"));
  column->addWidget(_noticeLabel);
  _submit = new DvButton(QStringLiteral("Compartir"), [this] { submit(); }, DvButtonVariant::primary);
  _submit->setObjectName(QStringLiteral("share-submit"));
  _submit->setExpand(true);
  column->addWidget(_submit);

  auto* heading = new DvLabel(QStringLiteral("ACCESOS ACTUALES"), DvTextRole::overline, DvColorRole::textFaint);
  column->addWidget(heading);
  auto* rows = new QWidget;
  rows->setObjectName(QStringLiteral("share-rows"));
  _rows = new QVBoxLayout(rows);
  _rows->setContentsMargins(0, 0, 0, 0);
  _rows->setSpacing(kGap);
  column->addWidget(rows);

  connect(&_controller, &DravelController::changed, _scheduler, &SyncScheduler::schedule);
  _render();
}

GroupShareDialog* GroupShareDialog::document(DravelController& controller, const TaskDocument& document) {
  return new GroupShareDialog(controller, QStringLiteral("document"), document.id,
                              document.title.isEmpty() ? QStringLiteral("Sin título") : document.title);
}

QString GroupShareDialog::dialogTitle() const {
  return isGroup() ? QStringLiteral("Compartir grupo") : QStringLiteral("Compartir documento");
}

std::vector<ShareInvitation> GroupShareDialog::shares() const {
  std::vector<ShareInvitation> out;
  for (const ShareInvitation& share : _controller._ownedShares) {
    if (share.resourceType == _resourceType && share.resourceId == _resourceId &&
        share.status != QLatin1String("revoked"))
      out.push_back(share);
  }
  return out;
}

QWidget* GroupShareDialog::_scope(const QString& title, const QString& caption, bool value, bool enabled,
                                  std::function<void(bool)> onChanged, const QString& key) {
  auto* line = new QWidget;
  auto* row = laidOut<QHBoxLayout>(line, kGap);
  auto* texts = new QWidget;
  auto* stack = laidOut<QVBoxLayout>(texts, 2);
  stack->addWidget(new DvLabel(title, DvTextRole::label, DvColorRole::text));
  stack->addWidget(wrapped(caption, DvTextRole::caption, DvColorRole::textMuted));
  row->addWidget(texts, 1);
  auto* toggle = new DvSwitch(value, enabled ? DvToggle::OnChanged(std::move(onChanged)) : DvToggle::OnChanged{});
  const bool view = title.startsWith(QStringLiteral("Ver"));
  toggle->setObjectName((view ? QStringLiteral("share-view-own") : QStringLiteral("share-edit-own")) + key);
  toggle->setSemanticLabel(title);
  row->addWidget(toggle, 0, Qt::AlignVCenter);
  return line;
}

void GroupShareDialog::_setRole(const QString& role) {
  _role = role;
  if (readOnlyRole(role)) _editOwn = false;
  _renderForm();
}

void GroupShareDialog::_setEditOwn(bool on) {
  _editOwn = on;
  if (on && readOnlyRole(_role)) _role = QStringLiteral("editor");
  _renderForm();
}

void GroupShareDialog::submit() {
  const QString email = _email->text().trimmed();
  if (email.isEmpty() || _submitting) return;
  if (!isValidContactEmail(email)) {
    _error = QStringLiteral("Escribe un correo válido.");
    _render();
    return;
  }
  _submitting = true;
  _error.reset();
  _notice.reset();
  _render();
  std::optional<bool> view;
  std::optional<bool> edit;
  if (isGroup()) {
    view = _viewOwn;
    edit = _editOwn;
  }
  startCaught(running(QPointer<GroupShareDialog>(this),
                      _controller.createShare(email, _resourceType, _resourceId, _role, view, edit),
                      [this, email](bool ok) {
                        _submitting = false;
                        if (ok) {
                          const ShareInvitation* found = nullptr;
                          for (const ShareInvitation& share : _controller._ownedShares) {
                            if (share.resourceId == _resourceId &&
                                share.granteeEmail.compare(email, Qt::CaseInsensitive) == 0) {
                              found = &share;
                              break;
                            }
                          }
                          _notice = found && found->status == QLatin1String("active")
                                        ? QStringLiteral("Permisos del colaborador actualizados.")
                                        : QStringLiteral("Invitación enviada. La persona debe aceptarla en "
                                                         "Notificaciones.");
                          _email->setText(QString());
                        } else {
                          _error = _controller.error.value_or(QStringLiteral("No se pudo compartir el recurso."));
                        }
                        _render();
                      }),
              "share invite");
}

void GroupShareDialog::_update(const ShareInvitation& share, const QString& failure, std::optional<QString> role,
                               std::optional<bool> view, std::optional<bool> edit) {
  if (_updating) return;
  _updating = share.id;
  _error.reset();
  if (!isGroup()) {
    view.reset();
    edit.reset();
  } else {
    if (role && readOnlyRole(*role)) edit = false;
    if (edit && *edit && !role && readOnlyRole(share.role)) role = QStringLiteral("editor");
  }
  _render();
  startCaught(running(QPointer<GroupShareDialog>(this), _controller.updateShare(share, role, view, edit),
                      [this, failure](bool ok) {
                        _updating.reset();
                        if (!ok) _error = failure;
                        _render();
                      }),
              "share update");
}

void GroupShareDialog::_revoke(const ShareInvitation& share) {
  // A second click while the first revoke runs would be refused and reported
  // as a failure of an access that is being revoked.
  if (_revoking.contains(share.id)) return;
  _revoking.insert(share.id);
  _error.reset();
  _render();
  const QString id = share.id;
  startCaught(running(QPointer<GroupShareDialog>(this), _controller.revokeShare(share),
                      [this, id](bool ok) {
                        _revoking.remove(id);
                        if (!ok) _error = QStringLiteral("No se pudo revocar el acceso.");
                        _render();
                      }),
              "share revoke");
}

QWidget* GroupShareDialog::_row(const ShareInvitation& share, bool first) {
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("share-row-") + share.id);
  auto* stack = laidOut<QVBoxLayout>(row, 6);
  if (!first) stack->addWidget(new Separator);
  auto* head = new QWidget;
  auto* line = laidOut<QHBoxLayout>(head, kGap);
  auto* who = new QWidget;
  auto* whoStack = laidOut<QVBoxLayout>(who, 2);
  auto* email = new DvLabel(share.granteeEmail, DvTextRole::label, DvColorRole::text);
  email->setMaxLines(1);
  whoStack->addWidget(email);
  auto* state = new DvLabel({}, DvTextRole::caption, DvColorRole::textFaint);
  state->setObjectName(QStringLiteral("share-state-") + share.id);
  if (share.status == QLatin1String("pending")) {
    state->setText(QStringLiteral("Pendiente de aceptación"));
    state->setColorRole(DvColorRole::warning);
  } else if (share.status == QLatin1String("declined")) {
    state->setText(QStringLiteral("Rechazado"));
    state->setColorRole(DvColorRole::danger);
  } else {
    state->setText(QStringLiteral("Activo"));
  }
  whoStack->addWidget(state);
  line->addWidget(who, 1);
  const bool locked = _updating.has_value();
  auto* revoke = new DvButton(
      QStringLiteral("Revocar"), locked ? DvPressable::Action{} : DvPressable::Action{[this, share] { _revoke(share); }},
      DvButtonVariant::ghost, DvButtonSize::sm);
  revoke->setObjectName(QStringLiteral("share-revoke-") + share.id);
  line->addWidget(revoke, 0, Qt::AlignTop);
  stack->addWidget(head);
  auto* role = new DvSelect;
  role->setObjectName(QStringLiteral("share-role-") + share.id);
  role->setPlaceholder(QStringLiteral("Seleccionar"));
  role->setItems(roleItems());
  role->setValue(share.role);
  role->setFixedWidth(kRowRoleWidth);
  role->setEnabledFlag(!locked);
  role->setOnChanged([this, share](const QString& value) {
    _update(share, QStringLiteral("No se pudo cambiar el permiso."), value, std::nullopt, std::nullopt);
  });
  stack->addWidget(role, 0, Qt::AlignLeft);
  if (isGroup()) {
    const QString key = QLatin1Char('-') + share.id;
    stack->addWidget(_scope(QStringLiteral("Ver solo sus tareas"),
                            QStringLiteral("Solo tareas asignadas a esta persona y los sprints que las contienen."),
                            share.viewOwnTasksOnly, !locked,
                            [this, share](bool on) {
                              _update(share, QStringLiteral("No se pudieron guardar las restricciones."), std::nullopt,
                                      on, std::nullopt);
                            },
                            key));
    stack->addWidget(_scope(QStringLiteral("Editar solo sus tareas"),
                            QStringLiteral("Al activarlo selecciona Editar. Las demás tareas visibles quedan en solo "
                                           "lectura."),
                            share.editOwnTasksOnly, !locked,
                            [this, share](bool on) {
                              _update(share, QStringLiteral("No se pudieron guardar las restricciones."), std::nullopt,
                                      std::nullopt, on);
                            },
                            key));
  }
  return row;
}

void GroupShareDialog::_renderRows() {
  while (QLayoutItem* item = _rows->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
  const std::vector<ShareInvitation> list = shares();
  if (list.empty()) {
    auto* none = new DvLabel(QStringLiteral("Aún no hay colaboradores."), DvTextRole::small, DvColorRole::textMuted);
    none->setObjectName(QStringLiteral("share-empty"));
    none->setAlignment(Qt::AlignCenter);
    _rows->addWidget(none);
    return;
  }
  for (std::size_t i = 0; i < list.size(); ++i) _rows->addWidget(_row(list[i], i == 0));
}

void GroupShareDialog::_render() {
  _renderForm();
  _renderRows();
}

void GroupShareDialog::_renderForm() {
  _description->setText(roleDescription(_role));
  _roleSelect->setValue(_role);
  _roleSelect->setEnabledFlag(!_submitting);
  _emailField->setFieldEnabled(!_submitting);
  if (_viewSwitch) {
    _viewSwitch->setValue(_viewOwn);
    _viewSwitch->setEnabled(!_submitting);
  }
  if (_editSwitch) {
    _editSwitch->setValue(_editOwn);
    _editSwitch->setEnabled(!_submitting);
  }
  _errorLabel->setVisible(_error.has_value());
  _errorLabel->setText(_error.value_or(QString()));
  _noticeLabel->setVisible(_notice.has_value());
  _noticeLabel->setText(_notice.value_or(QString()));
  _submit->setLabel(_submitting ? QStringLiteral("Compartiendo...") : QStringLiteral("Compartir"));
  _submit->setLoading(_submitting);
  const bool ready = !_submitting && !_email->text().trimmed().isEmpty();
  _submit->setOnPressed(ready ? DvPressable::Action{[this] { submit(); }} : DvPressable::Action{});
}

void GroupShareDialog::_placeInviteRow() {
  auto* layout = static_cast<QBoxLayout*>(_inviteRow->layout());
  layout->setDirection(_sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  layout->setAlignment(_roleSelect, _sideBySide ? Qt::AlignBottom : Qt::AlignLeft);
}

void GroupShareDialog::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Room for the title and the actions around the body.
  if (QWidget* shownIn = window()) _scroll->setMaxHeight(std::max(240, shownIn->height() - 220));
}

void GroupShareDialog::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The dialog's own width, in the window's logical pixels.
  const double logical = width() / DvEnvironment::of(this).scale();
  const bool sideBySide = logical >= kSideBySide;
  if (sideBySide == _sideBySide) return;
  _sideBySide = sideBySide;
  _placeInviteRow();
}

namespace {

QCoro::Task<> showShare(QWidget* context, std::function<GroupShareDialog*()> make) {
  auto shown = showDvDialog<bool>(context, [make](DvCloser<bool> closer) -> QWidget* {
    GroupShareDialog* body = make();
    auto* close = new DvButton(QStringLiteral("Cerrar"), [closer] { closer.close(false); }, DvButtonVariant::ghost);
    close->setObjectName(QStringLiteral("share-close"));
    auto* card = new DvDialog(body->dialogTitle(), body, {close});
    card->setTone(DvTone::violet);
    card->setIcon("users");
    card->setDialogWidth(GroupShareDialog::kWidth);
    return card;
  });
  co_await std::move(shown);
}

}  // namespace

QCoro::Task<> showGroupShareDialog(QWidget* context, DravelController& controller, QString resourceType,
                                   QString resourceId, QString title) {
  auto shown = showShare(context, [&controller, resourceType, resourceId, title] {
    return new GroupShareDialog(controller, resourceType, resourceId, title);
  });
  co_await std::move(shown);
}

QCoro::Task<> showDocumentShareDialog(QWidget* context, DravelController& controller, TaskDocument document) {
  auto shown = showShare(context, [&controller, document] { return GroupShareDialog::document(controller, document); });
  co_await std::move(shown);
}

}  // namespace dravel
