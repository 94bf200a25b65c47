#include "app/presentation/features/focus_timer/focus_timer_bar.h"

#include <QHBoxLayout>
#include <QPainter>

#include "app/models/records/shared_timer.h"
#include "app/presentation/features/focus_timer/focus_timer_dialog.h"
#include "app/presentation/view_support.h"
#include "app/state/focus_timer/focus_time_support.h"
#include "app/state/focus_timer/focus_timer_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_text.h"

namespace dravel {

namespace {

constexpr int kRadius = 10;
constexpr int kPadding = 6;
constexpr int kHeight = 52;
constexpr int kButton = 40;
constexpr double kModeIcon = 16;
constexpr double kChevron = 13;
constexpr double kClockSize = 16;
constexpr double kLabelSize = 10;
constexpr int kFaceGap = 8;
constexpr int kFacePadding = 10;

QString modeIcon(const FocusSession& session) {
  return session.mode == QLatin1String(kFocusModePomodoro) ? QStringLiteral("target") : QStringLiteral("clock");
}

QString modeLabel(const FocusSession& session) {
  if (session.mode != QLatin1String(kFocusModePomodoro)) return QStringLiteral("Libre");
  return session.phase == QLatin1String(kFocusPhaseBreak) ? QStringLiteral("Descanso") : QStringLiteral("Enfoque");
}

std::int64_t shownMs(const FocusSession& session) {
  return session.mode == QLatin1String(kFocusModePomodoro) ? session.remainingMs : session.workMs;
}

}  // namespace

// The tappable part: mode icon, clock, mode label and chevron.
class FocusTimerBar::Face final : public DvPressable {
 public:
  explicit Face(QWidget* parent = nullptr) : DvPressable(parent) {
    setObjectName(QStringLiteral("focus-timer-open"));
    setToolTip(QStringLiteral("Abrir temporizador de enfoque"));
    setSemanticLabel(QStringLiteral("Abrir temporizador de enfoque"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }

  void show(const FocusSession& session) {
    _icon = modeIcon(session);
    _clock = formatTimerClock(shownMs(session));
    _label = modeLabel(session);
    updateGeometry();
    update();
  }
  [[nodiscard]] const QString& clockText() const { return _clock; }
  [[nodiscard]] const QString& labelText() const { return _label; }

  [[nodiscard]] QSize sizeHint() const override {
    const double width = kFacePadding + kModeIcon + kFaceGap + QFontMetricsF(clockFont()).horizontalAdvance(_clock) +
                         kFaceGap + QFontMetricsF(labelFont()).horizontalAdvance(_label) + kFaceGap + kChevron +
                         kFacePadding;
    return {static_cast<int>(std::ceil(width)), kButton};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const DravelPalette& palette = DravelPalette::of(this);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (state().hovered || state().pressed) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(palette.surfaceHover);
      painter.drawRoundedRect(box, 8, 8);
    }
    dvPaintFocusRing(painter, this, box, 8, state().focused);
    const double opacity = state().enabled ? 1.0 : 0.5;
    painter.setOpacity(opacity);
    double x = kFacePadding;
    const double mid = height() / 2.0;
    dvPaintIcon(painter, QRectF(x, mid - kModeIcon / 2, kModeIcon, kModeIcon), _icon, kModeIcon, palette.text);
    x += kModeIcon + kFaceGap;
    painter.setFont(clockFont());
    painter.setPen(palette.text);
    const double clockWidth = QFontMetricsF(clockFont()).horizontalAdvance(_clock);
    painter.drawText(QRectF(x, 0, clockWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, _clock);
    x += clockWidth + kFaceGap;
    painter.setFont(labelFont());
    painter.setPen(palette.textMuted);
    const double labelWidth = QFontMetricsF(labelFont()).horizontalAdvance(_label);
    painter.drawText(QRectF(x, 0, labelWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, _label);
    x += labelWidth + kFaceGap;
    dvPaintIcon(painter, QRectF(x, mid - kChevron / 2, kChevron, kChevron), "chevron-down", kChevron,
                palette.textMuted);
  }

 private:
  [[nodiscard]] QFont clockFont() const {
    DvTextStyle style = DvText::title(QColor());
    style.size = kClockSize;
    return style.fontFor(this);
  }
  [[nodiscard]] QFont labelFont() const {
    DvTextStyle style = DvText::caption(QColor());
    style.size = kLabelSize;
    return style.fontFor(this);
  }

  QString _icon = QStringLiteral("clock");
  QString _clock;
  QString _label;
};

FocusTimerBar::FocusTimerBar(DravelController& controller, QString groupId, AppLifecycleSource& lifecycle,
                             QWidget* parent)
    : QWidget(parent),
      _controller(&controller),
      _groupId(std::move(groupId)),
      _timer(new FocusTimerController(controller, _groupId, this)) {
  setObjectName(kKeyPrefix + _groupId);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  row->setSpacing(4);
  _face = new Face;
  _face->setOnTap([this] { open(); });
  row->addWidget(_face);
  _toggle = new DvIconButton(QStringLiteral("play"), {}, QStringLiteral("Iniciar temporizador"));
  _toggle->setObjectName(QStringLiteral("focus-timer-toggle"));
  _toggle->setFilled(true);
  _toggle->setBoxSize(kButton);
  _toggle->setIconSize(17);
  row->addWidget(_toggle);

  // Leaving the foreground saves the advanced session.
  _lifecycleConnection = connect(&lifecycle, &AppLifecycleSource::changed, this, [this](AppLifecycleState state) {
    if (state != AppLifecycleState::resumed) startFocusTask(discardResult(_timer->flush()), "focus session flush");
  });
  auto* scheduler = new SyncScheduler(this, [this] { sync(); });
  connect(_timer, &FocusTimerController::changed, scheduler, &SyncScheduler::schedule);
  connect(&controller, &DravelController::changed, scheduler, &SyncScheduler::schedule);
  dvFollowEnvironment(this, [scheduler] { scheduler->schedule(); });
  connect(&DvEnvironment::of(this), &DvEnvironment::widthChanged, scheduler, &SyncScheduler::schedule);
  startFocusTask(_timer->load(), "focus session load");
  _scheduleTick();
  sync();
}

FocusTimerBar::~FocusTimerBar() {
  _ticker.cancel();
  disconnect(_lifecycleConnection);
  startFocusTask(discardResult(_timer->flush()), "focus session flush");
  _timer->dispose();
}

void FocusTimerBar::_scheduleTick() {
  if (!_controller) return;
  _ticker = _controller->_clock.callAfter(kTickMs, [this] {
    _timer->tick();
    _scheduleTick();
  });
}

DvPressable* FocusTimerBar::openArea() const { return _face; }

QSize FocusTimerBar::sizeHint() const {
  if (!_shown) return {0, 0};
  return {_face->sizeHint().width() + kButton + 4 + 2 * kPadding, kHeight};
}

void FocusTimerBar::sync() {
  const bool listed = _controller && _controller->user &&
                      _controller->groups.find([&](const TaskGroup& g) { return g.id == _groupId; });
  const bool shown = listed && DvEnvironment::of(this).logicalWidth() >= kMinWindowWidth;
  _shown = shown;
  _face->setVisible(shown);
  _toggle->setVisible(shown);
  const FocusSession& session = _timer->session;
  _face->show(session);
  _face->setEnabled(!_timer->loading);
  _toggle->setIcon(session.running ? QStringLiteral("pause") : QStringLiteral("play"));
  _toggle->setTooltip(session.running ? QStringLiteral("Pausar temporizador") : QStringLiteral("Iniciar temporizador"));
  const bool locked = _timer->loading || _timer->saving || _timer->hasPendingRecord();
  _toggle->setOnPressed(locked ? DvPressable::Action() : DvPressable::Action([this] {
    startFocusTask(discardResult(_timer->toggle()), "focus timer toggle");
  }));
  setFixedSize(sizeHint());
  update();
}

void FocusTimerBar::paintEvent(QPaintEvent*) {
  if (!_shown) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const DravelPalette& palette = DravelPalette::of(this);
  const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
  QColor shadow = Qt::black;
  shadow.setAlphaF(palette.isDark ? 0.45F : 0.12F);
  dvPaintShadows(painter, box, kRadius, {DvShadow{shadow, 0, 2}});
  painter.setPen(QPen(palette.border, 1));
  painter.setBrush(palette.surface);
  painter.drawRoundedRect(box, kRadius, kRadius);
}

void FocusTimerBar::open() {
  if (_dialogOpen || !_shown || _timer->loading) return;
  startCaught(_open(), "focus timer dialog");
}

QCoro::Task<> FocusTimerBar::_open() {
  QPointer<FocusTimerBar> self(this);
  _dialogOpen = true;
  auto shown = showFocusTimerDialog(this, *_timer, *_controller, _groupId);
  co_await std::move(shown);
  if (self) _dialogOpen = false;
}

}  // namespace dravel
