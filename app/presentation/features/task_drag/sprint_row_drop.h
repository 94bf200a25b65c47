// A sprint row of the focus board's sidebar as a drop target: sprints of
// the same group dropped on it reorder the sidebar, tasks dropped on it
// move into that sprint.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "app/models/records/task_group.h"
#include "app/models/records/task_item.h"

namespace dravel {

class DravelController;
class DvDropTarget;

inline constexpr auto kSprintPayload = "sprint";

// The (from, to) that `reorderSprints` gets for `dropped` let go on the row
// of `row` (`below`: its lower half); none when the sprint is the row's own
// or either is not in `orderedIds`.
[[nodiscard]] std::optional<std::pair<int, int>> sprintDropMove(const std::vector<QString>& orderedIds,
                                                                const QString& dropped, const QString& row,
                                                                bool below);

// Whether the row of `sprint` takes `task`: same group, not already in the
// sprint, the sprint confirmed by the server, and the rights to move it there.
[[nodiscard]] bool sprintRowAcceptsTask(const DravelController& controller, const TaskItem& task,
                                        const Sprint& sprint);

class SprintRowDrop final : public QWidget {
  Q_OBJECT

 public:
  // Makes the row, told whether an acceptable task hovers it.
  using Builder = std::function<QWidget*(QWidget* parent, bool taskHovers)>;
  using Dropped = std::function<void(const TaskItem& task, bool updated)>;

  SprintRowDrop(DravelController& controller, Sprint sprint, Builder builder, Dropped onDropped,
                QWidget* parent = nullptr);
  void setSprint(Sprint sprint);

  // True: a hovering sprint would go below this row; false: above; none.
  [[nodiscard]] std::optional<bool> dropLine() const { return _dropLine; }
  [[nodiscard]] bool taskHovers() const { return _taskHovers; }

  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuildRow();
  void setDropLine(std::optional<bool> line);
  void setTaskHovers(bool hovers);
  void dropTask(const TaskItem& task);

  DravelController& _controller;
  Sprint _sprint;
  Builder _builder;
  Dropped _onDropped;
  QWidget* _row = nullptr;
  QWidget* _line;
  std::optional<bool> _dropLine;
  bool _taskHovers = false;
};

}  // namespace dravel
