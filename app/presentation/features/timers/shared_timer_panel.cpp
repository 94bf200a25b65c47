#include "app/presentation/features/timers/shared_timer_panel.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/models/base/iso8601.h"
#include "app/presentation/features/task_status/task_status_visual.h"
#include "app/presentation/features/timers/timer_preview.h"
#include "app/presentation/features/timers/timer_task_selection.h"
#include "app/presentation/view_support.h"
#include "app/state/prefs/timer_sound_prefs.h"
#include "app/state/timers/shared_timer_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_combo_row.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_select.h"
#include "app/ui/controls/dv_status.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/overlays/dv_overlay.h"

namespace dravel {

namespace {

constexpr int kPadding = 16;
constexpr int kRadius = 14;
constexpr int kRingSize = 148;
constexpr int kStepperValueWidth = 60;
constexpr std::int64_t kMinuteMs = 60'000;
constexpr std::int64_t kAdjustMs = 900'000;
// A generous bound: the route's placement decides the shown height.
constexpr int kScrollMax = 100'000;

QWidget* spaced(QWidget* widget, int top, int bottom = 0) {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, top, 0, bottom);
  column->setSpacing(0);
  column->addWidget(widget);
  return box;
}

DvLabel* centred(DvLabel* label) {
  label->setAlignment(Qt::AlignHCenter);
  label->setMaxLines(0);
  return label;
}

Json taskIdsJson(const QStringList& ids) {
  Json out = Json::array();
  for (const QString& id : ids) out.push_back(id.toStdString());
  return out;
}

// The task's title, in the accent while hovered; opens the task.
class TaskTitle final : public DvPressable {
 public:
  TaskTitle(const QString& title, Action onTap, QWidget* parent = nullptr)
      : DvPressable(parent), _title(title) {
    setOnTap(std::move(onTap));
    setSemanticLabel(QStringLiteral("Abrir ") + title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  [[nodiscard]] QSize sizeHint() const override {
    const QFontMetrics metrics(DvText::body(QColor()).fontFor(this));
    return {metrics.horizontalAdvance(_title), metrics.height() + 12};
  }
  [[nodiscard]] QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const DravelPalette& palette = DravelPalette::of(this);
    const DvTextStyle style = DvText::body(state().hovered ? palette.accent : palette.text);
    painter.setFont(style.fontFor(this));
    painter.setPen(style.color);
    const QRect box = rect().adjusted(0, 6, 0, -6);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(_title, Qt::ElideRight, box.width()));
  }

 private:
  QString _title;
};

}  // namespace

std::vector<TaskItem> timerPickerTasks(const std::vector<TaskItem>& tasks) {
  std::vector<std::pair<std::int64_t, const TaskItem*>> keyed;
  for (const TaskItem& task : tasks) {
    if (task.status == QLatin1String(kStatusCompleted)) continue;
    const auto at = task.updatedAt ? parseIso8601Ms(*task.updatedAt) : std::nullopt;
    keyed.emplace_back(at.value_or(-1), &task);
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<TaskItem> out;
  out.reserve(keyed.size());
  for (const auto& [key, task] : keyed) out.push_back(*task);
  return out;
}

SharedTimerPanel::SharedTimerPanel(SharedTimerController& controller, SharedTimerPanelSources sources,
                                   QWidget* parent)
    : QWidget(parent),
      _controller(&controller),
      _sources(std::move(sources)),
      _selection(new TimerTaskSelection(controller, this)) {
  setObjectName(QStringLiteral("shared-timer-panel"));
  _build();
  connect(&controller, &SharedTimerController::changed, this, &SharedTimerPanel::sync);
  connect(_selection, &TimerTaskSelection::changed, this, &SharedTimerPanel::sync);
  dvFollowEnvironment(this, [this] { sync(); });
  sync();
}

QSize SharedTimerPanel::sizeHint() const { return {kWidth, heightForWidth(kWidth)}; }

int SharedTimerPanel::heightForWidth(int width) const {
  return layout() ? dvLayoutHeightForWidth(layout(), width) : 0;
}

void SharedTimerPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const DravelPalette& palette = DravelPalette::of(this);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(palette.border, 1));
  painter.setBrush(palette.surface);
  painter.drawRoundedRect(box, kRadius, kRadius);
}

