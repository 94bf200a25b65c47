// The status of a group, sprint or document as a small badge that opens the
// choice of its category and the owner's custom statuses: a popup menu on
// wide windows, the bottom sheet "Acciones" on narrow ones.
#pragma once

#include <QColor>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "app/models/records/task_document.h"
#include "app/models/records/task_group.h"
#include "app/state/controller/row_list.h"
#include "app/ui/controls/dv_pressable.h"

namespace dravel {

class DravelController;
class StatusBadge;
class SyncScheduler;

// One choice of the control: a category ("pending", "in_progress",
// "completed") and a custom status of that category, or none.
struct EntityStateOption {
  QString category;
  std::optional<QString> customStatusId;
  QString label;
  QString icon;
  QColor color;
};

// What the control reads of an entity.
struct EntityStateRead {
  QString owner;
  QString status;
  std::optional<QString> customStatusId;
  // The owner's custom statuses, by name.
  std::vector<CustomStatus> catalogue;
  std::optional<CustomStatus> current;
  // The current custom status's name, else the built-in label of the status.
  QString label;
  friend bool operator==(const EntityStateRead&, const EntityStateRead&) = default;
};

// None when the controller does not hold the entity ("group", "sprint" or "document").
[[nodiscard]] std::optional<EntityStateRead> readEntityState(const DravelController& controller,
                                                             const QString& kind, const QString& id);
// Each category's built-in entry followed by the catalogue's statuses of that
// category that are not a default.
[[nodiscard]] std::vector<EntityStateOption> entityStateOptions(const std::vector<CustomStatus>& catalogue);

struct EntityStateControlOptions {
  bool compact = false;
  // Takes the choice instead of the control's own write (the workflow view's handler).
  std::function<QCoro::Task<>(QString category, std::optional<QString> customStatusId)> onChoose;
  // Whether a change of this entity ("<kind>:<id>") is in flight elsewhere.
  std::function<bool(const QString& key)> busy;
  // Opens the review of pending changes; none leaves "Revisar" out of the toast.
  std::function<void()> reviewActions;
};

class EntityStateControl final : public DvPressable {
  Q_OBJECT

 public:
  static constexpr int kMenuMinWidth = 800;

  // The controller outlives the control. It follows the controller's
  // changes itself; a host whose busy set changed calls sync().
  EntityStateControl(DravelController& controller, QString kind, QString id, QString name,
                     EntityStateControlOptions options = {}, QWidget* parent = nullptr);

  void setName(const QString& name);
  void sync();

  // Whether the entity is in the controller's lists (the control draws nothing otherwise).
  [[nodiscard]] bool present() const { return _read.has_value(); }
  [[nodiscard]] bool changeAllowed() const { return _allowed; }
  [[nodiscard]] QString label() const { return _read ? _read->label : QString(); }
  [[nodiscard]] const std::vector<EntityStateOption>& options() const { return _options; }
  // Applies a choice as a tap on an option does.
  QCoro::Task<> apply(QString category, std::optional<QString> customStatusId);

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void open();
  void openMenu();
  void openSheet();
  [[nodiscard]] double side() const;
  // Whether the lists the control read are the ones the controller holds now.
  [[nodiscard]] bool _listsSeen() const;
  [[nodiscard]] bool _allowedNow(bool present) const;
  // Whether a sync would show something else than the control shows.
  [[nodiscard]] bool _stale() const;

  DravelController& _controller;
  QString _kind;
  QString _id;
  QString _name;
  // "<kind>:<id>", as the busy check asks.
  QString _key;
  EntityStateControlOptions _config;
  SyncScheduler* _scheduler;
  std::optional<EntityStateRead> _read;
  std::vector<EntityStateOption> _options;
  bool _allowed = false;
  // What the last sync showed, so a sync that reads the same does nothing.
  bool _synced = false;
  QString _syncedName;
  // The lists the last read came from.
  RowList<TaskGroup> _seenGroups;
  RowList<Sprint> _seenSprints;
  RowList<TaskDocument> _seenDocuments;
  RowList<CustomStatus> _seenStatuses;
  StatusBadge* _badge;
};

// Asks to delete a group or a sprint in a dialog that follows the
// controller (a right lost meanwhile disables "Eliminar"; a vanished entity
// turns it into "Acceso no disponible"), then deletes it; a failure shows a
// toast. Completes when done.
QCoro::Task<> deleteEntity(QWidget* context, DravelController& controller, std::optional<TaskGroup> group,
                           std::optional<Sprint> sprint, std::function<void()> reviewActions);
// The dialog deleteEntity shows, for previews: `answer` gets the choice.
[[nodiscard]] QWidget* entityDeleteCard(DravelController& controller, bool group, const QString& id,
                                        std::function<void(bool)> answer);

}  // namespace dravel
