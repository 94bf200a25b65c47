#include "app/presentation/features/settings/reminders_settings_panel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/data/dravel_repository.h"
#include "app/models/base/errors.h"
#include "app/presentation/features/settings/settings_blocks.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/signals/ai_signal_notifications.h"
#include "app/state/signals/ai_signal_prefs.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_select.h"
#include "app/ui/controls/dv_status.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_dialog.h"

namespace dravel {

namespace {

constexpr int kZoneWidth = 220;
const auto kPath = QStringLiteral("/api/reminders");
const auto kNoClient = QStringLiteral("Inicia sesión con tu cuenta para configurar recordatorios.");
const auto kLoadFailed = QStringLiteral("Conéctate para cargar y guardar los recordatorios.");

const QStringList& offeredZones() {
  static const QStringList zones = {
      QStringLiteral("America/Bogota"),
      QStringLiteral("America/Mexico_City"),
      QStringLiteral("America/Lima"),
      QStringLiteral("America/Santiago"),
      QStringLiteral("America/Argentina/Buenos_Aires"),
      QStringLiteral("America/New_York"),
      QStringLiteral("Europe/Madrid"),
      QStringLiteral("UTC"),
  };
  return zones;
}

// A part of "h:m" as an integer from 0 to `max`; none otherwise.
std::optional<int> timePart(const QString& text, int max) {
  bool ok = false;
  const int value = text.toInt(&ok);
  if (!ok || value < 0 || value > max) return std::nullopt;
  return value;
}

QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

void wrapped(DvLabel* label) { label->setMaxLines(0); }

}  // namespace

AiSignalSettingsCard::AiSignalSettingsCard(AiSignalPrefs* prefs, QWidget* parent)
    : QWidget(parent), _prefs(prefs ? prefs : &AiSignalPrefs::instance()), _switch(new DvSwitch(false, {})) {
  setObjectName(QStringLiteral("ai-signal-card"));
  _switch->setObjectName(QStringLiteral("ai-signal-switch"));
  _switch->setSemanticLabel(QStringLiteral("Notificar avisos de IA"));
  _switch->setOnChanged([this](bool on) {
    if (!_prefs) return;
    _prefs->setNotify(on);
    if (on) {
      // Asked in the background; the answer changes nothing here.
      auto notifications = std::make_shared<LocalAiSignalNotifications>();
      auto asking = notifications->requestPermission();
      startCaught(
          [](std::shared_ptr<LocalAiSignalNotifications> keep, QCoro::Task<> ask) -> QCoro::Task<> {
            co_await std::move(ask);
          }(notifications, std::move(asking)),
          "AI signal notification permission");
    }
  });
  auto* card = new SettingsCard(
      QStringLiteral("Avisos de IA"),
      QStringLiteral("Una notificación en este dispositivo cuando una IA te necesita o espera tu respuesta."),
      {new SettingsRow(QStringLiteral("Avisos de IA"),
                       QStringLiteral("Solo los avisos nuevos, una vez cada uno."), _switch)});
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(card);
  connect(_prefs, &AiSignalPrefs::changed, this, &AiSignalSettingsCard::sync);
  sync();
}

void AiSignalSettingsCard::sync() {
  if (_prefs) _switch->setValue(_prefs->notify());
}

QTime RemindersSettingsPanel::pickerTime(const Json& preferences) {
  const QString stored = json::stringIfString(preferences, "time").value_or(QString());
  const QStringList parts = stored.split(QLatin1Char(':'));
  if (parts.size() != 2) return QTime(8, 0);
  return QTime(timePart(parts[0], 23).value_or(8), timePart(parts[1], 59).value_or(0));
}

std::vector<QString> RemindersSettingsPanel::zones(const std::optional<QString>& stored) {
  std::vector<QString> out;
  if (stored && !offeredZones().contains(*stored)) out.push_back(*stored);
  for (const QString& zone : offeredZones()) out.push_back(zone);
  return out;
}

QString RemindersSettingsPanel::zoneLabel(const QString& zone) {
  if (zone == kDefaultZone) return QStringLiteral("Colombia · Bogotá (UTC−5)");
  return QString(zone).replace(QLatin1Char('_'), QLatin1Char(' '));
}

RemindersSettingsPanel::RemindersSettingsPanel(DravelController& controller, QWidget* parent)
    : QWidget(parent),
      _client(std::dynamic_pointer_cast<DravelApiClient>(controller.repository)),
      _spinner(new DvSpinner),
      _loneMessage(new DvLabel(QString(), DvTextRole::body, DvColorRole::textMuted)),
      _form(new QWidget),
      _email(new DvSwitch(false, {})),
      _warning(new DvLabel(QString(), DvTextRole::small, DvColorRole::warning)),
      _time(new DvButton(kDefaultTime, {}, DvButtonVariant::secondary, DvButtonSize::sm)),
      _zone(new DvSelect),
      _saveButton(new DvButton(QStringLiteral("Guardar recordatorios"), {}, DvButtonVariant::primary)),
      _saveMessage(new DvLabel(QString(), DvTextRole::small, DvColorRole::textMuted)) {
  setObjectName(QStringLiteral("settings-reminders"));
  _spinner->setObjectName(QStringLiteral("reminders-loading"));
  _loneMessage->setObjectName(QStringLiteral("reminders-lone-message"));
  wrapped(_loneMessage);
  _form->setObjectName(QStringLiteral("reminders-form"));
  _email->setObjectName(QStringLiteral("reminders-email"));
  _email->setSemanticLabel(QStringLiteral("Recordatorios por correo"));
  _email->setOnChanged([this](bool on) { _set("email", on); });
  _warning->setObjectName(QStringLiteral("reminders-warning"));
  wrapped(_warning);
  _time->setObjectName(QStringLiteral("reminders-time"));
  _time->setIcon(QStringLiteral("clock"));
  _time->setOnPressed([this] { startCaught(_pickTime(), "reminder time picker"); });
  _zone->setObjectName(QStringLiteral("reminders-zone"));
  _zone->setPlaceholder(DvSelect::kPlaceholder);
  _zone->setFixedWidth(DvTokens::ipx(this, kZoneWidth));
  _zone->setOnChanged([this](const QString& zone) { _set("timeZone", zone.toStdString()); });
  _saveButton->setObjectName(QStringLiteral("reminders-save"));
  _saveButton->setOnPressed([this] { startCaught(_save(), "reminder save"); });
  _saveMessage->setObjectName(QStringLiteral("reminders-message"));
  wrapped(_saveMessage);

  auto* emailCard = new SettingsCard(
      QStringLiteral("Tu día, a tiempo"),
      QStringLiteral(
          "Resumen diario de vencimientos a la hora elegida. Push y avisos locales se activan desde "
          "Dravel web."),
      {new SettingsRow(QStringLiteral("Correo electrónico"),
                       QStringLiteral("Se envía a tu correo verificado, aunque no abras la app."), _email)});
  // The warning follows the e-mail row inside the card.
  static_cast<SettingsSurface*>(emailCard)->add(_warning);
  auto* timeCard = new SettingsCard(
      QStringLiteral("¿A qué hora te avisamos?"),
      QStringLiteral(
          "El mismo día del vencimiento. Los envíos usan esta zona horaria en todos tus dispositivos."),
      {new SettingsRow(QStringLiteral("Hora"), QString(), _time),
       new SettingsRow(QStringLiteral("Zona horaria"), QString(), _zone)});
  auto* formColumn = new QVBoxLayout(_form);
  formColumn->setContentsMargins(0, 0, 0, 0);
  formColumn->setSpacing(DvTokens::ipx(this, 14));
  formColumn->addWidget(emailCard);
  formColumn->addWidget(timeCard);
  formColumn->addWidget(_saveButton, 0, Qt::AlignLeft);
  formColumn->addWidget(_saveMessage);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(DvTokens::ipx(this, 14));
  column->addWidget(new SettingsHeading(QStringLiteral("Recordatorios"),
                                        QStringLiteral("Vencimientos, correo y notificaciones a tu ritmo.")));
  column->addWidget(_spinner, 0, Qt::AlignLeft);
  column->addWidget(_loneMessage);
  column->addWidget(_form);
  column->addWidget(new AiSignalSettingsCard(controller.aiSignalPrefs.get()));
  _sync();
  startCaught(_load(), "reminder preferences load");
}

void RemindersSettingsPanel::syncNow() { _sync(); }

QCoro::Task<> RemindersSettingsPanel::_load() {
  if (!_client) {
    _loading = false;
    _message = kNoClient;
    _sync();
    co_return;
  }
  QPointer<RemindersSettingsPanel> self(this);
  auto client = _client;
  std::optional<Json> answer;
  try {
    answer = co_await client->request(QStringLiteral("GET"), kPath);
  } catch (const std::exception&) {
    answer.reset();
  }
  if (!self) co_return;
  _loading = false;
  const Json* preferences = answer && answer->is_object() ? json::find(*answer, "preferences") : nullptr;
  // An answer of another shape is a failed load like any other.
  const bool wellFormed =
      answer && answer->is_object() && (!preferences || preferences->is_null() || preferences->is_object());
  if (wellFormed) {
    _preferences = preferences && preferences->is_object() ? *preferences : Json::object();
    const Json* ready = json::find(*answer, "emailReady");
    const Json* verified = json::find(*answer, "emailVerified");
    _emailReady = !(ready && ready->is_boolean() && !ready->get<bool>());
    _emailVerified = !(verified && verified->is_boolean() && !verified->get<bool>());
  } else {
    _message = kLoadFailed;
  }
  _sync();
}

void RemindersSettingsPanel::_set(const char* key, Json value) {
  if (!_preferences) return;
  Json copy = *_preferences;
  copy[key] = std::move(value);
  _preferences = std::move(copy);
  _sync();
}

QCoro::Task<> RemindersSettingsPanel::_pickTime() {
  if (!_preferences) co_return;
  QPointer<RemindersSettingsPanel> self(this);
  auto picking = showDvTimePicker(this, pickerTime(*_preferences), QStringLiteral("Hora del aviso"));
  const std::optional<QTime> picked = co_await std::move(picking);
  if (!self || !picked) co_return;
  _set("time", (twoDigits(picked->hour()) + QLatin1Char(':') + twoDigits(picked->minute())).toStdString());
}

QCoro::Task<> RemindersSettingsPanel::_save() {
  if (!_client || !_preferences || _saving) co_return;
  _saving = true;
  _message.reset();
  _sync();
  QPointer<RemindersSettingsPanel> self(this);
  auto client = _client;
  const Json body = *_preferences;
  std::optional<QString> failure;
  Json answer;
  try {
    answer = co_await client->request(QStringLiteral("PUT"), kPath, body);
  } catch (const DravelException& error) {
    failure = error.message();
  } catch (const std::exception&) {
    failure = QStringLiteral("No se pudo guardar.");
  }
  if (!self) co_return;
  if (failure) {
    _message = failure;
  } else {
    // Any other answer keeps the panel's map, edits made meanwhile included.
    if (answer.is_object()) _preferences = answer;
    const QString time = json::stringIfString(*_preferences, "time").value_or(kDefaultTime);
    const QString zone = json::stringIfString(*_preferences, "timeZone").value_or(kDefaultZone);
    _message = QStringLiteral("Guardado. Resumen diario a las ") + time + QStringLiteral(" (") + zone +
               QStringLiteral(").");
  }
  _saving = false;
  _sync();
}

void RemindersSettingsPanel::_sync() {
  _spinner->setVisible(_loading);
  const bool hasForm = !_loading && _preferences.has_value();
  _loneMessage->setVisible(!_loading && !hasForm && _message.has_value());
  _loneMessage->setText(_message.value_or(QString()));
  _form->setVisible(hasForm);
  if (!hasForm) return;
  const Json& prefs = *_preferences;
  _email->setValue(json::onlyTrue(prefs, "email"));
  const bool warn = !_emailReady || !_emailVerified;
  _warning->setVisible(warn);
  _warning->setText(_emailReady
                        ? QStringLiteral("Verifica tu correo para recibir recordatorios.")
                        : QStringLiteral("El servicio de correo necesita configuración del administrador."));
  const QString time = json::stringIfString(prefs, "time").value_or(QString());
  _time->setLabel(time.isEmpty() ? kDefaultTime : time);
  const std::optional<QString> storedZone = json::stringIfString(prefs, "timeZone");
  std::vector<DvMenuItem> items;
  for (const QString& zone : zones(storedZone)) {
    DvMenuItem item;
    item.id = zone;
    item.label = zoneLabel(zone);
    items.push_back(std::move(item));
  }
  _zone->setItems(std::move(items));
  _zone->setValue(storedZone.value_or(kDefaultZone));
  _saveButton->setLabel(_saving ? QStringLiteral("Guardando…") : QStringLiteral("Guardar recordatorios"));
  if (_saving) {
    _saveButton->setOnPressed({});
  } else {
    _saveButton->setOnPressed([this] { startCaught(_save(), "reminder save"); });
  }
  _saveMessage->setVisible(_message.has_value());
  _saveMessage->setText(_message.value_or(QString()));
  _saveMessage->setAccessibleName(_message.value_or(QString()));
}

}  // namespace dravel
