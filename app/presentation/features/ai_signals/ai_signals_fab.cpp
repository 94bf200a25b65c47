#include "app/presentation/features/ai_signals/ai_signals_fab.h"

#include <QDateTime>
#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "app/state/signals/task_signals_controller.h"
#include "app/ui/ai/dv_ai_signal.h"
#include "app/ui/ai/dv_ai_signal_views.h"
#include "app/ui/ai/dv_signal_style.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/foundation/dv_ai_paint.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_overlay.h"
#include "app/ui/overlays/dv_sheet.h"

namespace dravel {

namespace {

const auto kThreadFallback = QStringLiteral("Asistente de IA");
const auto kTitle = QStringLiteral("Avisos de IA");
constexpr int kEdge = 12;
constexpr int kAboveButton = 8;
constexpr int kMinPanelHeight = 200;
constexpr double kSheetShare = 0.85;
constexpr double kScaleFrom = 0.86;
constexpr double kPopoverScale = 0.9;
constexpr double kGlyph = 18;
constexpr double kPadX = 13;

std::optional<std::int64_t> instantOf(const TaskSignal& signal) {
  const std::optional<QString>& text = signal.updatedAt ? signal.updatedAt : signal.createdAt;
  if (!text) return std::nullopt;
  const QDateTime at = QDateTime::fromString(*text, Qt::ISODateWithMs);
  if (!at.isValid()) return std::nullopt;
  return at.toMSecsSinceEpoch();
}

// Draws its source faded and scaled around its bottom right corner.
class FadeScaleEffect final : public QGraphicsEffect {
 public:
  void setAmount(double opacity, double scale) {
    _opacity = opacity;
    _scale = scale;
    update();
  }

 protected:
  void draw(QPainter* painter) override {
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset);
    const QRectF box = boundingRect();
    painter->save();
    painter->setOpacity(_opacity);
    painter->translate(box.bottomRight());
    painter->scale(_scale, _scale);
    painter->translate(-box.bottomRight());
    painter->drawPixmap(offset, pixmap);
    painter->restore();
  }

 private:
  double _opacity = 1;
  double _scale = 1;
};

// One group's chip: a pill in the group's colours with icon, label and count.
class GroupChip final : public QWidget {
 public:
  GroupChip(TaskSignalGroup group, int count, bool compact, const QString& prefix) : _group(group) {
    const QString name = dvAiSignalGroupName(group);
    setObjectName(prefix + QStringLiteral("chip-") + name);
    const DvSignalStyle style = DvSignalStyle::group(DravelPalette::of(this), group);
    auto* row = new QHBoxLayout(this);
    const int padX = DvTokens::ipx(this, compact ? 6 : 8);
    row->setContentsMargins(padX, DvTokens::ipx(this, 3), padX, DvTokens::ipx(this, 3));
    row->setSpacing(DvTokens::ipx(this, 4));
    auto* icon = new DvAiSignalIcon(style, 13);
    row->addWidget(icon);
    DvLabel* label = nullptr;
    if (!compact) {
      label = new DvLabel(style.label, DvTextRole::caption);
      label->setMaxLines(1);
      row->addWidget(label);
    }
    auto* number = new DvLabel(QString::number(count), DvTextRole::caption);
    number->setObjectName(prefix + QStringLiteral("count-") + name);
    number->setWeight(style.emphasis ? 700 : 500);
    row->addWidget(number);
    dvAiFollowPalette(this, [icon, label, number, group](const DravelPalette& palette) {
      const DvSignalStyle now = DvSignalStyle::group(palette, group);
      icon->setStyle(now);
      if (label) label->setColor(now.color);
      number->setColor(now.color);
    });
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const DvSignalStyle style = DvSignalStyle::group(DravelPalette::of(this), _group);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(style.border, 1));
    painter.setBrush(style.background);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
  }

 private:
  TaskSignalGroup _group;
};

}  // namespace

