#include "app/presentation/features/workflow/zen_subtasks.h"

#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/platform/diagnostics.h"
#include "app/ui/ai/dv_ai_signal.h"
#include "app/ui/controls/dv_hit_slop.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_overlay.h"
#include "app/ui/overlays/dv_menu.h"
#include "app/ui/overlays/dv_tooltip.h"

namespace dravel {

namespace {

constexpr double kStatusRadius = 8;
constexpr double kStatusIcon = 15;
constexpr double kRowGap = 2;
constexpr double kIconGrowFrom = 0.7;
constexpr int kTooltipMs = 600;
constexpr double kChevronRadius = 6;
const QColor kCompletedGreen = QColor::fromRgba(0xFF2F8F5B);

struct StatusFace {
  const char* label;
  const char* icon;
};

StatusFace statusFace(const QString& status) {
  if (status == QLatin1String(kSubtaskCompleted)) return {"Completada", "check-circle"};
  if (status == QLatin1String(kSubtaskInProgress)) return {"En progreso", "loader-2"};
  return {"Pendiente", "circle"};
}

QColor statusColor(const QString& status, const DravelPalette& palette) {
  if (status == QLatin1String(kSubtaskCompleted)) return kCompletedGreen;
  if (status == QLatin1String(kSubtaskInProgress)) return palette.accent;
  return palette.textFaint;
}

QString statusTooltip(const QString& status) {
  if (status == QLatin1String(kSubtaskCompleted)) return QStringLiteral("Marcar pendiente");
  if (status == QLatin1String(kSubtaskInProgress)) return QStringLiteral("Completar subtarea");
  return QStringLiteral("Iniciar subtarea");
}

// Fades the rows and grows them from the top-left corner as the list opens.
class ZenGrowEffect final : public QGraphicsEffect {
 public:
  using QGraphicsEffect::QGraphicsEffect;
  void setAmount(double amount) {
    if (amount == _amount) return;
    _amount = amount;
    update();
  }

 protected:
  void draw(QPainter* painter) override {
    if (_amount >= 1) {
      drawSource(painter);
      return;
    }
    if (_amount <= 0) return;
    QPoint offset;
    const QPixmap shot = sourcePixmap(Qt::LogicalCoordinates, &offset);
    painter->save();
    painter->setOpacity(painter->opacity() * _amount);
    painter->translate(offset);
    painter->scale(_amount, _amount);
    painter->drawPixmap(0, 0, shot);
    painter->restore();
  }

 private:
  double _amount = 1;
};

}  // namespace

// The square before a subtask's title: its status icon, which swaps with a
// short fade and growth, and the tooltip after a steady hover.
class ZenSubtaskStatusButton final : public DvPressable {
 public:
  explicit ZenSubtaskStatusButton(QWidget* parent) : DvPressable(parent), _swap(1) {
    connect(&_swap, &DvAnimation::valueChanged, this, [this] { update(); });
    connect(this, &DvPressable::stateChanged, this, [this] { followHover(); });
  }

  void setStatus(const QString& status) {
    if (status == _status) return;
    const bool first = _status.isNull();
    _previous = _status;
    _status = status;
    _tooltip = statusTooltip(status);
    setSemanticLabel(QStringLiteral("Estado: %1. %2").arg(QString::fromUtf8(statusFace(status).label), _tooltip));
    if (first) return;
    _swap.setValue(0);
    _swap.animateTo(1, DvMotion::d(this, DvMotion::kHover), QEasingCurve::InOutCubic);
  }
  [[nodiscard]] QString tooltip() const { return _tooltip; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const DravelPalette& palette = DravelPalette::of(this);
    const DvPressState s = state();
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (interactive() && hoverAmount() > 0) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(dvWithAlpha(palette.surfaceHover, hoverAmount()));
      painter.drawRoundedRect(box, kStatusRadius, kStatusRadius);
    }
    dvPaintFocusRing(painter, this, box, kStatusRadius, s.focused);
    const double t = std::clamp(_swap.value(), 0.0, 1.0);
    if (t < 1 && !_previous.isNull()) {
      painter.setOpacity(1 - t);
      dvPaintIcon(painter, rect(), statusFace(_previous).icon, kStatusIcon, statusColor(_previous, palette));
    }
    painter.setOpacity(t);
    const double scale = kIconGrowFrom + (1 - kIconGrowFrom) * t;
    dvPaintIcon(painter, rect(), statusFace(_status).icon, kStatusIcon * scale, statusColor(_status, palette));
  }

