#include "app/presentation/features/focus_timer/focus_timer_dialog.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "app/models/records/shared_timer.h"
#include "app/presentation/features/focus_timer/focus_time_private_review.h"
#include "app/presentation/features/focus_timer/timer_task_picker.h"
#include "app/presentation/view_support.h"
#include "app/state/focus_timer/focus_time_support.h"
#include "app/state/focus_timer/focus_timer_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_combo_row.h"
#include "app/ui/controls/dv_flow_layout.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/overlays/dv_overlay.h"

namespace dravel {

namespace {

constexpr int kPadding = 24;
constexpr int kRadius = 14;
constexpr double kBlur = 4;
constexpr double kDimmed = 0.4;
constexpr int kNoteSize = 12;
constexpr int kStorageNoteSize = 11;
constexpr int kClockSize = 60;
constexpr int kGap = 8;
// A generous bound: the route's placement decides the shown height.
constexpr int kScrollMax = 100'000;

const QString kTitle = QStringLiteral("Tu sesión de enfoque");
const QString kAccessUnavailable = QStringLiteral("Acceso no disponible");
const QString kFreeNote = QStringLiteral("Trabaja a tu ritmo, sin límite de tiempo.");
const QString kPomodoroNote = QStringLiteral("25 minutos de enfoque y 5 de descanso. Tú inicias cada bloque.");
const QString kNoWorkNote = QStringLiteral("El descanso no se suma al tiempo trabajado.");
const QString kWorkNoteTail =
    QStringLiteral(" de trabajo por registrar. Guarda o reinicia antes de cambiar de modo o tarea.");
const QString kDiscardQuestion = QStringLiteral("Hay tiempo sin registrar. ¿Quieres descartarlo?");
const QString kResourceGone = QStringLiteral("Hay un registro pendiente de revisión cuyo recurso no está disponible.");
const QString kInvalidTotal =
    QStringLiteral("El tiempo de la tarea no es válido; revisa la tarea antes de registrar esta sesión.");
const QString kNoStorage = QStringLiteral("El almacenamiento duradero no está disponible en esta sesión.");
const QString kPanelResourceGone = QStringLiteral("El recurso de esta sesión ya no está disponible.");

DvLabel* note(const QString& key, int size = kNoteSize, DvColorRole color = DvColorRole::textMuted) {
  auto* label = new DvLabel(QString(), DvTextRole::small, color);
  label->setObjectName(key);
  label->setSize(size);
  label->setMaxLines(0);
  return label;
}

DvLabel* centred(DvLabel* label) {
  label->setAlignment(Qt::AlignHCenter);
  return label;
}

class Divider final : public QWidget {
 public:
  Divider() { setFixedHeight(1); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), DravelPalette::of(this).border);
  }
};

// The pale amber box of the discard question.
class WarningBox final : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = dvToneColor(DvTone::warning);
    fill.setAlphaF(0.1F);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
  }
};

// `widget` under `top` pixels of room that go with it when it is hidden:
// show or hide the box it returns.
QWidget* withRoom(QWidget* widget, int top) {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, top, 0, 0);
  column->setSpacing(0);
  column->addWidget(widget);
  return box;
}

void reveal(QWidget* widget, bool shown) { widget->parentWidget()->setVisible(shown); }

bool signedInWithGroup(const DravelController* controller, const QString& groupId) {
  return controller && controller->user &&
         controller->groups.find([&](const TaskGroup& group) { return group.id == groupId; });
}

bool durableStorage(const DravelController& controller) {
  return controller.workspaceStore && controller.workspaceOrigin;
}

}  // namespace

std::vector<TaskItem> focusTimerEditableTasks(const DravelController& controller, const QString& groupId) {
  std::vector<TaskItem> out;
  for (const TaskItem& task : controller.tasks.values())
    if (task.groupId == groupId && controller.canEditTask(task)) out.push_back(task);
  return out;
}

// ---- Review panel ----

