// Deleting the account: the danger zone of the profile settings and the
// deletion dialog against the local workspace server's account routes.
#include <gtest/gtest.h>

#include "app/presentation/features/account/account_deletion_dialog.h"
#include "app/presentation/features/settings/account_danger_zone.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_text_field.h"
#include "tests/presentation/features/settings/settings_fixture.h"

namespace dravel::test {
namespace {

constexpr auto kSummaryPath = "/api/account/delete";

// A summary as the server sends it.
Json summaryJson(const std::function<void(Json&)>& change = {}) {
  Json data = Json::object();
  data["email"] = "ana@example.com";
  data["canDelete"] = true;
  data["requiresPassword"] = true;
  data["confirmationPhrase"] = "ELIMINAR";
  data["owned"] = Json{{"tasks", 3}, {"groups", 2}, {"documents", 4}};
  data["sharedWithMe"] = 0;
  data["sharedGroups"] = Json::array();
  data["membership"] = Json{{"plan", "free"}, {"autoRenew", false}};
  if (change) change(data);
  return data;
}

class AccountDeletionTest : public SettingsFixture {
 public:
  using SettingsFixture::need;
  using SettingsFixture::text;

 protected:
  // The server answers the summary with `data` from now on.
  void serveSummary(const Json& data) {
    Fault fault;
    fault.answer = HttpAnswer::ok(data);
    server.fail("GET", QString::fromLatin1(kSummaryPath), fault);
  }
  // The dialog as the danger zone opens it, once its summary is in (or failed).
  AccountDeletionDialog* openDialog() {
    startCaught(showAccountDeletionDialog(window.get(), *controller), "deletion dialog in a test");
    AccountDeletionDialog* dialog = nullptr;
    EXPECT_TRUE(waitUntil([&] {
      dialog = window->findChild<AccountDeletionDialog*>();
      return dialog && !dialog->loading();
    }));
    layOut();
    return dialog;
  }
  [[nodiscard]] bool shown(const QString& name) const {
    QWidget* found = find(name);
    return found && found->isVisibleTo(window.get());
  }
  [[nodiscard]] QString buttonLabel(const QString& name) const {
    auto* button = need<DvButton>(name);
    return button ? button->label() : QString();
  }
  // Key by key, as the user types: every change reaches the dialog.
  void typeInto(const QString& name, const QString& text) {
    auto* field = need<DvTextField>(name);
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field->editor(), text);
    layOut();
  }
  [[nodiscard]] QString fieldLabel(const QString& name) const {
    for (auto* label : need(name)->findChildren<DvLabel*>())
      if (label->text().startsWith(QStringLiteral("Escribe "))) return label->text();
    return {};
  }
  [[nodiscard]] bool submitEnabled() const {
    auto* button = need<DvButton>(QStringLiteral("account-deletion-submit"));
    return button && button->interactive();
  }
  [[nodiscard]] std::vector<Json> deletionBodies() const {
    std::vector<Json> out;
    for (const auto& request : server.requestsTo("POST", QString::fromLatin1(kSummaryPath)))
      out.push_back(request.json().value_or(Json()));
    return out;
  }
};

TEST(AccountDeletionTextTest, PluralsAndPhrases) {
  EXPECT_EQ(accountDeletionPlural(1, QStringLiteral("grupo"), QStringLiteral("grupos")), QStringLiteral("1 grupo"));
  EXPECT_EQ(accountDeletionPlural(0, QStringLiteral("grupo"), QStringLiteral("grupos")), QStringLiteral("0 grupos"));
  EXPECT_EQ(accountDeletionPlural(2, QStringLiteral("grupo"), QStringLiteral("grupos")), QStringLiteral("2 grupos"));
  AccountDeletionSummary summary;
  EXPECT_EQ(accountDeletionPhrase(summary), QStringLiteral("ELIMINAR"));

  struct Case {
    const char* typed;
    const char* phrase;
    bool matches;
  };
  const Case cases[] = {
      {" eliminar ", "ELIMINAR", true},
      {"ELIMINA", "ELIMINAR", false},
      {"", "ELIMINAR", false},
      // A phrase with lower-case letters can be typed at all.
      {"eliminar mi cuenta", "Eliminar mi cuenta", true},
      {"ELIMINAR MI CUENTA", "Eliminar mi cuenta", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(accountDeletionPhraseMatches(QString::fromUtf8(c.typed), QString::fromUtf8(c.phrase)), c.matches);
  }
}

TEST_F(AccountDeletionTest, WhatTheSummaryShows) {
  struct Case {
    const char* name;
    std::optional<Json> summary;  // none: the load fails
    QStringList shownKeys;
    QStringList hiddenKeys;
    QString first;
    std::function<void(AccountDeletionTest&)> check;
  };
  const std::vector<Case> cases = {
      {"an administrator account",
       summaryJson([](Json& d) { d["canDelete"] = false; }),
       {QStringLiteral("account-deletion-admin")},
       {QStringLiteral("account-deletion-form"), QStringLiteral("account-deletion-submit"),
        QStringLiteral("account-deletion-retry")},
       QStringLiteral("Cerrar"),
       [](AccountDeletionTest& t) {
         EXPECT_EQ(t.text(QStringLiteral("account-deletion-admin")),
                   QStringLiteral("Las cuentas de administrador no se pueden eliminar desde la app. Escribe a ") +
                       accountSupportEmail() + QStringLiteral("."));
       }},
      {"a failed load",
       std::nullopt,
       {QStringLiteral("account-deletion-load-error"), QStringLiteral("account-deletion-retry")},
       {QStringLiteral("account-deletion-form"), QStringLiteral("account-deletion-submit")},
       QStringLiteral("Cancelar"),
       [](AccountDeletionTest& t) {
         EXPECT_EQ(t.text(QStringLiteral("account-deletion-load-error")),
                   QStringLiteral("Dravel no pudo completar la solicitud. Inténtalo más tarde."));
       }},
      {"one group, one task, no documents",
       summaryJson([](Json& d) { d["owned"] = Json{{"tasks", 1}, {"groups", 1}, {"documents", 0}}; }),
       {QStringLiteral("account-deletion-form"), QStringLiteral("account-deletion-password")},
       {QStringLiteral("account-deletion-shared-groups"), QStringLiteral("account-deletion-shared-with-me"),
        QStringLiteral("account-deletion-paid-plan"), QStringLiteral("account-deletion-retry")},
       QStringLiteral("Cancelar"),
       [](AccountDeletionTest& t) {
         EXPECT_EQ(t.text(QStringLiteral("account-deletion-summary")),
                   QStringLiteral("Esta acción es permanente. Se eliminarán la cuenta ana@example.com y todo lo "
                                  "que te pertenece: 1 grupo, 1 tarea y 0 documentos, además de notas, "
                                  "etiquetas, tarjetas, recordatorios y conexiones con asistentes."));
       }},
      {"shared groups, shared resources and a paid plan",
       summaryJson([](Json& d) {
         d["sharedGroups"] = Json::array({Json{{"id", "g1"}, {"title", "Obra"}, {"collaborators", 1}},
                                          Json{{"id", "g2"}, {"title", "Casa"}, {"collaborators", 3}}});
         d["sharedWithMe"] = 1;
         d["membership"] = Json{{"plan", "pro"}, {"autoRenew", true}};
       }),
       {QStringLiteral("account-deletion-shared-groups"), QStringLiteral("account-deletion-shared-with-me"),
        QStringLiteral("account-deletion-paid-plan")},
       {},
       QStringLiteral("Cancelar"),
       [](AccountDeletionTest& t) {
         auto labels = t.need(QStringLiteral("account-deletion-shared-groups"))->findChildren<DvLabel*>();
         ASSERT_EQ(labels.size(), 1);
         EXPECT_EQ(labels[0]->text(),
                   QStringLiteral("Grupos compartidos: se eliminarán también para sus colaboradores, incluidas "
                                  "las tareas que ellos añadieron: «Obra» (1 persona), «Casa» (3 personas)."));
         labels = t.need(QStringLiteral("account-deletion-shared-with-me"))->findChildren<DvLabel*>();
         ASSERT_EQ(labels.size(), 1);
         EXPECT_EQ(labels[0]->text(), QStringLiteral("Saldrás de 1 recurso compartido contigo. Su contenido no "
                                                     "se borra; tus notas allí quedan sin tu perfil."));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.summary) {
      serveSummary(*c.summary);
    } else {
      Fault fault;
      fault.answer = HttpAnswer::error(500, QStringLiteral("Internal server error"));
      server.fail("GET", QString::fromLatin1(kSummaryPath), fault);
    }
    ASSERT_NE(openDialog(), nullptr);
    for (const QString& key : c.shownKeys) EXPECT_TRUE(shown(key)) << key.toStdString();
    for (const QString& key : c.hiddenKeys) EXPECT_FALSE(shown(key)) << key.toStdString();
    EXPECT_EQ(buttonLabel(QStringLiteral("account-deletion-cancel")), c.first);
    c.check(*this);
    closeAll();
    server.clearFaults();
  }
}

TEST_F(AccountDeletionTest, RetryAfterAFailedLoadShowsTheForm) {
  Fault fault;
  fault.answer = HttpAnswer::error(500, QStringLiteral("Internal server error"));
  fault.times = 1;
  server.fail("GET", QString::fromLatin1(kSummaryPath), fault);
  ASSERT_NE(openDialog(), nullptr);
  click(QStringLiteral("account-deletion-retry"));
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("account-deletion-form")); }));
  EXPECT_FALSE(shown(QStringLiteral("account-deletion-load-error")));
  EXPECT_FALSE(shown(QStringLiteral("account-deletion-retry")));
}

