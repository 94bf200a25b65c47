#include "app/presentation/workspace/workspace_tabs.h"

#include <QCoro/QCoroTask>
#include <algorithm>
#include <array>
#include <exception>
#include <utility>

#include "app/platform/diagnostics.h"

namespace dravel {

namespace {

constexpr std::array kKindNames{"home", "task", "document", "focus"};

const WorkspaceTab kHomeTab{0, WorkspaceTabKind::home, QString()};

// Written without waiting: the store runs its writes in call order, so the
// file ends up holding the last row handed to it.
QCoro::Task<> writeDetached(std::shared_ptr<WorkspaceTabsStore> store, QString key, QString text) {
  try {
    co_await store->write(std::move(key), std::move(text));
  } catch (const std::exception& failure) {
    syncDiag(QStringLiteral("workspace tabs write: %1").arg(QString::fromUtf8(failure.what())));
  } catch (...) {
    syncDiag(QStringLiteral("workspace tabs write failed"));
  }
}

QCoro::Task<SavedTabsRead> nothingSaved() { co_return SavedTabsRead::missing(); }

}  // namespace

QString workspaceTabKindName(WorkspaceTabKind kind) {
  return QString::fromLatin1(kKindNames[static_cast<std::size_t>(kind)]);
}

std::optional<WorkspaceTabKind> workspaceTabKindFromName(const QString& name) {
  for (std::size_t i = 0; i < kKindNames.size(); ++i)
    if (name == QLatin1String(kKindNames[i])) return static_cast<WorkspaceTabKind>(i);
  return std::nullopt;
}

WorkspaceTabs::WorkspaceTabs(std::shared_ptr<WorkspaceTabsStore> store, QObject* parent)
    : QObject(parent), _store(std::move(store)), _tabs{kHomeTab} {}

const WorkspaceTab& WorkspaceTabs::active() const {
  return _tabs[static_cast<std::size_t>(_indexOf(_activeUid))];
}

std::optional<WorkspaceTab> WorkspaceTabs::byUid(int uid) const {
  const int index = _indexOf(uid);
  if (index < 0) return std::nullopt;
  return _tabs[static_cast<std::size_t>(index)];
}

int WorkspaceTabs::_indexOf(int uid) const {
  const auto it =
      std::find_if(_tabs.begin(), _tabs.end(), [uid](const WorkspaceTab& tab) { return tab.uid == uid; });
  return it == _tabs.end() ? -1 : static_cast<int>(it - _tabs.begin());
}

bool WorkspaceTabs::_holds(WorkspaceTabKind kind, const QString& id, const IdResolver& resolve) const {
  return std::any_of(_tabs.begin(), _tabs.end(), [&](const WorkspaceTab& tab) {
    return tab.kind == kind && (tab.id == id || (resolve && resolve(tab.id) == id));
  });
}

WorkspaceTab WorkspaceTabs::open(WorkspaceTabKind kind, const QString& id) {
  auto it = std::find_if(_tabs.begin(), _tabs.end(),
                         [&](const WorkspaceTab& tab) { return tab.kind == kind && tab.id == id; });
  if (it == _tabs.end()) {
    _tabs.push_back({_nextUid++, kind, id});
    it = std::prev(_tabs.end());
  }
  const WorkspaceTab tab = *it;
  _activeUid = tab.uid;
  _changed();
  return tab;
}

void WorkspaceTabs::activate(int uid) {
  if (uid == _activeUid || _indexOf(uid) < 0) return;
  _activeUid = uid;
  _changed();
}

void WorkspaceTabs::activateIndex(int index) {
  if (index < 0 || index >= static_cast<int>(_tabs.size())) return;
  activate(_tabs[static_cast<std::size_t>(index)].uid);
}

void WorkspaceTabs::activateLast() { activate(_tabs.back().uid); }

void WorkspaceTabs::cycle(int delta) {
  const int count = static_cast<int>(_tabs.size());
  const int next = ((_indexOf(_activeUid) + delta) % count + count) % count;
  activate(_tabs[static_cast<std::size_t>(next)].uid);
}

bool WorkspaceTabs::close(int uid) {
  const int index = _indexOf(uid);
  if (index <= 0) return false;
  _tabs.erase(_tabs.begin() + index);
  if (uid == _activeUid) {
    const int next = std::min(index, static_cast<int>(_tabs.size()) - 1);
    _activeUid = _tabs[static_cast<std::size_t>(next)].uid;
  }
  _changed();
  return true;
}

void WorkspaceTabs::reorder(int from, int to) {
  const int count = static_cast<int>(_tabs.size());
  if (from <= 0 || from >= count) return;
  to = std::clamp(to, 1, count - 1);
  if (from == to) return;
  const WorkspaceTab moved = _tabs[static_cast<std::size_t>(from)];
  _tabs.erase(_tabs.begin() + from);
  _tabs.insert(_tabs.begin() + to, moved);
  _changed();
}

void WorkspaceTabs::retarget(int uid, const QString& id) {
  const int index = _indexOf(uid);
  if (index <= 0) return;
  WorkspaceTab& tab = _tabs[static_cast<std::size_t>(index)];
  if (tab.id == id) return;
  tab.id = id;
  _changed();
}

void WorkspaceTabs::remapIds(const IdResolver& resolve) {
  bool any = false;
  for (std::size_t i = 1; i < _tabs.size(); ++i) {
    QString resolved = resolve(_tabs[i].id);
    if (resolved == _tabs[i].id) continue;
    _tabs[i].id = std::move(resolved);
    any = true;
  }
  if (any) _changed();
}

void WorkspaceTabs::switchAccount(const QString& key) {
  _accountKey = key;
  _restored = false;
  _tabs.resize(1);
  _activeUid = 0;
  emit changed();
}

QCoro::Task<SavedTabsRead> WorkspaceTabs::readSaved() {
  if (!_accountKey) return nothingSaved();
  return _store->read(*_accountKey);
}

WorkspaceTabs::Restore WorkspaceTabs::restore(const SavedTabsRead& saved, const IdResolver& resolve,
                                              const TabEntityExists& exists) {
  if (_restored) return Restore::already;
  if (saved.outcome == SavedTabsRead::Outcome::Unreadable) return Restore::unreadable;

  Restore outcome = Restore::started;
  std::vector<WorkspaceTab> restoredTabs;
  std::optional<int> restoredActive;
  if (saved.outcome == SavedTabsRead::Outcome::Found) {
    const Json row = parseJsonBounded(saved.text.toStdString(), false);
    const Json* entries = json::find(row, "tabs");
    if (!entries || !entries->is_array()) {
      outcome = Restore::replaced;
    } else {
      outcome = Restore::restored;
      const Json* activeIndex = json::find(row, "active");
      const std::optional<double> active = activeIndex ? json::finiteNumber(*activeIndex) : std::nullopt;
      int i = -1;
      for (const Json& entry : *entries) {
        ++i;
        const auto kindName = json::stringIfString(entry, "kind");
        const auto savedId = json::stringIfString(entry, "id");
        if (!kindName || !savedId || savedId->isEmpty()) continue;
        const auto kind = workspaceTabKindFromName(*kindName);
        if (!kind || *kind == WorkspaceTabKind::home) continue;
        const QString id = resolve ? resolve(*savedId) : *savedId;
        if (exists && !exists(*kind, id)) continue;
        if (_holds(*kind, id, resolve)) continue;
        const bool again =
            std::any_of(restoredTabs.begin(), restoredTabs.end(),
                        [&](const WorkspaceTab& tab) { return tab.kind == *kind && tab.id == id; });
        if (again) continue;
        restoredTabs.push_back({_nextUid++, *kind, id});
        if (active && *active == i) restoredActive = restoredTabs.back().uid;
      }
    }
  }

  _tabs.insert(_tabs.begin() + 1, restoredTabs.begin(), restoredTabs.end());
  if (_activeUid == 0 && restoredActive) _activeUid = *restoredActive;
  _restored = true;
  _changed();
  return outcome;
}

Json WorkspaceTabs::savedRow() const {
  Json tabs = Json::array();
  for (std::size_t i = 1; i < _tabs.size(); ++i)
    tabs.push_back(
        {{"kind", json::toStd(workspaceTabKindName(_tabs[i].kind))}, {"id", json::toStd(_tabs[i].id)}});
  Json row = Json::object();
  row["active"] = _indexOf(_activeUid) - 1;
  row["tabs"] = std::move(tabs);
  return row;
}

void WorkspaceTabs::_changed() {
  emit changed();
  if (!_restored || !_accountKey) return;
  auto running = writeDetached(_store, *_accountKey, QString::fromStdString(json::compact(savedRow())));
  Q_UNUSED(running);
}

}  // namespace dravel
