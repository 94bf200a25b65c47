// The title wrapper, the group pills and the routines the pills call.
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "app/platform/diagnostics.h"
#include "app/state/signals/task_signals_controller.h"
#include "app/ui/ai/dv_ai_signal.h"
#include "app/ui/ai/dv_ai_signal_views.h"
#include "app/ui/controls/dv_hit_slop.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_overlay.h"
#include "app/ui/overlays/dv_toast.h"

namespace dravel {

namespace {

const auto kSubtaskFallback = QStringLiteral("Subtarea");
constexpr double kPillSlopX = 6;
constexpr double kPillSlopY = 12;
constexpr double kInnerSlop = 2;
constexpr int kCompactBelow = 150;

double logical(const QWidget* widget, double px) { return px / std::max(0.01, DvTokens::px(widget, 1)); }

}  // namespace

QString dvAiSignalGroupName(TaskSignalGroup group) {
  switch (group) {
    case TaskSignalGroup::needsYou:
      return QStringLiteral("needsYou");
    case TaskSignalGroup::blocked:
      return QStringLiteral("blocked");
    case TaskSignalGroup::working:
      return QStringLiteral("working");
    case TaskSignalGroup::done:
      break;
  }
  return QStringLiteral("done");
}

DvAiChipFit dvFitAiChips(const std::vector<int>& fullWidths, const std::vector<int>& iconWidths,
                         std::optional<int> available, bool wrap) {
  DvAiChipFit fit;
  if (fullWidths.empty()) return fit;
  if (available) {
    int sum = 0;
    bool anyTooWide = false;
    for (std::size_t i = 0; i < fullWidths.size(); ++i) {
      sum += fullWidths[i] + (i > 0 ? DvAiTaskChips::kGap : 0);
      anyTooWide = anyTooWide || fullWidths[i] > *available;
    }
    fit.iconOnly = wrap ? anyTooWide : sum > *available;
  }
  const std::vector<int>& widths = fit.iconOnly ? iconWidths : fullWidths;
  int running = 0;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    if (fit.lines.empty()) {
      fit.lines.push_back({i});
      running = widths[i];
      continue;
    }
    const int next = running + DvAiTaskChips::kGap + widths[i];
    if (available && next > *available) {
      if (!wrap) break;
      fit.lines.push_back({i});
      running = widths[i];
      continue;
    }
    fit.lines.back().push_back(i);
    running = next;
  }
  return fit;
}

QString dvAiSignalSubtaskTitle(const TaskSignal& signal, const DvSubtaskTitleLookup& lookup) {
  if (!signal.subtaskId) return QString();
  if (lookup) {
    const std::optional<QString> found = lookup(signal.taskId, *signal.subtaskId);
    if (found && !found->trimmed().isEmpty()) return found->trimmed();
  }
  if (signal.subtaskTitle && !signal.subtaskTitle->isEmpty()) return *signal.subtaskTitle;
  return kSubtaskFallback;
}

std::function<void()> dvDismissFailedToast(QWidget* context) {
  QPointer<DvOverlayStack> overlay(DvOverlayStack::of(context));
  const DravelPalette palette = DravelPalette::of(context);
  return [overlay, palette] {
    if (!overlay || !overlay->window()) return;
    DvToastOptions options;
    options.tone = DvTone::warning;
    options.overlay = overlay.data();
    options.palette = palette;
    DvToast::show(overlay->window(), kSignalDismissFailedMessage, options);
  };
}

void dvAiSignalDismissThen(TaskSignalsController& controller, const TaskSignal& signal,
                           std::function<void()> failed) {
  startCaught(
      [](QPointer<TaskSignalsController> controller, TaskSignal signal,
         std::function<void()> failed) -> QCoro::Task<> {
        if (!controller) co_return;
        const bool done = co_await controller->dismiss(signal.taskId, signal.subtaskId);
        if (!done && failed) failed();
      }(&controller, signal, std::move(failed)),
      "dismiss an AI signal");
}

