// One editing session of one resource under one controller epoch: every
// change of supported content persisted in order through the owner's write,
// content that cannot be saved kept as an encrypted private draft, and the
// answer to whether anything is still unpersisted.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/editor/session/editor_draft_journal.h"
#include "app/platform/clock.h"
#include "app/platform/serial_chain.h"

namespace dravel {

class EditorSession final : public QObject {
  Q_OBJECT

 public:
  static constexpr std::int64_t kHostFlushLimitMs = 8'000;
  static constexpr std::int64_t kPersistLimitMs = 8'000;

  // True when the durable queue accepted the write.
  using Persist = std::function<QCoro::Task<bool>(QString resourceId, QString html, std::int64_t revision)>;
  using IsCurrent = std::function<bool(std::int64_t epoch)>;
  // The new private draft's version, or none when it was not written.
  using SaveQuarantine = std::function<QCoro::Task<std::optional<std::int64_t>>(QString html)>;
  using DiscardQuarantine = std::function<QCoro::Task<bool>(std::int64_t version)>;
  using HostFlush = std::function<QCoro::Task<>()>;

  struct Hooks {
    Persist persist;
    IsCurrent isCurrent;
    SaveQuarantine saveQuarantine;
    DiscardQuarantine discardQuarantine;
  };

  EditorSession(QString resourceId, std::int64_t epoch, std::int64_t contentRevision, const QString& html,
                Hooks hooks, Clock& clock = SystemClock::instance(), QObject* parent = nullptr);
  ~EditorSession() override;

  void capture(const QString& html);
  void captureIncompatible(const QString& html);
  void restoreQuarantine(const QString& html, std::int64_t version);
  void markHostDirty(bool dirty);
  void attachHostFlush(HostFlush flush);

  [[nodiscard]] bool hasUnpersisted() const;
  [[nodiscard]] std::optional<QString> localError() const;

  // Asks the host to flush, then waits until nothing is unpersisted (8 s
  // for each); true when nothing is unpersisted at the end. Never fails.
  [[nodiscard]] QCoro::Task<bool> flush();
  QCoro::Task<> retry();
  [[nodiscard]] QCoro::Task<bool> discardRecoveredQuarantine();
  void dispose();

  [[nodiscard]] const QString& resourceId() const { return _state->resourceId; }
  [[nodiscard]] std::int64_t epoch() const { return _state->epoch; }
  [[nodiscard]] std::int64_t contentRevision() const { return _state->contentRevision; }
  [[nodiscard]] const QString& initialHtml() const { return _state->initialHtml; }
  [[nodiscard]] const QString& html() const { return _state->html; }
  [[nodiscard]] const EditorDraftJournal& journal() const { return *_state->journal; }
  [[nodiscard]] int captures() const { return _state->captures; }
  [[nodiscard]] bool incompatible() const { return _state->incompatible; }
  [[nodiscard]] bool quarantined() const { return _state->quarantined; }
  [[nodiscard]] bool disposed() const { return _state->disposed; }
  [[nodiscard]] bool discarding() const { return _state->discarding; }
  [[nodiscard]] int pendingQuarantineWrites() const { return _state->pendingQuarantineWrites; }
  [[nodiscard]] std::optional<std::int64_t> quarantineVersion() const { return _state->quarantineVersion; }
  [[nodiscard]] const std::optional<QString>& quarantineError() const { return _state->quarantineError; }
  [[nodiscard]] bool hostDirty() const { return _state->hostDirty; }

 signals:
  void changed();

 private:
  // Shared with the journal's drain and the chain's steps, which may run on
  // after the session is gone.
  struct State {
    QString resourceId;
    std::int64_t epoch = 0;
    std::int64_t contentRevision = 0;
    Hooks hooks;
    Clock* clock = nullptr;
    QString initialHtml;
    QString html;
    std::unique_ptr<EditorDraftJournal> journal;
    int captures = 0;
    bool incompatible = false;
    bool quarantined = false;
    bool disposed = false;
    bool discarding = false;
    int pendingQuarantineWrites = 0;
    std::optional<std::int64_t> quarantineVersion;
    std::optional<QString> quarantineError;
    SerialChain chain;
    bool hostDirty = false;
    HostFlush hostFlush;
    QPointer<EditorSession> owner;
    // Called after every notification (a waiting flush), and once with true
    // when the session is disposed.
    std::vector<std::pair<std::uint64_t, std::function<void(bool disposed)>>> watchers;
    std::uint64_t nextWatcher = 0;

    [[nodiscard]] bool current() const { return hooks.isCurrent && hooks.isCurrent(epoch); }
    [[nodiscard]] bool hasUnpersisted() const;
    [[nodiscard]] bool compatibleSettled() const;
    void notify();
  };

  static QCoro::Task<> persistStep(QString resourceId, std::int64_t epoch, std::int64_t revision, Hooks hooks,
                                   QString html);
  static QCoro::Task<> quarantineWrite(std::shared_ptr<State> state, QString html, int capture);
  static void queueQuarantineWrite(const std::shared_ptr<State>& state, const QString& html, int capture);
  static void attemptRemoval(const std::shared_ptr<State>& state);
  static QCoro::Task<> removal(std::shared_ptr<State> state);
  static QCoro::Task<bool> flushState(std::shared_ptr<State> state);
  void onJournalChanged();

  std::shared_ptr<State> _state;
};

}  // namespace dravel
