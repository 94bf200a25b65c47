// The dialog in which a group's governance is read and changed: credits,
// status rules, roles in priority order and each person's roles and
// exceptions, and for the owner the focus board's Kanban columns. It edits a
// copy of the server's configuration and saves it whole, guarded by the
// revision it loaded.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/models/json/json.h"
#include "app/models/records/task_group.h"
#include "app/presentation/features/groups/governance/governance_widgets.h"

namespace dravel {

class DravelController;
class DvButton;
class DvTextField;
class SyncScheduler;

class GroupConfigDialog final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 560;
  static inline const QString kTitle = QStringLiteral("Configuración del grupo");
  static inline const QString kIcon = QStringLiteral("settings");

  GroupConfigDialog(DravelController& controller, TaskGroup group, QWidget* parent = nullptr);
  ~GroupConfigDialog() override;

  // What "Cancelar", "Cerrar" and a successful save do: close the dialog's route.
  void setOnClose(std::function<void()> close) { _close = std::move(close); }
  // "Cancelar"/"Cerrar" and "Guardar", for the dialog card's row of actions.
  [[nodiscard]] std::vector<QWidget*> actions() const;
  // The clock new role ids are made from, in microseconds; the system's by default.
  void setMicrosClock(std::function<std::int64_t()> clock) { _micros = std::move(clock); }

  [[nodiscard]] bool loading() const { return _loading; }
  [[nodiscard]] bool saving() const { return _saving; }
  [[nodiscard]] bool loadFailed() const { return _loadFailed; }
  [[nodiscard]] bool remoteChanged() const { return _remoteChanged; }
  [[nodiscard]] const Json& config() const { return _config; }
  [[nodiscard]] QString tab() const { return _tab; }
  [[nodiscard]] QString stateScope() const { return _stateScope; }
  [[nodiscard]] std::optional<bool> subcategories() const { return _subcategories; }
  [[nodiscard]] bool canManage() const;
  [[nodiscard]] bool isOwner() const;
  // Something typed or switched since the last load that a save would send.
  [[nodiscard]] bool hasUnsavedEdits() const;
  // Whether the question about dropping the edits is showing.
  [[nodiscard]] bool askingToDiscard() const { return _askingToDiscard; }
  // Redraws now instead of on the next turn of the event loop.
  void syncNow();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  using RulesWriter = std::function<void(const Json&)>;
  using RulesReader = std::function<Json()>;

  [[nodiscard]] Json _users() const;
  [[nodiscard]] Json _roles() const;
  [[nodiscard]] Json _statuses() const;
  [[nodiscard]] Json _groupSprints() const;
  [[nodiscard]] Json _credits() const;
  [[nodiscard]] bool _canDelegate() const;
  [[nodiscard]] bool _subcategoriesDefault() const;
  [[nodiscard]] QString _ownerId() const;

  // Every edit: the new copy, then one redraw.
  void _edit(Json config);
  void _setRoles(Json roles);
  void _updateMember(const QString& userId, const Json& patch);

  QCoro::Task<> _load();
  void _onController();
  void _reload();
  QCoro::Task<> _save();
  QCoro::Task<> _changeStatusMode(QString mode);
  QCoro::Task<> _deleteRole(Json role);
  void _toast(const QString& message, bool failure);
  void _guardRoute();
  QCoro::Task<> _askToDiscard();

  void _sync();
  void _syncActions();
  [[nodiscard]] QWidget* _frame();
  [[nodiscard]] QWidget* _creditsTab();
  [[nodiscard]] QWidget* _statesTab();
  [[nodiscard]] QWidget* _rolesTab();
  [[nodiscard]] QWidget* _roleCard(int index, const Json& role, int count);
  [[nodiscard]] QWidget* _personCard(const Json& person);
  [[nodiscard]] QWidget* _ruleFields(const QString& prefix, const RulesReader& read,
                                     const RulesWriter& write);
  [[nodiscard]] QWidget* _stateSelect(const QString& stateKey, const QString& label);
  [[nodiscard]] QWidget* _label(const QString& key, const QString& text, int role, int color);

  DravelController& _controller;
  const TaskGroup _group;
  DvTextField* _creditDefaultController;
  DvTextField* _timeZoneController;
  bool _creditFieldsPlaced = false;
  bool _loading = true;
  bool _saving = false;
  bool _loadFailed = false;
  std::optional<Json> _response;
  Json _config = Json::object();
  QString _tab = QStringLiteral("credits");
  QString _stateScope = QStringLiteral("defaults");
  std::optional<bool> _subcategories;
  bool _initialSubcategories = false;
  std::int64_t _policyVersion = 0;
  bool _remoteChanged = false;
  // What the last load left, to tell edits from what the server holds.
  Json _loadedConfig = Json::object();
  std::pair<QString, QString> _loadedFieldTexts;
  bool _askingToDiscard = false;
  bool _routeGuarded = false;

  std::function<void()> _close;
  std::function<std::int64_t()> _micros;
  governance::KeyedWidgets _widgets;
  governance::Column* _content;
  DvButton* _cancel;
  DvButton* _saveButton;
  SyncScheduler* _scheduler;
};

// Shows the dialog over `context`'s window; completes when it closes.
QCoro::Task<> showGroupConfigDialog(QWidget* context, DravelController& controller, TaskGroup group);

}  // namespace dravel
