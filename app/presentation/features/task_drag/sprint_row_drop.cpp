#include "app/presentation/features/task_drag/sprint_row_drop.h"

#include <QPainter>
#include <QPointer>
#include <algorithm>

#include "app/data/queue/durable_queue.h"
#include "app/data/write_drafts.h"
#include "app/presentation/features/task_drag/task_drag.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/drag/dv_drag_manager.h"
#include "app/ui/foundation/dv_palette.h"

namespace dravel {

namespace {

constexpr int kLineHeight = 2;

// A line across the row's top or bottom that the pointer passes through.
class DropLine final : public QWidget {
 public:
  explicit DropLine(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("sprint-drop-line"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), DravelPalette::of(this).accent); }
};

}  // namespace

std::optional<std::pair<int, int>> sprintDropMove(const std::vector<QString>& orderedIds,
                                                  const QString& dropped, const QString& row, bool below) {
  if (dropped == row) return std::nullopt;
  const auto from = std::find(orderedIds.begin(), orderedIds.end(), dropped);
  const auto at = std::find(orderedIds.begin(), orderedIds.end(), row);
  if (from == orderedIds.end() || at == orderedIds.end()) return std::nullopt;
  const int fromIndex = static_cast<int>(from - orderedIds.begin());
  int to = static_cast<int>(at - orderedIds.begin());
  if (below) ++to;
  if (fromIndex < to) --to;
  return std::pair{fromIndex, to};
}

bool sprintRowAcceptsTask(const DravelController& controller, const TaskItem& task, const Sprint& sprint) {
  return task.groupId == sprint.groupId && task.sprintId != sprint.id && !DurableQueue::isTempId(sprint.id) &&
         controller.canEditTask(task) && controller.canPlaceTaskInSprint(task, sprint.id);
}

SprintRowDrop::SprintRowDrop(DravelController& controller, Sprint sprint, Builder builder, Dropped onDropped,
                             QWidget* parent)
    : QWidget(parent),
      _controller(controller),
      _sprint(std::move(sprint)),
      _builder(std::move(builder)),
      _onDropped(std::move(onDropped)),
      _line(new DropLine(this)) {
  auto* sprints =
      new DvDropTarget(this, QString::fromLatin1(kSprintPayload), [this](const DvDragPayload& payload) {
        const Sprint* dragged = payload.as<Sprint>();
        return dragged && dragged->groupId == _sprint.groupId && _controller.canEditGroup(_sprint.groupId) &&
               _controller._canEditSprintAccess(dragged->id);
      });
  sprints->setOnMove([this](const DvDragEvent& event) { setDropLine(event.local.y() > height() / 2.0); });
  sprints->setOnLeave([this] { setDropLine(std::nullopt); });
  sprints->setOnDrop([this](const DvDragEvent& event) {
    const bool below = _dropLine.value_or(false);
    setDropLine(std::nullopt);
    const Sprint* dropped = event.payload.as<Sprint>();
    if (!dropped) return;
    std::vector<QString> ids;
    for (const Sprint& sprint : _controller.sprintsOf(_sprint.groupId)) ids.push_back(sprint.id);
    if (const auto move = sprintDropMove(ids, dropped->id, _sprint.id, below)) {
      startCaught(
          [](DravelController& controller, QString groupId, int from, int to) -> QCoro::Task<> {
            co_await controller.reorderSprints(std::move(groupId), from, to);
          }(_controller, _sprint.groupId, move->first, move->second),
          "reorder sprints");
    }
  });
  auto* tasks =
      new DvDropTarget(this, QString::fromLatin1(kTaskPayload), [this](const DvDragPayload& payload) {
        const TaskItem* task = payload.as<TaskItem>();
        return task && sprintRowAcceptsTask(_controller, *task, _sprint);
      });
  tasks->setOnEnter([this](const DvDragEvent&) { setTaskHovers(true); });
  tasks->setOnLeave([this] { setTaskHovers(false); });
  tasks->setOnDrop([this](const DvDragEvent& event) {
    setTaskHovers(false);
    TaskDrag::of(this).clear();
    if (const TaskItem* task = event.payload.as<TaskItem>()) dropTask(*task);
  });
  rebuildRow();
}

void SprintRowDrop::setSprint(Sprint sprint) { _sprint = std::move(sprint); }

void SprintRowDrop::dropTask(const TaskItem& dropped) {
  const TaskItem* current =
      _controller.tasks.find([&](const TaskItem& task) { return task.id == dropped.id; });
  if (!current) return;
  startCaught(
      [](QPointer<SprintRowDrop> self, DravelController& controller, TaskItem task, QString sprintId,
         Dropped onDropped) -> QCoro::Task<> {
        TaskPatch patch;
        patch.fields["sprintId"] = sprintId.toStdString();
        const bool updated = co_await controller.updateTask(task, std::move(patch));
        if (onDropped) onDropped(task, updated);
      }(this, _controller, *current, _sprint.id, _onDropped),
      "move a task into a sprint");
}

void SprintRowDrop::rebuildRow() {
  QWidget* next = _builder(this, _taskHovers);
  if (_row) _row->deleteLater();
  _row = next;
  if (_row) {
    _row->setGeometry(rect());
    _row->show();
  }
  _line->raise();
  updateGeometry();
}

void SprintRowDrop::setDropLine(std::optional<bool> line) {
  if (line == _dropLine) return;
  _dropLine = line;
  _line->setVisible(line.has_value());
  if (line) _line->setGeometry(0, *line ? height() - kLineHeight : 0, width(), kLineHeight);
  _line->raise();
}

void SprintRowDrop::setTaskHovers(bool hovers) {
  if (hovers == _taskHovers) return;
  _taskHovers = hovers;
  rebuildRow();
}

QSize SprintRowDrop::sizeHint() const { return _row ? _row->sizeHint() : QSize(); }

void SprintRowDrop::resizeEvent(QResizeEvent*) {
  if (_row) _row->setGeometry(rect());
  if (_dropLine) _line->setGeometry(0, *_dropLine ? height() - kLineHeight : 0, width(), kLineHeight);
}

}  // namespace dravel
