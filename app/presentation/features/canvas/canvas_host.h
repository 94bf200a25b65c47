// What the canvas needs of the screen it stands in: the controller, the
// screen's fields the canvas reads and writes, the chrome's insets, the
// screen's way of opening things, and the forms other screens provide.
#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/models/json/json.h"
#include "app/models/records/task_document.h"
#include "app/models/records/task_group.h"
#include "app/models/records/task_item.h"
#include "app/presentation/features/canvas/canvas_model.h"
#include "app/presentation/features/canvas/group_menu/canvas_group_menu.h"
#include "app/presentation/features/task_menu/task_context_menu.h"

namespace dravel {

class DravelController;
struct WorkspaceViewFields;

// The canvas's part of the screen state; it lives as long as the screen.
struct CanvasScreenState {
  // Rewritten by every canvas build that reaches the lists.
  CanvasMaps maps;
  int canvasPage = 0;
  // The column whose inline create form is open.
  std::optional<int> newGroupColumn;
  bool relativeGroupBusy = false;
  bool editingGroupDescription = false;
};

class CanvasHost {
 public:
  virtual ~CanvasHost() = default;

  [[nodiscard]] virtual DravelController& controller() = 0;
  [[nodiscard]] virtual bool demo() const = 0;
  [[nodiscard]] virtual WorkspaceViewFields& fields() = 0;
  [[nodiscard]] virtual CanvasScreenState& canvasState() = 0;
  // The top bar's height and the room the floating buttons keep at the bottom.
  [[nodiscard]] virtual double topInset() const = 0;
  [[nodiscard]] virtual double bottomReserve() const = 0;
  // The bottom navigation's height on narrow windows, 0 on wide ones.
  [[nodiscard]] virtual double navInset() const = 0;
  // A task, group or workflow row drag runs in the window.
  [[nodiscard]] virtual bool userDragging() const = 0;
  // The screen state changed: rebuild.
  virtual void rebuild() = 0;
  // The screen itself, for work that outlives the card it started from.
  [[nodiscard]] virtual QWidget* screenView() = 0;

  virtual void openGroupFocus(const QString& groupId) = 0;
  virtual void tapTask(const TaskItem& task) = 0;
  virtual void createTaskIn(const QString& groupId) = 0;
  // How a task row's context menu opens things; nothing by default.
  [[nodiscard]] virtual TaskMenuRegionOptions taskMenu(const TaskItem& task) {
    static_cast<void>(task);
    return {};
  }
  // The review of pending changes as an action; none while it is not given.
  [[nodiscard]] virtual std::function<void()> reviewAction() = 0;
  // The notes thread of an entity; none while no screen provides it.
  [[nodiscard]] virtual std::function<void(QWidget* anchor, const QString& type, const QString& id)> notes()
      const = 0;
  // The status badge of a group's card.
  [[nodiscard]] virtual QWidget* groupStateControl(const TaskGroup& group) = 0;
  virtual void chooseGroupColor(const TaskGroup& group) = 0;
  // Confirms and deletes the group.
  virtual void deleteGroup(const TaskGroup& group) = 0;
  // The group dialogs and the review behind the group menu's shared tail.
  [[nodiscard]] virtual GroupMenuServices groupMenuServices() = 0;
  // Opens a document as a tab on wide windows, in the reader otherwise.
  virtual void openDocument(const TaskDocument& document) = 0;
  // The documents panels' search texts by group id, as typed.
  [[nodiscard]] virtual QHash<QString, QString>& groupDocumentQuery() = 0;
};

}  // namespace dravel