void dvAiSignalDismiss(QWidget* context, TaskSignalsController& controller, const TaskSignal& signal) {
  dvAiSignalDismissThen(controller, signal, dvDismissFailedToast(context));
}

QCoro::Task<> dvAiSignalDismissAll(QWidget* context, TaskSignalsController& controller,
                                   std::vector<TaskSignal> signalList) {
  auto toast = dvDismissFailedToast(context);
  QPointer<TaskSignalsController> guard(&controller);
  std::vector<QCoro::Task<bool>> pending;
  pending.reserve(signalList.size());
  // All started before any is awaited.
  for (const TaskSignal& signal : signalList)
    pending.push_back(controller.dismiss(signal.taskId, signal.subtaskId));
  bool anyFailed = false;
  for (auto& task : pending) {
    const bool done = co_await std::move(task);
    anyFailed = anyFailed || !done;
  }
  if (anyFailed) toast();
}

// ---- the group pills

DvAiTaskChips::DvAiTaskChips(TaskSignalsController& controller, QString taskId, bool wrap, bool compact,
                             QWidget* parent)
    : QWidget(parent), _controller(&controller), _taskId(std::move(taskId)), _wrap(wrap), _compact(compact) {
  rebuild();
}

bool DvAiTaskChips::hasSignals() const { return !_groups.empty(); }

void DvAiTaskChips::rebuild() {
  _groups.clear();
  if (_controller) {
    const std::vector<TaskSignal> items = _controller->signalsForTask(_taskId);
    std::optional<TaskSignalGroup> pulseTask;
    std::optional<TaskSignalGroup> pulseRow;
    // Both marks are taken by this build, whether or not they pulse anything.
    const std::optional<TaskSignal> taskLevel = _controller->signalFor(_taskId);
    const bool freshTask = taskLevel && _controller->takeFresh(_taskId);
    if (freshTask) pulseTask = groupOf(taskLevel->kind);
    if (const auto rowKey = _controller->takeFreshRowKey(_taskId)) {
      for (const TaskSignal& signal : items) {
        if (signal.subtaskId == rowKey->subtaskId) pulseRow = groupOf(signal.kind);
      }
    }
    for (auto& [group, list] : splitSignals(items)) {
      Group entry{group, list, group == pulseTask || group == pulseRow, std::nullopt};
      for (const TaskSignal& signal : list) {
        if (auto error = _controller->dismissError(signal.taskId, signal.subtaskId)) {
          entry.warning = *error;
          break;
        }
      }
      _groups.push_back(std::move(entry));
    }
  }
  std::map<TaskSignalGroup, QPointer<DvHitSlop>> kept;
  for (const Group& group : _groups) {
    DvAiSignalPillOptions options;
    options.group = group.group;
    options.count = static_cast<int>(group.items.size());
    options.pulse = group.pulse;
    options.compact = _compact;
    options.warning = group.warning;
    QPointer<DvAiTaskChips> self(this);
    const TaskSignalGroup name = group.group;
    options.onTap = [self, name] {
      if (!self) return;
      for (const Group& g : self->_groups)
        if (g.group == name) return self->open(g);
    };
    options.onDismiss = [self, items = group.items] {
      if (!self || !self->_controller) return;
      startCaught(dvAiSignalDismissAll(self, *self->_controller, items), "dismiss a signal group");
    };
    auto found = _slops.find(group.group);
    if (found != _slops.end() && found->second) {
      auto* pill = static_cast<DvAiSignalPill*>(found->second->child());
      options.iconOnly = pill->options().iconOnly;
      pill->setOptions(std::move(options));
      kept[group.group] = found->second;
    } else {
      auto* pill = new DvAiSignalPill(std::move(options));
      auto* slop = new DvHitSlop(QMarginsF(kPillSlopX, kPillSlopY, kPillSlopX, kPillSlopY), pill, this);
      slop->setObjectName(QStringLiteral("ai-signal-chip-") + dvAiSignalGroupName(group.group));
      slop->show();
      kept[group.group] = slop;
    }
  }
  for (auto& [group, slop] : _slops) {
    if (slop && !kept.count(group)) slop->deleteLater();
  }
  _slops = std::move(kept);
  updateGeometry();
  place();
}