std::vector<TaskSignal> aiSignalsVisible(const TaskSignalsController& controller,
                                         const DvTaskTitleLookup& taskTitleById) {
  std::vector<TaskSignal> out;
  for (TaskSignal& signal : controller.signalList()) {
    if (taskTitleById && taskTitleById(signal.taskId)) out.push_back(std::move(signal));
  }
  return out;
}

bool aiSignalNeedsAttention(const TaskSignal& signal) {
  return signal.kind == TaskSignalKind::needsReview || signal.kind == TaskSignalKind::waitingReply ||
         signal.kind == TaskSignalKind::blocked;
}

std::vector<std::pair<QString, std::vector<TaskSignal>>> aiSignalsByThread(
    const std::vector<TaskSignal>& signalList) {
  std::vector<std::pair<QString, std::vector<TaskSignal>>> threads;
  for (const TaskSignal& signal : signalList) {
    QString label = signal.sourceLabel.trimmed();
    if (label.isEmpty()) label = kThreadFallback;
    auto found =
        std::find_if(threads.begin(), threads.end(), [&label](const auto& t) { return t.first == label; });
    if (found == threads.end()) {
      threads.push_back({label, {signal}});
    } else {
      found->second.push_back(signal);
    }
  }
  return threads;
}

std::optional<QString> aiSignalRelativeTime(const TaskSignal& signal, std::int64_t nowMs) {
  const std::optional<std::int64_t> at = instantOf(signal);
  if (!at) return std::nullopt;
  const std::int64_t elapsed = nowMs - *at;
  const std::int64_t minutes = elapsed / 60'000;
  if (minutes < 1) return QStringLiteral("ahora");
  if (minutes < 60) return QStringLiteral("hace %1 min").arg(minutes);
  const std::int64_t hours = elapsed / 3'600'000;
  if (hours < 24) return QStringLiteral("hace %1 h").arg(hours);
  return QStringLiteral("hace %1 d").arg(elapsed / 86'400'000);
}

QRect AiSignalsPopoverPlacement::place(QSize window, int preferredHeight) const {
  const int width = std::min(AiSignalsPanel::kWidth, maxWidth);
  const int height = std::min(preferredHeight, maxHeight);
  return {window.width() - right - width, window.height() - bottom - height, width, height};
}

AiSignalsPopoverPlacement aiSignalsPopoverPlacement(QSize window, QRect anchor, int bottomInset,
                                                    int topInset) {
  AiSignalsPopoverPlacement placement;
  placement.right = std::max(kEdge, window.width() - (anchor.x() + anchor.width()));
  placement.bottom = std::max(bottomInset + kEdge, window.height() - anchor.y() + kAboveButton);
  placement.maxHeight = std::max(kMinPanelHeight, window.height() - placement.bottom - topInset - kEdge);
  placement.maxWidth = std::min(AiSignalsPanel::kWidth, window.width() - 2 * kEdge);
  return placement;
}

// ---- group chips

AiSignalsGroupChips::AiSignalsGroupChips(QString keyPrefix, QWidget* parent)
    : QWidget(parent), _keyPrefix(std::move(keyPrefix)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(DvTokens::ipx(this, 4));
}

