// The Conexiones section: the external calendar's state and the assistants'
// access tokens, read from the server and shown; connecting and revoking
// happen on the web, whose address the section copies for the user.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "app/models/json/json.h"

class QVBoxLayout;

namespace dravel {

class DravelController;
class DvButton;
class SettingsCard;

class ConnectionsSettingsPanel final : public QWidget {
  Q_OBJECT

 public:
  explicit ConnectionsSettingsPanel(DravelController& controller, QWidget* parent = nullptr);

  // A date-time text as local "dd/MM/yyyy HH:mm"; "—" for anything else.
  [[nodiscard]] static QString when(const Json* value);

  [[nodiscard]] bool loading() const { return _loading; }
  [[nodiscard]] const std::optional<Json>& calendar() const { return _calendar; }
  [[nodiscard]] const std::optional<std::vector<Json>>& tokens() const { return _tokens; }
  void syncNow();

 private:
  QCoro::Task<> load();
  void openOnWeb();
  void _sync();
  void _fillCalendar(QVBoxLayout* column);
  void _fillAssistants(QVBoxLayout* column);
  [[nodiscard]] QWidget* _actions(const QString& webLabel, const QString& key);
  [[nodiscard]] QWidget* status(const QString& text, std::optional<int> tone = std::nullopt);

  DravelController& _controller;
  bool _loading = false;
  std::optional<QString> _calendarError;
  std::optional<QString> _assistantsError;
  std::optional<Json> _calendar;
  std::optional<std::vector<Json>> _tokens;
  QWidget* _calendarBody;
  QWidget* _assistantsBody;
};

}  // namespace dravel