TEST_F(AccountDeletionTest, ThePhraseAndThePasswordMakeTheDialogReady) {
  struct Case {
    const char* name;
    Json summary;
    QString typed;
    std::optional<QString> password;  // typed when the field is shown
    QString label;
    bool ready;
  };
  const std::vector<Case> cases = {
      {"the phrase in lower case with blanks", summaryJson(), QStringLiteral(" eliminar "),
       QStringLiteral("secreto1"), QStringLiteral("Escribe ELIMINAR para confirmar"), true},
      {"no phrase from the server", summaryJson([](Json& d) { d.erase("confirmationPhrase"); }),
       QStringLiteral("ELIMINAR"), QStringLiteral("secreto1"), QStringLiteral("Escribe ELIMINAR para confirmar"),
       true},
      {"a phrase with lower-case letters",
       summaryJson([](Json& d) { d["confirmationPhrase"] = "Eliminar mi cuenta"; }),
       QStringLiteral("eliminar mi cuenta"), QStringLiteral("secreto1"),
       QStringLiteral("Escribe Eliminar mi cuenta para confirmar"), true},
      {"a phrase one letter short", summaryJson(), QStringLiteral("ELIMINA"), QStringLiteral("secreto1"),
       QStringLiteral("Escribe ELIMINAR para confirmar"), false},
      {"a password of blanks counts", summaryJson(), QStringLiteral("ELIMINAR"), QStringLiteral("   "),
       QStringLiteral("Escribe ELIMINAR para confirmar"), true},
      {"no password typed", summaryJson(), QStringLiteral("ELIMINAR"), QString(),
       QStringLiteral("Escribe ELIMINAR para confirmar"), false},
      {"no password asked", summaryJson([](Json& d) { d["requiresPassword"] = false; }),
       QStringLiteral("ELIMINAR"), std::nullopt, QStringLiteral("Escribe ELIMINAR para confirmar"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    serveSummary(c.summary);
    AccountDeletionDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(shown(QStringLiteral("account-deletion-password")), c.password.has_value());
    if (c.password) typeInto(QStringLiteral("account-deletion-password"), *c.password);
    EXPECT_FALSE(submitEnabled()) << "nothing typed yet";
    typeInto(QStringLiteral("account-deletion-confirmation"), c.typed);
    EXPECT_EQ(fieldLabel(QStringLiteral("account-deletion-confirmation")), c.label);
    EXPECT_EQ(dialog->ready(), c.ready);
    EXPECT_EQ(submitEnabled(), c.ready);
    closeAll();
    server.clearFaults();
  }
}

TEST_F(AccountDeletionTest, TheRequestCarriesThePhraseAsTypedAndNoPasswordWhenNoneIsAsked) {
  serveSummary(summaryJson([](Json& d) { d["requiresPassword"] = false; }));
  Fault refused;
  refused.answer = HttpAnswer::error(400, QStringLiteral("Contraseña incorrecta."));
  server.fail("POST", QString::fromLatin1(kSummaryPath), refused);
  ASSERT_NE(openDialog(), nullptr);
  typeInto(QStringLiteral("account-deletion-confirmation"), QStringLiteral("  eliminar "));
  // Enter in the confirmation field submits.
  QTest::keyClick(need<DvTextField>(QStringLiteral("account-deletion-confirmation"))->editor(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return deletionBodies().size() == 1; }));
  EXPECT_EQ(deletionBodies()[0], (Json{{"confirmation", "eliminar"}}));
  // The refusal shows under the form and keeps what was typed.
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("account-deletion-error")); }));
  EXPECT_EQ(text(QStringLiteral("account-deletion-error")), QStringLiteral("Contraseña incorrecta."));
  EXPECT_EQ(need<DvTextField>(QStringLiteral("account-deletion-confirmation"))->text(), QStringLiteral("  eliminar "));
  EXPECT_TRUE(submitEnabled()) << "the user can try again";
}

