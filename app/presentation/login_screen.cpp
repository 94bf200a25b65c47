#include "app/presentation/login_screen.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "app/presentation/brand_mark.h"
#include "app/presentation/centred_box.h"
#include "app/presentation/features/account/registration_form.h"
#include "app/presentation/features/account/social_sign_in.h"
#include "app/presentation/legal_notice.h"
#include "app/presentation/password_reveal.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_surface.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/foundation/dv_environment.h"

namespace dravel {

namespace {

constexpr int kCardWidth = 420;
constexpr int kCardPadding = 28;
constexpr int kOuterMargin = 16;
constexpr int kGap = 12;

}  // namespace

LoginScreen::LoginScreen(DravelController& controller, QWidget* parent)
    : QWidget(parent), _controller(controller) {
  setObjectName(QStringLiteral("login-screen"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->viewport()->setAutoFillBackground(false);
  outer->addWidget(scroll);

  // The brand and the card, centred in a page that scrolls when the window is short.
  auto* column = new QWidget;
  auto* rows = new QVBoxLayout(column);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(kGap * 2);
  rows->addWidget(new BrandMark(column), 0, Qt::AlignHCenter);
  auto* formsHolder = new QWidget;
  // One form shown at a time; a box layout (unlike a stacked one) sizes the
  // card by the shown form's wrapped height.
  _forms = new QVBoxLayout(formsHolder);
  _forms->setContentsMargins(0, 0, 0, 0);
  _signIn = buildSignIn();
  _forms->addWidget(_signIn);
  auto* card = new DvSurface(formsHolder, kCardPadding, column);
  card->setObjectName(QStringLiteral("login-card"));
  rows->addWidget(card);
  auto* page = new CentredBox(column, kCardWidth, kOuterMargin);
  scroll->setWidget(page);
  // The scroll area fills its page with the toolkit's colour; the root view paints the theme's.
  page->setAutoFillBackground(false);
  sync();
}

QWidget* LoginScreen::buildSignIn() {
  auto* form = new QWidget;
  form->setObjectName(QStringLiteral("sign-in-form"));
  auto* layout = new QVBoxLayout(form);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(kGap);
  layout->addWidget(new DvLabel(QStringLiteral("Iniciar sesión"), DvTextRole::heading));
  auto* intro = new DvLabel(QStringLiteral("Entra para seguir con tus tareas y proyectos."), DvTextRole::body,
                            DvColorRole::textMuted);
  intro->setMaxLines(0);
  layout->addWidget(intro);
  _social = new SocialSignIn(_controller, false, form);
  layout->addWidget(_social);

  _email = new DvTextField(form);
  _email->setObjectName(QStringLiteral("login-email"));
  _email->setLabel(QStringLiteral("Correo electrónico"));
  _email->setKeyboardType(Qt::ImhEmailCharactersOnly);
  _email->setInputAction(DvInputAction::next);
  _email->setAutofocus(true);
  _email->setOnChanged([this](const QString&) { _email->setError(QString()); });
  _password = new DvTextField(form);
  _password->setObjectName(QStringLiteral("login-password"));
  _password->setLabel(QStringLiteral("Contraseña"));
  _password->setOnChanged([this](const QString&) { _password->setError(QString()); });
  _password->setOnSubmitted([this](const QString&) { submit(); });
  new PasswordReveal(_password);
  layout->addWidget(_email);
  layout->addWidget(_password);

  _submit = new DvButton(
      QStringLiteral("Iniciar sesión"), [this] { submit(); }, DvButtonVariant::primary, DvButtonSize::lg);
  _submit->setObjectName(QStringLiteral("login-submit"));
  _submit->setExpand(true);
  layout->addWidget(_submit);
  _notice = new DvLabel({}, DvTextRole::small, DvColorRole::success);
  _notice->setObjectName(QStringLiteral("login-notice"));
  _notice->setMaxLines(0);
  _error = new DvLabel({}, DvTextRole::small, DvColorRole::danger);
  _error->setObjectName(QStringLiteral("login-error"));
  _error->setMaxLines(0);
  layout->addWidget(_notice);
  layout->addWidget(_error);

  auto* toRegistration = new DvButton(
      QStringLiteral("¿No tienes cuenta? Crea una"), [this] { showRegistration(); }, DvButtonVariant::ghost);
  toRegistration->setObjectName(QStringLiteral("login-to-registration"));
  toRegistration->setExpand(true);
  _toRegistration = toRegistration;
  layout->addWidget(toRegistration);
  layout->addWidget(new LegalNotice(form));
  return form;
}

bool LoginScreen::registrationShown() const { return !_registration.isNull(); }

bool LoginScreen::canRegister() const {
  return dynamic_cast<AccountApi*>(_controller.repository.get()) != nullptr;
}

void LoginScreen::sync() {
  _social->sync();
  if (_registration) _registration->sync();
  _notice->setVisible(_controller.signInNotice.has_value());
  _notice->setText(_controller.signInNotice.value_or(QString()));
  _error->setVisible(_controller.error.has_value());
  _error->setText(_controller.error.value_or(QString()));
  _toRegistration->setVisible(canRegister());
}

void LoginScreen::submit() {
  const QString email = _email->text().trimmed();
  const QString password = _password->text();
  _email->setError(email.isEmpty() ? QString::fromUtf8(kEmptyEmail) : QString());
  _password->setError(password.isEmpty() ? QString::fromUtf8(kEmptyPassword) : QString());
  if (email.isEmpty() || password.isEmpty()) return;
  startCaught(_controller.login(email, password), "sign-in");
}

void LoginScreen::showRegistration() {
  if (!canRegister() || _registration) return;
  _registration = new RegistrationForm(_controller, _email->text().trimmed(),
                                       [this](const QString& email) { showSignIn(email); });
  _forms->addWidget(_registration);
  _signIn->hide();
  _registration->show();
}

void LoginScreen::showSignIn(const QString& email) {
  if (!email.isEmpty()) _email->setText(email);
  _signIn->show();
  if (_registration) {
    // Not deleted at once: the button that asked for this is still in its handler.
    _registration->hide();
    _forms->removeWidget(_registration);
    _registration->deleteLater();
    _registration = nullptr;
  }
}

}  // namespace dravel
