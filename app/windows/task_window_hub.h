// The main window's hub of task windows, as the rest of the application sees
// it: one installed hub per process, or none.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>

namespace dravel {

class TaskWindowHub {
 public:
  using OpenTaskCallback = std::function<void(const QString& taskId)>;
  using OpenSettingsCallback = std::function<void(int section)>;
  virtual ~TaskWindowHub() = default;
  // Opens the task's window, or focuses the one it has; true when it did.
  [[nodiscard]] virtual QCoro::Task<bool> openTaskWindow(QString taskId) = 0;
  // Called with a task id when a task window asks to open its task in the main window.
  virtual void setOpenTaskCallback(OpenTaskCallback callback) = 0;
  // Called with a section when a task window asks for the settings, which
  // only the main window shows.
  virtual void setOpenSettingsCallback(OpenSettingsCallback) {}
};

// Replaces the installed hub (null uninstalls it).
void installTaskWindowHub(std::shared_ptr<TaskWindowHub> hub);
[[nodiscard]] TaskWindowHub* installedTaskWindowHub();

// True when the installed hub opened or focused the task's window; false
// without a hub or when opening failed (the failure goes to the diagnostic output).
[[nodiscard]] QCoro::Task<bool> openTaskWindow(QString taskId);

}  // namespace dravel