TEST_F(AccountDeletionTest, WhileDeletingNothingCanBeChangedOrClosed) {
  Fault held;
  held.holdAnswer = true;
  server.fail("POST", QString::fromLatin1(kSummaryPath), held);
  ASSERT_NE(openDialog(), nullptr);
  typeInto(QStringLiteral("account-deletion-password"), QStringLiteral("secreto1"));
  typeInto(QStringLiteral("account-deletion-confirmation"), QStringLiteral("ELIMINAR"));
  click(QStringLiteral("account-deletion-submit"));
  ASSERT_TRUE(waitUntil([&] { return deletionBodies().size() == 1; }));
  EXPECT_EQ(buttonLabel(QStringLiteral("account-deletion-submit")), QStringLiteral("Eliminando…"));
  EXPECT_FALSE(need<DvButton>(QStringLiteral("account-deletion-cancel"))->interactive());
  EXPECT_FALSE(need<DvTextField>(QStringLiteral("account-deletion-password"))->isEnabled());
  EXPECT_FALSE(need<DvTextField>(QStringLiteral("account-deletion-confirmation"))->isEnabled());
  // A click on the barrier beside the card closes nothing.
  const int before = routes();
  QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(4, 4));
  QApplication::processEvents();
  EXPECT_EQ(routes(), before);
  server.releaseHeldAnswers();
  ASSERT_TRUE(allClosed());
}

