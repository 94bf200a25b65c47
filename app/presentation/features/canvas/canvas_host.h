// What the canvas needs of the screen it stands in: the controller, the
// screen's fields the canvas reads and writes, the chrome's insets, the
// screen's way of opening things, and the forms other screens provide.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/models/json/json.h"
#include "app/models/records/task_group.h"
#include "app/models/records/task_item.h"
#include "app/presentation/features/canvas/canvas_model.h"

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

// The one-field group forms and the state control of the cards, provided by
// the screens that build them; each left empty shows nothing in its place.
struct CanvasForms {
  struct Callbacks {
    std::function<QCoro::Task<bool>(QString value, Json base)> submit;
    std::function<void()> review;
    std::function<void()> onClose;
    std::function<void(bool dirty)> onUnsavedChanged;
  };
  struct Spec {
    QString key;
    QString kind;
    QString id;
    QString title;
    QString fieldLabel;
    QString initialValue;
    Json base = Json::object();
    bool embedded = false;
    bool multiLine = false;
  };
  std::function<QWidget*(const Spec& spec, Callbacks callbacks)> groupForm;
  // The state control of a group's card (kind "group", id, title).
  std::function<QWidget*(const QString& kind, const QString& id, const QString& title)> stateControl;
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
  // A task, group or workflow row drag runs in the window.
  [[nodiscard]] virtual bool userDragging() const = 0;
  // The screen state changed: rebuild.
  virtual void rebuild() = 0;

  virtual void openGroupFocus(const QString& groupId) = 0;
  virtual void tapTask(const TaskItem& task) = 0;
  virtual void createTaskIn(const QString& groupId) = 0;
  virtual void reviewActions() = 0;
  // The notes thread of an entity; none while no screen provides it.
  [[nodiscard]] virtual std::function<void(QWidget* anchor, const QString& type, const QString& id)> notes()
      const = 0;
  [[nodiscard]] virtual const CanvasForms& forms() const = 0;
};

}  // namespace dravel
