#include "app/data/demo/fixture_dravel_repository.h"
#include "app/presentation/features/settings/reminders_settings_panel.h"
#include "app/state/signals/ai_signal_prefs.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_select.h"
#include "app/ui/controls/dv_toggles.h"
#include "tests/presentation/features/settings/settings_fixture.h"

namespace dravel::test {
namespace {

class RemindersSettingsTest : public SettingsFixture {
 protected:
  void store(Json preferences) {
    server.collection(QStringLiteral("reminders"))[userId.toStdString()] = preferences;
  }
  RemindersSettingsPanel* loaded() {
    open(kSettingsReminders);
    auto* panel = need<RemindersSettingsPanel>(QStringLiteral("settings-reminders"));
    if (!panel) return nullptr;
    EXPECT_TRUE(waitUntil([&] { return !panel->loading(); }));
    layOut();
    return panel;
  }
  [[nodiscard]] bool formShown() const {
    auto* form = find(QStringLiteral("reminders-form"));
    return form && form->isVisible();
  }
  // Opens the time picker and confirms what it shows; the time it stores.
  QString confirmPicker(RemindersSettingsPanel* panel) {
    click(QStringLiteral("reminders-time"));
    QWidget* confirm = nullptr;
    EXPECT_TRUE(waitUntil([&] {
      DvRoute* top = DvOverlayStack::of(window.get())->top();
      confirm = top && top->card() ? top->card()->findChild<QWidget*>(QStringLiteral("dv-confirm")) : nullptr;
      return confirm != nullptr && routes() == 2;
    }));
    click(confirm);
    EXPECT_TRUE(waitUntil([&] { return routes() == 1; }));
    return json::stringIfString(*panel->preferences(), "time").value_or(QString());
  }
  [[nodiscard]] Json lastSaved() const {
    const auto puts = server.requestsTo("PUT", QStringLiteral("/api/reminders"));
    return puts.isEmpty() ? Json() : puts.back().json().value_or(Json());
  }
};

TEST(RemindersSettingsRules, ThePickerOpensAtTheStoredTimeOrItsDefaults) {
  const struct {
    Json stored;
    QTime opens;
  } cases[] = {
      {Json(), QTime(8, 0)},          {Json(""), QTime(8, 0)},      {Json("7:5"), QTime(7, 5)},
      {Json("21:45"), QTime(21, 45)}, {Json("99:99"), QTime(8, 0)}, {Json("-1:30"), QTime(8, 30)},
      {Json("7:60"), QTime(7, 0)},    {Json("ab:cd"), QTime(8, 0)}, {Json("7:5:1"), QTime(8, 0)},
      {Json("0730"), QTime(8, 0)},    {Json(730), QTime(8, 0)},     {Json("23:59"), QTime(23, 59)},
  };
  for (const auto& c : cases) {
    Json preferences = Json::object();
    if (!c.stored.is_null()) preferences["time"] = c.stored;
    EXPECT_EQ(RemindersSettingsPanel::pickerTime(preferences), c.opens) << c.stored.dump();
  }
}

TEST(RemindersSettingsRules, AZoneThatIsNotOfferedComesFirst) {
  const auto offered = RemindersSettingsPanel::zones(std::nullopt);
  ASSERT_EQ(offered.size(), 8u);
  EXPECT_EQ(offered.front(), QStringLiteral("America/Bogota"));
  EXPECT_EQ(RemindersSettingsPanel::zones(QStringLiteral("UTC")).size(), 8u);
  const auto tokyo = RemindersSettingsPanel::zones(QStringLiteral("Asia/Tokyo"));
  ASSERT_EQ(tokyo.size(), 9u);
  EXPECT_EQ(tokyo.front(), QStringLiteral("Asia/Tokyo"));
  EXPECT_EQ(RemindersSettingsPanel::zoneLabel(QStringLiteral("America/Bogota")),
            QStringLiteral("Colombia · Bogotá (UTC−5)"));
  EXPECT_EQ(RemindersSettingsPanel::zoneLabel(QStringLiteral("America/Argentina/Buenos_Aires")),
            QStringLiteral("America/Argentina/Buenos Aires"));
}

TEST_F(RemindersSettingsTest, WithoutAClientOnlyTheMessageAndTheAiCardShow) {
  ManualClock demoClock;
  DravelController demo(std::make_shared<FixtureDravelRepository>(demoClock));
  RemindersSettingsPanel panel(demo, window.get());
  panel.show();
  layOut();
  EXPECT_FALSE(panel.loading());
  EXPECT_EQ(panel.message(), QStringLiteral("Inicia sesión con tu cuenta para configurar recordatorios."));
  EXPECT_FALSE(panel.findChild<QWidget*>(QStringLiteral("reminders-form"))->isVisible());
  EXPECT_TRUE(panel.findChild<QWidget*>(QStringLiteral("reminders-lone-message"))->isVisible());
  EXPECT_NE(panel.findChild<QWidget*>(QStringLiteral("ai-signal-card")), nullptr);
  EXPECT_TRUE(server.requestsTo("GET", QStringLiteral("/api/reminders")).isEmpty());
}

TEST_F(RemindersSettingsTest, AFailedLoadShowsItsMessageAndNoControls) {
  for (const auto& answer : {HttpAnswer::error(500, QStringLiteral("Fallo.")), HttpAnswer::ok(Json::array()),
                             HttpAnswer::ok(Json{{"preferences", Json::array()}})}) {
    Fault fault;
    fault.answer = answer;
    server.fail("GET", QStringLiteral("/api/reminders"), fault);
    RemindersSettingsPanel* panel = loaded();
    EXPECT_EQ(panel->message(), QStringLiteral("Conéctate para cargar y guardar los recordatorios."));
    EXPECT_FALSE(formShown());
    EXPECT_TRUE(need(QStringLiteral("reminders-lone-message"))->isVisible());
    EXPECT_NE(find(QStringLiteral("ai-signal-card")), nullptr);
    server.clearFaults();
    closeAll();
  }
}

TEST_F(RemindersSettingsTest, TheWarningFollowsTheTwoEmailFlags) {
  const struct {
    std::optional<bool> ready, verified;
    const char* warning;
  } cases[] = {
      {std::nullopt, std::nullopt, nullptr},
      {true, true, nullptr},
      {false, true, "El servicio de correo necesita configuración del administrador."},
      {false, false, "El servicio de correo necesita configuración del administrador."},
      {true, false, "Verifica tu correo para recibir recordatorios."},
      {std::nullopt, false, "Verifica tu correo para recibir recordatorios."},
  };
  for (const auto& c : cases) {
    Json& flags = server.collection(QStringLiteral("reminderEmail"));
    flags = Json::object();
    if (c.ready) flags["ready"] = *c.ready;
    if (c.verified) flags["verified"] = *c.verified;
    loaded();
    ASSERT_TRUE(formShown());
    auto* warning = need<DvLabel>(QStringLiteral("reminders-warning"));
    EXPECT_EQ(warning->isVisible(), c.warning != nullptr) << flags.dump();
    if (c.warning) EXPECT_EQ(warning->text(), QString::fromUtf8(c.warning)) << flags.dump();
    closeAll();
  }
}

TEST_F(RemindersSettingsTest, ThePickerOpensAtTheStoredTimeAndWritesTwoDigits) {
  for (const auto& [stored, picked, label] :
       {std::tuple{"", "08:00", "08:00"}, std::tuple{"7:5", "07:05", "7:5"},
        std::tuple{"99:99", "08:00", "99:99"}}) {
    store(Json{{"time", stored}});
    RemindersSettingsPanel* panel = loaded();
    EXPECT_EQ(need<DvButton>(QStringLiteral("reminders-time"))->label(), QString::fromUtf8(label)) << stored;
    EXPECT_EQ(confirmPicker(panel), QString::fromUtf8(picked)) << stored;
    panel->syncNow();
    EXPECT_EQ(need<DvButton>(QStringLiteral("reminders-time"))->label(), QString::fromUtf8(picked)) << stored;
    // Kept in the panel until saved.
    EXPECT_TRUE(server.requestsTo("PUT", QStringLiteral("/api/reminders")).isEmpty());
    closeAll();
  }
}

TEST_F(RemindersSettingsTest, AForeignStoredZoneIsListedFirstAndSelected) {
  store(Json{{"timeZone", "Asia/Tokyo"}, {"email", true}, {"extra", 4}});
  loaded();
  auto* zone = need<DvSelect>(QStringLiteral("reminders-zone"));
  EXPECT_EQ(zone->value(), QStringLiteral("Asia/Tokyo"));
  ASSERT_NE(zone->current(), nullptr);
  EXPECT_EQ(zone->current()->label, QStringLiteral("Asia/Tokyo"));
  EXPECT_TRUE(need<DvSwitch>(QStringLiteral("reminders-email"))->value());
  click(QStringLiteral("reminders-save"));
  ASSERT_TRUE(
      waitUntil([&] { return !server.requestsTo("PUT", QStringLiteral("/api/reminders")).isEmpty(); }));
  // Every key goes back, the ones the panel does not know included.
  EXPECT_EQ(lastSaved(), (Json{{"timeZone", "Asia/Tokyo"}, {"email", true}, {"extra", 4}}));
}

TEST_F(RemindersSettingsTest, ASaveWithTheDefaultsConfirmsThem) {
  RemindersSettingsPanel* panel = loaded();
  EXPECT_EQ(need<DvSelect>(QStringLiteral("reminders-zone"))->current()->label,
            QStringLiteral("Colombia · Bogotá (UTC−5)"));
  click(QStringLiteral("reminders-email"));
  click(QStringLiteral("reminders-save"));
  ASSERT_TRUE(waitUntil([&] { return panel->message().has_value() && !panel->saving(); }));
  EXPECT_EQ(panel->message(), QStringLiteral("Guardado. Resumen diario a las 08:00 (America/Bogota)."));
  EXPECT_EQ(text(QStringLiteral("reminders-message")), *panel->message());
  EXPECT_EQ(lastSaved(), (Json{{"email", true}}));
}

TEST_F(RemindersSettingsTest, AnAnswerThatIsNoMapKeepsTheEditsMadeDuringTheSave) {
  server.route("PUT", QStringLiteral("/api/reminders"),
               [](const RecordedRequest&, const RouteParams&) { return HttpAnswer::ok(Json("ok")); });
  Fault hold;
  hold.holdAnswer = true;
  server.fail("PUT", QStringLiteral("/api/reminders"), hold);
  RemindersSettingsPanel* panel = loaded();
  click(QStringLiteral("reminders-save"));
  ASSERT_TRUE(waitUntil([&] { return server.heldAnswerCount() == 1; }));
  EXPECT_TRUE(panel->saving());
  EXPECT_EQ(need<DvButton>(QStringLiteral("reminders-save"))->label(), QStringLiteral("Guardando…"));
  EXPECT_FALSE(need<DvPressable>(QStringLiteral("reminders-save"))->interactive());
  click(QStringLiteral("reminders-email"));
  server.releaseHeldAnswers();
  ASSERT_TRUE(waitUntil([&] { return !panel->saving(); }));
  EXPECT_EQ(*panel->preferences(), (Json{{"email", true}}));
  EXPECT_EQ(panel->message(), QStringLiteral("Guardado. Resumen diario a las 08:00 (America/Bogota)."));
}

TEST_F(RemindersSettingsTest, ARefusedSaveShowsItsMessageAndKeepsTheEdits) {
  Fault refuse;
  refuse.answer = HttpAnswer::error(403, QStringLiteral("No puedes cambiar los recordatorios."));
  server.fail("PUT", QStringLiteral("/api/reminders"), refuse);
  RemindersSettingsPanel* panel = loaded();
  click(QStringLiteral("reminders-email"));
  click(QStringLiteral("reminders-save"));
  ASSERT_TRUE(waitUntil([&] { return panel->message().has_value() && !panel->saving(); }));
  EXPECT_EQ(panel->message(), QStringLiteral("No puedes cambiar los recordatorios."));
  EXPECT_TRUE(need<DvSwitch>(QStringLiteral("reminders-email"))->value());
  EXPECT_TRUE(need<DvPressable>(QStringLiteral("reminders-save"))->interactive());
}

TEST_F(RemindersSettingsTest, TheAiSignalCardSetsTheDevicePreference) {
  QTemporaryDir dir;
  AiSignalPrefs prefs(folderOf(dir));
  await(prefs.load());
  AiSignalSettingsCard card(&prefs, window.get());
  card.setGeometry(0, 0, 600, card.heightForWidth(600));
  card.show();
  layOut();
  auto* toggle = card.findChild<DvSwitch*>(QStringLiteral("ai-signal-switch"));
  ASSERT_NE(toggle, nullptr);
  EXPECT_TRUE(toggle->value());
  click(toggle);
  EXPECT_FALSE(prefs.notify());
  EXPECT_FALSE(toggle->value());
  prefs.setNotify(true);
  EXPECT_TRUE(toggle->value());
}

}  // namespace
}  // namespace dravel::test