 private:
  void followHover() {
    const bool hovered = state().hovered;
    if (hovered == _hovered) return;
    _hovered = hovered;
    if (!hovered) {
      _tooltipTimer.cancel();
      return;
    }
    _tooltipTimer = DvMotion::clock().callAfter(kTooltipMs, [self = QPointer<ZenSubtaskStatusButton>(this)] {
      if (self && self->state().hovered) DvTooltip::showFor(self, self->_tooltip);
    });
  }

  QString _status;
  QString _previous;
  QString _tooltip;
  bool _hovered = false;
  DvAnimation _swap;
  ClockTimer _tooltipTimer;
};

// One subtask: its status button, 2 of room, then its title.
class ZenSubtaskRow final : public QWidget {
 public:
  ZenSubtaskRow(ZenSubtasks* list, const QString& taskId, const Subtask& subtask,
                TaskSignalsController* signalsController, QWidget* parent)
      : QWidget(parent), _subtaskId(subtask.id) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    _button = new ZenSubtaskStatusButton(this);
    _button->setObjectName(QStringLiteral("zen-subtask-status-") + subtask.id);
    _label = new DvLabel(subtask.title, DvTextRole::body, DvColorRole::text);
    _label->setMaxLines(2);
    _title = new DvAiSignalTitle(taskId, subtask.id, subtask.title, _label, signalsController, true, this);
    _list = list;
    connect(&_fade, &DvAnimation::valueChanged, this, [this] { paintTitle(); });
  }

  void sync(const Subtask& subtask, const QString& status, bool editable) {
    _subtask = subtask;
    const int side = DvTokens::hRow(this);
    _button->setFixedSize(side, side);
    setMinimumHeight(side);
    // The first line of the title stands on the button's middle; a second
    // line runs on below it.
    const double line = _label->style().lineHeightPx(DvEnvironment::of(this).textScale());
    const int top = std::max(0, static_cast<int>(std::lround((side - line) / 2)));
    _titleTop = top;
    place();
    updateGeometry();
    _button->setStatus(status);
    if (editable) {
      _button->setOnTap([this] { tap(); });
      _button->setOnLongPress([this] { _list->openMenu(_subtaskId); });
      _button->setOnSecondaryTap([this] { _list->openMenu(_subtaskId); });
    } else {
      _button->setOnTap({});
      _button->setOnLongPress({});
      _button->setOnSecondaryTap({});
    }
    _label->setText(subtask.title);
    _title->setIds(_title->taskId(), subtask.id, subtask.title);
    const bool done = status == QLatin1String(kSubtaskCompleted);
    if (done != _done || !_styled) {
      _done = done;
      const int duration = _styled ? DvMotion::d(this, DvMotion::kHover) : 0;
      _styled = true;
      _fade.animateTo(done ? 1 : 0, duration, QEasingCurve::InOutCubic);
    }
    paintTitle();
  }

  [[nodiscard]] ZenSubtaskStatusButton* button() const { return _button; }

  // One row high, or as high as the title's lines below its top room.
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override {
    const int side = _button->width();
    const int titleWidth = std::max(1, width - side - static_cast<int>(kRowGap));
    return std::max(side, _titleTop + _label->heightForWidth(titleWidth));
  }
  [[nodiscard]] QSize sizeHint() const override { return {QWidget::sizeHint().width(), heightForWidth(width())}; }

 private:
  void resizeEvent(QResizeEvent*) override { place(); }
  void place() {
    const int side = _button->width();
    _button->move(0, 0);
    const int left = side + static_cast<int>(kRowGap);
    _title->setGeometry(left, _titleTop, std::max(0, width() - left), std::max(0, height() - _titleTop));
  }

  // Completed titles turn faint and struck through, easing over 150 ms.
  void paintTitle() {
    const DravelPalette& palette = DravelPalette::of(this);
    const double t = _fade.value();
    _label->setColor(dvMix(palette.text, palette.textFaint, t));
    _label->setStrike(t > 0 ? dvWithAlpha(palette.textFaint, t) : QColor());
  }

  void tap() { _list->setStatus(_subtask, ZenSubtasks::next(_list->effectiveStatus(_subtask))); }

  QString _subtaskId;
  Subtask _subtask;
  ZenSubtasks* _list;
  ZenSubtaskStatusButton* _button;
  DvLabel* _label;
  DvAiSignalTitle* _title;
  // The room above the title's first line, so it stands on the button's middle.
  int _titleTop = 0;
  DvAnimation _fade{0};
  bool _done = false;
  bool _styled = false;
};

