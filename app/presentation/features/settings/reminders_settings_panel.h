// The Recordatorios section: the account's daily e-mail reminder of due
// tasks (whether, at what time, in which zone), loaded from and saved to its
// own server resource with an explicit save, and this device's switch for
// desktop notifications of AI signals.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QTime>
#include <QWidget>
#include <memory>
#include <optional>

#include "app/models/json/json.h"

namespace dravel {

class AiSignalPrefs;
class DravelApiClient;
class DravelController;
class DvButton;
class DvLabel;
class DvSelect;
class DvSpinner;
class DvSwitch;
class DvMenuItem;

// "Avisos de IA": the device switch of AI-signal notifications.
class AiSignalSettingsCard final : public QWidget {
  Q_OBJECT

 public:
  // Without preferences given, the process's.
  explicit AiSignalSettingsCard(AiSignalPrefs* prefs = nullptr, QWidget* parent = nullptr);
  void sync();

 private:
  QPointer<AiSignalPrefs> _prefs;
  DvSwitch* _switch;
};

class RemindersSettingsPanel final : public QWidget {
  Q_OBJECT

 public:
  static inline const QString kDefaultTime = QStringLiteral("08:00");
  static inline const QString kDefaultZone = QStringLiteral("America/Bogota");

  explicit RemindersSettingsPanel(DravelController& controller, QWidget* parent = nullptr);

  // The time the picker opens at for a stored `time`: hour and minute of
  // "h:m", each 8 and 0 when it is no integer in range; 08:00 otherwise.
  [[nodiscard]] static QTime pickerTime(const Json& preferences);
  // The offered zones, a stored zone that is not among them first.
  [[nodiscard]] static std::vector<QString> zones(const std::optional<QString>& stored);
  [[nodiscard]] static QString zoneLabel(const QString& zone);

  [[nodiscard]] bool loading() const { return _loading; }
  [[nodiscard]] bool saving() const { return _saving; }
  [[nodiscard]] const std::optional<Json>& preferences() const { return _preferences; }
  [[nodiscard]] std::optional<QString> message() const { return _message; }
  void syncNow();

 private:
  QCoro::Task<> _load();
  QCoro::Task<> _save();
  QCoro::Task<> _pickTime();
  void _set(const char* key, Json value);
  void _sync();

  std::shared_ptr<DravelApiClient> _client;
  std::optional<Json> _preferences;
  bool _emailReady = true;
  bool _emailVerified = true;
  bool _saving = false;
  bool _loading = true;
  std::optional<QString> _message;

  DvSpinner* _spinner;
  DvLabel* _loneMessage;
  QWidget* _form;
  DvSwitch* _email;
  DvLabel* _warning;
  DvButton* _time;
  DvSelect* _zone;
  DvButton* _saveButton;
  DvLabel* _saveMessage;
};

}  // namespace dravel
