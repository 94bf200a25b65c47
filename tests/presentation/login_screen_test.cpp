#include <gtest/gtest.h>

#include "app/presentation/features/account/registration_form.h"
#include "tests/presentation/shell_fixture.h"

namespace dravel::test {
namespace {

const QString kWrongPassword = QStringLiteral("Correo o contraseña incorrectos.");

using LoginScreenTest = ShellFixture;

TEST_F(LoginScreenTest, EmptyFieldsAreRefusedBeforeAnythingIsSent) {
  tap("login-submit");
  EXPECT_EQ(field("login-email")->error(), QString::fromUtf8(LoginScreen::kEmptyEmail));
  EXPECT_EQ(field("login-password")->error(), QString::fromUtf8(LoginScreen::kEmptyPassword));
  // An e-mail of spaces is empty too; typing clears that field's complaint.
  type("login-email", QStringLiteral("   "));
  EXPECT_TRUE(field("login-email")->error().isEmpty());
  tap("login-submit");
  EXPECT_EQ(field("login-email")->error(), QString::fromUtf8(LoginScreen::kEmptyEmail));
  QTest::qWait(50);
  EXPECT_TRUE(server.requestsTo("POST", QStringLiteral("/api/auth/login")).isEmpty());
  EXPECT_EQ(app->mode(), RootMode::login);
}

TEST_F(LoginScreenTest, AWrongPasswordShowsTheServersRefusalAndKeepsWhatWasTyped) {
  const QString typed = QStringLiteral("  ") + kAnaEmail;
  type("login-email", typed);
  type("login-password", QStringLiteral("malo"));
  tap("login-submit");
  ASSERT_TRUE(waitUntil([&] { return shown("login-error"); }));
  EXPECT_EQ(app->mode(), RootMode::login);
  EXPECT_EQ(labelText("login-error"), kWrongPassword);
  EXPECT_EQ(field("login-email")->text(), typed);
  // What was sent is the trimmed e-mail.
  const auto sent = server.requestsTo("POST", QStringLiteral("/api/auth/login"));
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent[0].json().value()["email"], kAnaEmail.toStdString());
}

TEST_F(LoginScreenTest, ServerDownDuringSignInShowsTheErrorViewAndBackToStartKeepsWhatWasTyped) {
  server.stop();
  type("login-email", kAnaEmail);
  type("login-password", kAnaPassword);
  tap("login-submit");
  ASSERT_TRUE(reaches(RootMode::error));
  EXPECT_FALSE(labelText("root-error-message").isEmpty());
  EXPECT_TRUE(shown("root-error-retry"));
  tap("root-error-home");
  ASSERT_TRUE(reaches(RootMode::login));
  EXPECT_EQ(field("login-email")->text(), kAnaEmail);
  EXPECT_EQ(field("login-password")->text(), kAnaPassword);
}

TEST_F(LoginScreenTest, TheEyeButtonShowsAndHidesThePassword) {
  const auto echo = [&] { return field("login-password")->lineEdit()->echoMode(); };
  EXPECT_EQ(echo(), QLineEdit::Password);
  tap("login-password-reveal");
  EXPECT_EQ(echo(), QLineEdit::Normal);
  tap("login-password-reveal");
  EXPECT_EQ(echo(), QLineEdit::Password);
}

TEST_F(LoginScreenTest, TheSignInNoticeShowsUnderTheForm) {
  const QString deleted = QStringLiteral("Tu cuenta fue eliminada y borramos sus datos de este dispositivo.");
  controller->signInNotice = deleted;
  emit controller->changed();
  ASSERT_TRUE(waitUntil([&] { return shown("login-notice"); }));
  EXPECT_EQ(labelText("login-notice"), deleted);
  EXPECT_FALSE(shown("login-error"));
}

TEST_F(LoginScreenTest, TheShippedConfigurationShowsNoSocialBlockAndNoDivider) {
  ASSERT_FALSE(controller->supportsGoogleLogin());
  ASSERT_FALSE(controller->supportsAppleLogin());
  const auto dividerShown = [&] {
    for (auto* label : app->findChildren<DvLabel*>()) {
      if (label->text() == QLatin1String("o con tu correo") && label->isVisibleTo(app.get())) return true;
    }
    return false;
  };
  EXPECT_FALSE(shown("social-sign-in"));
  EXPECT_FALSE(dividerShown());
  tap("login-to-registration");
  ASSERT_TRUE(shown("registration-form"));
  EXPECT_FALSE(shown("social-sign-in"));
  EXPECT_FALSE(dividerShown());
}

TEST_F(LoginScreenTest, RegistrationValidatesSendsAndResendsAgainstTheServer) {
  type("login-email", QStringLiteral("  Nueva@Example.com "));
  tap("login-to-registration");
  ASSERT_TRUE(shown("registration-form"));
  EXPECT_EQ(field("registration-email")->text(), QStringLiteral("Nueva@Example.com"));

  tap("registration-submit");
  EXPECT_EQ(labelText("registration-error"), QStringLiteral("Escribe tu nombre."));
  type("registration-name", QStringLiteral("  Nueva  "));
  type("registration-password", QStringLiteral("12345"));
  tap("registration-submit");
  EXPECT_EQ(labelText("registration-error"),
            QStringLiteral("La contraseña debe tener al menos 6 caracteres."));
  EXPECT_TRUE(server.requestsTo("POST", QStringLiteral("/api/auth/register")).isEmpty());

  type("registration-password", QStringLiteral("6"));
  tap("registration-submit");
  ASSERT_TRUE(waitUntil([&] { return shown("registration-step-sent"); }));
  const auto sent = server.requestsTo("POST", QStringLiteral("/api/auth/register"));
  ASSERT_EQ(sent.size(), 1);
  const Json body = sent[0].json().value();
  EXPECT_EQ(body["email"], "nueva@example.com");
  EXPECT_EQ(body["name"], "Nueva");
  EXPECT_EQ(body["password"], "123456");
  EXPECT_TRUE(labelText("registration-sent-text")
                  .startsWith(QStringLiteral("Te enviamos un enlace a Nueva@Example.com. Ábrelo")));
  EXPECT_TRUE(app->findChild<DvTextField*>(QStringLiteral("registration-password"))->text().isEmpty());

  tap("registration-resend");
  ASSERT_TRUE(waitUntil([&] { return shown("registration-resend-notice"); }));
  EXPECT_EQ(labelText("registration-resend-notice"), QStringLiteral("Revisa tu bandeja de entrada."));
  const auto resent = server.requestsTo("POST", QStringLiteral("/api/auth/resend-verification"));
  ASSERT_EQ(resent.size(), 1);
  EXPECT_EQ(resent[0].json().value()["email"], "nueva@example.com");

  tap("registration-go-sign-in");
  ASSERT_TRUE(waitUntil([&] { return shown("sign-in-form"); }));
  EXPECT_EQ(field("login-email")->text(), QStringLiteral("Nueva@Example.com"));
  // The new account signs in.
  type("login-password", QStringLiteral("123456"));
  tap("login-submit");
  ASSERT_TRUE(reaches(RootMode::signedIn));
  EXPECT_TRUE(shown("workspace-screen"));
  EXPECT_EQ(controller->user->name, QStringLiteral("Nueva"));
}

TEST_F(LoginScreenTest, RegistrationShowsTheServersRefusalOfAKnownAddress) {
  tap("login-to-registration");
  type("registration-name", QStringLiteral("Ana"));
  type("registration-email", kAnaEmail);
  type("registration-password", QStringLiteral("otra-clave"));
  tap("registration-submit");
  ASSERT_TRUE(waitUntil([&] { return shown("registration-error"); }));
  EXPECT_EQ(
      labelText("registration-error"),
      QStringLiteral(
          "Ya existe una cuenta con este correo. Inicia sesión o recupera tu contraseña desde la web."));
  EXPECT_TRUE(shown("registration-step-form"));
  // Back to sign-in with the typed address.
  tap("registration-to-sign-in");
  ASSERT_TRUE(waitUntil([&] { return shown("sign-in-form"); }));
  EXPECT_EQ(field("login-email")->text(), kAnaEmail);
}

TEST(RegistrationValidation, ChecksNameAddressAndPasswordInOrder) {
  const QString ok = QStringLiteral("ana@example.com");
  struct Case {
    QString name, email, password;
    std::optional<QString> expected;
  };
  const std::vector<Case> cases = {
      {QStringLiteral("Ana"), ok, QStringLiteral("secreto"), std::nullopt},
      {QStringLiteral("   "), QString(), QString(), QStringLiteral("Escribe tu nombre.")},
      {QString(100, u'a'), ok, QStringLiteral("secreto"), std::nullopt},
      {QStringLiteral("  ") + QString(100, u'a') + QStringLiteral("  "), ok, QStringLiteral("secreto"),
       std::nullopt},
      {QString(101, u'a'), ok, QStringLiteral("secreto"),
       QStringLiteral("El nombre puede tener hasta 100 caracteres.")},
      {QStringLiteral("Ana"), QStringLiteral("ana@example"), QStringLiteral("secreto"),
       QStringLiteral("Escribe un correo válido.")},
      {QStringLiteral("Ana"), QStringLiteral("ana example@x.com"), QStringLiteral("secreto"),
       QStringLiteral("Escribe un correo válido.")},
      {QStringLiteral("Ana"), QStringLiteral("  ana@example.com  "), QStringLiteral("      "), std::nullopt},
      {QStringLiteral("Ana"), ok, QStringLiteral("12345"),
       QStringLiteral("La contraseña debe tener al menos 6 caracteres.")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(validateRegistration(c.name, c.email, c.password), c.expected)
        << c.name.toStdString() << " / " << c.email.toStdString();
  }
}

}  // namespace
}  // namespace dravel::test
