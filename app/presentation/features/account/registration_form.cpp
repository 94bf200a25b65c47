#include "app/presentation/features/account/registration_form.h"

#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "app/data/account_deletion_summary.h"
#include "app/presentation/features/account/social_sign_in.h"
#include "app/presentation/legal_notice.h"
#include "app/presentation/password_reveal.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_text_field.h"

namespace dravel {

namespace {

constexpr qsizetype kMaxNameLength = 100;
constexpr qsizetype kMinPasswordLength = 6;
constexpr int kGap = 12;

const QRegularExpression& emailPattern() {
  static const QRegularExpression pattern(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
  return pattern;
}

QVBoxLayout* column(QWidget* page) {
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(kGap);
  return layout;
}

DvLabel* wrapped(DvTextRole role, DvColorRole color) {
  auto* label = new DvLabel({}, role, color);
  label->setMaxLines(0);
  return label;
}

void showText(DvLabel* label, const std::optional<QString>& text) {
  label->setVisible(text.has_value());
  label->setText(text.value_or(QString()));
}

}  // namespace

std::optional<QString> validateRegistration(const QString& name, const QString& email,
                                            const QString& password) {
  const QString trimmedName = name.trimmed();
  if (trimmedName.isEmpty()) return QStringLiteral("Escribe tu nombre.");
  if (trimmedName.size() > kMaxNameLength)
    return QStringLiteral("El nombre puede tener hasta 100 caracteres.");
  if (!emailPattern().match(email.trimmed()).hasMatch()) return QStringLiteral("Escribe un correo válido.");
  if (password.size() < kMinPasswordLength)
    return QStringLiteral("La contraseña debe tener al menos 6 caracteres.");
  return std::nullopt;
}

RegistrationForm::RegistrationForm(DravelController& controller, const QString& initialEmail,
                                   std::function<void(const QString&)> onSignIn, QWidget* parent)
    : QWidget(parent), _controller(controller), _onSignIn(std::move(onSignIn)) {
  setObjectName(QStringLiteral("registration-form"));
  auto* steps = new QVBoxLayout(this);
  steps->setContentsMargins(0, 0, 0, 0);
  _formStep = buildForm();
  _sentStep = buildSent();
  steps->addWidget(_formStep);
  steps->addWidget(_sentStep);
  _email->setText(initialEmail);
  render();
}

QWidget* RegistrationForm::buildForm() {
  auto* page = new QWidget(this);
  page->setObjectName(QStringLiteral("registration-step-form"));
  auto* layout = column(page);
  layout->addWidget(new DvLabel(QStringLiteral("Crear cuenta"), DvTextRole::heading));
  layout->addWidget(new DvLabel(QStringLiteral("Empieza a organizar tus tareas y proyectos."),
                                DvTextRole::body, DvColorRole::textMuted));
  _social = new SocialSignIn(_controller, true, page);
  layout->addWidget(_social);

  _name = new DvTextField(page);
  _name->setObjectName(QStringLiteral("registration-name"));
  _name->setLabel(QStringLiteral("Nombre"));
  _name->setInputAction(DvInputAction::next);
  _email = new DvTextField(page);
  _email->setObjectName(QStringLiteral("registration-email"));
  _email->setLabel(QStringLiteral("Correo electrónico"));
  _email->setKeyboardType(Qt::ImhEmailCharactersOnly);
  _email->setInputAction(DvInputAction::next);
  _password = new DvTextField(page);
  _password->setObjectName(QStringLiteral("registration-password"));
  _password->setLabel(QStringLiteral("Contraseña"));
  _password->setNote(QStringLiteral("Mínimo 6 caracteres."));
  _password->setOnSubmitted([this](const QString&) { submit(); });
  new PasswordReveal(_password);
  for (DvTextField* field : {_name, _email, _password}) layout->addWidget(field);

  _formError = wrapped(DvTextRole::small, DvColorRole::danger);
  _formError->setObjectName(QStringLiteral("registration-error"));
  layout->addWidget(_formError);
  _create = new DvButton(
      QStringLiteral("Crear cuenta"), [this] { submit(); }, DvButtonVariant::primary, DvButtonSize::lg);
  _create->setObjectName(QStringLiteral("registration-submit"));
  _create->setExpand(true);
  layout->addWidget(_create);
  layout->addWidget(new LegalNotice(page));
  _toSignIn = new DvButton(
      QStringLiteral("¿Ya tienes cuenta? Inicia sesión"), [this] { _onSignIn(trimmedEmail()); },
      DvButtonVariant::ghost);
  _toSignIn->setObjectName(QStringLiteral("registration-to-sign-in"));
  _toSignIn->setExpand(true);
  layout->addWidget(_toSignIn);
  layout->addStretch(1);
  return page;
}

QWidget* RegistrationForm::buildSent() {
  auto* page = new QWidget(this);
  page->setObjectName(QStringLiteral("registration-step-sent"));
  auto* layout = column(page);
  layout->addWidget(new DvLabel(QStringLiteral("Revisa tu correo"), DvTextRole::heading));
  _sentText = wrapped(DvTextRole::body, DvColorRole::textMuted);
  _sentText->setObjectName(QStringLiteral("registration-sent-text"));
  _sentNotice = wrapped(DvTextRole::small, DvColorRole::success);
  _sentNotice->setObjectName(QStringLiteral("registration-resend-notice"));
  _sentError = wrapped(DvTextRole::small, DvColorRole::danger);
  _sentError->setObjectName(QStringLiteral("registration-sent-error"));
  auto* goSignIn = new DvButton(
      QStringLiteral("Ir a iniciar sesión"), [this] { _onSignIn(trimmedEmail()); }, DvButtonVariant::primary,
      DvButtonSize::lg);
  goSignIn->setObjectName(QStringLiteral("registration-go-sign-in"));
  goSignIn->setExpand(true);
  _resend = new DvButton(
      QStringLiteral("Reenviar correo"), [this] { resend(); }, DvButtonVariant::ghost);
  _resend->setObjectName(QStringLiteral("registration-resend"));
  _resend->setIcon("send");
  _resend->setExpand(true);
  for (QWidget* child :
       {static_cast<QWidget*>(_sentText), static_cast<QWidget*>(_sentNotice),
        static_cast<QWidget*>(_sentError), static_cast<QWidget*>(goSignIn), static_cast<QWidget*>(_resend)}) {
    layout->addWidget(child);
  }
  layout->addStretch(1);
  return page;
}

QString RegistrationForm::trimmedEmail() const { return _email->text().trimmed(); }

void RegistrationForm::sync() { render(); }

void RegistrationForm::render() {
  _social->sync();
  _formStep->setVisible(!_result);
  _sentStep->setVisible(_result.has_value());
  for (DvTextField* field : {_name, _email, _password}) field->setEnabled(!_submitting);
  showText(_formError, _result ? std::nullopt : _error);
  _create->setLabel(_submitting ? QStringLiteral("Creando cuenta…") : QStringLiteral("Crear cuenta"));
  _create->setLoading(_submitting);
  _create->setOnPressed(_submitting ? DvPressable::Action{} : DvPressable::Action{[this] { submit(); }});
  _toSignIn->setOnPressed(_submitting ? DvPressable::Action{}
                                      : DvPressable::Action{[this] { _onSignIn(trimmedEmail()); }});
  if (_result) {
    _sentText->setText(
        _result->verificationEmailSent
            ? QStringLiteral("Te enviamos un enlace a ") + trimmedEmail() +
                  QStringLiteral(". Ábrelo para verificar tu cuenta y luego inicia sesión. Revisa "
                                 "también la carpeta de spam.")
            : _result->message);
    showText(_sentNotice, _resendNotice);
    showText(_sentError, _error);
  }
  _resend->setLabel(_resending ? QStringLiteral("Enviando…") : QStringLiteral("Reenviar correo"));
  _resend->setOnPressed(_resending ? DvPressable::Action{} : DvPressable::Action{[this] { resend(); }});
}

namespace {

QCoro::Task<> registering(QPointer<RegistrationForm> form, DravelController* controller, QString email,
                          QString name, QString password,
                          std::function<void(std::optional<RegistrationResult>, QString)> done) {
  std::optional<RegistrationResult> result;
  QString failure;
  try {
    auto call = controller->registerAccount(email, name, password);
    result = co_await std::move(call);
  } catch (...) {
    failure = accountErrorMessage(std::current_exception());
  }
  if (form) done(std::move(result), failure);
}

QCoro::Task<> resending(QPointer<RegistrationForm> form, AccountApi* account, QString email,
                        std::function<void(std::optional<QString>, std::optional<QString>)> done) {
  std::optional<QString> notice;
  std::optional<QString> failure;
  try {
    auto call = account->resendVerification(email);
    notice = co_await std::move(call);
  } catch (...) {
    failure = accountErrorMessage(std::current_exception());
  }
  if (form) done(notice, failure);
}

}  // namespace

void RegistrationForm::submit() {
  if (_submitting || _result) return;
  if (auto complaint = validateRegistration(_name->text(), _email->text(), _password->text())) {
    _error = complaint;
    render();
    return;
  }
  _submitting = true;
  _error.reset();
  render();
  startCaught(registering(QPointer<RegistrationForm>(this), &_controller, trimmedEmail().toLower(),
                          _name->text().trimmed(), _password->text(),
                          [this](std::optional<RegistrationResult> result, QString failure) {
                            _submitting = false;
                            if (result) {
                              _password->setText(QString());
                              _result = std::move(result);
                            } else {
                              _error = failure;
                            }
                            render();
                          }),
              "registration");
}

void RegistrationForm::resend() {
  auto* account = dynamic_cast<AccountApi*>(_controller.repository.get());
  if (!account || _resending) return;
  _resending = true;
  _error.reset();
  _resendNotice.reset();
  render();
  startCaught(resending(QPointer<RegistrationForm>(this), account, trimmedEmail().toLower(),
                        [this](std::optional<QString> notice, std::optional<QString> failure) {
                          _resending = false;
                          _resendNotice = std::move(notice);
                          _error = std::move(failure);
                          render();
                        }),
              "resend verification");
}

}  // namespace dravel
