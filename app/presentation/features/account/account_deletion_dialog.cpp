#include "app/presentation/features/account/account_deletion_dialog.h"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "app/presentation/legal_notice.h"
#include "app/presentation/password_reveal.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_status.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_dialog.h"
#include "app/ui/overlays/dv_overlay.h"

namespace dravel {

namespace {

constexpr auto kDefaultPhrase = "ELIMINAR";
constexpr auto kDeletePath = "/account/delete";
constexpr int kGap = 10;
constexpr int kNoticePad = 10;
constexpr double kNoticeRadius = 8;
constexpr double kNoticeAlpha = 0.10;

DvLabel* wrapped(const QString& text, DvTextRole role, DvColorRole color, const char* key = nullptr) {
  auto* label = new DvLabel(text, role, color);
  label->setMaxLines(0);
  if (key) label->setObjectName(QString::fromLatin1(key));
  return label;
}

// A box of small text on the danger (strong) or warning colour at 10 %.
class Notice final : public QWidget {
 public:
  Notice(DvLabel* text, bool strong, const char* key) : _strong(strong) {
    setObjectName(QString::fromLatin1(key));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kNoticePad, kNoticePad, kNoticePad, kNoticePad);
    layout->addWidget(text);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tone = dvToneColor(_strong ? DvTone::danger : DvTone::warning);
    dvFillRounded(painter, QRectF(rect()), kNoticeRadius, dvWithAlpha(tone, kNoticeAlpha));
  }

 private:
  bool _strong;
};

QString sharedGroupsText(const std::vector<SharedGroupSummary>& groups) {
  QStringList parts;
  for (const SharedGroupSummary& group : groups) {
    parts << QStringLiteral("«") + group.title + QStringLiteral("» (") +
                 accountDeletionPlural(group.collaborators, QStringLiteral("persona"),
                                       QStringLiteral("personas")) +
                 QStringLiteral(")");
  }
  return QStringLiteral(
             "Grupos compartidos: se eliminarán también para sus colaboradores, incluidas las tareas que "
             "ellos "
             "añadieron: ") +
         parts.join(QStringLiteral(", ")) + QStringLiteral(".");
}

QString formParagraph(const AccountDeletionSummary& summary) {
  return QStringLiteral("Esta acción es permanente. Se eliminarán la cuenta ") + summary.email +
         QStringLiteral(" y todo lo que te pertenece: ") +
         accountDeletionPlural(summary.groups, QStringLiteral("grupo"), QStringLiteral("grupos")) +
         QStringLiteral(", ") +
         accountDeletionPlural(summary.tasks, QStringLiteral("tarea"), QStringLiteral("tareas")) +
         QStringLiteral(" y ") +
         accountDeletionPlural(summary.documents, QStringLiteral("documento"), QStringLiteral("documentos")) +
         QStringLiteral(", además de notas, etiquetas, tarjetas, recordatorios y conexiones con asistentes.");
}

QCoro::Task<> loadSummary(QPointer<AccountDeletionDialog> dialog, DravelController* controller,
                          std::function<void(std::optional<AccountDeletionSummary>, QString)> done) {
  std::optional<AccountDeletionSummary> summary;
  QString failure;
  try {
    auto call = controller->loadAccountDeletionSummary();
    summary = co_await std::move(call);
  } catch (...) {
    failure = accountErrorMessage(std::current_exception());
  }
  if (dialog) done(std::move(summary), failure);
}

QCoro::Task<> deleteWith(QPointer<AccountDeletionDialog> dialog, DravelController* controller,
                         QString confirmation, std::optional<QString> password,
                         std::function<void(std::optional<QString>)> done) {
  std::optional<QString> failure;
  try {
    auto call = controller->deleteAccount(confirmation, password);
    co_await std::move(call);
  } catch (...) {
    failure = accountErrorMessage(std::current_exception());
  }
  if (dialog) done(failure);
}

}  // namespace

QString accountSupportEmail() { return QStringLiteral(DRAVEL_SUPPORT_EMAIL); }

QString accountDeletionPlural(std::int64_t count, const QString& one, const QString& many) {
  return QString::number(count) + QLatin1Char(' ') + (count == 1 ? one : many);
}

QString accountDeletionPhrase(const AccountDeletionSummary& summary) {
  return summary.confirmationPhrase.isEmpty() ? QString::fromLatin1(kDefaultPhrase)
                                              : summary.confirmationPhrase;
}

bool accountDeletionPhraseMatches(const QString& typed, const QString& phrase) {
  // Both sides upper-cased: a phrase with a lower-case letter can still be typed.
  return typed.trimmed().toUpper() == phrase.toUpper();
}

