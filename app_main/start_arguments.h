// What the application is asked to start from its arguments: the main window,
// or a task window of its own engine.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace dravel {

// A task window's start: the window id and the description the multi-window
// host handed over.
struct TaskWindowStart {
  QString windowId;
  QString taskId;
  bool demo = false;

  bool operator==(const TaskWindowStart&) const = default;
};

// The task window described by `arguments` ("multi_window", the window id,
// a JSON object with `kind` "task", a non-empty `taskId` and a boolean
// `demo`), or none: anything else starts the main window.
[[nodiscard]] std::optional<TaskWindowStart> parseTaskWindowStart(const QStringList& arguments);

}  // namespace dravel
