// The editors of a document's content and of a task's description: one
// editing session per start, the recovery of a private draft, the status of
// earlier writes, the live editor host and the review of a conflicting write.
// The two differ only in the rules of their resource.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/data/queue/pending_operation.h"
#include "app/editor/content/editor_host_slot.h"
#include "app/editor/session/editor_session.h"
#include "app/presentation/workspace/content_editor_factory.h"

class QVBoxLayout;

namespace dravel {

class DravelController;
class DvButton;
class DvLabel;
class EditorCloseGuard;
class EditorQuarantinePanel;
class SyncScheduler;
class TaskContentReadOnlyNotice;

inline const QString kEditorReviewFailed = QStringLiteral("No se pudo consultar la versión del servidor.");

// What differs between a document and a task.
class ContentResourceRules {
 public:
  virtual ~ContentResourceRules() = default;
  // "document" or "task".
  [[nodiscard]] virtual QString kind() const = 0;
  [[nodiscard]] virtual bool listed(const DravelController& controller, const QString& id) const = 0;
  [[nodiscard]] virtual QString storedContent(const DravelController& controller,
                                              const QString& id) const = 0;
  [[nodiscard]] virtual std::int64_t contentRevision(const DravelController& controller,
                                                     const QString& id) const = 0;
  [[nodiscard]] virtual bool mayEdit(const DravelController& controller, const QString& id) const = 0;
  // Whether a queued write belongs to this resource's content.
  [[nodiscard]] virtual bool relevant(const PendingOperation& operation, const QString& id) const = 0;
  [[nodiscard]] virtual QString unavailableText() const = 0;
  [[nodiscard]] virtual QString notOfferedText() const = 0;
  [[nodiscard]] virtual QString hostKey(const QString& id, std::int64_t epoch) const = 0;
  // The conflict view's version: an error text when it is not of the resource's form.
  [[nodiscard]] virtual std::optional<QString> versionError(const Json& version) const = 0;
  // The session's write; `lastPersisted` is the editor's, kept past its life.
  [[nodiscard]] virtual EditorSession::Persist persist(QPointer<DravelController> controller, QString id,
                                                       std::int64_t epoch,
                                                       std::shared_ptr<QString> lastPersisted) const = 0;
};

class ContentEditorBase : public QWidget {
  Q_OBJECT

 public:
  // At most this long a host the build no longer offers is kept for its flush (two 8 s limits).
  static constexpr int kLeavingFlushMs = 16'000;

  ContentEditorBase(std::shared_ptr<const ContentResourceRules> rules, DravelController& controller,
                    ContentEditorFields fields, EditorHostFactory hosts, QWidget* parent = nullptr);
  ~ContentEditorBase() override;

  [[nodiscard]] EditorSession* session() const { return _session; }
  [[nodiscard]] bool recoveryLoading() const { return _recoveryLoading; }
  [[nodiscard]] bool recoveryFailed() const { return _recoveryFailed; }
  [[nodiscard]] bool recovered() const { return _recovered; }
  [[nodiscard]] const QStringList& issues() const { return _issues; }
  [[nodiscard]] bool reportedUnpersisted() const { return _reportedUnpersisted; }
  [[nodiscard]] const QString& resourceId() const { return _fields.id; }
  // The live host's widget, and one kept only until its flush ends.
  [[nodiscard]] QWidget* host() const { return _host.widget; }
  [[nodiscard]] QWidget* leavingHost() const { return _leaving.widget; }
  [[nodiscard]] const QString& hostKey() const { return _hostKey; }
  [[nodiscard]] EditorCloseGuard* closeGuard() const { return _guard; }
  [[nodiscard]] bool liveEditorOffered() const { return _offered; }
  // The task's content this editor last had accepted (tasks only).
  [[nodiscard]] const QString& lastPersisted() const { return *_lastPersisted; }

  // Rebuilds from the controller and the session now.
  void syncNow();
  // What the page's "open" message does.
  void openReference(const QString& type, const QString& id);

 private:
  void startSession();
  void dropSession();
  QCoro::Task<> loadRecovery(QPointer<EditorSession> session);
  QCoro::Task<> review(QPointer<EditorSession> session, QString opId);
  void pendingChanged();
  void build();
  void buildStatus(bool mayEdit, bool blocked, const std::optional<QString>& conflictOp);
  void syncHost(bool offered);
  [[nodiscard]] DravelEditorHostConfig hostConfig() const;
  static void releaseHost(EditorHostHandle& handle);
  QCoro::Task<> flushLeaving(QPointer<EditorSession> session);
  // Outlives the editor: flushes `session`, then lets the hosts and it go.
  static QCoro::Task<> flushThenRelease(QPointer<EditorSession> session, EditorHostHandle live,
                                        EditorHostHandle leaving);
  [[nodiscard]] bool sessionCurrent(const EditorSession* session) const;

  std::shared_ptr<const ContentResourceRules> _rules;
  QPointer<DravelController> _controller;
  ContentEditorFields _fields;
  EditorHostFactory _hosts;
  SyncScheduler* _scheduler = nullptr;

  QPointer<EditorSession> _session;
  bool _recoveryLoading = true;
  bool _recoveryFailed = false;
  bool _recovered = false;
  QStringList _issues;
  bool _reportedUnpersisted = false;
  std::shared_ptr<QString> _lastPersisted = std::make_shared<QString>();
  bool _offered = false;

  EditorHostHandle _host;
  QString _hostKey;
  EditorHostHandle _leaving;

  DvLabel* _unavailable = nullptr;
  EditorCloseGuard* _guard = nullptr;
  QWidget* _status = nullptr;
  DvLabel* _recoveryText = nullptr;
  DvButton* _recoveryRetry = nullptr;
  EditorQuarantinePanel* _quarantine = nullptr;
  DvLabel* _noPermission = nullptr;
  DvLabel* _blockedText = nullptr;
  DvButton* _reviewButton = nullptr;
  DvLabel* _incompatibleText = nullptr;
  QWidget* _localErrorRow = nullptr;
  DvButton* _copyDraft = nullptr;
  QWidget* _body = nullptr;
  QVBoxLayout* _bodyLayout = nullptr;
  TaskContentReadOnlyNotice* _notice = nullptr;
  DvLabel* _notOffered = nullptr;
  std::optional<QString> _conflictOp;
};

// The editor of one document's content.
class ResourceEditor final : public ContentEditorBase {
  Q_OBJECT

 public:
  ResourceEditor(DravelController& controller, ContentEditorFields fields, EditorHostFactory hosts,
                 QWidget* parent = nullptr);
};

// The editor of one task's description.
class TaskContentEditor final : public ContentEditorBase {
  Q_OBJECT

 public:
  TaskContentEditor(DravelController& controller, ContentEditorFields fields, EditorHostFactory hosts,
                    QWidget* parent = nullptr);
};

// The factory the application hands to the screens, on hosts from `hosts`.
[[nodiscard]] ContentEditorFactory makeContentEditorFactory(EditorHostFactory hosts);

}  // namespace dravel