AccountDeletionDialog::AccountDeletionDialog(DravelController& controller, QWidget* parent)
    : QWidget(parent), _controller(controller) {
  setObjectName(QStringLiteral("account-deletion"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kGap);

  _spinner = new DvSpinner(DvSpinner::kDefaultSize, this);
  _spinner->setObjectName(QStringLiteral("account-deletion-loading"));
  _spinner->setLabel(QStringLiteral("Cargando"));
  column->addWidget(_spinner, 0, Qt::AlignHCenter);
  _loadErrorText = wrapped({}, DvTextRole::body, DvColorRole::danger, "account-deletion-load-error");
  column->addWidget(_loadErrorText);
  _adminText =
      wrapped(QStringLiteral("Las cuentas de administrador no se pueden eliminar desde la app. Escribe a ") +
                  accountSupportEmail() + QStringLiteral("."),
              DvTextRole::body, DvColorRole::text, "account-deletion-admin");
  column->addWidget(_adminText);

  _form = new QWidget(this);
  _form->setObjectName(QStringLiteral("account-deletion-form"));
  auto* form = new QVBoxLayout(_form);
  form->setContentsMargins(0, 0, 0, 0);
  form->setSpacing(kGap);
  _paragraph = wrapped({}, DvTextRole::body, DvColorRole::text, "account-deletion-summary");
  form->addWidget(_paragraph);
  _sharedGroupsText = wrapped({}, DvTextRole::small, DvColorRole::text);
  _sharedGroupsText->setWeight(QFont::DemiBold);
  _sharedGroups = new Notice(_sharedGroupsText, true, "account-deletion-shared-groups");
  form->addWidget(_sharedGroups);
  _sharedWithMeText = wrapped({}, DvTextRole::small, DvColorRole::text);
  _sharedWithMe = new Notice(_sharedWithMeText, false, "account-deletion-shared-with-me");
  form->addWidget(_sharedWithMe);
  _paidPlan =
      new Notice(wrapped(QStringLiteral("Tu plan de pago termina con la cuenta y no habrá más renovaciones."),
                         DvTextRole::small, DvColorRole::text),
                 false, "account-deletion-paid-plan");
  form->addWidget(_paidPlan);
  form->addWidget(wrapped(
      QStringLiteral("Este dispositivo cerrará la sesión y borrará los datos de Dravel que tenga guardados."),
      DvTextRole::small, DvColorRole::textMuted, "account-deletion-device"));
  auto* more = new DvButton(
      QStringLiteral("Más información"),
      [this] {
        startCaught(
            openLegalLink(this, QString::fromUtf8(kLegalSiteOrigin) + QString::fromLatin1(kDeletePath)),
            "account deletion page");
      },
      DvButtonVariant::ghost, DvButtonSize::sm);
  more->setObjectName(QStringLiteral("account-deletion-more"));
  more->setIcon("external-link");
  form->addWidget(more, 0, Qt::AlignLeft);

  _password = new DvTextField(_form);
  _password->setObjectName(QStringLiteral("account-deletion-password"));
  _password->setLabel(QStringLiteral("Contraseña actual"));
  _password->setOnChanged([this](const QString&) { _render(); });
  _reveal = new PasswordReveal(_password);
  form->addWidget(_password);
  _confirmation = new DvTextField(_form);
  _confirmation->setObjectName(QStringLiteral("account-deletion-confirmation"));
  _confirmation->setInputAction(DvInputAction::done);
  _confirmation->setOnChanged([this](const QString&) { _render(); });
  _confirmation->setOnSubmitted([this](const QString&) { _submit(); });
  form->addWidget(_confirmation);
  _submitErrorText = wrapped({}, DvTextRole::small, DvColorRole::danger, "account-deletion-error");
  form->addWidget(_submitErrorText);
  column->addWidget(_form);

  _first = new DvButton(
      QStringLiteral("Cancelar"), [this] { _close(false); }, DvButtonVariant::secondary);
  _first->setObjectName(QStringLiteral("account-deletion-cancel"));
  _retry = new DvButton(
      QStringLiteral("Reintentar"), [this] { _load(); }, DvButtonVariant::primary);
  _retry->setObjectName(QStringLiteral("account-deletion-retry"));
  _delete = new DvButton(
      QString::fromUtf8(kTitle), [this] { _submit(); }, DvButtonVariant::danger);
  _delete->setObjectName(QStringLiteral("account-deletion-submit"));
  _delete->setIcon("trash-2");

  _load();
}

std::vector<QWidget*> AccountDeletionDialog::actions() const { return {_first, _retry, _delete}; }

bool AccountDeletionDialog::_deletable() const { return _summary && _summary->canDelete; }

bool AccountDeletionDialog::ready() const {
  if (!_deletable() || _deleting) return false;
  if (!accountDeletionPhraseMatches(_confirmation->text(), accountDeletionPhrase(*_summary))) return false;
  // A password of blanks is still a password: it is not trimmed.
  return !_summary->requiresPassword || !_password->text().isEmpty();
}

void AccountDeletionDialog::_load() {
  _loading = true;
  _loadError.reset();
  _render();
  startCaught(loadSummary(QPointer<AccountDeletionDialog>(this), &_controller,
                          [this](std::optional<AccountDeletionSummary> summary, QString failure) {
                            // A summary loaded before stays when a reload fails.
                            if (summary)
                              _summary = std::move(summary);
                            else
                              _loadError = failure;
                            _loading = false;
                            _render();
                          }),
              "account deletion summary");
}

void AccountDeletionDialog::_submit() {
  if (!ready()) return;
  _deleting = true;
  _submitError.reset();
  _render();
  std::optional<QString> password;
  if (_summary->requiresPassword) password = _password->text();
  startCaught(deleteWith(QPointer<AccountDeletionDialog>(this), &_controller, _confirmation->text().trimmed(),
                         password,
                         [this](std::optional<QString> failure) {
                           if (!failure) {
                             _close(true);
                             return;
                           }
                           _deleting = false;
                           _submitError = failure;
                           _render();
                         }),
              "account deletion");
}

void AccountDeletionDialog::_close(bool deleted) {
  if (_onClose) _onClose(deleted);
}

void AccountDeletionDialog::_render() {
  // The body is the first state that applies: loading, load error, not deletable, the form.
  const bool showLoading = _loading;
  const bool showError = !showLoading && _loadError.has_value();
  const bool showAdmin = !showLoading && !showError && _summary && !_summary->canDelete;
  const bool showForm = !showLoading && !showError && _deletable();
  _spinner->setVisible(showLoading);
  _loadErrorText->setVisible(showError);
  _loadErrorText->setText(_loadError.value_or(QString()));
  _adminText->setVisible(showAdmin);
  _form->setVisible(showForm);

  _first->setLabel(!_summary || _summary->canDelete ? QStringLiteral("Cancelar") : QStringLiteral("Cerrar"));
  _first->setOnPressed(_deleting ? DvPressable::Action{} : DvPressable::Action{[this] { _close(false); }});
  _retry->setVisible(showError);
  _delete->setVisible(showForm);

  if (showForm) {
    const AccountDeletionSummary& summary = *_summary;
    _paragraph->setText(formParagraph(summary));
    _sharedGroups->setVisible(!summary.sharedGroups.empty());
    _sharedGroupsText->setText(sharedGroupsText(summary.sharedGroups));
    _sharedWithMe->setVisible(summary.sharedWithMe > 0);
    _sharedWithMeText->setText(
        QStringLiteral("Saldrás de ") +
        accountDeletionPlural(summary.sharedWithMe, QStringLiteral("recurso compartido"),
                              QStringLiteral("recursos compartidos")) +
        QStringLiteral(" contigo. Su contenido no se borra; tus notas allí quedan sin tu perfil."));
    _paidPlan->setVisible(summary.paidPlanEnds);
    _password->setVisible(summary.requiresPassword);
    _confirmation->setLabel(QStringLiteral("Escribe ") + accountDeletionPhrase(summary) +
                            QStringLiteral(" para confirmar"));
  }
  _password->setEnabled(!_deleting);
  _confirmation->setEnabled(!_deleting);
  _submitErrorText->setVisible(_submitError.has_value());
  _submitErrorText->setText(_submitError.value_or(QString()));
  _delete->setLabel(_deleting ? QStringLiteral("Eliminando…") : QString::fromUtf8(kTitle));
  _delete->setLoading(_deleting);
  _delete->setOnPressed(ready() ? DvPressable::Action{[this] { _submit(); }} : DvPressable::Action{});
  updateGeometry();
}

QCoro::Task<> showAccountDeletionDialog(QWidget* context, DravelController& controller) {
  QPointer<QWidget> caller(context);
  DvDialogOptions options;
  options.dismissible = false;
  auto shown = showDvDialog<bool>(
      context,
      [&controller](DvCloser<bool> closer) -> QWidget* {
        auto* body = new AccountDeletionDialog(controller);
        body->setOnClose([closer](bool deleted) { closer.close(deleted); });
        auto* card = new DvDialog(QString::fromUtf8(AccountDeletionDialog::kTitle), body, body->actions());
        card->setTone(DvTone::danger);
        card->setIcon("user-x");
        card->setDialogWidth(AccountDeletionDialog::kWidth);
        return card;
      },
      options);
  const std::optional<bool> deleted = co_await std::move(shown);
  // Nothing stays over the root view once the account is gone, the settings included.
  if (deleted.value_or(false) && caller) dvCloseRoutesAboveFirst(caller);
}

}  // namespace dravel