void SharedTimerPanel::_build() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* content = new QWidget;
  _column = new QVBoxLayout(content);
  _column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  _column->setSpacing(0);
  auto* scroll = new DvBoundedScroll(content, kScrollMax);
  // The wheel and the keyboard scroll it; no platform bar over the card.
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  outer->addWidget(scroll);

  // 1. Header.
  auto* header = new QHBoxLayout;
  header->setSpacing(8);
  header->addWidget(new DvLabel(QStringLiteral("Temporizador"), DvTextRole::title), 1);
  _syncLabel = new DvLabel(QString(), DvTextRole::caption, DvColorRole::textMuted);
  _syncLabel->setObjectName(QStringLiteral("shared-timer-sync"));
  header->addWidget(_syncLabel);
  _column->addLayout(header);

  // 2. Mode.
  _column->addSpacing(12);
  _mode = new DvSegmented({{QStringLiteral("pomodoro"), QStringLiteral("Pomodoro"), {}},
                           {QStringLiteral("stopwatch"), QStringLiteral("Cronómetro"), {}}},
                          QStringLiteral("pomodoro"), {});
  _mode->setObjectName(QStringLiteral("shared-timer-mode"));
  _modeBox = spaced(_mode, 0);
  _modeBox->setGraphicsEffect(new QGraphicsOpacityEffect(_modeBox));
  _column->addWidget(_modeBox);

  // 3. Ring and clock.
  _column->addSpacing(16);
  _ring = new TimerRing(kRingSize, 5);
  _ring->setObjectName(QStringLiteral("shared-timer-ring"));
  auto* inRing = new QVBoxLayout(_ring);
  inRing->setContentsMargins(8, 0, 8, 0);
  inRing->setSpacing(0);
  inRing->addStretch();
  _clock = new DvLabel(QString(), DvTextRole::heading);
  _clock->setObjectName(QStringLiteral("shared-timer-clock"));
  _clock->setSize(30);
  _clock->setAlignment(Qt::AlignHCenter);
  inRing->addWidget(_clock);
  _session = new DvLabel(QString(), DvTextRole::caption, DvColorRole::textMuted);
  _session->setObjectName(QStringLiteral("shared-timer-session"));
  _session->setAlignment(Qt::AlignHCenter);
  inRing->addWidget(_session);
  inRing->addStretch();
  _column->addWidget(_ring, 0, Qt::AlignHCenter);

  // 4 to 6. Caption, stop notice, error.
  _caption = centred(new DvLabel(QString(), DvTextRole::small, DvColorRole::textMuted));
  _caption->setObjectName(QStringLiteral("shared-timer-caption"));
  _column->addWidget(spaced(_caption, 6));
  _stopNotice = centred(new DvLabel(QStringLiteral("Se detuvo porque no quedó ningún dispositivo conectado."),
                                    DvTextRole::small, DvColorRole::warning));
  _stopNotice->setObjectName(QStringLiteral("shared-timer-stop-notice"));
  _column->addWidget(spaced(_stopNotice, 6));
  _error = centred(new DvLabel(QString(), DvTextRole::small, DvColorRole::danger));
  _error->setObjectName(QStringLiteral("shared-timer-error"));
  _column->addWidget(spaced(_error, 6));

  // 7. Main and reset buttons.
  _column->addSpacing(12);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  _main = new DvButton(QString(), {}, DvButtonVariant::primary, DvButtonSize::md);
  _main->setObjectName(QStringLiteral("shared-timer-main"));
  _main->setExpand(true);
  buttons->addWidget(_main, 1);
  _reset = new DvIconButton("rotate-cw", {}, QStringLiteral("Reiniciar"));
  _reset->setObjectName(QStringLiteral("shared-timer-reset"));
  _reset->setIconSize(16);
  buttons->addWidget(_reset);
  _column->addLayout(buttons);

  // 8. Steppers.
  _column->addSpacing(14);
  _config = new QWidget;
  auto* config = new QVBoxLayout(_config);
  config->setContentsMargins(0, 0, 0, 0);
  config->setSpacing(2);
  _work = _stepper(config, QStringLiteral("work"), QStringLiteral("Sesión"));
  _break = _stepper(config, QStringLiteral("break"), QStringLiteral("Descanso"));
  _sessions = _stepper(config, QStringLiteral("sessions"), QStringLiteral("Sesiones"));
  _adjust = _stepper(config, QStringLiteral("adjust"), QStringLiteral("Ajustar tiempo"));
  _adjust.value->setText(QStringLiteral("15 min"));
  _adjust.minus->setOnPressed([this] {
    _send(QString::fromLatin1(kTimerActionAdjust), Json{{"deltaMs", -kAdjustMs}});
  });
  _adjust.plus->setOnPressed([this] {
    _send(QString::fromLatin1(kTimerActionAdjust), Json{{"deltaMs", kAdjustMs}});
  });
  _column->addWidget(_config);

  // 9. Sounds.
  _column->addSpacing(10);
  TimerSoundPrefs& prefs = _controller->prefs();
  _switchRow(_column, QStringLiteral("shared-timer-sounds"), QStringLiteral("Sonidos"), &_sounds,
             [&prefs](bool on) { prefs.setEnabled(on); });
  _volumeRow = new QWidget;
  auto* volume = new QHBoxLayout(_volumeRow);
  volume->setContentsMargins(0, 5, 0, 5);
  volume->setSpacing(12);
  volume->addWidget(new DvLabel(QStringLiteral("Volumen"), DvTextRole::small, DvColorRole::textMuted));
  _volume = new DvSlider(prefs.volume(), [&prefs](double value) { prefs.setVolume(value); });
  _volume->setObjectName(QStringLiteral("shared-timer-volume"));
  _volume->setOnChangeEnd([this](double) {
    if (_controller) _controller->previewSound();
  });
  volume->addWidget(_volume, 1);
  _column->addWidget(_volumeRow);
  _tickRow = _switchRow(_column, QStringLiteral("shared-timer-tick"), QStringLiteral("Tictac"), &_tick,
                        [&prefs](bool on) { prefs.setTick(on); });

  // 10. Tasks.
  _column->addSpacing(14);
  auto* heading =
      new DvLabel(QStringLiteral("Tareas de la sesión"), DvTextRole::small, DvColorRole::textMuted);
  heading->setWeight(500);
  _column->addWidget(heading);
  _column->addSpacing(6);
  _picker = new DvMultiCombobox;
  _picker->setObjectName(QStringLiteral("shared-timer-add-tasks"));
  _picker->setTitle(QStringLiteral("Agregar tareas"));
  _picker->setSummary(QStringLiteral("Agregar tareas…"));
  _picker->setSearchHint(QStringLiteral("Buscar tarea o grupo…"));
  _picker->setEmptyText(QStringLiteral("Sin tareas que coincidan"));
  _picker->setIcon("plus");
  _picker->setItems([this] {
    std::vector<DvMenuItem> items;
    for (const TaskItem& task : timerPickerTasks(_sources.tasks ? _sources.tasks() : std::vector<TaskItem>{}))
      items.push_back(_option(task));
    return items;
  });
  _picker->setSelectedItems([this] {
    std::vector<DvMenuItem> items;
    const auto all = _sources.tasks ? _sources.tasks() : std::vector<TaskItem>{};
    for (const QString& id : _selection->shownIds())
      for (const TaskItem& task : all)
        if (task.id == id) items.push_back(_option(task));
    return items;
  });
  _picker->setSelection([this] { return _selection->shownIds(); });
  _picker->setOnToggle([this](const QString& id) { _selection->toggle(id); });
  _column->addWidget(_picker);
  _column->addSpacing(4);
  _noTasks = new DvLabel(QStringLiteral("Sin tareas asignadas"), DvTextRole::caption, DvColorRole::textFaint);
  _noTasks->setObjectName(QStringLiteral("shared-timer-no-tasks"));
  _column->addWidget(_noTasks);
  _taskRows = new QVBoxLayout;
  _taskRows->setSpacing(0);
  _column->addLayout(_taskRows);
}

