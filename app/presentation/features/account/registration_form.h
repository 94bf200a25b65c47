// The sign-up form the login screen shows in place of its sign-in form, and
// its "Revisa tu correo" step after a successful registration.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/data/dravel_repository.h"

namespace dravel {

class DravelController;
class DvButton;
class DvLabel;
class DvTextField;
class SocialSignIn;

// The first complaint about the typed texts, or none.
[[nodiscard]] std::optional<QString> validateRegistration(const QString& name, const QString& email,
                                                          const QString& password);

class RegistrationForm final : public QWidget {
  Q_OBJECT

 public:
  // `onSignIn` takes the trimmed e-mail back to the sign-in form.
  RegistrationForm(DravelController& controller, const QString& initialEmail,
                   std::function<void(const QString&)> onSignIn, QWidget* parent = nullptr);

  void sync();
  void submit();
  void resend();

 private:
  QWidget* buildForm();
  QWidget* buildSent();
  void render();
  [[nodiscard]] QString trimmedEmail() const;

  DravelController& _controller;
  std::function<void(const QString&)> _onSignIn;
  bool _submitting = false;
  bool _resending = false;
  std::optional<QString> _error;
  std::optional<QString> _resendNotice;
  std::optional<RegistrationResult> _result;

  QWidget* _formStep;
  QWidget* _sentStep;
  SocialSignIn* _social;
  DvTextField* _name;
  DvTextField* _email;
  DvTextField* _password;
  DvLabel* _formError;
  DvButton* _create;
  DvButton* _toSignIn;
  DvLabel* _sentText;
  DvLabel* _sentNotice;
  DvLabel* _sentError;
  DvButton* _resend;
};

}  // namespace dravel
