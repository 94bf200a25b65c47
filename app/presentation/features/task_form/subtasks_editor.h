// The checklist of one task: its subtasks in their order with a status
// button, adding, renaming in place, deleting with an undo, and reordering
// by dragging or Alt+Arrow keys. Every change writes the whole list.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/data/http/url_safe_token.h"
#include "app/models/json/json.h"
#include "app/models/records/task_item.h"

namespace dravel {

class DravelController;
class DvIconButton;
class DvLabel;
class DvTextField;
class DvDropTarget;
class SyncScheduler;

namespace subtasks {

// The task's subtasks without the trashed ones, by their order (a subtask
// without one takes its stored position); ties keep the stored order.
[[nodiscard]] std::vector<Subtask> visible(const TaskItem& task);
// "pending" -> "in_progress" -> "completed" -> "pending"; others "pending".
[[nodiscard]] QString nextStatus(const QString& status);
// The "subtasks" value of a write: `list` with "order" 0..n-1 (`changed`
// laid over the subtask of its "id"), then the task's trashed subtasks unchanged.
[[nodiscard]] Json listJson(const TaskItem& task, const std::vector<Subtask>& list,
                            const std::optional<Json>& changed = std::nullopt);
// 16 lowercase hexadecimal digits, each drawn on its own.
[[nodiscard]] QString newId(const RandomSource& random);

}  // namespace subtasks

class SubtasksEditor final : public QWidget {
  Q_OBJECT

 public:
  SubtasksEditor(TaskItem task, DravelController& controller, QWidget* parent = nullptr);
  ~SubtasksEditor() override;

  // The task the detail now shows.
  void setTask(TaskItem task);
  // The random source of new ids; the secure one unless a test gives its own.
  void setRandomSource(RandomSource random) { _random = std::move(random); }

  // The listed task under the resolved id, else the task shown.
  [[nodiscard]] TaskItem fresh() const;
  [[nodiscard]] bool canEdit() const;
  [[nodiscard]] bool editable() const;
  // The ids in the order the rows show them.
  [[nodiscard]] QStringList shownOrder() const;
  [[nodiscard]] const std::optional<QStringList>& pendingOrder() const { return _pendingOrder; }

  QCoro::Task<bool> save(TaskItem task, std::vector<Subtask> list,
                         std::optional<Json> changed = std::nullopt);
  QCoro::Task<> add();
  void startEdit(const Subtask& subtask);
  QCoro::Task<> commitEdit(Subtask subtask);
  void cancelEdit();
  QCoro::Task<> remove(Subtask subtask);
  QCoro::Task<> move(Subtask subtask, int delta);
  // A drag from position `from` to `to`, counted without the dragged row.
  QCoro::Task<> dropAt(int from, int to);
  void setStatus(const Subtask& subtask, const QString& status);
  QCoro::Task<> statusMenu(Subtask subtask);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Row;
  [[nodiscard]] QString dragType() const;
  void sync();
  QCoro::Task<> reorderTo(TaskItem task, std::vector<Subtask> list);
  [[nodiscard]] std::vector<Subtask> shown() const;
  [[nodiscard]] int dropIndexAt(int y) const;

  TaskItem _task;
  DravelController& _controller;
  RandomSource _random;
  SyncScheduler* _sync = nullptr;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  std::optional<QString> _editingId;
  std::optional<QStringList> _pendingOrder;
  std::map<QString, Row*> _rows;
  DvLabel* _count = nullptr;
  DvLabel* _notLoaded = nullptr;
  DvLabel* _unconfirmed = nullptr;
  QWidget* _list = nullptr;
  QWidget* _dropLine = nullptr;
  DvDropTarget* _drop = nullptr;
  QWidget* _addRow = nullptr;
  DvTextField* _addField = nullptr;
  DvIconButton* _addButton = nullptr;
  DvTextField* _editText = nullptr;
};

}  // namespace dravel