ZenSubtasks::ZenSubtasks(QString taskId, std::vector<Subtask> subtasks, bool open, double indent, bool editable,
                         OnChanged onChanged, TaskSignalsController* signalsController, QWidget* parent)
    : QWidget(parent),
      _taskId(std::move(taskId)),
      _subtasks(std::move(subtasks)),
      _open(open),
      _indent(indent),
      _editable(editable),
      _onChanged(std::move(onChanged)),
      _signals(signalsController),
      _openAnim(open ? 1 : 0) {
  setObjectName(QStringLiteral("zen-subtasks-") + _taskId);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  connect(&_openAnim, &DvAnimation::valueChanged, this, [this] {
    place();
    updateGeometry();
    emit curveChanged(curve());
  });
  connect(&_openAnim, &DvAnimation::finished, this, [this] { rebuild(); });
  // Row heights follow the density.
  dvFollowEnvironment(this, [this] { rebuild(); });
  rebuild();
}

ZenSubtasks::~ZenSubtasks() = default;

QString ZenSubtasks::next(const QString& status) {
  if (status == QLatin1String(kSubtaskPending)) return QString::fromLatin1(kSubtaskInProgress);
  if (status == QLatin1String(kSubtaskInProgress)) return QString::fromLatin1(kSubtaskCompleted);
  return QString::fromLatin1(kSubtaskPending);
}

void ZenSubtasks::setSubtasks(std::vector<Subtask> subtasks) {
  _subtasks = std::move(subtasks);
  rebuild();
}

void ZenSubtasks::setOpen(bool open) {
  if (open == _open) return;
  _open = open;
  if (open) {
    // The rows exist before the first frame of the opening.
    if (dismissed()) {
      _openAnim.animateTo(1, DvMotion::d(this, kOpenMs), QEasingCurve::Linear);
      rebuild();
      return;
    }
  }
  _openAnim.animateTo(open ? 1 : 0, DvMotion::d(this, kOpenMs), QEasingCurve::Linear);
  rebuild();
}

void ZenSubtasks::setIndent(double indent) {
  if (indent == _indent) return;
  _indent = indent;
  place();
}

void ZenSubtasks::setEditable(bool editable) {
  if (editable == _editable) return;
  _editable = editable;
  rebuild();
}

QString ZenSubtasks::effectiveStatus(const Subtask& subtask) const {
  const auto found = _overrides.constFind(subtask.id);
  return found != _overrides.constEnd() ? *found : subtask.status;
}

double ZenSubtasks::curve() const { return _easing.valueForProgress(std::clamp(_openAnim.value(), 0.0, 1.0)); }

bool ZenSubtasks::dismissed() const { return _openAnim.value() <= 0 && !_openAnim.running(); }

double ZenSubtasks::leftIndent() const { return std::max(0.0, _indent - DvTokens::hRow(this) / 2.0); }

void ZenSubtasks::setStatus(const Subtask& subtask, const QString& status) {
  startCaught(_set(subtask, status), "subtask status from the workflow");
}

QCoro::Task<> ZenSubtasks::_set(Subtask subtask, QString status) {
  if (!_editable || status == effectiveStatus(subtask)) co_return;
  _overrides.insert(subtask.id, status);
  rebuild();
  QPointer<ZenSubtasks> self(this);
  if (OnChanged onChanged = _onChanged) {
    try {
      co_await onChanged(subtask, status);
    } catch (const std::exception& error) {
      syncDiag(QStringLiteral("subtask status change failed: %1").arg(QString::fromUtf8(error.what())));
    }
  }
  if (!self) co_return;
  // A later choice of the same subtask keeps its own override.
  if (_overrides.value(subtask.id) != status) co_return;
  _overrides.remove(subtask.id);
  rebuild();
}

void ZenSubtasks::openMenu(const QString& subtaskId) {
  if (!_editable) return;
  startCaught(_menu(subtaskId), "subtask status menu");
}

