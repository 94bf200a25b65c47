// The "Responsables" row of a task: who is assigned and, for whoever may
// assign, a searchable panel of the people who can be, each with a tick
// box. All reading and writing goes through its own TaskAssigneesController.
#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/data/queue/pending_operation.h"
#include "app/state/tasks/task_assignees_controller.h"
#include "app/ui/foundation/dv_palette.h"

namespace dravel {

class DravelController;
class DvButton;
class DvLabel;
class DvPressable;
class DvRowStatus;
class DvTextField;
class FloatingPanel;
class PickerRowList;
class SyncScheduler;

namespace assignee_picker {

// First letters of the first two words of the name (else the e-mail), upper-cased.
[[nodiscard]] QString initials(const FocusAssignee& person);
[[nodiscard]] QString displayName(const FocusAssignee& person);
// What the trigger says for `selection` among `people`.
[[nodiscard]] QString triggerLabel(const QStringList& selection, const std::vector<FocusAssignee>& people);
// What the task itself holds, from its ids and its own profiles.
[[nodiscard]] QString savedSummary(const TaskItem& task);
// Rows x 64 up to 256; 56 for none.
[[nodiscard]] int listHeight(int rows);
// The panel's width and left shift on a window `screenWidth` wide.
[[nodiscard]] int panelWidth(int screenWidth);
[[nodiscard]] int panelShift(int screenWidth);

}  // namespace assignee_picker

class TaskAssigneePicker final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 64;
  using OnDirty = std::function<void(bool)>;

  TaskAssigneePicker(DravelController& controller, QString taskId, OnDirty onDirtyChanged, QWidget* parent = nullptr);
  ~TaskAssigneePicker() override;

  [[nodiscard]] TaskAssigneesController& editor() const { return *_editor; }
  [[nodiscard]] const TaskItem* task() const;
  [[nodiscard]] bool assignable() const;
  [[nodiscard]] QStringList selection() const;
  [[nodiscard]] std::vector<FocusAssignee> people() const;
  [[nodiscard]] std::optional<PendingOperation> pendingOperation() const;
  [[nodiscard]] bool pending() const;
  [[nodiscard]] bool editable() const;
  [[nodiscard]] QStringList unavailableShown() const;
  [[nodiscard]] std::vector<FocusAssignee> matching() const;
  [[nodiscard]] QString statusMessage() const;
  [[nodiscard]] DvTone statusTone() const;
  [[nodiscard]] QString label() const;
  [[nodiscard]] bool busy() const { return _busy; }
  [[nodiscard]] bool unsaved() const { return _unsaved; }
  [[nodiscard]] bool draftFailed() const { return _draftFailed; }
  [[nodiscard]] bool panelOpen() const;
  [[nodiscard]] DvPressable* trigger() const { return _trigger; }
  [[nodiscard]] DvTextField* searchField() const { return _search; }
  [[nodiscard]] PickerRowList* list() const { return _list; }
  [[nodiscard]] DvButton* clearButton() const { return _clearButton; }
  [[nodiscard]] DvRowStatus* rowStatus() const { return _status; }

  void togglePanel();
  QCoro::Task<> select(QStringList ids);
  QCoro::Task<> discard();
  void retry();
  // Shows the rows for the search text at once (the list is rebuilt on each change).
  void refreshRows();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QCoro::Task<> load();
  void loadIfAllowed();
  void workspaceChanged();
  void sync();
  void dirty(bool value);
  void selectCaught(QStringList ids);
  [[nodiscard]] const std::vector<FocusAssignee>& peopleRef() const;
  // Positions in peopleRef() of the people the search matches.
  [[nodiscard]] std::vector<int> matchingIndexes() const;
  void activateRow(int index);

  DravelController& _controller;
  QString _taskId;
  OnDirty _onDirty;
  std::unique_ptr<TaskAssigneesController> _editor;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  SyncScheduler* _sync = nullptr;
  bool _busy = false;
  bool _loadRequested = false;
  bool _reloadWhenIdle = false;
  bool _loaded = false;
  bool _draftFailed = false;
  bool _unsaved = false;
  // Lower-cased "name e-mail" of each candidate, kept while the list is the same.
  mutable std::vector<QString> _haystacks;
  mutable const FocusAssignee* _haystackOf = nullptr;
  mutable std::size_t _haystackSize = 0;
  // What the list shows now: the unavailable ids, then people by position.
  QStringList _shownUnavailable;
  std::vector<int> _shownPeople;
  QString _shownHeader;
  bool _clearable = false;
  int _shownListHeight = -1;

  DvPressable* _trigger = nullptr;
  DvRowStatus* _status = nullptr;
  FloatingPanel* _panel = nullptr;
  DvTextField* _search = nullptr;
  DvLabel* _count = nullptr;
  DvButton* _clearButton = nullptr;
  PickerRowList* _list = nullptr;
};

}  // namespace dravel
