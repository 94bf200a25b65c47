#include "app/windows/task_window_hub.h"

#include <QDebug>
#include <exception>

namespace dravel {

namespace {

std::shared_ptr<TaskWindowHub>& installedHub() {
  static std::shared_ptr<TaskWindowHub> hub;
  return hub;
}

}  // namespace

void installTaskWindowHub(std::shared_ptr<TaskWindowHub> hub) { installedHub() = std::move(hub); }

TaskWindowHub* installedTaskWindowHub() { return installedHub().get(); }

QCoro::Task<bool> openTaskWindow(QString taskId) {
  // Held for the call: the hub may be replaced while it opens.
  const std::shared_ptr<TaskWindowHub> hub = installedHub();
  if (!hub) co_return false;
  try {
    auto opening = hub->openTaskWindow(taskId);
    co_return co_await std::move(opening);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("No se pudo abrir la ventana de tarea: ") +
                                QString::fromUtf8(e.what());
  } catch (...) {
    qWarning().noquote() << QStringLiteral("No se pudo abrir la ventana de tarea: error desconocido");
  }
  co_return false;
}

}  // namespace dravel
