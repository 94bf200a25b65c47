// The account's theme and shared configuration (kept by the server), the
// device preferences of this account (the encrypted record "preferences")
// and the serial chain every settings change runs on.
#include <QPointer>
#include <algorithm>
#include <map>
#include <stdexcept>

#include "app/state/controller/dravel_controller.h"
#include "app/state/controller/dravel_controller_private.h"

namespace dravel {

namespace {

using controller_detail::dravelError;

constexpr auto kPreferencesRecord = "preferences";
constexpr int kUnauthorized = 401;

const QString kInvalidTheme = QStringLiteral("Tema inválido.");
const QString kSettingsUnavailable = QStringLiteral("La configuración no está disponible.");
const QString kInvalidPreference = QStringLiteral("Preferencia inválida.");
const QString kInvalidWorkflowLayout = QStringLiteral("Vista de flujo inválida.");
const QString kOneTableVisible = QStringLiteral("Debe quedar al menos una tabla visible.");
const QString kSettingsSaveFailed = QStringLiteral("No se pudo guardar la configuración.");
const QString kPreferencesReadFailed =
    QStringLiteral("No se pudieron recuperar las preferencias del dispositivo.");
const QString kNoSecureStore = QStringLiteral("No está disponible el almacenamiento local seguro.");
constexpr auto kSessionChanged = "Sesión cambiada";

const QStringList kThemes = {"light", "light-warm", "light-cool", "dark", "dark-warm", "dark-github"};
const QStringList kWorkflowLayouts = {"cards", "list"};
const QStringList kWorkflowColumns = {"group", "progress", "due", "status", "tags"};
const QStringList kWorkflowSections = {"focus", "watch"};
const QStringList kDefaultViews = {"canvas", "calendar", "workflow", "blocks", "documents", "archive"};
const QStringList kCalendarViewModes = {"calendar", "agenda"};
const QStringList kFocusCardFields = {"status",   "timer",   "urgency", "sprint",  "tags",
                                      "subtasks", "dueDate", "notes",   "assignee"};
constexpr std::int64_t kUrgencyDaysMin = 1;
constexpr std::int64_t kUrgencyDaysMax = 30;

// Preference writes of one store run one at a time, whichever controller
// of the window's logic starts them; an entry does not keep its store alive.
std::shared_ptr<SerialChain> preferenceTail(const std::shared_ptr<WorkspaceStore>& store) {
  static std::map<std::weak_ptr<WorkspaceStore>, std::shared_ptr<SerialChain>, std::owner_less<>> tails;
  std::erase_if(tails, [](const auto& entry) { return entry.first.expired(); });
  auto& tail = tails[store];
  if (!tail) tail = std::make_shared<SerialChain>();
  return tail;
}

bool isTextIn(const Json& value, const QStringList& accepted) {
  return value.is_string() && accepted.contains(json::toQString(value.get<std::string>()));
}

bool isFieldList(const Json& value) {
  return value.is_array() && std::all_of(value.begin(), value.end(),
                                         [](const Json& item) { return isTextIn(item, kFocusCardFields); });
}

bool acceptedConfigEntry(const std::string& key, const Json& value) {
  if (key == "defaultView") return isTextIn(value, kDefaultViews);
  if (key == "defaultCalendarViewMode") return isTextIn(value, kCalendarViewModes);
  if (key == "focusSubcategoriesEnabled" || key == "personalMemoryBetaEnabled") return value.is_boolean();
  if (key == "focusCardFieldOrder" || key == "focusCardHiddenFields") return isFieldList(value);
  if (key == "urgencyDaysThreshold") {
    const std::optional<std::int64_t> days = json::integerOnly(value);
    return days && *days >= kUrgencyDaysMin && *days <= kUrgencyDaysMax;
  }
  return false;
}

// The texts of a stored list that are among `accepted` (every text when
// `accepted` is empty); anything but a list reads as empty.
QSet<QString> storedTexts(const Json& record, const char* key, const QStringList& accepted = {}) {
  QSet<QString> texts;
  const Json* list = json::find(record, key);
  if (list == nullptr || !list->is_array()) return texts;
  for (const Json& item : *list) {
    if (!item.is_string()) continue;
    const QString text = json::toQString(item.get<std::string>());
    if (accepted.isEmpty() || accepted.contains(text)) texts.insert(text);
  }
  return texts;
}

Json sortedList(const QSet<QString>& items) {
  QStringList sorted(items.begin(), items.end());
  std::sort(sorted.begin(), sorted.end());
  return json::stringList(sorted);
}

QSet<QString> onlyAccepted(const QSet<QString>& items, const QStringList& accepted) {
  QSet<QString> kept;
  for (const QString& item : items) {
    if (accepted.contains(item)) kept.insert(item);
  }
  return kept;
}

// A copy with the section added or removed; none when nothing changes.
std::optional<QSet<QString>> toggled(const QSet<QString>& sections, const QString& section, bool collapsed) {
  if (sections.contains(section) == collapsed) return std::nullopt;
  QSet<QString> next = sections;
  if (collapsed) {
    next.insert(section);
  } else {
    next.remove(section);
  }
  return next;
}

QCoro::Task<> ignoringFailure(QCoro::Task<> task) {
  try {
    co_await std::move(task);
  } catch (...) {
    // The collapse toggles keep their state when storing it fails.
  }
}

}  // namespace

QCoro::Task<bool> DravelController::_saveSetting(std::function<QCoro::Task<>()> save,
                                                 std::function<void()> apply) {
  const std::uint64_t started = epoch;
  ++_settingsSavesInFlight;
  settingsSaving = true;
  settingsError.reset();
  _notify();

  // Sign-out puts a new chain in place; the steps of this one then find the
  // epoch changed and touch nothing.
  const std::shared_ptr<SerialChain> chain = _settingsChain;
  const std::weak_ptr<bool> alive = aliveToken();
  auto step = [this, alive, started, save = std::move(save),
               apply = std::move(apply)]() -> QCoro::Task<bool> {
    if (alive.expired()) co_return false;
    bool applied = false;
    if (epoch == started && user) {
      std::exception_ptr failure;
      try {
        auto saving = save();
        co_await std::move(saving);
      } catch (...) {
        failure = std::current_exception();
      }
      if (alive.expired()) co_return false;
      if (epoch == started && !failure) {
        apply();
        ++_settingsRevision;
        applied = true;
      } else if (epoch == started) {
        const std::optional<DravelException> refused = dravelError(failure);
        if (refused && refused->statusCode() == kUnauthorized) {
          auto signingOut = _writeFailure(failure);
          co_await std::move(signingOut);
          if (alive.expired()) co_return false;
        } else {
          settingsError = refused ? refused->message() : kSettingsSaveFailed;
        }
      }
    }
    if (epoch == started) {
      --_settingsSavesInFlight;
      settingsSaving = _settingsSavesInFlight > 0;
      _notify();
    }
    co_return applied;
  };
  auto running = chain->run(std::move(step));
  const bool applied = co_await std::move(running);
  co_return applied;
}

QCoro::Task<> DravelController::_persistDevicePreference(QString key, Json value,
                                                         std::uint64_t expectedEpoch) {
  const std::shared_ptr<WorkspaceStore> store = workspaceStore;
  if (!store || !workspaceOrigin || !user) {
    // Demo preferences live in memory only.
    if (_apiClient() != nullptr) throw DravelException(kNoSecureStore);
    co_return;
  }
  const WorkspaceScope scope{*workspaceOrigin, user->id};
  const std::weak_ptr<bool> alive = aliveToken();
  auto step = [this, alive, store, scope, key = std::move(key), value = std::move(value),
               expectedEpoch]() -> QCoro::Task<> {
    const auto stillCurrent = [&] {
      if (alive.expired() || epoch != expectedEpoch || !user || user->id != scope.userId) {
        throw std::runtime_error(kSessionChanged);
      }
    };
    stillCurrent();
    auto reading = store->read(scope, QString::fromLatin1(kPreferencesRecord));
    const std::optional<Json> stored = co_await std::move(reading);
    stillCurrent();
    Json record = stored && stored->is_object() ? *stored : Json::object();
    record[json::toStd(key)] = value;
    auto writing = store->writeAtomic(scope, QString::fromLatin1(kPreferencesRecord), std::move(record));
    co_await std::move(writing);
    stillCurrent();
  };
  const std::shared_ptr<SerialChain> tail = preferenceTail(store);
  auto running = tail->run(std::move(step));
  co_await std::move(running);
}

QCoro::Task<> DravelController::_loadDevicePreferences(std::uint64_t expectedEpoch) {
  const std::shared_ptr<WorkspaceStore> store = workspaceStore;
  if (!store || !workspaceOrigin || !user) co_return;
  const WorkspaceScope scope{*workspaceOrigin, user->id};
  const std::weak_ptr<bool> alive = aliveToken();
  std::optional<Json> stored;
  bool failed = false;
  try {
    auto reading = store->read(scope, QString::fromLatin1(kPreferencesRecord));
    stored = co_await std::move(reading);
  } catch (...) {
    failed = true;
  }
  if (alive.expired() || epoch != expectedEpoch) co_return;
  if (failed) {
    settingsError = kPreferencesReadFailed;
    co_return;
  }
  const Json record = stored && stored->is_object() ? *stored : Json::object();

  const std::optional<QString> grouping = json::stringIfString(record, "calendarGrouping");
  calendarGroupByAssignee = grouping == QLatin1String("assignee");
  const std::optional<QString> layout = json::stringIfString(record, "workflowLayout");
  if (layout && kWorkflowLayouts.contains(*layout)) workflowLayout = *layout;
  workflowHiddenColumns = storedTexts(record, "workflowHiddenColumns", kWorkflowColumns);
  focusScope = focusTaskScopeFromName(json::stringIfString(record, "focusTaskScope").value_or(QString()));
  blockerCollapsedSections = storedTexts(record, "blockerCollapsedSections");
  QSet<QString> hidden = storedTexts(record, "workflowHiddenSections", kWorkflowSections);
  // Hiding both tables would leave nothing to show.
  if (hidden.size() == kWorkflowSections.size()) hidden.clear();
  _workflowHiddenSections = hidden;
  workflowCollapsedSections = storedTexts(record, "workflowCollapsedSections", kWorkflowSections);
}

QCoro::Task<bool> DravelController::updateTheme(QString name) {
  std::optional<QString> refusal;
  auto* settings = dynamic_cast<SettingsApi*>(repository.get());
  if (!kThemes.contains(name)) {
    refusal = kInvalidTheme;
  } else if (settings == nullptr) {
    refusal = kSettingsUnavailable;
  }
  if (refusal) {
    settingsError = refusal;
    _notify();
    co_return false;
  }
  const std::shared_ptr<DravelRepository> owner = repository;
  auto applied = _saveSetting([owner, settings, name]() { return settings->saveTheme(name); },
                              [this, name] { theme = name; });
  const bool result = co_await std::move(applied);
  co_return result;
}

QCoro::Task<bool> DravelController::updateSharedConfig(Json entries) {
  const bool accepted = entries.is_object() && !entries.empty() &&
                        std::all_of(entries.items().begin(), entries.items().end(), [](const auto& entry) {
                          return acceptedConfigEntry(entry.key(), entry.value());
                        });
  auto* settings = dynamic_cast<SettingsApi*>(repository.get());
  if (!accepted || settings == nullptr) {
    settingsError = accepted ? kSettingsUnavailable : kInvalidPreference;
    _notify();
    co_return false;
  }
  const std::shared_ptr<DravelRepository> owner = repository;
  auto applied = _saveSetting([owner, settings, entries]() { return settings->saveSharedConfig(entries); },
                              [this, entries] {
                                Json merged = sharedConfig.is_object() ? sharedConfig : Json::object();
                                for (const auto& [key, value] : entries.items()) merged[key] = value;
                                sharedConfig = std::move(merged);
                              });
  const bool result = co_await std::move(applied);
  co_return result;
}

QCoro::Task<bool> DravelController::updateWorkflowLayout(QString layout) {
  if (!kWorkflowLayouts.contains(layout)) {
    settingsError = kInvalidWorkflowLayout;
    _notify();
    co_return false;
  }
  const std::uint64_t current = epoch;
  auto applied = _saveSetting(
      [this, layout, current]() {
        return _persistDevicePreference(QStringLiteral("workflowLayout"), json::toStd(layout), current);
      },
      [this, layout] { workflowLayout = layout; });
  const bool result = co_await std::move(applied);
  co_return result;
}

QCoro::Task<bool> DravelController::updateWorkflowHiddenColumns(QSet<QString> columnIds) {
  const QSet<QString> kept = onlyAccepted(columnIds, kWorkflowColumns);
  const std::uint64_t current = epoch;
  auto applied = _saveSetting(
      [this, kept, current]() {
        return _persistDevicePreference(QStringLiteral("workflowHiddenColumns"), sortedList(kept), current);
      },
      [this, kept] { workflowHiddenColumns = kept; });
  const bool result = co_await std::move(applied);
  co_return result;
}

QCoro::Task<bool> DravelController::updateWorkflowHiddenSections(QSet<QString> sectionIds) {
  const QSet<QString> kept = onlyAccepted(sectionIds, kWorkflowSections);
  if (kept.size() == kWorkflowSections.size()) {
    settingsError = kOneTableVisible;
    _notify();
    co_return false;
  }
  const std::uint64_t current = epoch;
  auto applied = _saveSetting(
      [this, kept, current]() {
        return _persistDevicePreference(QStringLiteral("workflowHiddenSections"), sortedList(kept), current);
      },
      [this, kept] { _workflowHiddenSections = kept; });
  const bool result = co_await std::move(applied);
  co_return result;
}

QCoro::Task<bool> DravelController::setCalendarGroupByAssignee(bool value) {
  const std::uint64_t current = epoch;
  auto applied = _saveSetting(
      [this, value, current]() {
        return _persistDevicePreference(QStringLiteral("calendarGrouping"), value ? "assignee" : "mixed",
                                        current);
      },
      [this, value] { calendarGroupByAssignee = value; });
  const bool result = co_await std::move(applied);
  co_return result;
}

QCoro::Task<bool> DravelController::setFocusScope(FocusTaskScope scope) {
  _focusScopeError.reset();
  const std::uint64_t current = epoch;
  const std::weak_ptr<bool> alive = aliveToken();
  auto applied = _saveSetting(
      [this, scope, current]() {
        return _persistDevicePreference(QStringLiteral("focusTaskScope"), json::toStd(scopeName(scope)),
                                        current);
      },
      [this, scope] { focusScope = scope; });
  const bool result = co_await std::move(applied);
  if (alive.expired() || epoch != current) co_return false;
  if (!result) _focusScopeError = settingsError;
  _notify();
  co_return result;
}

void DravelController::setWorkflowSectionCollapsed(const QString& section, bool collapsed) {
  if (!kWorkflowSections.contains(section)) return;
  if (std::optional<QSet<QString>> next = toggled(workflowCollapsedSections, section, collapsed)) {
    workflowCollapsedSections = *next;
    _notify();
    _start(ignoringFailure(_persistDevicePreference(QStringLiteral("workflowCollapsedSections"),
                                                    sortedList(*next), epoch)),
           "workflow collapse");
  }
}

void DravelController::setBlockerSectionCollapsed(const QString& section, bool collapsed) {
  if (std::optional<QSet<QString>> next = toggled(blockerCollapsedSections, section, collapsed)) {
    blockerCollapsedSections = *next;
    _notify();
    _start(ignoringFailure(_persistDevicePreference(QStringLiteral("blockerCollapsedSections"),
                                                    sortedList(*next), epoch)),
           "blocker collapse");
  }
}

}  // namespace dravel