TimerReviewPanel::TimerReviewPanel(FocusTimerController& timer, DravelController& controller, QString groupId,
                                   QWidget* parent)
    : QWidget(parent), _timer(&timer), _controller(&controller), _groupId(std::move(groupId)) {
  setObjectName(QStringLiteral("focus-timer-review"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  _unavailable = note(QStringLiteral("focus-timer-review-gone"), kNoteSize, DvColorRole::warning);
  _unavailable->setText(kPanelResourceGone);
  column->addWidget(_unavailable);
  _details = new QWidget;
  auto* details = new QVBoxLayout(_details);
  details->setContentsMargins(0, 0, 0, 0);
  details->setSpacing(6);
  auto* heading = new DvLabel(QStringLiteral("Registro por revisar"), DvTextRole::body);
  heading->setWeight(600);
  details->addWidget(heading);
  _task = note(QStringLiteral("focus-timer-review-task"), 13, DvColorRole::text);
  details->addWidget(_task);
  _queued = note(QStringLiteral("focus-timer-review-queued"));
  _queued->setText(QStringLiteral("Este tiempo está guardado y todavía no se ha enviado."));
  details->addWidget(_queued);
  _status = note(QStringLiteral("focus-timer-review-status"), kNoteSize, DvColorRole::text);
  details->addWidget(_status);
  _remote = note(QStringLiteral("focus-timer-review-remote"));
  details->addWidget(_remote);
  _resolve = new DvButton(QStringLiteral("Devolver tiempo a la sesión"), {}, DvButtonVariant::secondary,
                          DvButtonSize::sm);
  _resolve->setObjectName(QStringLiteral("focus-timer-resolve"));
  details->addWidget(_resolve, 0, Qt::AlignLeft);
  _review = new DvButton(QStringLiteral("Actualizar y revisar"), {}, DvButtonVariant::secondary, DvButtonSize::sm);
  _review->setObjectName(QStringLiteral("focus-timer-review-button"));
  details->addWidget(_review, 0, Qt::AlignLeft);
  column->addWidget(_details);
  sync();
}

void TimerReviewPanel::sync() {
  if (!_timer || !_controller) return;
  const auto record = _timer->pendingOperation();
  std::optional<TaskItem> task;
  if (record && signedInWithGroup(_controller, _groupId)) {
    const QString taskId = focusTaskIdOf(*record);
    const auto* found = _controller->tasks.find(
        [&](const TaskItem& t) { return t.id == taskId && t.groupId == _groupId; });
    if (found && _controller->canEditTask(*found)) task = *found;
  }
  _unavailable->setVisible(!task);
  _details->setVisible(task.has_value());
  if (!task) return;
  const auto delta = focusDeltaOf(*record);
  _task->setText(task->title + QStringLiteral(" · ") +
                 (delta ? formatTimerClock(*delta) : QStringLiteral("Duración no disponible")));
  _queued->setVisible(record->phase == PendingPhase::queued);
  const bool ready = _timer->reviewReady();
  _status->setVisible(ready);
  _remote->setVisible(ready);
  _resolve->setVisible(ready);
  _review->setVisible(!ready);
  _status->setText(focusReviewStatusText(_timer->reviewStatus));
  const auto elapsed = _timer->reviewedElapsed;
  _remote->setText(QStringLiteral("Tiempo remoto actual: ") +
                   (elapsed ? formatTimerClock(static_cast<std::int64_t>(*elapsed)) : QStringLiteral("No disponible")));
  QPointer<FocusTimerController> timer = _timer;
  const bool saving = _timer->saving;
  _resolve->setOnPressed(saving ? DvPressable::Action() : DvPressable::Action([timer] {
    if (timer) startCaught(discardResult(timer->resolve()), "focus time return");
  }));
  _review->setOnPressed(saving ? DvPressable::Action() : DvPressable::Action([timer] {
    if (timer) startCaught(discardResult(timer->review()), "focus time review");
  }));
}

// ---- Dialog ----

FocusTimerDialog::FocusTimerDialog(FocusTimerController& timer, DravelController& controller, QString groupId,
                                   QWidget* parent)
    : QWidget(parent), _timer(&timer), _controller(&controller), _groupId(std::move(groupId)) {
  setObjectName(QStringLiteral("focus-timer-dialog"));
  _build();
  auto* scheduler = new SyncScheduler(this, [this] { sync(); });
  connect(&timer, &FocusTimerController::changed, scheduler, &SyncScheduler::schedule);
  connect(&controller, &DravelController::changed, scheduler, &SyncScheduler::schedule);
  dvFollowEnvironment(this, [scheduler] { scheduler->schedule(); });
  sync();
}

int FocusTimerDialog::topMargin(const DravelController& controller) {
  return durableStorage(controller) ? kTopMargin : kTopMarginWithoutStorage;
}

bool FocusTimerDialog::busy() const {
  if (_closing) return true;
  if (!_timer) return true;
  return _timer->loading || _timer->saving || _timer->_pendingOperation().has_value();
}

QSize FocusTimerDialog::sizeHint() const { return {kWidth, heightForWidth(kWidth)}; }

int FocusTimerDialog::heightForWidth(int width) const { return dvLayoutHeightForWidth(_content->layout(), width); }

void FocusTimerDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const DravelPalette& palette = DravelPalette::of(this);
  painter.setPen(QPen(palette.border, 1));
  painter.setBrush(palette.surface);
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

void FocusTimerDialog::_build() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  _content = new QWidget;
  auto* column = new QVBoxLayout(_content);
  column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  column->setSpacing(0);
  auto* scroll = new DvBoundedScroll(_content, kScrollMax);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  outer->addWidget(scroll);

  // Without access: a text and a way out.
  _access = new QWidget;
  auto* access = new QVBoxLayout(_access);
  access->setContentsMargins(0, 0, 0, 0);
  access->setSpacing(12);
  auto* accessText = new DvLabel(kAccessUnavailable, DvTextRole::body);
  accessText->setObjectName(QStringLiteral("focus-timer-access"));
  access->addWidget(accessText);
  auto* accessClose = new DvButton(QStringLiteral("Cerrar"), [this] { _pop(); }, DvButtonVariant::ghost);
  accessClose->setObjectName(QStringLiteral("focus-timer-access-close"));
  access->addWidget(accessClose, 0, Qt::AlignRight);
  column->addWidget(_access);

  _main = new QWidget;
  auto* main = new QVBoxLayout(_main);
  main->setContentsMargins(0, 0, 0, 0);
  main->setSpacing(0);
  column->addWidget(_main);

  // 1. Header.
  auto* header = new QHBoxLayout;
  header->setSpacing(kGap);
  header->addWidget(new DvLabel(kTitle, DvTextRole::heading), 1);
  _closeButton = new DvIconButton(QStringLiteral("x"), {}, QStringLiteral("Cerrar temporizador"));
  _closeButton->setObjectName(QStringLiteral("focus-timer-close"));
  header->addWidget(_closeButton);
  main->addLayout(header);
  main->addSpacing(12);
  main->addWidget(new Divider);
  main->addSpacing(16);

  // 2, 3. Mode and its note.
  _mode = new DvSegmented({{QString::fromLatin1(kFocusModeFree), QStringLiteral("Libre"), QStringLiteral("clock")},
                           {QString::fromLatin1(kFocusModePomodoro), QStringLiteral("Pomodoro"),
                            QStringLiteral("target")}},
                          QString::fromLatin1(kFocusModeFree), {});
  _mode->setObjectName(QStringLiteral("focus-timer-mode"));
  _mode->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  _modeBox = new QWidget;
  auto* modeBox = new QVBoxLayout(_modeBox);
  modeBox->setContentsMargins(0, 0, 0, 0);
  modeBox->addWidget(_mode);
  _modeBox->setGraphicsEffect(new QGraphicsOpacityEffect(_modeBox));
  main->addWidget(_modeBox);
  main->addSpacing(kGap);
  _modeNote = centred(note(QStringLiteral("focus-timer-mode-note")));
  main->addWidget(_modeNote);

  // 4, 5. Clock and status.
  main->addSpacing(12);
  _clock = centred(new DvLabel(QString(), DvTextRole::heading));
  _clock->setObjectName(QStringLiteral("focus-timer-clock"));
  _clock->setSize(kClockSize);
  _clock->setWeight(600);
  main->addWidget(_clock);
  _status = centred(note(QStringLiteral("focus-timer-status")));
  main->addWidget(_status);

  // 6. Task.
  main->addSpacing(20);
  auto* taskLabel = new DvLabel(QStringLiteral("Registrar tiempo en"), DvTextRole::small);
  taskLabel->setSize(kNoteSize);
  main->addWidget(taskLabel);
  main->addSpacing(6);
  _pickerSlot = new QWidget;
  auto* slot = new QVBoxLayout(_pickerSlot);
  slot->setContentsMargins(0, 0, 0, 0);
  main->addWidget(_pickerSlot);

  // 7. Booking note.
  main->addSpacing(kGap);
  _bookingNote = centred(note(QStringLiteral("focus-timer-booking-note")));
  main->addWidget(_bookingNote);

  // 8. Actions.
  main->addSpacing(16);
  auto* actions = new QWidget;
  auto* flow = new DvFlowLayout(actions, kGap);
  _start = new DvButton(QStringLiteral("Iniciar"), {}, DvButtonVariant::primary);
  _start->setObjectName(QStringLiteral("focus-timer-start"));
  flow->addWidget(_start);
  _register = new DvButton(QStringLiteral("Registrar tiempo"), {}, DvButtonVariant::secondary);
  _register->setObjectName(QStringLiteral("focus-timer-register"));
  flow->addWidget(_register);
  _reset = new DvIconButton(QStringLiteral("rotate-cw"), {}, QStringLiteral("Reiniciar sesión"));
  _reset->setObjectName(QStringLiteral("focus-timer-reset"));
  flow->addWidget(_reset);
  main->addWidget(actions);

  // 9. Discard box.
  _discardBox = new WarningBox;
  _discardBox->setObjectName(QStringLiteral("focus-timer-discard"));
  auto* discard = new QVBoxLayout(_discardBox);
  discard->setContentsMargins(14, 12, 14, 12);
  discard->setSpacing(10);
  auto* question = new DvLabel(kDiscardQuestion, DvTextRole::body);
  question->setMaxLines(0);
  discard->addWidget(question);
  auto* discardRow = new QWidget;
  auto* discardFlow = new DvFlowLayout(discardRow, kGap);
  auto* keep = new DvButton(QStringLiteral("Conservar"), [this] {
    _confirmingDiscard = false;
    sync();
  }, DvButtonVariant::secondary, DvButtonSize::sm);
  keep->setObjectName(QStringLiteral("focus-timer-keep"));
  discardFlow->addWidget(keep);
  _discardConfirm =
      new DvButton(QStringLiteral("Descartar y reiniciar"), {}, DvButtonVariant::dangerSoft, DvButtonSize::sm);
  _discardConfirm->setObjectName(QStringLiteral("focus-timer-discard-confirm"));
  discardFlow->addWidget(_discardConfirm);
  discard->addWidget(discardRow);
  main->addWidget(withRoom(_discardBox, 12));

  // 10. Pending booking.
  _reviewPanel = new TimerReviewPanel(*_timer, *_controller, _groupId);
  main->addWidget(withRoom(_reviewPanel, 16));
  _reviewUnavailable = note(QStringLiteral("focus-timer-review-unavailable"), kNoteSize, DvColorRole::warning);
  _reviewUnavailable->setText(kResourceGone);
  main->addWidget(withRoom(_reviewUnavailable, 12));

  // 11 to 13. Error, invalid total, storage note.
  _errorRow = new QWidget;
  auto* errorRow = new QHBoxLayout(_errorRow);
  errorRow->setContentsMargins(0, 12, 0, 0);
  errorRow->setSpacing(kGap);
  _error = note(QStringLiteral("focus-timer-error"), kNoteSize, DvColorRole::warning);
  errorRow->addWidget(_error, 1);
  _closeWithoutSaving = new DvButton(QStringLiteral("Cerrar sin guardar"), [this] { _pop(); },
                                     DvButtonVariant::ghost, DvButtonSize::sm);
  _closeWithoutSaving->setObjectName(QStringLiteral("focus-timer-close-without-saving"));
  errorRow->addWidget(_closeWithoutSaving, 0, Qt::AlignTop);
  main->addWidget(_errorRow);
  _invalidTotal = note(QStringLiteral("focus-timer-invalid-total"), kNoteSize, DvColorRole::warning);
  _invalidTotal->setText(kInvalidTotal);
  main->addWidget(withRoom(_invalidTotal, kGap));
  _noStorage = note(QStringLiteral("focus-timer-no-storage"), kStorageNoteSize);
  _noStorage->setText(kNoStorage);
  main->addWidget(withRoom(_noStorage, kGap));
}

void FocusTimerDialog::_run(QCoro::Task<bool> task, const char* what) { startCaught(discardResult(std::move(task)), what); }

void FocusTimerDialog::sync() {
  if (!_timer || !_controller) return;
  FocusTimerController& timer = *_timer;
  const bool access = signedInWithGroup(_controller, _groupId);
  _access->setVisible(!access);
  _main->setVisible(access);
  if (!access) {
    updateGeometry();
    return;
  }
  const FocusSession& session = timer.session;
  const bool pomodoro = session.mode == QLatin1String(kFocusModePomodoro);
  const bool hasWork = session.workMs > 0;
  const bool isBusy = busy();

  _closeButton->setOnPressed(timer.saving || _closing ? DvPressable::Action()
                                                      : DvPressable::Action([this] { startCaught(_close(), "focus timer close"); }));

  _mode->setValue(session.mode);
  const bool modeOpen = !isBusy && !session.running && !hasWork;
  _mode->setOnChanged(modeOpen ? DvSegmented::OnChanged([this](const QString& value) {
    if (_timer) _run(_timer->setMode(value), "focus timer mode");
  })
                               : DvSegmented::OnChanged());
  static_cast<QGraphicsOpacityEffect*>(_modeBox->graphicsEffect())
      ->setOpacity(session.running || hasWork ? kDimmed : 1.0);
  _modeNote->setText(pomodoro ? kPomodoroNote : kFreeNote);

  _clock->setText(formatTimerClock(pomodoro ? session.remainingMs : session.workMs));
  if (pomodoro) {
    _status->setText((session.phase == QLatin1String(kFocusPhaseBreak) ? QStringLiteral("Descanso")
                                                                      : QStringLiteral("Enfoque")) +
                     QStringLiteral(" · ") + QString::number(session.rounds) + QStringLiteral(" bloques completados"));
  } else {
    _status->setText(session.running ? QStringLiteral("Sesión en marcha") : QStringLiteral("Listo cuando tú lo estés"));
  }

  const std::vector<TaskItem> candidates = focusTimerEditableTasks(*_controller, _groupId);
  const auto selected = std::find_if(candidates.begin(), candidates.end(),
                                     [&](const TaskItem& t) { return t.id == session.taskId; });
  const bool hasSelected = selected != candidates.end();
  _syncPicker(candidates, !isBusy && !session.running && (!hasWork || !hasSelected));

  _bookingNote->setText(hasWork ? formatTimerClock(session.workMs) + kWorkNoteTail : kNoWorkNote);

  _start->setLabel(session.running ? QStringLiteral("Pausar") : QStringLiteral("Iniciar"));
  _start->setIcon(session.running ? QStringLiteral("pause") : QStringLiteral("play"));
  _start->setOnPressed(isBusy ? DvPressable::Action() : DvPressable::Action([this] {
    if (_timer) _run(_timer->toggle(), "focus timer toggle");
  }));
  _register->setOnPressed(!isBusy && timer.canRegister() ? DvPressable::Action([this] {
    if (_timer) _run(_timer->registerTime(), "focus time booking");
  })
                                                         : DvPressable::Action());
  _reset->setOnPressed(isBusy ? DvPressable::Action() : DvPressable::Action([this, hasWork] {
    if (!hasWork) {
      if (_timer) _run(_timer->reset(false), "focus timer reset");
      return;
    }
    _confirmingDiscard = true;
    sync();
  }));

  reveal(_discardBox, _confirmingDiscard);
  _discardConfirm->setOnPressed(isBusy ? DvPressable::Action()
                                       : DvPressable::Action([this] { startCaught(_discard(), "focus timer discard"); }));

  const bool panel = timer.pendingOperation().has_value();
  reveal(_reviewPanel, panel);
  if (panel) _reviewPanel->sync();
  reveal(_reviewUnavailable, !panel && timer._pendingOperation().has_value());

  _errorRow->setVisible(timer.error.has_value() || _closeFailed);
  _error->setText(timer.error.value_or(QString()));
  _closeWithoutSaving->setVisible(_closeFailed);
  reveal(_invalidTotal, timer.invalidTaskTotal());
  reveal(_noStorage, !durableStorage(*_controller));
  updateGeometry();
}

void FocusTimerDialog::_syncPicker(const std::vector<TaskItem>& candidates, bool enabled) {
  const auto found = std::find_if(candidates.begin(), candidates.end(),
                                  [&](const TaskItem& t) { return _timer && t.id == _timer->session.taskId; });
  const std::optional<TaskItem> selected = found != candidates.end() ? std::optional<TaskItem>(*found) : std::nullopt;
  if (_picker && _picker->objectName() == TimerTaskPicker::keyFor(selected)) {
    _picker->setPickerEnabled(enabled);
    return;
  }
  // A new selection builds the field again with its title.
  delete _picker;
  QPointer<FocusTimerDialog> self(this);
  _picker = new TimerTaskPicker(candidates, selected, enabled, [self](const TaskItem& task) {
    if (self && self->_timer) self->_run(self->_timer->setTask(task.id), "focus timer task");
  });
  _pickerSlot->layout()->addWidget(_picker);
}

QCoro::Task<> FocusTimerDialog::_discard() {
  if (!_timer || busy()) co_return;
  QPointer<FocusTimerDialog> self(this);
  auto resetting = _timer->reset(true);
  const bool done = co_await std::move(resetting);
  if (!self) co_return;
  if (done) _confirmingDiscard = false;
  sync();
}

QCoro::Task<> FocusTimerDialog::_close() {
  if (!_timer || _closing || _timer->saving) co_return;
  if (_timer->_pendingOperation() || (!_timer->loading && !_timer->queue)) {
    _pop();
    co_return;
  }
  QPointer<FocusTimerDialog> self(this);
  _closing = true;
  sync();
  auto flushing = _timer->flush();
  const bool saved = co_await std::move(flushing);
  if (!self) co_return;
  _closing = false;
  if (saved) {
    _pop();
    co_return;
  }
  // The save failed or a load runs: the dialog stays, with a way out.
  _closeFailed = true;
  sync();
}

void FocusTimerDialog::_pop() {
  _allowPop = true;
  QPointer<FocusTimerDialog> self(this);
  QTimer::singleShot(0, this, [self] {
    if (!self) return;
    if (DvRoute* route = DvOverlayStack::routeOf(self)) {
      if (!route->closed()) route->requestPop();
    }
  });
}

void FocusTimerDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    startCaught(_close(), "focus timer close");
    return;
  }
  QWidget::keyPressEvent(event);
}