DvAiChipFit DvAiTaskChips::fitFor(std::optional<int> available) const {
  std::vector<int> full;
  std::vector<int> icons;
  const DravelPalette& palette = DravelPalette::of(this);
  for (const Group& group : _groups) {
    const DvSignalStyle style = DvSignalStyle::group(palette, group.group);
    const int count = static_cast<int>(group.items.size());
    full.push_back(DvAiSignalPill::widthOf(this, style, _compact, count, group.warning.has_value(), false));
    icons.push_back(DvAiSignalPill::widthOf(this, style, _compact, count, group.warning.has_value(), true));
  }
  return dvFitAiChips(full, icons, available, _wrap);
}

QSize DvAiTaskChips::sizeFor(std::optional<int> available) const {
  const DvAiChipFit fit = fitFor(available);
  double width = 0;
  double height = 0;
  for (std::size_t line = 0; line < fit.lines.size(); ++line) {
    double lineWidth = 0;
    double lineHeight = 0;
    for (std::size_t k = 0; k < fit.lines[line].size(); ++k) {
      const Group& group = _groups[fit.lines[line][k]];
      const auto slop = _slops.find(group.group);
      const DvSignalStyle style = DvSignalStyle::group(DravelPalette::of(this), group.group);
      const int count = static_cast<int>(group.items.size());
      lineWidth +=
          DvAiSignalPill::widthOf(this, style, _compact, count, group.warning.has_value(), fit.iconOnly) +
          (k > 0 ? kGap : 0);
      if (slop != _slops.end() && slop->second)
        lineHeight = std::max<double>(lineHeight, logical(this, slop->second->sizeHint().height()));
    }
    width = std::max(width, available ? std::min<double>(lineWidth, *available) : lineWidth);
    height += lineHeight + (line > 0 ? kGap : 0);
  }
  return {DvTokens::ipx(this, width), DvTokens::ipx(this, height)};
}

QSize DvAiTaskChips::sizeHint() const { return sizeFor(std::nullopt); }

void DvAiTaskChips::resizeEvent(QResizeEvent*) { place(); }

void DvAiTaskChips::place() {
  const int available = static_cast<int>(logical(this, width()));
  _fit = fitFor(width() > 0 ? std::optional<int>(available) : std::nullopt);
  std::set<TaskSignalGroup> shown;
  double y = 0;
  const double gap = DvTokens::px(this, kGap);
  for (std::size_t line = 0; line < _fit.lines.size(); ++line) {
    double x = 0;
    double lineHeight = 0;
    const auto& indices = _fit.lines[line];
    for (std::size_t k = 0; k < indices.size(); ++k) {
      const Group& group = _groups[indices[k]];
      DvHitSlop* slop = _slops[group.group];
      if (!slop) continue;
      auto* pill = static_cast<DvAiSignalPill*>(slop->child());
      if (pill->options().iconOnly != _fit.iconOnly) {
        DvAiSignalPillOptions options = pill->options();
        options.iconOnly = _fit.iconOnly;
        options.pulse = false;
        pill->setOptions(std::move(options));
      }
      const bool first = k == 0;
      const bool last = k + 1 == indices.size();
      slop->setSlop(QMarginsF(first ? kPillSlopX : kInnerSlop, line == 0 ? kPillSlopY : kInnerSlop,
                              last ? kPillSlopX : kInnerSlop,
                              line + 1 == _fit.lines.size() ? kPillSlopY : kInnerSlop));
      QSize hint = slop->sizeHint();
      if (width() > 0) hint.setWidth(std::min(hint.width(), width()));
      slop->setGeometry(static_cast<int>(x), static_cast<int>(y), hint.width(), hint.height());
      slop->show();
      shown.insert(group.group);
      x += hint.width() + gap;
      lineHeight = std::max<double>(lineHeight, hint.height());
    }
    y += lineHeight + gap;
  }
  for (auto& [group, slop] : _slops) {
    if (slop && !shown.count(group)) slop->hide();
  }
}

