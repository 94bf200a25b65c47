// The cards of the review of synchronisation: the card drawn from a model
// (every uncertain action and saved change without state of its own), the
// conflict card that compares the server's version with the local draft, and
// the schedule review that binds a schedule controller to its task.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

#include "app/data/queue/pending_operation.h"
#include "app/presentation/features/settings/settings_blocks.h"
#include "app/presentation/features/settings/sync/sync_review_texts.h"
#include "app/state/controller/conflict_view.h"

class QPlainTextEdit;

namespace dravel {

class DravelController;
class DvButton;
class DvLabel;
class SyncScheduler;
class TaskScheduleController;

// A section box showing a card model; a model of the same shape updates the
// widgets in place, so a button keeps its focus and hover across a refresh.
class SyncCardView final : public SettingsSurface {
  Q_OBJECT

 public:
  using OnAction = std::function<void(SyncCardAction)>;

  explicit SyncCardView(OnAction onAction, QWidget* parent = nullptr);
  void setModel(const SyncCardModel& model);
  [[nodiscard]] const SyncCardModel& model() const { return _model; }
  // The button with this label, when shown.
  [[nodiscard]] DvButton* button(const QString& label) const;

 private:
  void rebuild();
  void apply();

  OnAction _onAction;
  SyncCardModel _model;
  bool _built = false;
  DvLabel* _heading = nullptr;
  DvLabel* _name = nullptr;
  std::vector<DvLabel*> _lines;
  std::vector<DvLabel*> _footer;
  std::vector<DvButton*> _buttons;
};

// The text of one schedule field: "Sin especificar" for none, null or "",
// the date part of a dueDate, else the value's text.
[[nodiscard]] QString scheduleFieldText(const Json& map, const char* key);

// A queued task or document change in conflict with a newer server version.
class SyncConflictCard final : public QWidget {
  Q_OBJECT

 public:
  static inline const QString kLoadFailed =
      QStringLiteral("No se pudo cargar una versión autorizada. Actualiza e inténtalo de nuevo.");
  static inline const QString kResolveFailed =
      QStringLiteral("No se pudo completar. Actualiza la comparación.");

  SyncConflictCard(DravelController& controller, QString operationId, QWidget* parent = nullptr);

  QCoro::Task<> inspect();
  // "reload" or "reapply".
  QCoro::Task<> resolve(QString decision);
  // "remote": the draft's keys with the remote's values; "draft": the draft.
  [[nodiscard]] Json comparison(const QString& which) const;
  [[nodiscard]] static Json side(const ConflictView& view, const QString& which);
  [[nodiscard]] static QString show(const Json& value);

  [[nodiscard]] const std::optional<ConflictView>& view() const { return _comparison; }
  [[nodiscard]] const std::optional<QString>& error() const { return _error; }
  [[nodiscard]] bool loading() const { return _loading; }
  [[nodiscard]] DvButton* button(const QString& label) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void render();

  DravelController& _controller;
  QString _operationId;
  std::optional<ConflictView> _comparison;
  std::optional<QString> _error;
  bool _loading = false;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  QWidget* _body = nullptr;
};

// An uncertain schedule action: the requested schedule, the current one on
// request, and the decision, through a schedule controller bound to the task.
class SyncScheduleReview final : public QWidget {
  Q_OBJECT

 public:
  SyncScheduleReview(DravelController& controller, PendingOperation operation, QWidget* parent = nullptr);
  ~SyncScheduleReview() override;

  void setOperation(PendingOperation operation);
  [[nodiscard]] TaskScheduleController& schedule() const { return *_schedule; }
  [[nodiscard]] SyncCardView* view() const { return _view; }
  // What the card shows now.
  [[nodiscard]] SyncCardModel model() const;
  void sync();

 private:
  void act(SyncCardAction action);
  QCoro::Task<> loadAndReview();

  DravelController& _controller;
  PendingOperation _operation;
  TaskScheduleController* _schedule;
  SyncCardView* _view;
  SyncScheduler* _scheduler;
};

}  // namespace dravel
