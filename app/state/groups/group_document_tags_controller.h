// The groups' document-tag filters: one view per group with the tags its
// readable documents use and the user's selection, read from the server and
// kept in the account's encrypted cache so a view fills without a connection.
#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/data/dravel_repository.h"
#include "app/data/store/encrypted_workspace_store.h"
#include "app/data/store/group_document_tags_cache.h"
#include "app/models/records/group_document_tags.h"
#include "app/models/records/workspace.h"

namespace dravel {

inline const QString kTagsRefreshFailedMessage = QStringLiteral("No se pudieron actualizar las etiquetas.");
inline const QString kTagsAndCopyFailedMessage =
    QStringLiteral("No se pudieron actualizar las etiquetas o su copia local.");
inline const QString kTagsChangedMessage = QStringLiteral("Las etiquetas cambiaron. Vuelve a intentarlo.");
inline const QString kTagsCopyWriteFailedMessage =
    QStringLiteral("No se pudo actualizar la copia local segura.");

class GroupDocumentTagsController final : public QObject {
  Q_OBJECT

 public:
  using UserIdProvider = std::function<std::optional<QString>()>;
  using SessionKeyProvider = std::function<std::optional<QString>()>;
  // (kind, id): "group" or "document".
  using AccessCheck = std::function<bool(const QString& kind, const QString& id)>;
  using Notify = std::function<void()>;
  using OfflineTest = std::function<bool()>;
  using Logout = std::function<QCoro::Task<>()>;

  GroupDocumentTagsController(UserIdProvider userId, std::shared_ptr<GroupDocumentTagsApi> repository,
                              SessionKeyProvider sessionKey, AccessCheck accessCheck, Notify notify,
                              OfflineTest isOffline, std::optional<QUrl> origin,
                              std::shared_ptr<EncryptedWorkspaceStore> store, Logout logout,
                              QObject* parent = nullptr);
  ~GroupDocumentTagsController() override;

  // Takes the groups and, when they loaded, the documents of a workspace:
  // drops the views of groups that are gone, invalidates the groups whose
  // owner changed, republishes the others and reloads those whose documents
  // changed.
  void updateProjection(const Workspace& workspace);
  void seedDocuments(std::vector<TaskDocument> documents);

  // The group's view, created empty on first request; valid until the next
  // change of the views.
  [[nodiscard]] GroupDocumentTagsView& view(const QString& groupId);
  [[nodiscard]] std::vector<QString> viewGroupIds() const;

  // Reads the group's tags from the server (its local copy first and as a
  // fallback); completes without a value and never fails.
  QCoro::Task<> load(QString groupId);
  // Starts a reload of every view held, without waiting.
  void reloadAll();
  // Empties the view of one group (every view with none), marks it denied
  // and removes the group's cached entry in the background.
  void invalidate(const std::optional<QString>& groupId = std::nullopt);
  // Stops listening to invalidations by the other controllers of the store.
  void detach();

  // Selection of a tag as filter; a tag without an owner has no key. Does not notify.
  void select(const QString& groupId, const FocusTag& tag, bool flag);
  [[nodiscard]] bool selected(const QString& groupId, const FocusTag& tag) const;
  [[nodiscard]] std::vector<FocusTag> tagsForDocument(const QString& groupId,
                                                      const TaskDocument& document) const;
  // True when no tag is selected.
  [[nodiscard]] bool matchesSelection(const QString& groupId, const TaskDocument& document) const;

 private:
  // What one group's reads depend on.
  struct GroupState {
    std::int64_t serial = 0;
    std::int64_t viewGeneration = 0;
    std::optional<QString> owner;
    // The group's documents as projected now.
    std::vector<GroupDocumentTagRef> refs;
    QString fingerprint;
    // The tags last read for the group (server or local copy), unfiltered.
    std::optional<std::vector<FocusTag>> readTags;
  };
  struct CachedRead {
    std::optional<GroupDocumentTagsEntry> entry;
    std::int64_t epoch = 0;
  };

  [[nodiscard]] std::optional<GroupDocumentTagsCache> _cache(const QString& userId);
  void _listen(const GroupDocumentTagsCache& cache, const QString& scopeKey);
  void _dropViewsOf(const std::optional<QString>& groupId);
  [[nodiscard]] GroupDocumentTagsReadToken _token(const QString& groupId, const QString& userId) const;
  [[nodiscard]] bool _current(const QString& groupId, const GroupDocumentTagsReadToken& token) const;
  [[nodiscard]] bool _latest(const QString& groupId, std::int64_t serial, std::int64_t viewGeneration) const;
  void _project(const QString& groupId);
  void _publish(const QString& groupId);
  [[nodiscard]] std::vector<FocusTag> _filtered(const QString& groupId,
                                                const std::vector<FocusTag>& tags) const;
  [[nodiscard]] bool _hasKey(const QString& groupId, const TaskDocument& document,
                             const GroupTagKey& key) const;
  [[nodiscard]] const TaskDocument* _document(const QString& id) const;
  [[nodiscard]] QString _originText() const;
  QCoro::Task<> _rewriteCache(std::optional<QString> groupId);
  QCoro::Task<CachedRead> _readCache(GroupDocumentTagsCache cache, QString groupId);
  QCoro::Task<bool> _saveEntry(GroupDocumentTagsCache cache, std::int64_t epoch,
                               GroupDocumentTagsEntry entry);

  UserIdProvider _userId;
  std::shared_ptr<GroupDocumentTagsApi> _repository;
  SessionKeyProvider _sessionKey;
  AccessCheck _accessCheck;
  Notify _notify;
  OfflineTest _isOffline;
  std::optional<QUrl> _origin;
  std::shared_ptr<EncryptedWorkspaceStore> _store;
  Logout _logout;

  std::map<QString, GroupDocumentTagsView> _views;
  std::map<QString, GroupState> _groups;
  std::vector<TaskDocument> _documents;
  // Group id -> owner, from the last workspace.
  QHash<QString, QString> _groupOwners;
  // Raised by every invalidation; recorded with each cached entry.
  std::int64_t _accessEpoch = 0;
  // The scope whose invalidations this controller listens to, if any.
  std::optional<GroupDocumentTagsCache> _listenedCache;
  QString _listenedScope;
};

}  // namespace dravel
