// The tasks the user picks for the shared timer in one open panel: shown at
// once, sent as one "setTasks" with the whole last list once the timer is
// free, so picks made while a send is in flight are never lost.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <optional>

namespace dravel {

class SharedTimerController;

class TimerTaskSelection final : public QObject {
  Q_OBJECT

 public:
  explicit TimerTaskSelection(SharedTimerController& controller, QObject* parent = nullptr);

  // The user's pending choice, else the timer's own tasks.
  [[nodiscard]] QStringList shownIds() const;
  [[nodiscard]] const std::optional<QStringList>& pendingIds() const { return _pendingIds; }
  [[nodiscard]] bool flushing() const { return _flushing; }

  void toggle(const QString& taskId);

 signals:
  void changed();

 private:
  QCoro::Task<> _flush();
  // Completes once the timer takes actions (not busy, decided), or is gone.
  static QCoro::Task<> _whileBusy(QPointer<SharedTimerController> controller);

  QPointer<SharedTimerController> _controller;
  std::optional<QStringList> _pendingIds;
  bool _flushing = false;
};

}  // namespace dravel
