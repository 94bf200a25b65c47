// The workspace screen's row of tabs for the signed-in account: a fixed home
// tab followed by task, document and focus tabs, one of them active, saved
// per account so the row comes back at the next sign-in.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/models/json/json.h"
#include "app/state/local/file_workspace_tabs_store.h"

namespace dravel {

// The names are written to the saved file; the order is used by index.
enum class WorkspaceTabKind { home, task, document, focus };

// "home", "task", "document", "focus".
[[nodiscard]] QString workspaceTabKindName(WorkspaceTabKind kind);
// The kind with exactly that name, if any.
[[nodiscard]] std::optional<WorkspaceTabKind> workspaceTabKindFromName(const QString& name);

struct WorkspaceTab {
  // Unique while the screen lives; the home tab's is 0.
  int uid = 0;
  WorkspaceTabKind kind = WorkspaceTabKind::home;
  // The task, document or group shown; empty for the home tab.
  QString id;

  friend bool operator==(const WorkspaceTab&, const WorkspaceTab&) = default;
};

// Temporary id -> server id; an id without a server id answers itself.
using IdResolver = std::function<QString(const QString&)>;
// Whether the entity a tab shows is there; none takes every entity as there.
using TabEntityExists = std::function<bool(WorkspaceTabKind, const QString&)>;

class WorkspaceTabs final : public QObject {
  Q_OBJECT

 public:
  // What a restore made of the saved row.
  enum class Restore {
    // Nothing was saved yet: the row starts fresh.
    started,
    // The saved row was read back.
    restored,
    // The file was not a row; it is replaced by the current one.
    replaced,
    // The file could not be read: nothing restored, nothing written, so the
    // saved row stays for a later try.
    unreadable,
    // The row was already restored: nothing changed.
    already,
  };

  explicit WorkspaceTabs(std::shared_ptr<WorkspaceTabsStore> store, QObject* parent = nullptr);

  [[nodiscard]] const WorkspaceTab& active() const;
  [[nodiscard]] const WorkspaceTab& home() const { return _tabs.front(); }
  // A copy, so a caller may change the row while walking it.
  [[nodiscard]] std::vector<WorkspaceTab> tabs() const { return _tabs; }
  [[nodiscard]] std::optional<WorkspaceTab> byUid(int uid) const;
  [[nodiscard]] const std::optional<QString>& accountKey() const { return _accountKey; }
  [[nodiscard]] bool restored() const { return _restored; }

  // The tab of that kind and id, opened at the end when there is none; it
  // becomes active (and is saved again) either way.
  WorkspaceTab open(WorkspaceTabKind kind, const QString& id);
  void activate(int uid);
  void activateIndex(int index);
  void activateLast();
  // One step right (+1) or left (-1), wrapping round past either end.
  void cycle(int delta);
  // False for the home tab and an unknown uid.
  [[nodiscard]] bool close(int uid);
  // `to` is the tab's final index; the home tab stays first.
  void reorder(int from, int to);
  // Points a tab at another entity; the home tab keeps its id.
  void retarget(int uid, const QString& id);
  // Gives every tab the server id of its temporary id.
  void remapIds(const IdResolver& resolve);

  // Drops every tab but the home tab and waits for the new account's saved
  // row before saving anything; the dropped row is not written.
  void switchAccount(const QString& key);
  // The saved row of the current account; missing without one.
  [[nodiscard]] QCoro::Task<SavedTabsRead> readSaved();
  // Puts the saved tabs right after the home tab, ahead of tabs opened
  // meanwhile. Temporary ids are resolved first; a tab whose entity `exists`
  // denies is dropped, and the write-back that follows leaves it out of the
  // file.
  Restore restore(const SavedTabsRead& saved, const IdResolver& resolve, const TabEntityExists& exists = {});

  // The row as the saved file holds it: the active index among the tabs
  // after home (-1 for home) and those tabs in order.
  [[nodiscard]] Json savedRow() const;

 signals:
  void changed();

 private:
  [[nodiscard]] int _indexOf(int uid) const;
  [[nodiscard]] bool _holds(WorkspaceTabKind kind, const QString& id, const IdResolver& resolve) const;
  void _changed();

  std::shared_ptr<WorkspaceTabsStore> _store;
  std::vector<WorkspaceTab> _tabs;
  int _nextUid = 1;
  int _activeUid = 0;
  std::optional<QString> _accountKey;
  // Nothing is saved until the account's saved row was read back, so a
  // file is never overwritten before it was read.
  bool _restored = false;
};

}  // namespace dravel