QCoro::Task<> ZenSubtasks::_menu(QString subtaskId) {
  const auto found = _rows.find(subtaskId);
  if (found == _rows.end() || !found->second) co_return;
  const auto subtask = std::find_if(_subtasks.begin(), _subtasks.end(),
                                    [&subtaskId](const Subtask& s) { return s.id == subtaskId; });
  if (subtask == _subtasks.end()) co_return;
  const Subtask chosenFor = *subtask;
  std::vector<DvMenuItem> items;
  for (const char* status : {kSubtaskPending, kSubtaskInProgress, kSubtaskCompleted}) {
    DvMenuItem item;
    item.id = QString::fromLatin1(status);
    const StatusFace face = statusFace(item.id);
    item.label = QString::fromUtf8(face.label);
    item.icon = QString::fromUtf8(face.icon);
    items.push_back(std::move(item));
  }
  DvMenuOptions options;
  options.width = kMenuWidth;
  options.selected = effectiveStatus(chosenFor);
  QPointer<ZenSubtasks> self(this);
  auto showing = showDvMenu(found->second->button(), std::move(items), options);
  const std::optional<QString> chosen = co_await std::move(showing);
  if (!self || !chosen || !isVisible()) co_return;
  setStatus(chosenFor, *chosen);
}

void ZenSubtasks::rebuild() {
  if (dismissed()) {
    if (_list) delete _list.data();
    _rows.clear();
    updateGeometry();
    return;
  }
  if (!_list) {
    _list = new QWidget(this);
    _list->setObjectName(QStringLiteral("zen-subtasks-list-") + _taskId);
    auto* column = new QVBoxLayout(_list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _list->setGraphicsEffect(new ZenGrowEffect(_list));
    _list->show();
  }
  auto* column = static_cast<QVBoxLayout*>(_list->layout());
  std::map<QString, QPointer<ZenSubtaskRow>> kept;
  int index = 0;
  for (const Subtask& subtask : _subtasks) {
    QPointer<ZenSubtaskRow> row;
    if (auto found = _rows.find(subtask.id); found != _rows.end() && found->second) row = found->second;
    if (!row) row = new ZenSubtaskRow(this, _taskId, subtask, _signals, _list);
    row->sync(subtask, effectiveStatus(subtask), _editable);
    column->insertWidget(index++, row);
    kept[subtask.id] = row;
  }
  for (auto& [id, row] : _rows) {
    if (row && !kept.contains(id)) delete row.data();
  }
  _rows = std::move(kept);
  place();
  updateGeometry();
}

int ZenSubtasks::naturalHeight(int width) const {
  if (!_list) return 0;
  const int inner = std::max(0, width - static_cast<int>(std::lround(leftIndent())));
  const QLayout* column = _list->layout();
  const int listHeight = column->hasHeightForWidth() ? column->heightForWidth(inner) : column->sizeHint().height();
  return static_cast<int>(kTopGap) + listHeight;
}

void ZenSubtasks::place() {
  if (!_list) return;
  const int left = static_cast<int>(std::lround(leftIndent()));
  const int inner = std::max(0, width() - left);
  const int natural = naturalHeight(width()) - static_cast<int>(kTopGap);
  _list->setGeometry(left, static_cast<int>(kTopGap), inner, natural);
  if (auto* grow = dynamic_cast<ZenGrowEffect*>(_list->graphicsEffect())) grow->setAmount(curve());
}

QSize ZenSubtasks::sizeHint() const {
  const int w = std::max(width(), 1);
  return {_list ? _list->sizeHint().width() + static_cast<int>(leftIndent()) : 0, heightForWidth(w)};
}

QSize ZenSubtasks::minimumSizeHint() const { return {0, 0}; }

int ZenSubtasks::heightForWidth(int width) const {
  if (!_list) return 0;
  return static_cast<int>(std::ceil(naturalHeight(width) * curve()));
}

void ZenSubtasks::resizeEvent(QResizeEvent*) { place(); }

// The area takes taps and long presses so they never reach the row behind
// it, which would open the task.
void ZenSubtasks::mousePressEvent(QMouseEvent* event) { event->accept(); }
void ZenSubtasks::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void ZenSubtasks::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
void ZenSubtasks::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

// The chevron's pressable: a right-pointing chevron that turns down while open.
class ZenChevronButton final : public DvPressable {
 public:
  ZenChevronButton(ZenSubtasksChevron* owner, QWidget* parent) : DvPressable(parent), _owner(owner) {}
  void setOpen(bool open) { _open = open; }
  [[nodiscard]] std::optional<bool> accessibleExpanded() const override { return _open; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const DravelPalette& palette = DravelPalette::of(this);
    const QRectF box = QRectF(rect());
    if (hoverAmount() > 0) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(dvWithAlpha(palette.surfaceHover, hoverAmount()));
      painter.drawRoundedRect(box, kChevronRadius, kChevronRadius);
    }
    dvPaintFocusRing(painter, this, box, kChevronRadius, state().focused);
    painter.translate(box.center());
    painter.rotate(90 * _owner->turn());
    painter.translate(-box.center());
    dvPaintIcon(painter, box, "chevron-right", ZenSubtasksChevron::kIcon, _open ? palette.text : palette.textMuted);
  }

 private:
  ZenSubtasksChevron* _owner;
  bool _open = false;
};

