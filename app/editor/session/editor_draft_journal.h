// The editor's first-in, first-out list of captured texts, persisted one at a
// time in capture order; a failed persist stops the drain and keeps its text
// first for the next one.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace dravel {

// A persist or quarantine step that cannot go on in the present state; its
// message is the text the user sees.
class EditorStateError : public std::runtime_error {
 public:
  explicit EditorStateError(const QString& message) : std::runtime_error(message.toStdString()) {}
  [[nodiscard]] QString message() const { return QString::fromStdString(what()); }
};

class EditorDraftJournal final : public QObject {
  Q_OBJECT

 public:
  // Persists one text; a thrown exception is a failed persist.
  using Persist = std::function<QCoro::Task<>(QString html)>;

  explicit EditorDraftJournal(Persist persist, QObject* parent = nullptr);
  ~EditorDraftJournal() override;

  // Appends `html` and starts a drain without waiting for it.
  void capture(const QString& html);
  // Drains the entries; returns at once when a drain is already running.
  QCoro::Task<> drain();

  [[nodiscard]] bool hasPending() const { return !_state->entries.isEmpty(); }
  [[nodiscard]] const QStringList& entries() const { return _state->entries; }
  [[nodiscard]] bool draining() const { return _state->draining; }
  // The message of the failure that stopped the last drain.
  [[nodiscard]] const std::optional<QString>& error() const { return _state->error; }
  [[nodiscard]] bool disposed() const { return _state->disposed; }

  // Stops notifying; a running drain still goes to its end.
  void dispose();

 signals:
  void changed();

 private:
  // Shared with a running drain, which may outlive the journal.
  struct State {
    Persist persist;
    QStringList entries;
    bool draining = false;
    bool disposed = false;
    std::optional<QString> error;
    QPointer<EditorDraftJournal> owner;
    void notify() const;
  };
  static QCoro::Task<> drainState(std::shared_ptr<State> state);

  std::shared_ptr<State> _state;
};

}  // namespace dravel