void FocusTimerDialog::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (_popCheckAdded) return;
  if (DvRoute* route = DvOverlayStack::routeOf(this)) {
    _popCheckAdded = true;
    QPointer<FocusTimerDialog> self(this);
    const auto handle = route->addPopCheck(DvPopCheck{[self] { return !self || self->_allowPop; }, [self] {
                                                        if (self) startCaught(self->_close(), "focus timer close");
                                                      }});
    Q_UNUSED(handle);
  }
}

QCoro::Task<> showFocusTimerDialog(QWidget* context, FocusTimerController& timer, DravelController& controller,
                                   QString groupId) {
  DvRouteOptions options;
  options.dismissible = false;
  options.blurBackdrop = true;
  options.blurRadius = kBlur;
  const int top = FocusTimerDialog::topMargin(controller);
  auto holder = std::make_shared<QPointer<QWidget>>();
  options.place = [holder, top](QSize area) {
    const QRect box(FocusTimerDialog::kSideMargin, top, area.width() - 2 * FocusTimerDialog::kSideMargin,
                    area.height() - top - FocusTimerDialog::kBottomMargin);
    const int width = std::clamp(FocusTimerDialog::kWidth, 0, std::max(0, box.width()));
    QWidget* card = *holder;
    const int wanted = card ? card->heightForWidth(width) : 0;
    const int height = std::clamp(wanted, 0, std::max(0, box.height()));
    return QRect(box.left() + (box.width() - width) / 2, box.top() + (box.height() - height) / 2, width, height);
  };
  QPointer<FocusTimerController> held(&timer);
  auto shown = showDvRoute<bool>(
      context,
      [held, &controller, groupId, holder](DvCloser<bool>) -> QWidget* {
        auto* dialog = new FocusTimerDialog(*held, controller, groupId);
        *holder = dialog;
        return dialog;
      },
      options);
  co_await std::move(shown);
}

}  // namespace dravel
