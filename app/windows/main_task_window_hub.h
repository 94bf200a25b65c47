// The main window's hub of task windows: opens one window per task, answers
// each window's hello with its first snapshot, pushes the main controller's
// changes to the windows (coalesced), runs their writes through the main
// controller and ends them at sign-out and at the main window's close.
#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <map>

#include "app/platform/clock.h"
#include "app/windows/task_window_hub.h"
#include "app/windows/task_window_protocol.h"

namespace dravel {

class DravelController;

struct MainTaskWindowHubOptions {
  // The system clock when none is given.
  Clock* clock = nullptr;
  // Starts a task window for its start arguments; false when it could not.
  std::function<bool(const QStringList& arguments)> createWindow;
  std::int64_t pushDelayMs = 40;
  std::int64_t closeSilenceMs = 8000;
};

class MainTaskWindowHub final : public QObject, public TaskWindowHub {
  Q_OBJECT

 public:
  MainTaskWindowHub(DravelController& main, MainTaskWindowHubOptions options);
  ~MainTaskWindowHub() override;

  [[nodiscard]] QCoro::Task<bool> openTaskWindow(QString taskId) override;
  void setOpenTaskCallback(OpenTaskCallback callback) override;
  void setOpenSettingsCallback(OpenSettingsCallback callback) override;

  // Asks every window to close: a window silent for the close silence counts
  // as agreeing; false when one refused (it stays open, and so does the main window).
  [[nodiscard]] QCoro::Task<bool> closeAll();

  // The windows that said hello and not bye.
  [[nodiscard]] QStringList registeredWindows() const;
  // Every window opened and not forgotten, by window id: its task id.
  [[nodiscard]] const std::map<QString, QString>& windows() const { return _windowTask; }
  // The snapshot a window of `taskId` is sent now.
  [[nodiscard]] WindowMessage snapshotFor(const QString& taskId) const;
  // The number of snapshots pushed so far (not the hellos' answers).
  [[nodiscard]] int pushes() const { return _pushes; }

 private:
  QCoro::Task<WindowMessage> handle(WindowMessage message);
  QCoro::Task<Json> run(QString method, QString taskId, Json body);
  void mainChanged();
  void push(const QString& windowId);
  void forget(const QString& windowId);
  [[nodiscard]] Json capabilities(const TaskItem& task) const;
  // The snapshot's lists with its fields, before they are written as text.
  [[nodiscard]] std::shared_ptr<task_window::SnapshotLists> snapshotValue(const QString& taskId) const;

  DravelController& _main;
  MainTaskWindowHubOptions _options;
  Clock& _clock;
  OpenTaskCallback _openTask;
  OpenSettingsCallback _openSettings;
  std::uint64_t _epoch = 0;
  int _nextWindow = 0;
  int _pushes = 0;
  // Window id -> task id, from the opening on; `_registered` from the hello on.
  std::map<QString, QString> _windowTask;
  std::map<QString, bool> _registered;
  std::map<QString, ClockTimer> _pushTimers;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace dravel