TEST_F(AccountDeletionTest, ADeletionSignsOutAndClosesTheSettingsToo) {
  open(kSettingsProfile);
  click(QStringLiteral("account-danger-delete"));
  AccountDeletionDialog* dialog = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    dialog = window->findChild<AccountDeletionDialog*>();
    return dialog && !dialog->loading();
  }));
  EXPECT_EQ(routes(), 2);
  typeInto(QStringLiteral("account-deletion-password"), QStringLiteral("secreto1"));
  typeInto(QStringLiteral("account-deletion-confirmation"), QStringLiteral("eliminar"));
  click(QStringLiteral("account-deletion-submit"));
  ASSERT_TRUE(allClosed());
  EXPECT_FALSE(controller->user.has_value());
  EXPECT_EQ(controller->signInNotice,
            QStringLiteral("Tu cuenta fue eliminada y borramos sus datos de este dispositivo."));
  EXPECT_FALSE(server.accountByEmail(kAnaEmail).has_value());
}

TEST_F(AccountDeletionTest, TheDangerZoneIsOffInDemoModeAndSignedOut) {
  {
    AccountDangerZone zone(*controller, false);
    EXPECT_TRUE(zone.enabledNow());
    EXPECT_EQ(zone.findChild<DvLabel*>(QStringLiteral("account-danger-line"))->text(),
              QStringLiteral("Borra tu cuenta y todo lo que te pertenece. No se puede deshacer."));
  }
  {
    AccountDangerZone zone(*controller, true);
    EXPECT_FALSE(zone.enabledNow());
    EXPECT_FALSE(zone.findChild<DvButton*>(QStringLiteral("account-danger-delete"))->interactive());
    EXPECT_EQ(zone.findChild<DvLabel*>(QStringLiteral("account-danger-line"))->text(),
              QStringLiteral("La cuenta de demostración no se puede eliminar."));
  }
  AccountDangerZone zone(*controller, false);
  await(controller->logout());
  ASSERT_TRUE(waitUntil([&] { return !zone.findChild<DvButton*>(QStringLiteral("account-danger-delete"))->interactive(); }));
  EXPECT_EQ(zone.findChild<DvLabel*>(QStringLiteral("account-danger-line"))->text(),
            QStringLiteral("La cuenta de demostración no se puede eliminar."));
}

}  // namespace
}  // namespace dravel::test
