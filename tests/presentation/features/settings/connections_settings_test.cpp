// The Conexiones section against the local server's connection routes: the
// calendar card's cases, the token rows, reloading, failures of one card,
// the demo mode and the address the web buttons copy.
#include <QClipboard>
#include <QGuiApplication>
#include <ctime>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/presentation/features/settings/connections_settings_panel.h"
#include "app/presentation/features/settings/settings_blocks.h"
#include "app/presentation/legal_notice.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_toggles.h"
#include "tests/presentation/features/settings/settings_fixture.h"

namespace dravel::test {
namespace {

const auto kCalendarPath = QStringLiteral("/api/integrations/google-calendar/status");
const auto kTokensPath = QStringLiteral("/api/mcp-tokens");

// TZ pinned for one scope, the zone it had put back after.
class PinnedZone {
 public:
  explicit PinnedZone(const char* zone) : _had(qgetenv("TZ")) {
    qputenv("TZ", zone);
    tzset();
  }
  ~PinnedZone() {
    qputenv("TZ", _had);
    tzset();
  }

 private:
  QByteArray _had;
};

TEST(ConnectionsWhen, WritesALocalDayAndMinuteOrADash) {
  PinnedZone zone("America/Bogota");
  const Json cases[][2] = {
      {Json("2026-03-05T14:07:00Z"), Json("05/03/2026 09:07")},
      {Json("2026-03-05T14:07:00.250Z"), Json("05/03/2026 09:07")},
      {Json("2026-01-01T03:00:00+01:00"), Json("31/12/2025 21:00")},
      {Json("ayer"), Json("—")},
      {Json("2026-03-05"), Json("—")},
      {Json(12), Json("—")},
      {Json(), Json("—")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ConnectionsSettingsPanel::when(&c[0]).toStdString(), c[1].get<std::string>()) << c[0].dump();
  }
  EXPECT_EQ(ConnectionsSettingsPanel::when(nullptr), QStringLiteral("—"));
}

class ConnectionsSettingsTest : public SettingsFixture {
 protected:
  void set(const char* key, Json value) {
    server.collection(QStringLiteral("connections"))[key] = std::move(value);
  }
  ConnectionsSettingsPanel* loaded() {
    open(kSettingsConnections);
    auto* panel = need<ConnectionsSettingsPanel>(QStringLiteral("settings-connections"));
    EXPECT_TRUE(waitUntil([&] { return !panel->loading(); }));
    settled();
    return panel;
  }
  // Laid out, with the views a rebuild dropped gone.
  static void settled() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    layOut();
  }
  // The status lines of a card, in order.
  [[nodiscard]] QStringList lines(const char* card) const {
    QStringList out;
    auto* body = need(QString::fromLatin1(card));
    if (!body) return out;
    for (auto* label : body->findChildren<DvLabel*>(QStringLiteral("connections-status")))
      if (!label->isHidden() && label->parentWidget()->parentWidget() == body) out << label->text();
    return out;
  }
  [[nodiscard]] QColor colorOf(const char* card, const QString& line) const {
    for (auto* label :
         need(QString::fromLatin1(card))->findChildren<DvLabel*>(QStringLiteral("connections-status")))
      if (label->text() == line) return label->style().color;
    return {};
  }
  [[nodiscard]] static QString rowDescription(QWidget* row) {
    auto* label = row ? row->findChild<DvLabel*>(QStringLiteral("settings-row-description")) : nullptr;
    return label ? label->text() : QString();
  }
};

TEST_F(ConnectionsSettingsTest, ByDefaultTheCalendarIsNotConnectedAndNoTokensShow) {
  loaded();
  auto* row = need<SettingsRow>(QStringLiteral("connections-calendar-row"));
  EXPECT_EQ(row->name()->text(), QStringLiteral("No conectado"));
  EXPECT_EQ(rowDescription(row), QStringLiteral("Conéctalo desde la web para ver y sincronizar eventos."));
  EXPECT_EQ(find(QStringLiteral("connections-sync-row")), nullptr);
  EXPECT_EQ(need<DvButton>(QStringLiteral("connections-calendar-web"))->label(),
            QStringLiteral("Conectar en la web"));
  EXPECT_EQ(lines("connections-assistants"), QStringList{QStringLiteral("No hay tokens activos.")});
  EXPECT_EQ(need<DvButton>(QStringLiteral("connections-assistants-web"))->label(),
            QStringLiteral("Gestionar en la web"));
  EXPECT_NE(find(QStringLiteral("connections-calendar-refresh")), nullptr);
}

TEST_F(ConnectionsSettingsTest, ACalendarNotConfiguredShowsOnlyItsLineAndTheActions) {
  set("calendar", {{"configured", false}, {"connected", false}});
  loaded();
  EXPECT_EQ(lines("connections-calendar"),
            QStringList{QStringLiteral("Google Calendar no está configurado en este servidor.")});
  EXPECT_EQ(find(QStringLiteral("connections-calendar-row")), nullptr);
  EXPECT_EQ(need<DvButton>(QStringLiteral("connections-calendar-web"))->label(),
            QStringLiteral("Conectar en la web"));
}

TEST_F(ConnectionsSettingsTest, AConnectedCalendarWithoutDetails) {
  set("calendar", {{"connected", true}, {"lastSyncedAt", "no es una fecha"}});
  loaded();
  auto* row = need<SettingsRow>(QStringLiteral("connections-calendar-row"));
  EXPECT_EQ(row->name()->text(), QStringLiteral("Conectado"));
  EXPECT_EQ(rowDescription(row), QStringLiteral("Cuenta de Google"));
  auto* chip = need<DvChip>(QStringLiteral("connections-calendar-chip"));
  EXPECT_EQ(chip->semanticLabel(), QStringLiteral("Activo"));
  EXPECT_FALSE(chip->selected());
  auto* sync = need<SettingsRow>(QStringLiteral("connections-sync-row"));
  EXPECT_EQ(sync->name()->text(), QStringLiteral("Última sincronización"));
  EXPECT_EQ(rowDescription(sync), QString());
  EXPECT_EQ(text(QStringLiteral("connections-last-sync")), QStringLiteral("—"));
  EXPECT_EQ(need<DvButton>(QStringLiteral("connections-calendar-web"))->label(),
            QStringLiteral("Gestionar en la web"));
}

TEST_F(ConnectionsSettingsTest, ConflictsAndTheCalendarsErrorAreWarnings) {
  const struct {
    Json conflicts;
    const char* line;
  } cases[] = {
      {Json::array({1}), "1 tarea con cambio simultáneo de horario. Revísala en la web."},
      {Json::array({1, 2, 3}), "3 tareas con cambio simultáneo de horario. Revísalas en la web."},
      {Json("3"), nullptr},
  };
  for (const auto& c : cases) {
    set("calendar",
        {{"connected", true}, {"syncing", true}, {"error", "Token caducado."}, {"conflicts", c.conflicts}});
    loaded();
    QStringList expected{QStringLiteral("Token caducado.")};
    if (c.line) expected << QString::fromUtf8(c.line);
    EXPECT_EQ(lines("connections-calendar"), expected) << c.conflicts.dump();
    EXPECT_EQ(colorOf("connections-calendar", QStringLiteral("Token caducado.")),
              dvToneColor(DvTone::warning));
    EXPECT_EQ(rowDescription(need(QStringLiteral("connections-sync-row"))),
              QStringLiteral("Sincronizando ahora…"));
    closeAll();
  }
}

TEST_F(ConnectionsSettingsTest, TokensAreDescribedByPrefixScopesAndDates) {
  PinnedZone zone("UTC");
  set("tokens", Json::array({{{"id", "t1"},
                              {"name", "Escritorio"},
                              {"prefix", "dvl_1"},
                              {"scopes", Json::array({"tasks:read", 4, "tasks:write"})},
                              {"lastUsedAt", "2026-03-05T09:07:00Z"},
                              {"expiresAt", "2026-06-01T00:00:00Z"}},
                             "no es un token",
                             {{"id", "t2"}}}));
  ConnectionsSettingsPanel* panel = loaded();
  ASSERT_TRUE(panel->tokens());
  EXPECT_EQ(panel->tokens()->size(), 2u);
  const QString br(QChar::LineSeparator);
  auto* first = need<SettingsRow>(QStringLiteral("mcp-token-t1"));
  EXPECT_EQ(first->name()->text(), QStringLiteral("Escritorio"));
  EXPECT_EQ(rowDescription(first),
            QStringLiteral("dvl_1… · tasks:read, tasks:write") + br +
                QStringLiteral("Último uso: 05/03/2026 09:07 · Vence: 01/06/2026 00:00"));
  auto* bare = need<SettingsRow>(QStringLiteral("mcp-token-t2"));
  EXPECT_EQ(bare->name()->text(), QStringLiteral("Token"));
  EXPECT_EQ(rowDescription(bare), QStringLiteral("… · ") + br + QStringLiteral("Último uso: —"));
}

TEST_F(ConnectionsSettingsTest, AReloadKeepsTheEarlierResultsAndWrongKindsChangeNothing) {
  set("calendar", {{"connected", true}, {"email", "ana@example.com"}});
  set("tokens", Json::array({{{"id", "t1"}, {"name", "Uno"}}}));
  ConnectionsSettingsPanel* panel = loaded();
  Fault hold;
  hold.holdAnswer = true;
  server.fail("GET", kCalendarPath, hold);
  server.fail("GET", kTokensPath, hold);
  set("calendar", Json::array());
  set("tokens", Json{{"id", "t9"}});
  click(QStringLiteral("connections-calendar-refresh"));
  ASSERT_TRUE(waitUntil([&] { return server.heldAnswerCount() == 2; }));
  settled();
  EXPECT_TRUE(panel->loading());
  EXPECT_TRUE(need<DvButton>(QStringLiteral("connections-calendar-refresh"))->loading());
  EXPECT_NE(find(QStringLiteral("connections-calendar-row")), nullptr);
  EXPECT_NE(find(QStringLiteral("mcp-token-t1")), nullptr);
  EXPECT_FALSE(lines("connections-calendar").contains(QStringLiteral("Consultando…")));
  server.releaseHeldAnswers();
  ASSERT_TRUE(waitUntil([&] { return !panel->loading(); }));
  settled();
  EXPECT_EQ(rowDescription(need(QStringLiteral("connections-calendar-row"))),
            QStringLiteral("ana@example.com"));
  EXPECT_NE(find(QStringLiteral("mcp-token-t1")), nullptr);
  EXPECT_EQ(find(QStringLiteral("mcp-token-t9")), nullptr);
}

TEST_F(ConnectionsSettingsTest, ACalendarFailureBesideWorkingTokens) {
  Fault refuse;
  refuse.answer = HttpAnswer::error(500, QStringLiteral("Mensaje del servidor."));
  server.fail("GET", kCalendarPath, refuse);
  set("tokens", Json::array({{{"id", "t1"}, {"name", "Uno"}}}));
  loaded();
  EXPECT_EQ(lines("connections-calendar"),
            QStringList{QStringLiteral("No se pudo consultar Google Calendar.")});
  EXPECT_EQ(colorOf("connections-calendar", QStringLiteral("No se pudo consultar Google Calendar.")),
            dvToneColor(DvTone::danger));
  EXPECT_NE(find(QStringLiteral("mcp-token-t1")), nullptr);
  closeAll();
  server.clearFaults();
  Fault drop;
  drop.closeAfterRequest = true;
  server.fail("GET", kTokensPath, drop);
  loaded();
  EXPECT_EQ(lines("connections-assistants"),
            QStringList{QStringLiteral("No se pudieron consultar los asistentes MCP.")});
  EXPECT_NE(find(QStringLiteral("connections-calendar-row")), nullptr);
}

TEST_F(ConnectionsSettingsTest, TheWebButtonCopiesTheWebSitesAddress) {
  loaded();
  QGuiApplication::clipboard()->setText(QStringLiteral("antes"));
  click(QStringLiteral("connections-assistants-web"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(kLegalSiteOrigin));
  EXPECT_NE(QGuiApplication::clipboard()->text(), server.origin());
  EXPECT_EQ(toast(),
            QStringLiteral("Enlace copiado. Ábrelo en tu navegador e ingresa a Configuración → Conexiones."));
  EXPECT_EQ(DvToast::current(window.get())->tone(), DvTone::neutral);
}

TEST_F(ConnectionsSettingsTest, TheDemoNeedsAnAccount) {
  ManualClock demoClock;
  DravelController demo(std::make_shared<FixtureDravelRepository>(demoClock));
  await(demo.login(QStringLiteral("demo@example.com"), QStringLiteral("demo")));
  ConnectionsSettingsPanel panel(demo, window.get());
  panel.resize(700, 600);
  panel.show();
  layOut();
  EXPECT_FALSE(panel.loading());
  for (const char* card : {"connections-calendar", "connections-assistants"}) {
    auto* body = panel.findChild<QWidget*>(QString::fromLatin1(card));
    ASSERT_NE(body, nullptr);
    auto* line = body->findChild<DvLabel*>(QStringLiteral("connections-status"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), QStringLiteral("Disponible al iniciar sesión con tu cuenta.")) << card;
  }
  EXPECT_EQ(panel.findChild<QWidget*>(QStringLiteral("connections-calendar-refresh")), nullptr);
  EXPECT_EQ(panel.findChild<QWidget*>(QStringLiteral("connections-assistants-refresh")), nullptr);
  auto* web = panel.findChild<DvButton*>(QStringLiteral("connections-calendar-web"));
  EXPECT_EQ(web->label(), QStringLiteral("Conectar en la web"));
  QGuiApplication::clipboard()->setText(QStringLiteral("antes"));
  click(web);
  EXPECT_EQ(toast(), QStringLiteral("Abre Dravel en la web e ingresa a Configuración → Conexiones."));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("antes"));
}

}  // namespace
}  // namespace dravel::test
