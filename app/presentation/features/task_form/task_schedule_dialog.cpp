#include "app/presentation/features/task_form/task_schedule_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTime>
#include <QVBoxLayout>

#include "app/presentation/features/task_form/task_card.h"
#include "app/presentation/features/task_form/task_date_dialog.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/tasks/task_schedule_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_combo_row.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_status.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_dialog.h"
#include "app/ui/overlays/dv_overlay.h"

namespace dravel {

namespace {

constexpr int kMaxWidth = 520;
constexpr int kPadding = 20;
constexpr int kWideFrom = 600;
constexpr int kCenteredMargin = 24;
constexpr int kTwoColumnsFrom = 400;
constexpr double kRadius = 14;
constexpr int kBodyMaxHeight = 560;
const QString kHelpCalendar = QStringLiteral(
    "La fecha y hora de entrega marcan el inicio del evento en Google Calendar cuando tienes la tarea "
    "asignada y conectaste tu cuenta.");
const QString kHelpAllDay = QStringLiteral(
    "Deja la hora vacía para un evento de día completo. Arrastrar una tarea solo cambia su programación, "
    "no su estado ni su asignación.");
const QString kGone = QStringLiteral("Esta tarea ya no está disponible.");
const QString kUnavailable = QStringLiteral("Acceso no disponible");
const QString kLoadFailed = QStringLiteral("No se pudo cargar la programación.");
const QString kDraftFailed = QStringLiteral("No se pudo guardar el borrador.");
const QString kSaveDraftFirst = QStringLiteral("Revisa los datos y guarda el borrador antes de cerrar.");
const QString kFallbackZone = QStringLiteral("America/Bogota");

QString paddedTwo(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

}  // namespace

QString scheduleDisplayDate(const QString& stored) {
  static const QRegularExpression pattern(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
  const auto m = pattern.match(stored);
  if (!m.hasMatch()) return stored;
  return m.captured(3) + QLatin1Char('/') + m.captured(2) + QLatin1Char('/') + m.captured(1);
}

QString scheduleCivilDate(const QString& shown) {
  static const QRegularExpression pattern(QStringLiteral("^(\\d{2})/(\\d{2})/(\\d{4})$"));
  const auto m = pattern.match(shown);
  if (!m.hasMatch()) return shown;
  return m.captured(3) + QLatin1Char('-') + m.captured(2) + QLatin1Char('-') + m.captured(1);
}

// The fields, two to a line from 400 wide, one otherwise; hidden ones take no room.
class TaskScheduleDialog::Fields final : public QWidget {
 public:
  void add(QWidget* field) {
    field->setParent(this);
    _fields.push_back(field);
  }
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override { return place(width, false); }
  [[nodiscard]] QSize sizeHint() const override {
    const int w = DvTokens::ipx(this, kMaxWidth - 2 * kPadding);
    return {w, heightForWidth(w)};
  }
  void relayout() {
    updateGeometry();
    place(width(), true);
  }

 protected:
  void resizeEvent(QResizeEvent*) override { place(width(), true); }

 private:
  int place(int width, bool apply) const {
    const int gap = DvTokens::ipx(this, DvTokens::gapLg);
    const bool two = width >= DvTokens::ipx(this, kTwoColumnsFrom);
    const int columnWidth = two ? (width - gap) / 2 : width;
    int y = 0;
    int column = 0;
    int rowHeight = 0;
    for (QWidget* field : _fields) {
      if (field->isHidden()) continue;
      const int h =
          field->hasHeightForWidth() ? field->heightForWidth(columnWidth) : field->sizeHint().height();
      if (apply) field->setGeometry(column * (columnWidth + gap), y, columnWidth, h);
      rowHeight = std::max(rowHeight, h);
      if (two && column == 0) {
        column = 1;
        continue;
      }
      y += rowHeight + gap;
      column = 0;
      rowHeight = 0;
    }
    if (column == 1) y += rowHeight + gap;
    return std::max(0, y - gap);
  }
  std::vector<QWidget*> _fields;
};

TaskScheduleDialog::TaskScheduleDialog(DravelController& controller, QString taskId, QString taskTitle,
                                       std::optional<QString> initialDay, std::function<void()> close,
                                       QWidget* parent)
    : QWidget(parent),
      _controller(controller),
      _schedule(std::make_unique<TaskScheduleController>(controller, taskId)),
      _title(std::move(taskTitle)),
      _initialDay(std::move(initialDay)),
      _close(std::move(close)) {
  setObjectName(QStringLiteral("task-schedule-dialog"));
  setFocusPolicy(Qt::StrongFocus);
  dvFollowEnvironment(this);
  _sync = new SyncScheduler(this, [this] { sync(); });
  connect(_schedule.get(), &TaskBinding::changed, this, [this] { _sync->schedule(); });

  auto* column = new QVBoxLayout(this);
  const int pad = DvTokens::ipx(this, kPadding);
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(DvTokens::ipx(this, DvTokens::gapLg));
  _heading = new DvLabel(QString(), DvTextRole::title);
  _heading->setObjectName(QStringLiteral("task-schedule-heading"));
  auto* closeButton = new DvIconButton(
      QStringLiteral("x"), [this] { requestClose(); }, QStringLiteral("Cerrar"));
  closeButton->setObjectName(QStringLiteral("task-schedule-close"));
  column->addWidget(taskDialogHeader(_heading, closeButton));
  auto* rule = new TaskRule;
  column->addWidget(rule);

  auto* body = new QWidget;
  auto* inner = new QVBoxLayout(body);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->setSpacing(DvTokens::ipx(this, DvTokens::gapLg));
  _gone = new DvLabel(kGone, DvTextRole::body, DvColorRole::textMuted);
  _gone->setObjectName(QStringLiteral("task-schedule-gone"));
  inner->addWidget(_gone);

  _spinner = new DvSpinner;
  inner->addWidget(_spinner, 0, Qt::AlignHCenter);

  _failed = new QWidget;
  auto* failedColumn = new QVBoxLayout(_failed);
  failedColumn->setContentsMargins(0, 0, 0, 0);
  _failedText = new DvLabel(QString(), DvTextRole::body, DvColorRole::warning);
  _failedText->setMaxLines(0);
  _failedText->setObjectName(QStringLiteral("task-schedule-load-error"));
  auto* retry = new DvButton(
      QStringLiteral("Reintentar"), [this] { startCaught(load(), "schedule load"); }, DvButtonVariant::ghost);
  retry->setObjectName(QStringLiteral("task-schedule-retry"));
  failedColumn->addWidget(_failedText);
  failedColumn->addWidget(retry, 0, Qt::AlignLeft);
  inner->addWidget(_failed);

  _form = new QWidget;
  auto* form = new QVBoxLayout(_form);
  form->setContentsMargins(0, 0, 0, 0);
  form->setSpacing(DvTokens::ipx(this, DvTokens::gapLg));
  auto* help = new DvLabel(kHelpCalendar, DvTextRole::small, DvColorRole::textMuted);
  help->setMaxLines(0);
  form->addWidget(help);

  const auto field = [&](const char* label, const char* key) {
    auto* f = new DvTextField;
    f->setLabel(QString::fromUtf8(label));
    f->setObjectName(QString::fromLatin1(key));
    f->setOnChanged([this](const QString&) { draft(); });
    return f;
  };
  _fields = new Fields;
  _date = field("Fecha de entrega", "task-schedule-date");
  _date->setHint(QStringLiteral("DD/MM/AAAA"));
  _pickDate = new DvIconButton(
      QStringLiteral("calendar"), [this] { startCaught(pickDate(), "schedule date"); },
      QStringLiteral("Elegir fecha"));
  _pickDate->setObjectName(QStringLiteral("task-schedule-pick-date"));
  _date->setSuffix(_pickDate);
  _time = field("Hora de entrega", "task-schedule-time");
  _time->setHint(QStringLiteral("HH:MM"));
  _time->setKeyboardType(Qt::ImhPreferNumbers | Qt::ImhTime);
  _pickTime = new DvIconButton(
      QStringLiteral("clock"), [this] { startCaught(pickTime(), "schedule time"); },
      QStringLiteral("Elegir hora"));
  _pickTime->setObjectName(QStringLiteral("task-schedule-pick-time"));
  _time->setSuffix(_pickTime);
  _zone = field("Zona horaria", "task-schedule-zone");
  _duration = field("Duración en Google Calendar (minutos)", "task-schedule-duration");
  _duration->setKeyboardType(Qt::ImhDigitsOnly);
  for (auto* f : {_date, _time, _zone, _duration}) _fields->add(f);
  form->addWidget(_fields);

  auto* help2 = new DvLabel(kHelpAllDay, DvTextRole::small, DvColorRole::textMuted);
  help2->setMaxLines(0);
  form->addWidget(help2);
  _message = new DvLabel(QString(), DvTextRole::small, DvColorRole::warning);
  _message->setMaxLines(0);
  _message->setObjectName(QStringLiteral("task-schedule-message"));
  form->addWidget(_message);
  _retryDraft = new DvButton(
      QStringLiteral("Reintentar guardar borrador"), [this] { draft(); }, DvButtonVariant::ghost);
  _retryDraft->setObjectName(QStringLiteral("task-schedule-retry-draft"));
  form->addWidget(_retryDraft, 0, Qt::AlignLeft);
  _reviewLine = new DvLabel(QString(), DvTextRole::small, DvColorRole::textMuted);
  _reviewLine->setObjectName(QStringLiteral("task-schedule-review"));
  _reviewLine->setMaxLines(0);
  form->addWidget(_reviewLine);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(DvTokens::ipx(this, DvTokens::gapMd));
  buttons->addStretch(1);
  const auto button = [&](const char* label, const char* key, DvButtonVariant variant,
                          std::function<void()> run) {
    auto* b = new DvButton(QString::fromUtf8(label), std::move(run), variant);
    b->setObjectName(QString::fromLatin1(key));
    buttons->addWidget(b);
    return b;
  };
  _cancel =
      button("Cancelar", "task-schedule-cancel", DvButtonVariant::secondary, [this] { requestClose(); });
  _reload = button("Recargar versión", "task-schedule-reload", DvButtonVariant::secondary,
                   [this] { startCaught(reloadVersion(), "schedule review"); });
  _useCurrent = button("Usar versión actual", "task-schedule-use-current", DvButtonVariant::secondary,
                       [this] { startCaught(useCurrent(), "schedule reload"); });
  _primary = button("Guardar programación", "task-schedule-save", DvButtonVariant::primary,
                    [this] { startCaught(save(), "schedule save"); });
  form->addLayout(buttons);
  inner->addWidget(_form);
  column->addWidget(new TaskBodyScroll(body, kBodyMaxHeight));

  sync();
  startCaught(load(), "schedule load");
}

TaskScheduleDialog::~TaskScheduleDialog() {
  *_alive = false;
  _schedule->dispose();
}

QSize TaskScheduleDialog::sizeHint() const {
  const int w = DvTokens::ipx(this, kMaxWidth);
  return {w, heightForWidth(w)};
}

int TaskScheduleDialog::heightForWidth(int width) const { return dvLayoutHeightForWidth(layout(), width); }

void TaskScheduleDialog::sync() {
  const TaskScheduleController& s = *_schedule;
  const bool found = s.task() != nullptr;
  _heading->setText(found ? QStringLiteral("Programar: ") + _title : kUnavailable);
  _gone->setVisible(!found);
  _form->setVisible(found && _loaded);
  _spinner->setVisible(found && !_loaded && s.loading());
  _failed->setVisible(found && !_loaded && !s.loading());
  _failedText->setText(s.error().value_or(kLoadFailed));

  const bool editable = s.canEdit() && !s.saving();
  for (auto* f : {_date, _time, _zone, _duration}) f->setEnabled(editable);
  // A date picked during a save could not be drafted, and the save's end
  // would close the dialog over it.
  _pickDate->setEnabled(editable);
  _pickTime->setEnabled(editable);
  const bool timed = !_time->text().isEmpty();
  _zone->setVisible(timed);
  _duration->setVisible(timed);
  _fields->relayout();

  const auto message = _draftMessage ? _draftMessage : s.error();
  _message->setText(message.value_or(QString()));
  _message->setVisible(message.has_value());
  _retryDraft->setVisible(_draftUnsaved && _draftMessage.has_value());
  const auto& review = s.serverReview();
  if (review) {
    const QString date = json::stringIfString(*review, "dueDate").value_or(QString());
    const QString time = json::stringIfString(*review, "dueTime").value_or(QString());
    _reviewLine->setText(QStringLiteral("Versión actual en Dravel: ") +
                         (date.isEmpty() ? QStringLiteral("Sin fecha") : date) + QStringLiteral(" · ") +
                         (time.isEmpty() ? QStringLiteral("Todo el día") : time));
  }
  _reviewLine->setVisible(review.has_value());

  const bool pending = s.pendingOperation().has_value();
  _cancel->setEnabled(!s.saving());
  _reload->setVisible((s.error().has_value() || pending) && !review);
  _reload->setEnabled(!s.loading() && !s.saving());
  _useCurrent->setVisible(review.has_value());
  _useCurrent->setEnabled(!s.saving());
  _primary->setLabel(s.saving() ? QStringLiteral("Guardando…")
                     : review   ? QStringLiteral("Aplicar mi programación")
                                : QStringLiteral("Guardar programación"));
  _primary->setEnabled(s.canEdit() && !s.saving() && !_date->text().isEmpty() && !_draftUnsaved &&
                       (!pending || review.has_value()));
  relayoutRouteSoon(this);
}

QCoro::Task<bool> TaskScheduleDialog::draftsSettled() {
  const auto chain = _draftChain;
  const std::weak_ptr<bool> alive = _alive;
  { auto turn = co_await chain->turn(); }
  co_return !alive.expired() && _lastDraftOk;
}

void TaskScheduleDialog::draft() {
  const QString durationText = _duration->text();
  bool number = false;
  int minutes = durationText.toInt(&number);
  if (!number) minutes = 0;
  _draftUnsaved = true;
  _draftMessage.reset();
  const QString date = scheduleCivilDate(_date->text());
  const QString time = _time->text();
  const QString zone = _zone->text();
  const std::uint64_t seq = ++_draftSeq;
  _sync->schedule();
  const std::weak_ptr<bool> alive = _alive;
  const auto chain = _draftChain;
  auto step = [this, alive, chain, seq, date, time, zone, minutes, durationText]() -> QCoro::Task<> {
    auto turn = co_await chain->turn();
    if (alive.expired()) co_return;
    auto saving = _schedule->saveDraft(date, minutes, durationText, time, zone);
    const bool ok = co_await std::move(saving);
    if (alive.expired()) co_return;
    _lastDraftOk = ok;
    // Only the newest write speaks for the fields as they stand.
    if (seq != _draftSeq) co_return;
    _draftUnsaved = !ok;
    if (!ok) _draftMessage = _schedule->error().value_or(kDraftFailed);
    _sync->schedule();
  };
  startCaught(step(), "schedule draft");
}

QCoro::Task<> TaskScheduleDialog::load() {
  const std::weak_ptr<bool> alive = _alive;
  auto loading = _schedule->load(_initialDay);
  const bool ok = co_await std::move(loading);
  if (alive.expired()) co_return;
  if (ok) {
    _date->setText(scheduleDisplayDate(_schedule->dueDate()));
    _time->setText(_schedule->dueTime());
    _zone->setText(_schedule->dueTimeZone().isEmpty() ? kFallbackZone : _schedule->dueTimeZone());
    _duration->setText(_schedule->durationText());
  }
  _loaded = ok;
  sync();
}

void TaskScheduleDialog::requestClose() { startCaught(closeAsked(), "schedule close"); }

QCoro::Task<> TaskScheduleDialog::closeAsked() {
  if (_closing || _schedule->saving()) co_return;
  const std::weak_ptr<bool> alive = _alive;
  _closing = true;
  auto settling = draftsSettled();
  const bool ok = co_await std::move(settling);
  if (alive.expired()) co_return;
  if ((!ok || _draftUnsaved) && _schedule->canEdit()) {
    _closing = false;
    if (!_draftMessage) _draftMessage = kSaveDraftFirst;
    sync();
    co_return;
  }
  if (_close) _close();
}

QCoro::Task<> TaskScheduleDialog::save() {
  const std::weak_ptr<bool> alive = _alive;
  const auto& review = _schedule->serverReview();
  const auto updatedAt = review ? json::stringIfString(*review, "updatedAt") : std::nullopt;
  auto settling = draftsSettled();
  const bool drafted = co_await std::move(settling);
  if (alive.expired() || !drafted) co_return;
  bool done = false;
  if (updatedAt) {
    auto resolving = _schedule->resolve(*updatedAt, QStringLiteral("reapply"));
    done = co_await std::move(resolving);
  } else {
    if (_draftUnsaved) co_return;
    auto saving = _schedule->saveSchedule();
    done = co_await std::move(saving);
  }
  if (alive.expired()) co_return;
  if (done && _close) _close();
}

QCoro::Task<> TaskScheduleDialog::useCurrent() {
  const std::weak_ptr<bool> alive = _alive;
  const auto& review = _schedule->serverReview();
  const auto updatedAt = review ? json::stringIfString(*review, "updatedAt") : std::nullopt;
  if (!updatedAt) co_return;
  auto resolving = _schedule->resolve(*updatedAt, QStringLiteral("reload"));
  const bool ok = co_await std::move(resolving);
  if (alive.expired() || !ok) co_return;
  auto loading = load();
  co_await std::move(loading);
}

QCoro::Task<> TaskScheduleDialog::reloadVersion() {
  const std::weak_ptr<bool> alive = _alive;
  auto settling = draftsSettled();
  const bool ok = co_await std::move(settling);
  if (alive.expired() || !ok) co_return;
  auto reviewing = _schedule->review();
  static_cast<void>(co_await std::move(reviewing));
}

QCoro::Task<> TaskScheduleDialog::pickDate() {
  const std::weak_ptr<bool> alive = _alive;
  auto picking = showTaskDatePicker(this, scheduleCivilDate(_date->text()), _controller._clock);
  const auto picked = co_await std::move(picking);
  if (alive.expired() || !picked) co_return;
  _date->setText(scheduleDisplayDate(*picked));
  draft();
}

QCoro::Task<> TaskScheduleDialog::pickTime() {
  static const QRegularExpression pattern(QStringLiteral("^([01]\\d|2[0-3]):([0-5]\\d)$"));
  const std::weak_ptr<bool> alive = _alive;
  const auto m = pattern.match(_time->text());
  const QTime initial = m.hasMatch()
                            ? QTime(m.captured(1).toInt(), m.captured(2).toInt())
                            : QDateTime::fromMSecsSinceEpoch(_controller._clock.nowMs()).toLocalTime().time();
  auto picking = showDvTimePicker(this, QTime(initial.hour(), initial.minute()));
  const auto picked = co_await std::move(picking);
  if (alive.expired() || !picked) co_return;
  _time->setText(paddedTwo(picked->hour()) + QLatin1Char(':') + paddedTwo(picked->minute()));
  draft();
}

void TaskScheduleDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    requestClose();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TaskScheduleDialog::paintEvent(QPaintEvent*) { paintTaskCard(this, kRadius); }

QCoro::Task<> showTaskScheduleDialog(QWidget* context, DravelController& controller, QString taskId,
                                     QString taskTitle, std::optional<QString> initialDay) {
  const bool wide = DvEnvironment::of(context).logicalWidth() >= kWideFrom;
  DvRouteOptions options;
  options.placement = wide ? DvRoutePlacement::centered : DvRoutePlacement::bottom;
  options.margin = wide ? kCenteredMargin : 0;
  options.dismissible = false;
  options.blurBackdrop = true;
  auto build = [&](DvCloser<bool> closer) -> QWidget* {
    return new TaskScheduleDialog(controller, taskId, taskTitle, initialDay, [closer] { closer.dismiss(); });
  };
  auto shown = showDvRoute<bool>(context, build, options);
  static_cast<void>(co_await std::move(shown));
}

}  // namespace dravel
