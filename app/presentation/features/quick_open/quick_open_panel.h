// Quick open: the keyboard-first search panel over tasks, documents and
// groups that opens what it finds or turns the typed text into a new task
// (in a group, in no group, or in a new group placed in a chosen column) or
// a blank document.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "app/models/records/task_document.h"
#include "app/models/records/task_item.h"
#include "app/presentation/features/quick_open/quick_open_items.h"
#include "app/presentation/features/quick_open/quick_open_list.h"

class QKeyEvent;

namespace dravel {

class DravelController;
class DvButton;
class DvChip;
class DvLabel;
class DvSegmented;
class DvTextField;
class RecentItems;
class SyncScheduler;

// Where what the panel opens goes: the screen's own opening of tasks,
// documents and focus boards.
struct QuickOpenTargets {
  std::function<void(const TaskItem&)> onTask;
  std::function<void(const TaskDocument&)> onDocument;
  std::function<void(const QString& groupId)> onFocus;
};

class QuickOpenPanel final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 640;
  static constexpr int kSearchRow = 36;
  static constexpr int kStepRow = 46;

  // The controller and the recent items outlive the panel; `close` takes it off screen.
  QuickOpenPanel(DravelController& controller, RecentItems& recent, const QString& initialText,
                 QuickOpenTargets targets, std::function<void()> close, QWidget* parent = nullptr);
  ~QuickOpenPanel() override;

  [[nodiscard]] QuickStep step() const { return _step; }
  [[nodiscard]] QuickTab tab() const { return _tab; }
  [[nodiscard]] int selected() const { return _selected; }
  [[nodiscard]] bool navigated() const { return _navigated; }
  [[nodiscard]] bool busy() const { return _busy; }
  [[nodiscard]] QString query() const;
  [[nodiscard]] const QString& pendingTitle() const { return _pendingTitle; }
  [[nodiscard]] const QString& pendingGroupName() const { return _pendingGroupName; }
  // The error of a create that did not go through; empty once the text changes.
  [[nodiscard]] const QString& createError() const { return _createError; }
  [[nodiscard]] const QuickItems& items() const { return _items; }
  [[nodiscard]] const std::vector<QuickStepOption>& stepOptions() const { return _options; }
  [[nodiscard]] bool enterCreates() const;
  [[nodiscard]] DvTextField* field() const { return _field; }
  [[nodiscard]] QuickOpenList* list() const { return _list; }

  // The key handler of the field and of the whole card; true when handled.
  bool onKey(QKeyEvent* event);

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void _build();
  // Recomputes what the step lists from the controller's current lists and shows it.
  void _refresh();
  void _syncChrome();
  void _textEdited();
  void _setText(const QString& text);
  void _focusField();
  void _move(int delta);
  void _submit();
  void _setTab(QuickTab tab);
  void _selectMain(QuickMain main);
  void _activate(int index);
  [[nodiscard]] QuickListRow _searchRow(int position) const;
  [[nodiscard]] QuickListRow _stepRow(int position) const;

  // The create flow.
  bool _onStepKey(QKeyEvent* event);
  void _startCreate();
  void _back();
  void _activateStep(int index);
  void _createTask(std::optional<QString> groupId);
  void _createGroupAndTask(std::int64_t columnIndex);
  void _createFailed(QuickStep step, const QString& message);
  static QCoro::Task<> _runCreate(QPointer<QuickOpenPanel> panel, DravelController& controller, QString title,
                                  std::optional<QString> groupId, std::optional<QString> newGroupName,
                                  std::int64_t columnIndex, std::function<void(const TaskItem&)> onTask);
  static QCoro::Task<> _createDocumentAndOpen(DravelController& controller, QString title,
                                              std::function<void(const TaskDocument&)> onDocument);

  DravelController& _controller;
  RecentItems& _recent;
  QuickOpenTargets _targets;
  std::function<void()> _close;
  SyncScheduler* _scheduler;

  QuickTab _tab = QuickTab::all;
  int _selected = 0;
  QuickStep _step = QuickStep::search;
  QString _pendingTitle;
  QString _pendingGroupName;
  bool _navigated = false;
  bool _busy = false;
  QString _createError;

  QuickItems _items;
  QuickTaskStamps _taskStamps;
  // Whether Enter creates, for the items of the last refresh.
  bool _enterCreates = false;
  std::vector<QuickEntry> _entries;
  std::vector<QuickStepOption> _options;

  QWidget* _crumbs = nullptr;
  DvLabel* _crumbPath = nullptr;
  DvLabel* _crumbNames = nullptr;
  DvTextField* _field = nullptr;
  DvLabel* _error = nullptr;
  DvButton* _narrowCreate = nullptr;
  QWidget* _tabs = nullptr;
  DvSegmented* _segments = nullptr;
  DvChip* _pendingChip = nullptr;
  DvChip* _completedChip = nullptr;
  QuickOpenList* _list = nullptr;
  QuickOpenHints* _hints = nullptr;
};

// Shows quick open over `context`'s window; completes when it has closed.
QCoro::Task<> showQuickOpen(QWidget* context, DravelController& controller, RecentItems& recent,
                            QString initialText, QuickOpenTargets targets);

}  // namespace dravel
