// The editor's way to its private drafts: a store view per call for the
// signed-in account, the access rule, and the answers the editor expects.
#include "app/data/store/editor_quarantine_store.h"
#include "app/data/store/encrypted_workspace_store.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/controller/dravel_controller_private.h"

namespace dravel {

namespace {

const QString kNoPrivateStore = QStringLiteral("Almacenamiento privado no disponible");
const QString kPrivateSaveFailed = QStringLiteral("No se pudo guardar el borrador privado.");

}  // namespace

std::shared_ptr<EditorQuarantineStore> DravelController::_editorQuarantineStore() {
  if (!workspaceStore || !workspaceOrigin || !user || inTaskWindow()) return nullptr;
  const std::weak_ptr<bool> alive = aliveToken();
  const std::uint64_t builtEpoch = epoch;
  const QString builtUser = user->id;
  // A view outlives neither the session nor the account it was made for.
  auto isCurrent = [this, alive, builtEpoch, builtUser] {
    return !alive.expired() && epoch == builtEpoch && user && user->id == builtUser;
  };
  auto canAccess = [this, alive](const QString& kind, const QString& id) {
    return !alive.expired() && canAccessEditorQuarantine(kind, id);
  };
  return std::make_shared<EditorQuarantineStore>(workspaceStore, WorkspaceScope{*workspaceOrigin, builtUser},
                                                 std::move(isCurrent), std::move(canAccess));
}

bool DravelController::canAccessEditorQuarantine(const QString& kind, const QString& id) const {
  if (kind == QLatin1String("document")) return canEditDocument(id);
  if (kind != QLatin1String("task")) return false;
  const auto* task = tasks.find([&](const TaskItem& t) { return t.id == id; });
  return task != nullptr && canEditTask(*task);
}

QCoro::Task<std::optional<EditorQuarantine>> DravelController::readEditorQuarantineOrThrow(QString kind,
                                                                                           QString id) {
  const auto store = _editorQuarantineStore();
  if (!store) throw StoreStateError(kNoPrivateStore);
  auto reading = store->read(std::move(kind), std::move(id));
  auto draft = co_await std::move(reading);
  co_return draft;
}

QCoro::Task<std::optional<std::int64_t>> DravelController::saveEditorQuarantine(QString kind, QString id,
                                                                                QString html) {
  const auto store = _editorQuarantineStore();
  std::optional<std::int64_t> version;
  if (!store) {
    syncError = kPrivateSaveFailed;
    _notify();
    co_return version;
  }
  const std::uint64_t started = epoch;
  const std::weak_ptr<bool> alive = aliveToken();
  bool failed = false;
  try {
    auto saving = store->save(std::move(kind), std::move(id), std::move(html));
    version = co_await std::move(saving);
  } catch (...) {
    failed = true;
  }
  if (failed && !alive.expired() && epoch == started) {
    syncError = kPrivateSaveFailed;
    _notify();
  }
  co_return version;
}

QCoro::Task<bool> DravelController::discardEditorQuarantine(QString kind, QString id, std::int64_t version) {
  const auto store = _editorQuarantineStore();
  if (!store) co_return false;
  bool removed = false;
  try {
    auto discarding = store->discard(std::move(kind), std::move(id), version);
    removed = co_await std::move(discarding);
  } catch (...) {
    removed = false;
  }
  co_return removed;
}

}  // namespace dravel
