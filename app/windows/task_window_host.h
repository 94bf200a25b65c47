// The host of one task window: its controller (the mirror), the window's
// title and showing, the task detail as the window's only dialog, and the
// close protocol that keeps a window open while a change is being saved.
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

#include "app/presentation/workspace/workspace_presenters.h"
#include "app/ui/overlays/dv_overlay.h"
#include "app/windows/task_window_mirror.h"

namespace dravel {



struct TaskWindowHostOptions {
  TaskWindowMirrorOptions mirror;
  // The dialogs the detail opens; the host adds the document reader on the
  // window's controller and its requests to the main window.
  WorkspacePresenters presenters;
  // How long the end waits for writes in flight.
  std::int64_t writesLimitMs = 6000;
  // How often the close asks the window's dialogs to pop.
  int popTries = 6;
};

class TaskWindowHost final : public QObject {
  Q_OBJECT

 public:
  // `window` is the top-level widget the window shows in; the host lives as
  // its child and closes it when the window ends.
  TaskWindowHost(QWidget* window, QString windowId, QString taskId, bool demo, TaskWindowHostOptions options = {});
  ~TaskWindowHost() override;

  [[nodiscard]] TaskWindowMirror& mirror() const { return *_mirror; }
  [[nodiscard]] QWidget* window() const { return _window; }
  [[nodiscard]] DvRoute* detailRoute() const { return _route; }
  [[nodiscard]] bool ended() const { return _ended; }

  // Says hello, then shows the detail once the first snapshot is there (or
  // ends the window when the hub never answered or the task is missing).
  QCoro::Task<> start();
  // The window's close request: true when the window may close.
  QCoro::Task<bool> closeRequest();

 signals:
  // The detail was placed in the window, just before the window shows.
  void detailShown();
  void windowEnded();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showDetail();
  void applyTheme();
  QCoro::Task<> detailEnded();
  QCoro::Task<> closeFromWindow();
  void end();

  QPointer<QWidget> _window;
  TaskWindowHostOptions _options;
  std::unique_ptr<TaskWindowMirror> _mirror;
  QPointer<DvRoute> _route;
  bool _ended = false;
  bool _closeAgreed = false;
  bool _closeAsked = false;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// Starts a task window in a new top-level window of its own (the desktop
// build's multi-window host); the window owns itself and goes at its close.
TaskWindowHost* startTaskWindow(QString windowId, QString taskId, bool demo, TaskWindowHostOptions options = {});

}  // namespace dravel