SharedTimerPanel::Stepper SharedTimerPanel::_stepper(QVBoxLayout* into, const QString& key,
                                                     const QString& label) {
  Stepper made;
  made.row = new QWidget;
  auto* row = new QHBoxLayout(made.row);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  row->addWidget(new DvLabel(label, DvTextRole::small, DvColorRole::textMuted), 1);
  made.minus = new DvIconButton("minus", {}, QStringLiteral("Reducir ") + label);
  made.minus->setObjectName(QStringLiteral("shared-timer-%1-minus").arg(key));
  made.minus->setIconSize(16);
  row->addWidget(made.minus);
  made.value = new DvLabel(QString(), DvTextRole::small, DvColorRole::text);
  made.value->setObjectName(QStringLiteral("shared-timer-%1-value").arg(key));
  made.value->setAlignment(Qt::AlignCenter);
  made.value->setFixedWidth(kStepperValueWidth);
  row->addWidget(made.value);
  made.plus = new DvIconButton("plus", {}, QStringLiteral("Aumentar ") + label);
  made.plus->setObjectName(QStringLiteral("shared-timer-%1-plus").arg(key));
  made.plus->setIconSize(16);
  row->addWidget(made.plus);
  into->addWidget(made.row);
  return made;
}

QWidget* SharedTimerPanel::_switchRow(QVBoxLayout* into, const QString& key, const QString& label,
                                      DvSwitch** toggle, std::function<void(bool)> onChanged) {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 5, 0, 5);
  row->addWidget(new DvLabel(label, DvTextRole::small, DvColorRole::textMuted), 1);
  *toggle = new DvSwitch(false, std::move(onChanged));
  (*toggle)->setObjectName(key);
  (*toggle)->setSemanticLabel(label);
  row->addWidget(*toggle);
  into->addWidget(box);
  return box;
}

