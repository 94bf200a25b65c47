#include "app/presentation/workspace/view_snapshot.h"

#include <QStringList>

namespace dravel {

ViewSnapshot ViewSnapshot::freshFor(const WorkspaceTab& tab) {
  ViewSnapshot fresh;
  if (tab.kind != WorkspaceTabKind::home) fresh.groupId = tab.id;
  return fresh;
}

std::optional<ViewSnapshot> ViewSnapshot::remapped(const IdResolver& resolve) const {
  ViewSnapshot next = *this;
  const bool group = remapId(next.groupId, resolve);
  const bool sprint = remapId(next.sprintId, resolve);
  if (!group && !sprint) return std::nullopt;
  return next;
}

bool remapViewSnapshots(ViewSnapshots& snapshots, const IdResolver& resolve) {
  bool any = false;
  for (auto& [uid, snapshot] : snapshots) {
    if (auto next = snapshot.remapped(resolve)) {
      snapshot = std::move(*next);
      any = true;
    }
  }
  return any;
}

bool remapId(std::optional<QString>& id, const IdResolver& resolve) {
  if (!id) return false;
  QString resolved = resolve(*id);
  if (resolved == *id) return false;
  id = std::move(resolved);
  return true;
}

bool remapIdSet(QSet<QString>& ids, const IdResolver& resolve) {
  QStringList stale;
  for (const QString& id : ids)
    if (resolve(id) != id) stale << id;
  for (const QString& id : stale) {
    ids.remove(id);
    ids.insert(resolve(id));
  }
  return !stale.isEmpty();
}

}  // namespace dravel
