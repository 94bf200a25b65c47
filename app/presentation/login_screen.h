// The signed-out screen: the brand, the social sign-in block, e-mail and
// password, the controller's error and notice, the way to the sign-up form
// and the legal notice.
#pragma once

#include <QPointer>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace dravel {

class DravelController;
class DvButton;
class DvLabel;
class DvTextField;
class RegistrationForm;
class SocialSignIn;

class LoginScreen final : public QWidget {
  Q_OBJECT

 public:
  static constexpr auto kEmptyEmail = "Escribe tu correo.";
  static constexpr auto kEmptyPassword = "Escribe tu contraseña.";

  explicit LoginScreen(DravelController& controller, QWidget* parent = nullptr);

  // Re-reads the controller; the root view calls it from its own sync().
  void sync();
  void submit();
  // The sign-up form in place of the sign-in form; only against the server repository.
  void showRegistration();
  // Back to the sign-in form, with `email` filled in when it is not empty.
  void showSignIn(const QString& email);
  [[nodiscard]] bool registrationShown() const;
  [[nodiscard]] bool canRegister() const;

 private:
  QWidget* buildSignIn();

  DravelController& _controller;
  QVBoxLayout* _forms;
  QWidget* _signIn;
  QPointer<RegistrationForm> _registration;
  SocialSignIn* _social;
  DvTextField* _email;
  DvTextField* _password;
  DvLabel* _notice;
  DvLabel* _error;
  DvButton* _submit;
  QWidget* _toRegistration;
};

}  // namespace dravel