void DvAiTaskChips::open(const Group& group) {
  if (!_controller) return;
  DvAiSignalScope* scope = DvAiSignalScope::maybeOf(this);
  const std::optional<QString> title = scope ? scope->taskTitleById(_taskId) : std::nullopt;
  const DvSubtaskTitleLookup lookup = scope ? scope->subtaskLookup() : DvSubtaskTitleLookup();
  if (group.items.size() == 1) {
    const TaskSignal& signal = group.items.front();
    std::optional<QString> subtitle;
    if (signal.subtaskId) subtitle = dvAiSignalSubtaskTitle(signal, lookup);
    showDvAiSignalDetail(this, signal, *_controller, subtitle, title);
    return;
  }
  const std::vector<TaskSignalKind> kinds = kindsOf(group.group);
  showDvAiTaskSignals(
      this, std::set<TaskSignalKind>(kinds.begin(), kinds.end()), *_controller,
      [lookup](const TaskSignal& signal) { return dvAiSignalSubtaskTitle(signal, lookup); }, _taskId, title);
}

// ---- the workflow's task pill

DvAiSignalTaskPill::DvAiSignalTaskPill(QString taskId, int topPadding, QWidget* parent)
    : QWidget(parent), _taskId(std::move(taskId)), _topPadding(topPadding) {}

bool DvAiSignalTaskPill::event(QEvent* event) {
  if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) resolve();
  return QWidget::event(event);
}

void DvAiSignalTaskPill::resolve() {
  DvAiSignalScope* scope = DvAiSignalScope::maybeOf(this);
  if (scope != _scope) {
    if (_scope) disconnect(_scope, nullptr, this, nullptr);
    _scope = scope;
    if (_scope) connect(_scope, &DvAiSignalScope::controllerChanged, this, [this] { resolve(); });
  }
  TaskSignalsController* controller = _scope ? _scope->controller() : nullptr;
  if (controller == _controller) return;
  disconnect(_changed);
  _controller = controller;
  if (_controller)
    _changed = connect(_controller, &TaskSignalsController::changed, this, [this] { rebuild(); });
  if (_slop) _slop->deleteLater();
  _chips = nullptr;
  rebuild();
}

void DvAiSignalTaskPill::rebuild() {
  if (_controller && !_chips) {
    const int bounded = static_cast<int>(logical(this, width()));
    _chips = new DvAiTaskChips(*_controller, _taskId, true, width() > 0 && bounded < kCompactBelow);
    _slop = new DvHitSlop(QMarginsF(kPillSlopX, kPillSlopY, kPillSlopX, kPillSlopY), _chips, this);
  } else if (_chips) {
    _chips->rebuild();
  }
  if (_slop) _slop->setVisible(_chips && _chips->hasSignals());
  updateGeometry();
  if (_slop)
    _slop->setGeometry(0, DvTokens::ipx(this, _topPadding), width(),
                       _chips->sizeFor(static_cast<int>(logical(this, width()))).height());
}

QSize DvAiSignalTaskPill::sizeHint() const {
  if (!_chips || !_chips->hasSignals()) return {0, 0};
  const QSize chips = _chips->sizeHint();
  return {chips.width(), chips.height() + DvTokens::ipx(this, _topPadding)};
}

int DvAiSignalTaskPill::heightForWidth(int width) const {
  if (!_chips || !_chips->hasSignals()) return 0;
  return _chips->sizeFor(static_cast<int>(logical(this, width))).height() + DvTokens::ipx(this, _topPadding);
}

void DvAiSignalTaskPill::resizeEvent(QResizeEvent*) {
  if (!_slop || !_chips) return;
  // Compact is chosen by the width the pill gets, which only layout tells.
  const bool compact = static_cast<int>(logical(this, width())) < kCompactBelow;
  if (compact != _chips->compact()) {
    _slop->deleteLater();
    _chips = nullptr;
    rebuild();
    return;
  }
  _slop->setGeometry(0, DvTokens::ipx(this, _topPadding), width(),
                     _chips->sizeFor(static_cast<int>(logical(this, width()))).height());
}

