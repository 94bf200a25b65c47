#include "app/presentation/features/settings/connections_settings_panel.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QPointer>
#include <QVBoxLayout>

#include "app/presentation/features/settings/settings_blocks.h"
#include "app/presentation/legal_notice.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_toast.h"

namespace dravel {

namespace {

const auto kCalendarPath = QStringLiteral("/api/integrations/google-calendar/status");
const auto kTokensPath = QStringLiteral("/api/mcp-tokens");
const auto kCalendarFailed = QStringLiteral("No se pudo consultar Google Calendar.");
const auto kAssistantsFailed = QStringLiteral("No se pudieron consultar los asistentes MCP.");
const auto kNeedsAccount = QStringLiteral("Disponible al iniciar sesión con tu cuenta.");
const auto kAsking = QStringLiteral("Consultando…");
const auto kNoOrigin = QStringLiteral("Abre Dravel en la web e ingresa a Configuración → Conexiones.");
const auto kCopied =
    QStringLiteral("Enlace copiado. Ábrelo en tu navegador e ingresa a Configuración → Conexiones.");
// A break inside one paragraph, which the label lays out as a new line.
constexpr QChar kLineBreak = QChar::LineSeparator;
constexpr int kStatusRoom = 8;
constexpr int kActionsRoom = 10;
constexpr int kToneWarning = 1;
constexpr int kToneDanger = 2;

// One read: the answer, or none when it failed for any reason.
QCoro::Task<std::optional<Json>> readOnce(GuardedApiClient client, QString path) {
  try {
    auto asking = client.request(QStringLiteral("GET"), path);
    co_return co_await std::move(asking);
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
}

bool isTrue(const Json& map, const char* key) {
  const Json* value = json::find(map, key);
  return value && value->is_boolean() && value->get<bool>();
}

}  // namespace

ConnectionsSettingsPanel::ConnectionsSettingsPanel(DravelController& controller, QWidget* parent)
    : QWidget(parent), _controller(controller), _calendarBody(new QWidget), _assistantsBody(new QWidget) {
  setObjectName(QStringLiteral("settings-connections"));
  for (QWidget* body : {_calendarBody, _assistantsBody}) {
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
  }
  _calendarBody->setObjectName(QStringLiteral("connections-calendar"));
  _assistantsBody->setObjectName(QStringLiteral("connections-assistants"));
  auto* calendarCard = new SettingsCard(
      QStringLiteral("Calendario externo"),
      QStringLiteral("Eventos y entregas de las tareas que tienes asignadas en Google Calendar."),
      {_calendarBody});
  auto* assistantsCard = new SettingsCard(
      QStringLiteral("Asistentes MCP"),
      QStringLiteral("Asistentes que pueden consultar o cambiar datos de Dravel."), {_assistantsBody});
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(
      new SettingsHeading(QStringLiteral("Conexiones"),
                          QStringLiteral("Conecta tu calendario y administra el acceso de tus asistentes.")));
  column->addWidget(calendarCard);
  column->addSpacing(DvTokens::ipx(this, 16));
  column->addWidget(assistantsCard);
  _sync();
  startCaught(load(), "connections load");
}

void ConnectionsSettingsPanel::syncNow() { _sync(); }

QString ConnectionsSettingsPanel::when(const Json* value) {
  const QString dash = QStringLiteral("—");
  if (!value || !value->is_string()) return dash;
  const QString text = QString::fromStdString(value->get<std::string>());
  // A date-time, not a bare date.
  if (!text.contains(QLatin1Char('T'))) return dash;
  const QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!at.isValid()) return dash;
  return at.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QCoro::Task<> ConnectionsSettingsPanel::load() {
  std::optional<GuardedApiClient> client = _controller.guardedApiClient();
  if (!client || _loading) co_return;
  _loading = true;
  _calendarError.reset();
  _assistantsError.reset();
  _sync();
  QPointer<ConnectionsSettingsPanel> self(this);
  // Both at once, the calendar first; the section waits for both.
  auto calendar = readOnce(*client, kCalendarPath);
  auto tokens = readOnce(*client, kTokensPath);
  const std::optional<Json> calendarAnswer = co_await std::move(calendar);
  const std::optional<Json> tokensAnswer = co_await std::move(tokens);
  if (!self) co_return;
  if (!calendarAnswer) {
    _calendarError = kCalendarFailed;
  } else if (calendarAnswer->is_object()) {
    _calendar = *calendarAnswer;
  }
  if (!tokensAnswer) {
    _assistantsError = kAssistantsFailed;
  } else if (tokensAnswer->is_array()) {
    std::vector<Json> list;
    for (const Json& item : *tokensAnswer)
      if (item.is_object()) list.push_back(item);
    _tokens = std::move(list);
  }
  _loading = false;
  _sync();
}

void ConnectionsSettingsPanel::openOnWeb() {
  if (!_controller.workspaceOrigin) {
    DvToast::show(this, kNoOrigin);
    return;
  }
  // The web site's address: the built-in origin is the API's host, which the
  // user cannot open to reach the settings.
  QGuiApplication::clipboard()->setText(QString::fromUtf8(kLegalSiteOrigin));
  DvToast::show(this, kCopied);
}

QWidget* ConnectionsSettingsPanel::status(const QString& text, std::optional<int> tone) {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  const int room = DvTokens::ipx(this, kStatusRoom);
  column->setContentsMargins(0, room, 0, room);
  const DvColorRole role = !tone                  ? DvColorRole::textMuted
                           : *tone == kToneDanger ? DvColorRole::danger
                                                  : DvColorRole::warning;
  auto* label = new DvLabel(text, DvTextRole::small, role);
  label->setObjectName(QStringLiteral("connections-status"));
  label->setMaxLines(0);
  column->addWidget(label);
  return box;
}

QWidget* ConnectionsSettingsPanel::_actions(const QString& webLabel, const QString& key) {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, DvTokens::ipx(this, kActionsRoom), 0, 0);
  auto* wrap = new SettingsWrap(DvTokens::ipx(this, 8));
  auto* web = new DvButton(
      webLabel, [this] { openOnWeb(); }, DvButtonVariant::secondary, DvButtonSize::md);
  web->setObjectName(key + QStringLiteral("-web"));
  web->setIcon(QStringLiteral("external-link"));
  wrap->add(web);
  if (_controller.guardedApiClient()) {
    auto* refresh = new DvButton(QStringLiteral("Actualizar"), {}, DvButtonVariant::ghost, DvButtonSize::md);
    refresh->setObjectName(key + QStringLiteral("-refresh"));
    refresh->setLoading(_loading);
    if (!_loading) refresh->setOnPressed([this] { startCaught(load(), "connections reload"); });
    wrap->add(refresh);
  }
  column->addWidget(wrap);
  return box;
}

void ConnectionsSettingsPanel::_sync() {
  auto* calendar = static_cast<QVBoxLayout*>(_calendarBody->layout());
  auto* assistants = static_cast<QVBoxLayout*>(_assistantsBody->layout());
  settingsClearLayout(calendar);
  settingsClearLayout(assistants);
  _fillCalendar(calendar);
  _fillAssistants(assistants);
}

void ConnectionsSettingsPanel::_fillCalendar(QVBoxLayout* column) {
  const bool client = _controller.guardedApiClient().has_value();
  const bool connected = _calendar && isTrue(*_calendar, "connected");
  const Json* configured = _calendar ? json::find(*_calendar, "configured") : nullptr;
  if (!client) {
    column->addWidget(status(kNeedsAccount));
  } else if (_loading && !_calendar) {
    column->addWidget(status(kAsking));
  } else if (_calendarError) {
    column->addWidget(status(*_calendarError, kToneDanger));
  } else if (!_calendar) {
    column->addWidget(status(QStringLiteral("Sin información.")));
  } else if (configured && configured->is_boolean() && !configured->get<bool>()) {
    column->addWidget(status(QStringLiteral("Google Calendar no está configurado en este servidor.")));
  } else {
    const Json& state = *_calendar;
    const auto email = json::stringIfString(state, "email");
    auto* chip = new DvChip(connected ? QStringLiteral("Activo") : QStringLiteral("Sin conectar"));
    chip->setObjectName(QStringLiteral("connections-calendar-chip"));
    chip->setTone(connected ? DvTone::success : DvTone::neutral);
    auto* row =
        new SettingsRow(connected ? QStringLiteral("Conectado") : QStringLiteral("No conectado"),
                        connected ? email.value_or(QStringLiteral("Cuenta de Google"))
                                  : QStringLiteral("Conéctalo desde la web para ver y sincronizar eventos."),
                        chip);
    row->setObjectName(QStringLiteral("connections-calendar-row"));
    column->addWidget(row);
    if (connected) {
      auto* last =
          new DvLabel(when(json::find(state, "lastSyncedAt")), DvTextRole::small, DvColorRole::textMuted);
      last->setObjectName(QStringLiteral("connections-last-sync"));
      auto* syncRow = new SettingsRow(
          QStringLiteral("Última sincronización"),
          isTrue(state, "syncing") ? QStringLiteral("Sincronizando ahora…") : QString(), last);
      syncRow->setObjectName(QStringLiteral("connections-sync-row"));
      column->addWidget(syncRow);
    }
    if (const auto error = json::stringIfString(state, "error"))
      column->addWidget(status(*error, kToneWarning));
    const Json* conflicts = json::find(state, "conflicts");
    const std::size_t count = conflicts && conflicts->is_array() ? conflicts->size() : 0;
    if (count == 1) {
      column->addWidget(status(
          QStringLiteral("1 tarea con cambio simultáneo de horario. Revísala en la web."), kToneWarning));
    } else if (count > 1) {
      column->addWidget(
          status(QString::number(count) +
                     QStringLiteral(" tareas con cambio simultáneo de horario. Revísalas en la web."),
                 kToneWarning));
    }
  }
  column->addWidget(
      _actions(connected ? QStringLiteral("Gestionar en la web") : QStringLiteral("Conectar en la web"),
               QStringLiteral("connections-calendar")));
}

void ConnectionsSettingsPanel::_fillAssistants(QVBoxLayout* column) {
  const bool client = _controller.guardedApiClient().has_value();
  if (!client) {
    column->addWidget(status(kNeedsAccount));
  } else if (_loading && !_tokens) {
    column->addWidget(status(kAsking));
  } else if (_assistantsError) {
    column->addWidget(status(*_assistantsError, kToneDanger));
  } else if (!_tokens || _tokens->empty()) {
    column->addWidget(status(QStringLiteral("No hay tokens activos.")));
  } else {
    bool first = true;
    for (const Json& token : *_tokens) {
      if (!first) column->addWidget(new SettingsDivider);
      first = false;
      QStringList scopes;
      if (const Json* list = json::find(token, "scopes"); list && list->is_array())
        scopes = json::stringItems(*list);
      QString description = json::stringIfString(token, "prefix").value_or(QString()) +
                            QStringLiteral("… · ") + scopes.join(QStringLiteral(", ")) + kLineBreak +
                            QStringLiteral("Último uso: ") + when(json::find(token, "lastUsedAt"));
      if (const Json* expires = json::find(token, "expiresAt"); expires && !expires->is_null())
        description += QStringLiteral(" · Vence: ") + when(expires);
      auto* row = new SettingsRow(json::stringIfString(token, "name").value_or(QStringLiteral("Token")),
                                  description, nullptr);
      row->setObjectName(QStringLiteral("mcp-token-") +
                         json::stringIfString(token, "id").value_or(QString()));
      column->addWidget(row);
    }
  }
  column->addWidget(
      _actions(QStringLiteral("Gestionar en la web"), QStringLiteral("connections-assistants")));
}

}  // namespace dravel