ZenSubtasksChevron::ZenSubtasksChevron(QString taskId, int done, int total, bool open,
                                       std::function<void()> onToggle, double top, double lineHeight,
                                       QWidget* parent)
    : QWidget(parent),
      _taskId(std::move(taskId)),
      _done(done),
      _total(total),
      _open(open),
      _onToggle(std::move(onToggle)),
      _top(top),
      _lineHeight(lineHeight),
      _turn(open ? 1 : 0) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(&_turn, &DvAnimation::valueChanged, this, [this] {
    if (_button) _button->update();
  });
  // The slop follows the density, which follows the window's width.
  dvFollowEnvironment(this, [this] { place(); });
  rebuild();
}

void ZenSubtasksChevron::setState(int done, int total, bool open, std::function<void()> onToggle, double top,
                                  double lineHeight) {
  const bool turned = open != _open;
  const bool geometry = top != _top || lineHeight != _lineHeight;
  _done = done;
  _total = total;
  _open = open;
  _onToggle = std::move(onToggle);
  _top = top;
  _lineHeight = lineHeight;
  if (turned) _turn.animateTo(open ? 1 : 0, DvMotion::d(this, kTurnMs), QEasingCurve::InOutCubic);
  rebuild();
  if (geometry) updateGeometry();
}

QMarginsF ZenSubtasksChevron::slopFor(double rowHeight) {
  if (!(rowHeight > kButton)) return {};
  const double vertical = (rowHeight - kButton) / 2;
  return {rowHeight - 24, vertical, 6, vertical};
}

double ZenSubtasksChevron::buttonTop() const { return std::max(_top + (_lineHeight - kButton) / 2, 0.0); }

void ZenSubtasksChevron::rebuild() {
  if (!_onToggle) {
    if (_slop) delete _slop.data();
    return;
  }
  if (!_slop) {
    auto* button = new ZenChevronButton(this, nullptr);
    button->setObjectName(QStringLiteral("zen-subtasks-chevron-") + _taskId);
    button->setFixedSize(static_cast<int>(kButton), static_cast<int>(kButton));
    _button = button;
    _slop = new DvHitSlop({}, button, this);
    _slop->show();
  }
  static_cast<ZenChevronButton*>(_button.data())->setOpen(_open);
  _button->setOnTap([this] {
    if (_onToggle) _onToggle();
  });
  _button->setToolTip(_open ? QStringLiteral("Plegar subtareas") : QStringLiteral("Ver subtareas"));
  _button->setSemanticLabel(QStringLiteral("Subtareas: %1 de %2 completadas").arg(_done).arg(_total));
  _button->update();
  place();
}

void ZenSubtasksChevron::place() {
  if (!_slop) return;
  const double rowHeight = DvTokens::compact(this) ? 0 : DvTokens::hRow(this);
  _slop->setSlop(slopFor(rowHeight));
  const int offset = static_cast<int>(std::lround((kSlotWidth - kButton) / 2));
  _slop->setGeometry(offset, static_cast<int>(std::lround(buttonTop())), static_cast<int>(kButton),
                     static_cast<int>(kButton));
}

QSize ZenSubtasksChevron::sizeHint() const {
  const double height = _onToggle ? std::max(_top + _lineHeight, buttonTop() + kButton) : _top + _lineHeight;
  return {static_cast<int>(kSlotWidth), static_cast<int>(std::ceil(std::max(height, 0.0)))};
}

void ZenSubtasksChevron::resizeEvent(QResizeEvent*) { place(); }

void ZenSubtasksChevron::changeEvent(QEvent* event) {
  // The density follows the window, which may change with its width.
  if (event->type() == QEvent::ParentChange) place();
  QWidget::changeEvent(event);
}

}  // namespace dravel