// ---- the title wrapper

std::optional<double> DvAiSignalTitle::pillCap(Cap cap, std::optional<double> available) {
  const double width = available ? std::min(cap.maximum, (*available - kGap) * cap.fraction) : cap.maximum;
  if (width < cap.minimum) return std::nullopt;
  return width;
}

DvAiSignalTitle::DvAiSignalTitle(std::optional<QString> taskId, std::optional<QString> subtaskId,
                                 std::optional<QString> title, QWidget* child,
                                 TaskSignalsController* controller, bool taskChips, QWidget* parent)
    : QWidget(parent),
      _taskId(std::move(taskId)),
      _subtaskId(std::move(subtaskId)),
      _title(std::move(title)),
      _child(child),
      _given(controller),
      _taskChips(taskChips) {
  if (_child) _child->setParent(this);
  resolve();
}

void DvAiSignalTitle::setIds(std::optional<QString> taskId, std::optional<QString> subtaskId,
                             std::optional<QString> title) {
  const bool same = taskId == _taskId && subtaskId == _subtaskId;
  _title = std::move(title);
  if (same) return;
  _taskId = std::move(taskId);
  _subtaskId = std::move(subtaskId);
  if (_slop) _slop->deleteLater();
  _slop = nullptr;
  _pill = nullptr;
  _chips = nullptr;
  rebuild();
}

bool DvAiSignalTitle::event(QEvent* event) {
  if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) resolve();
  // The title's text changed its size: so does this, for the layout around it.
  if (event->type() == QEvent::LayoutRequest) {
    updateGeometry();
    place();
  }
  return QWidget::event(event);
}

void DvAiSignalTitle::resolve() {
  if (!_given) {
    DvAiSignalScope* scope = DvAiSignalScope::maybeOf(this);
    if (scope != _scope) {
      disconnect(_scopeChanged);
      _scope = scope;
      if (_scope)
        _scopeChanged = connect(_scope, &DvAiSignalScope::controllerChanged, this, [this] { resolve(); });
    }
  } else {
    _scope = DvAiSignalScope::maybeOf(this);
  }
  TaskSignalsController* controller = _given ? _given.data() : (_scope ? _scope->controller() : nullptr);
  if (controller == _controller) return;
  disconnect(_changed);
  _controller = controller;
  if (_controller)
    _changed = connect(_controller, &TaskSignalsController::changed, this, [this] { rebuild(); });
  if (_slop) _slop->deleteLater();
  _slop = nullptr;
  _pill = nullptr;
  _chips = nullptr;
  rebuild();
}

void DvAiSignalTitle::rebuild() {
  const bool active = _taskId && _controller && (_subtaskId || _taskChips);
  if (active && _subtaskId) {
    const std::optional<TaskSignal> signal = _controller->subtaskSignal(*_taskId, *_subtaskId);
    if (!signal) {
      if (_slop) _slop->deleteLater();
      _slop = nullptr;
      _pill = nullptr;
    } else {
      DvAiSignalPillOptions options;
      options.signal = *signal;
      options.count = 1;
      options.pulse = _controller->takeFresh(*_taskId, *_subtaskId);
      options.warning = _controller->dismissError(*_taskId, *_subtaskId);
      options.compact = true;
      QPointer<DvAiSignalTitle> self(this);
      options.onTap = [self, signal = *signal] {
        if (self) self->openDetail(signal);
      };
      options.onDismiss = [self, signal = *signal] {
        if (self && self->_controller) dvAiSignalDismiss(self, *self->_controller, signal);
      };
      if (_pill) {
        _pill->setOptions(std::move(options));
      } else {
        _pill = new DvAiSignalPill(std::move(options));
        _slop = new DvHitSlop(QMarginsF(kPillSlopX, kPillSlopY, kPillSlopX, kPillSlopY), _pill, this);
        _slop->show();
      }
      _pill->setObjectName(QStringLiteral("ai-signal-") + signal->id);
    }
  } else if (active) {
    if (_chips) {
      _chips->rebuild();
    } else if (!_controller->signalsForTask(*_taskId).empty()) {
      _chips = new DvAiTaskChips(*_controller, *_taskId, false, false);
      _slop = new DvHitSlop(QMarginsF(), _chips, this);
      _slop->show();
    }
    if (_chips && !_chips->hasSignals()) {
      _slop->deleteLater();
      _slop = nullptr;
      _chips = nullptr;
    }
  } else if (_slop) {
    _slop->deleteLater();
    _slop = nullptr;
    _pill = nullptr;
    _chips = nullptr;
  }
  updateGeometry();
  place();
}