void SharedTimerPanel::sync() {
  if (!_controller) return;
  SharedTimerController& controller = *_controller;
  const DravelPalette& palette = DravelPalette::of(this);
  const SharedTimerState& timer = controller.timer();
  const std::int64_t now = controller.serverNow();
  const bool finished = timer.finishedAt(now);
  const bool idle = timer.status == SharedTimerStatus::idle;
  const bool pomodoro = timer.mode == SharedTimerMode::pomodoro;
  const TimerPreview preview = timerPreview(timer, now);
  // Actions wait while one is in flight and until the timer knows where it lives.
  const bool held = controller.busy() || !controller.decided();

  _syncLabel->setText(controller.synced() ? QStringLiteral("Sincronizado")
                                          : QStringLiteral("Solo este dispositivo"));
  _syncLabel->setToolTip(controller.synced()
                             ? QStringLiteral("Se comparte entre tus dispositivos")
                             : QStringLiteral("Aún no se comparte con tus otros dispositivos"));

  _mode->setValue(pomodoro ? QStringLiteral("pomodoro") : QStringLiteral("stopwatch"));
  if (idle) {
    _mode->setOnChanged([this](const QString& mode) {
      _send(QString::fromLatin1(kTimerActionSetMode), Json{{"mode", mode.toStdString()}});
    });
  } else {
    _mode->setOnChanged({});
  }
  static_cast<QGraphicsOpacityEffect*>(_modeBox->graphicsEffect())->setOpacity(idle ? 1.0 : 0.55);

  _ring->setRing(idle ? 0.0 : preview.progress, timerPhaseColor(palette, timer, now), palette.border);
  _clock->setText(finished ? QStringLiteral("Listo") : preview.clock);
  if (!pomodoro) {
    _session->setText(QStringLiteral("Trabajado"));
  } else if (finished) {
    _session->setText(QStringLiteral("%1 sesiones").arg(timer.config.sessions));
  } else {
    _session->setText(
        QStringLiteral("Sesión %1 de %2").arg(timer.positionAt(now).session).arg(timer.config.sessions));
  }
  _caption->setText(preview.caption);
  _caption->parentWidget()->setVisible(!idle && !finished);
  _stopNotice->parentWidget()->setVisible(timer.stopReason == QLatin1String("no-devices"));
  _error->setText(controller.error().value_or(QString()));
  _error->parentWidget()->setVisible(controller.error().has_value());

  const bool runningNow = timer.status == SharedTimerStatus::running && !finished;
  _main->setLabel(runningNow                                  ? QStringLiteral("Pausar")
                  : timer.status == SharedTimerStatus::paused ? QStringLiteral("Reanudar")
                                                              : QStringLiteral("Iniciar"));
  _main->setIcon(runningNow ? "pause" : "play");
  if (held) {
    _main->setOnPressed({});
  } else {
    _main->setOnPressed([this, runningNow] {
      _send(QString::fromLatin1(runningNow ? kTimerActionPause : kTimerActionStart));
    });
  }
  if (held || idle) {
    _reset->setOnPressed({});
  } else {
    _reset->setOnPressed([this] { _send(QString::fromLatin1(kTimerActionReset)); });
  }

  _syncSteppers();
  _syncSounds();
  _syncTasks();
}

