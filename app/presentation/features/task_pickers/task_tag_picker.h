// The "Etiquetas" row of a task: its tags as chips and, for whoever may
// edit them, a searchable menu to add, remove, clear and create tags. All
// reading and writing goes through the picker's own TaskTagsController.
#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/data/queue/pending_operation.h"
#include "app/state/tasks/task_tags_controller.h"
#include "app/ui/foundation/dv_palette.h"

namespace dravel {

class DravelController;
class DvFlowLayout;
class DvIconButton;
class DvLabel;
class DvRowStatus;
class DvTextField;
class FloatingPanel;
class PickerRowList;
class SyncScheduler;

namespace tag_picker {

// The menu's height for `rows` rows: 54 each up to 208; 56 for none.
[[nodiscard]] int menuHeight(int rows);
// The width a chip's name may take in a field area `fieldWidth` wide.
[[nodiscard]] int chipNameWidth(int fieldWidth);

}  // namespace tag_picker

class TaskTagPicker final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 40;
  using OnDirty = std::function<void(bool)>;

  TaskTagPicker(DravelController& controller, QString taskId, OnDirty onDirtyChanged, bool enabled,
                QWidget* parent = nullptr);
  ~TaskTagPicker() override;

  void setPickerEnabled(bool enabled);
  // Which of the sixteen colours a creation takes; random unless a test gives its own.
  void setColorIndex(std::function<int()> pick) { _colorIndex = std::move(pick); }

  [[nodiscard]] TaskTagsController& editor() const { return *_editor; }
  [[nodiscard]] bool authorized() const;
  [[nodiscard]] std::optional<PendingOperation> operation() const;
  [[nodiscard]] bool pending() const;
  [[nodiscard]] bool interactive() const;
  [[nodiscard]] QStringList shownSelection() const;
  [[nodiscard]] std::vector<FocusTag> shownCatalogue() const;
  [[nodiscard]] std::vector<FocusTag> matches() const;
  [[nodiscard]] bool creationOffered() const;
  [[nodiscard]] QStringList unavailableInMenu() const;
  [[nodiscard]] QString statusMessage() const;
  [[nodiscard]] DvTone statusTone() const;
  [[nodiscard]] bool busy() const { return _busy; }
  [[nodiscard]] bool atRisk() const { return _atRisk; }
  [[nodiscard]] bool unsaved() const { return _unsaved; }
  [[nodiscard]] bool loadedFlag() const { return _loaded; }
  [[nodiscard]] bool menuOpen() const;
  [[nodiscard]] DvTextField* searchField() const { return _search; }
  [[nodiscard]] PickerRowList* menuList() const { return _menuList; }
  [[nodiscard]] DvRowStatus* rowStatus() const { return _status; }

  void openMenu();
  void closeMenu();
  void toggle(const QString& id);
  QCoro::Task<> select(QStringList ids);
  QCoro::Task<> discard();
  QCoro::Task<> create(QString name);
  QCoro::Task<> recoverCreatedTag();
  void retry();
  void submitSearch();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QCoro::Task<> load();
  void loadIfAllowed();
  void changed();
  void sync();
  void syncMenu();
  void dirty(bool value);
  [[nodiscard]] bool creationUnderReview() const;
  [[nodiscard]] QStringList unavailable() const;

  DravelController& _controller;
  QString _taskId;
  OnDirty _onDirty;
  bool _enabled;
  std::unique_ptr<TaskTagsController> _editor;
  std::function<int()> _colorIndex;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  SyncScheduler* _sync = nullptr;
  bool _busy = false;
  bool _loadRequested = false;
  bool _loaded = false;
  bool _reloadWhenIdle = false;
  bool _atRisk = false;
  bool _unsaved = false;

  DvLabel* _notKnown = nullptr;
  QWidget* _row = nullptr;
  QWidget* _field = nullptr;
  DvFlowLayout* _flow = nullptr;
  std::vector<QWidget*> _chips;
  DvTextField* _search = nullptr;
  DvIconButton* _clear = nullptr;
  DvIconButton* _menuButton = nullptr;
  DvLabel* _none = nullptr;
  DvRowStatus* _status = nullptr;
  FloatingPanel* _menu = nullptr;
  PickerRowList* _menuList = nullptr;
  // What each menu row does, by index.
  std::vector<std::function<void()>> _menuActions;
};

}  // namespace dravel