QWidget* DvAiSignalTitle::trailing() const { return _slop; }

DvAiSignalPill* DvAiSignalTitle::pill() const { return _pill; }

DvAiTaskChips* DvAiSignalTitle::chips() const { return _chips; }

DvAiSignalTitle::Split DvAiSignalTitle::split(int width) const {
  Split out;
  out.child = width;
  if (!_child || !_slop) return out;
  const std::optional<double> cap = pillCap(_subtaskId ? kSubtaskCap : kChipsCap, logical(this, width));
  if (!cap) return out;
  const int capPx = DvTokens::ipx(this, *cap);
  const QSize pill = _chips ? _chips->sizeFor(static_cast<int>(*cap)) : _slop->sizeHint();
  out.pill = std::min(pill.width(), capPx);
  out.pillHeight = pill.height();
  out.pillShown = true;
  const int gap = DvTokens::ipx(this, kGap);
  out.child = std::max(0, std::min(_child->sizeHint().width(), width - gap - out.pill));
  return out;
}

int DvAiSignalTitle::heightForWidth(int width) const {
  if (!_child) return 0;
  const Split parts = split(width);
  const int child = _child->heightForWidth(parts.child);
  return parts.pillShown ? std::max(child, parts.pillHeight) : child;
}

void DvAiSignalTitle::place() {
  if (!_child) return;
  const Split parts = split(width());
  if (!parts.pillShown) {
    if (_slop) _slop->hide();
    _child->setGeometry(rect());
    return;
  }
  _child->setGeometry(0, 0, parts.child, height());
  _slop->setGeometry(parts.child + DvTokens::ipx(this, kGap), (height() - parts.pillHeight) / 2, parts.pill,
                     parts.pillHeight);
  // Kept only for the slop's own margins: the chips' own slops carry theirs.
  if (_chips) _slop->setSlop(QMarginsF());
  _slop->show();
}

void DvAiSignalTitle::openDetail(const TaskSignal& signal) {
  if (!_controller || !_taskId) return;
  const std::optional<QString> title = _scope ? _scope->taskTitleById(*_taskId) : std::nullopt;
  QString subtitle;
  if (_title && signal.subtaskId == _subtaskId) {
    subtitle = *_title;
  } else {
    subtitle = dvAiSignalSubtaskTitle(signal, _scope ? _scope->subtaskLookup() : DvSubtaskTitleLookup());
  }
  showDvAiSignalDetail(this, signal, *_controller, subtitle, title);
}

QSize DvAiSignalTitle::sizeHint() const {
  QSize hint = _child ? _child->sizeHint() : QSize();
  if (_slop) {
    const std::optional<double> cap = pillCap(_subtaskId ? kSubtaskCap : kChipsCap, std::nullopt);
    const int pill = std::min(_slop->sizeHint().width(), DvTokens::ipx(this, cap.value_or(0)));
    hint.setWidth(hint.width() + DvTokens::ipx(this, kGap) + pill);
    hint.setHeight(std::max(hint.height(), _slop->sizeHint().height()));
  }
  return hint;
}

QSize DvAiSignalTitle::minimumSizeHint() const { return _child ? _child->minimumSizeHint() : QSize(); }

void DvAiSignalTitle::resizeEvent(QResizeEvent*) { place(); }

}  // namespace dravel