void AiSignalsGroupChips::setGroups(const AiSignalGroups& groups, bool compact) {
  bool same = compact == _compact && groups.size() == _groups.size();
  for (std::size_t i = 0; same && i < groups.size(); ++i)
    same = groups[i].first == _groups[i].first && groups[i].second.size() == _groups[i].second.size();
  if (same && layout()->count() > 0) return;
  _groups = groups;
  _compact = compact;
  QLayout* row = layout();
  while (QLayoutItem* item = row->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  for (const auto& [group, items] : groups)
    row->addWidget(new GroupChip(group, static_cast<int>(items.size()), compact, _keyPrefix));
  updateGeometry();
}

QSize AiSignalsGroupChips::sizeHint() const { return layout()->sizeHint(); }

// ---- the button

class AiSignalsFab::Body final : public DvPressable {
 public:
  explicit Body(AiSignalsFab& fab) : _fab(fab) {
    setObjectName(QStringLiteral("ai-signals-fab"));
    setToolTip(kTitle);
  }
  double shimmerAt = -1;

 protected:
  void paintEvent(QPaintEvent*) override {
    const DravelPalette& palette = DravelPalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double radius = box.height() / 2;
    QColor fill = palette.surface;
    if (hoverAmount() > 0) fill = dvMix(palette.surface, palette.surfaceHover, hoverAmount());
    const QColor outline = _fab._attention > 0
                               ? DvSignalStyle::group(palette, TaskSignalGroup::needsYou).border
                               : palette.border;
    painter.setPen(QPen(outline, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, radius, radius);
    const double glyph = DvTokens::px(this, kGlyph);
    const double pad = DvTokens::px(this, kPadX);
    const bool alone = _fab.collapsedNow();
    const QRectF icon(alone ? (width() - glyph) / 2 : pad, (height() - glyph) / 2, glyph, glyph);
    dvPaintIcon(painter, icon, DvIconRef("sparkles"), glyph, palette.accent);
    if (shimmerAt >= 0) {
      DvAiShimmerPainter{palette.accent, palette.isDark, DvTokens::px(this, 1)}.paint(painter, box,
                                                                                      shimmerAt);
    }
    dvPaintFocusRing(painter, this, box, radius, state().focused);
  }

 private:
  AiSignalsFab& _fab;
};

AiSignalsFab::AiSignalsFab(TaskSignalsController& controller, Sources sources, Clock& now, QWidget* parent)
    : QWidget(parent),
      _controller(&controller),
      _sources(std::move(sources)),
      _now(now),
      _vis(0),
      _width(kHeight) {
  setObjectName(QStringLiteral("ai-signals-fab-host"));
  _body = new Body(*this);
  _body->setParent(this);
  _body->setGraphicsEffect(new FadeScaleEffect);
  _chips = new AiSignalsGroupChips(QStringLiteral("ai-signals-fab-"), _body);
  _chips->setAttribute(Qt::WA_TransparentForMouseEvents);
  _body->setOnTap([this] { openPanel(); });
  connect(&controller, &TaskSignalsController::changed, this, [this] { onSignalsChanged(); });
  connect(&_vis, &DvAnimation::valueChanged, this, [this] { refresh(); });
  connect(&_vis, &DvAnimation::finished, this, [this] { refresh(); });
  connect(&_width, &DvAnimation::valueChanged, this, [this] { place(); });
  dvFollowWidth(this, [this] { refresh(); });
}

DvPressable* AiSignalsFab::body() const { return _body; }

DvRoute* AiSignalsFab::panelRoute() const { return _panel; }

AiSignalsFab::~AiSignalsFab() {
  if (_panel) _panel->dismiss();
}

bool AiSignalsFab::event(QEvent* event) {
  if (event->type() == QEvent::Polish && !_firstPass) {
    _firstPass = true;
    if (_controller) _view = aiSignalsVisible(*_controller, _sources.taskTitleById);
    _attention = static_cast<int>(std::count_if(_view.begin(), _view.end(), aiSignalNeedsAttention));
    _attentionSeen = _attention;
    if (!_view.empty()) _vis.setValue(1);
    refresh();
  }
  return QWidget::event(event);
}

void AiSignalsFab::setBottomOffset(double offset) {
  if (_bottomOffset == offset) return;
  _bottomOffset = offset;
  refresh();
}

void AiSignalsFab::setCollapsed(bool collapsed) {
  if (_collapsed == collapsed) return;
  _collapsed = collapsed;
  refresh();
}

bool AiSignalsFab::collapsedNow() const {
  return _collapsed && DvEnvironment::of(this).logicalWidth() < kNarrow;
}

void AiSignalsFab::onSignalsChanged() {
  if (!_controller) return;
  if (!_firstPass) {
    ensurePolished();
    return;
  }
  std::vector<TaskSignal> view = aiSignalsVisible(*_controller, _sources.taskTitleById);
  const int previous = _attentionSeen;
  const int attention = static_cast<int>(std::count_if(view.begin(), view.end(), aiSignalNeedsAttention));
  _attentionSeen = attention;
  const int duration = DvMotion::d(this, kVisMs);
  if (view.empty()) {
    // The button fades out with its last counts.
    if (_vis.value() > 0 || _vis.target() > 0) {
      _hiding = true;
      _vis.animateTo(0, duration, QEasingCurve::Linear);
    }
  } else {
    _view = std::move(view);
    _attention = attention;
    if (_vis.target() < 1 || _hiding) {
      _hiding = false;
      _vis.animateTo(1, duration, QEasingCurve::Linear);
    }
    if (attention > previous) startEnter();
  }
  refresh();
}

void AiSignalsFab::startEnter() {
  if (DvMotion::reduced(this)) return;
  delete _enter;
  _enter = new DvAnimation(0, this);
  DvAnimation* current = _enter;
  connect(current, &DvAnimation::valueChanged, this, [this, current](double t) {
    if (_enter != current) return;
    _body->shimmerAt = t;
    _body->update();
  });
  connect(current, &DvAnimation::finished, this, [this, current] {
    if (_enter != current) return;
    _enter = nullptr;
    _body->shimmerAt = -1;
    _body->update();
    current->deleteLater();
  });
  current->animateTo(1, kEnterMs, QEasingCurve::Linear);
}

double AiSignalsFab::curved() const {
  const double v = _vis.value();
  return _hiding ? QEasingCurve(QEasingCurve::InCubic).valueForProgress(v)
                 : QEasingCurve(QEasingCurve::OutCubic).valueForProgress(v);
}

QSize AiSignalsFab::bodySize() const {
  const int height = DvTokens::ipx(this, kHeight);
  if (collapsedNow()) return {height, height};
  const int inner = DvTokens::ipx(this, kPadX) * 2 + DvTokens::ipx(this, kGlyph) + DvTokens::ipx(this, 8) +
                    _chips->sizeHint().width();
  return {std::max(height, inner), height};
}

void AiSignalsFab::refresh() {
  const bool narrow = DvEnvironment::of(this).logicalWidth() < kNarrow;
  _chips->setGroups(splitSignals(_view), narrow);
  _chips->setVisible(!collapsedNow());
  const int target = bodySize().width();
  if (std::lround(_width.target()) != target) {
    const int duration = DvMotion::d(this, kVisMs);
    if (duration == 0 || _width.value() <= DvTokens::ipx(this, kHeight) * 0 || !isVisible()) {
      _width.setValue(target);
    } else {
      _width.animateTo(target, duration, QEasingCurve::InOutCubic);
    }
  }
  const double c = curved();
  static_cast<FadeScaleEffect*>(_body->graphicsEffect())->setAmount(c, kScaleFrom + (1 - kScaleFrom) * c);
  _body->setAttribute(Qt::WA_TransparentForMouseEvents, c < 1);
  QStringList groups;
  for (const auto& [group, items] : splitSignals(_view))
    groups << QStringLiteral("%1 %2").arg(dravel::label(group)).arg(items.size());
  _body->setSemanticLabel(QStringLiteral("Avisos de IA: ") + groups.join(QStringLiteral(", ")) +
                          QStringLiteral(". Abrir lista"));
  const bool hidden = _vis.value() <= 0 && !_vis.running();
  setVisible(!hidden);
  updateGeometry();
  place();
  if (_onResized) _onResized();
}

void AiSignalsFab::place() {
  const int width = static_cast<int>(std::lround(_width.value()));
  const int height = DvTokens::ipx(this, kHeight);
  _body->setGeometry(this->width() - width, 0, width, height);
  const QSize chips = _chips->sizeHint();
  _chips->setGeometry(DvTokens::ipx(this, kPadX) + DvTokens::ipx(this, kGlyph) + DvTokens::ipx(this, 8),
                      (height - chips.height()) / 2, chips.width(), chips.height());
}

QSize AiSignalsFab::sizeHint() const {
  if (_vis.value() <= 0 && !_vis.running()) return {0, 0};
  const int width = std::max(static_cast<int>(std::lround(_width.value())), bodySize().width());
  return {width, DvTokens::ipx(this, kHeight) + DvTokens::ipx(this, _bottomOffset * curved())};
}

void AiSignalsFab::resizeEvent(QResizeEvent*) { place(); }

void AiSignalsFab::openPanel() {
  if (_panel || !_controller || !window()) return;
  QWidget* window = this->window();
  const double scale = DvEnvironment::of(window).scale();
  const int logicalWidth = DvEnvironment::of(window).logicalWidth();
  const bool sheet = logicalWidth < kSheetBelow;
  Sources sources = _sources;
  QPointer<AiSignalsFab> self(this);
  auto holder = std::make_shared<QPointer<DvRoute>>();
  const auto build = [this, sources, holder, sheet](DvRoute* route) -> AiSignalsPanel* {
    *holder = route;
    Sources wrapped = sources;
    QPointer<DvRoute> closing(route);
    wrapped.openTask = [closing, open = sources.openTask](const QString& taskId) {
      if (closing) closing->dismiss();
      if (open) open(taskId);
    };
    return new AiSignalsPanel(*_controller, std::move(wrapped), _now, sheet, route, route);
  };
  DvRouteOptions options;
  options.barrierLabel = QStringLiteral("Cerrar avisos de IA");
  options.enterMs = DvMotion::d(this, kVisMs);
  options.easing = QEasingCurve::InOutCubic;
  if (sheet) {
    options.placement = DvRoutePlacement::bottom;
    options.margin = 0;
    _panel = DvRoute::push(
        this, [&](DvRoute* route) -> QWidget* { return new DvSheet(DvSheetEdge::bottom, build(route)); },
        options);
  } else {
    const QPoint at = _body->mapTo(window, QPoint(0, 0));
    const QRect anchor(qRound(at.x() / scale), qRound(at.y() / scale), qRound(_body->width() / scale),
                       qRound(_body->height() / scale));
    const QSize logical(qRound(window->width() / scale), qRound(window->height() / scale));
    const AiSignalsPopoverPlacement placement = aiSignalsPopoverPlacement(logical, anchor);
    options.placement = DvRoutePlacement::heldByCorner;
    options.dimmed = false;
    options.anchor = _body->geometry().translated(_body->mapTo(window, QPoint(0, 0)) - _body->pos());
    options.enterScale = kPopoverScale;
    options.place = [placement, holder, scale](QSize area) {
      QWidget* card = *holder ? (*holder)->card() : nullptr;
      const QSize logicalArea(qRound(area.width() / scale), qRound(area.height() / scale));
      const int width = std::min(AiSignalsPanel::kWidth, placement.maxWidth);
      const int preferred = card ? qRound(card->heightForWidth(qRound(width * scale)) / scale) : 0;
      const QRect box = placement.place(logicalArea, preferred);
      return QRect(qRound(box.x() * scale), qRound(box.y() * scale), qRound(box.width() * scale),
                   qRound(box.height() * scale));
    };
    _panel = DvRoute::push(
        this, [&](DvRoute* route) -> QWidget* { return build(route); }, options);
  }
  if (_panel) {
    _panel->setAccessibleName(options.barrierLabel);
    _panel->relayout();
  }
}

}  // namespace dravel