void SharedTimerPanel::_syncSteppers() {
  const SharedTimerState& timer = _controller->timer();
  const bool pomodoro = timer.mode == SharedTimerMode::pomodoro;
  for (Stepper* stepper : {&_work, &_break, &_sessions}) stepper->row->setVisible(pomodoro);
  _adjust.row->setVisible(!pomodoro);
  if (!pomodoro) return;
  const SharedTimerConfig& config = timer.config;
  const std::int64_t w = config.workMs / kMinuteMs;
  const std::int64_t b = config.breakMs / kMinuteMs;
  const std::int64_t s = config.sessions;
  _work.value->setText(QStringLiteral("%1 min").arg(w));
  _break.value->setText(QStringLiteral("%1 min").arg(b));
  _sessions.value->setText(QString::number(s));
  const auto configure = [this](std::int64_t work, std::int64_t pause, std::int64_t sessions) {
    return [this, work, pause, sessions] {
      _send(QString::fromLatin1(kTimerActionConfigure),
            Json{{"workMs", work * kMinuteMs}, {"breakMs", pause * kMinuteMs}, {"sessions", sessions}});
    };
  };
  const auto enable = [](DvIconButton* button, bool on, DvPressable::Action action) {
    button->setOnPressed(on ? std::move(action) : DvPressable::Action());
  };
  enable(_work.minus, config.workMs > 300'000, configure(w - 5, b, s));
  enable(_work.plus, config.workMs < 10'800'000, configure(w + 5, b, s));
  enable(_break.minus, config.breakMs > 60'000, configure(w, b - 1, s));
  enable(_break.plus, config.breakMs < 3'600'000, configure(w, b + 1, s));
  enable(_sessions.minus, s > 1, configure(w, b, s - 1));
  enable(_sessions.plus, s < 12, configure(w, b, s + 1));
}

void SharedTimerPanel::_syncSounds() {
  const TimerSoundPrefs& prefs = _controller->prefs();
  _sounds->setValue(prefs.enabled());
  _volumeRow->setVisible(prefs.enabled());
  _tickRow->setVisible(prefs.enabled());
  _volume->setValue(prefs.volume());
  _volume->setAccessibleName(QStringLiteral("Volumen %1 %").arg(std::lround(prefs.volume() * 100)));
  _tick->setValue(prefs.tick());
}

std::vector<TaskItem> SharedTimerPanel::_chosen() const {
  std::vector<TaskItem> chosen;
  const auto all = _sources.tasks ? _sources.tasks() : std::vector<TaskItem>{};
  for (const QString& id : _controller->timer().taskIds)
    for (const TaskItem& task : all)
      if (task.id == id) chosen.push_back(task);
  return chosen;
}

void SharedTimerPanel::_syncTasks() {
  _picker->refresh();
  const std::vector<TaskItem> chosen = _chosen();
  _noTasks->setVisible(chosen.empty());
  QStringList keys;
  for (const TaskItem& task : chosen)
    keys << task.id + QLatin1Char('\n') + task.title + QLatin1Char('\n') + task.status;
  if (keys == _shownTaskRows) return;
  _shownTaskRows = keys;
  while (QLayoutItem* item = _taskRows->takeAt(0)) {
    if (QWidget* widget = item->widget()) widget->deleteLater();
    delete item;
  }
  const DravelPalette& palette = DravelPalette::of(this);
  const auto statuses = _sources.statuses ? _sources.statuses() : std::vector<CustomStatus>{};
  for (const TaskItem& task : chosen) {
    auto* rowBox = new QWidget;
    rowBox->setObjectName(QStringLiteral("shared-timer-task:") + task.id);
    auto* row = new QHBoxLayout(rowBox);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const StatusIconColor visual = taskStatusVisualIn(palette, statuses, task);
    row->addWidget(new DravelIcon(visual.icon, 15, visual.color));
    row->addSpacing(8);
    row->addWidget(new TaskTitle(task.title,
                                 [this, task] {
                                   if (_sources.onOpenTask) _sources.onOpenTask(task);
                                 }),
                   1);
    auto* remove = new DvIconButton("x", {}, QStringLiteral("Quitar tarea"));
    remove->setObjectName(QStringLiteral("shared-timer-task-remove:") + task.id);
    remove->setIconSize(14);
    remove->setOnPressed([this, id = task.id] {
      if (!_controller) return;
      QStringList ids = _controller->timer().taskIds;
      ids.removeAll(id);
      _send(QString::fromLatin1(kTimerActionSetTasks), Json{{"taskIds", taskIdsJson(ids)}});
    });
    row->addWidget(remove);
    _taskRows->addWidget(rowBox);
  }
}

DvMenuItem SharedTimerPanel::_option(const TaskItem& task) const {
  DvMenuItem item;
  item.id = task.id;
  item.label = task.title;
  const auto statuses = _sources.statuses ? _sources.statuses() : std::vector<CustomStatus>{};
  const StatusIconColor visual = taskStatusVisualIn(DravelPalette::of(this), statuses, task);
  item.leading = [visual](QPainter& painter, const QRectF& box, const DravelPalette&) {
    dvPaintIcon(painter, box, visual.icon, 15, visual.color);
  };
  if (task.groupId && _sources.groups) {
    for (const TaskGroup& group : _sources.groups())
      if (group.id == *task.groupId) item.subtitle = group.title;
  }
  return item;
}

void SharedTimerPanel::_send(const QString& action, Json arguments) {
  if (!_controller) return;
  startCaught(_controller->act(action, std::move(arguments)), "shared timer action");
}

}  // namespace dravel
