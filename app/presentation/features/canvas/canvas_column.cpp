#include "app/presentation/features/canvas/canvas_column.h"

#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "app/presentation/features/canvas/canvas_model.h"
#include "app/presentation/features/task_drag/task_drag.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_animated_list.h"
#include "app/ui/drag/dv_drag_manager.h"
#include "app/ui/drag/dv_edge_scroll.h"
#include "app/ui/foundation/dv_palette.h"

namespace dravel {

namespace {

constexpr int kBarHeight = 4;
constexpr int kBarGap = 8;
constexpr int kCardGap = 24;
constexpr double kBarRadius = 2;
constexpr double kFeedbackRadius = 12;
constexpr auto kHeaderKey = "canvas-column-header";
constexpr auto kTailKey = "canvas-column-tail";

[[nodiscard]] int heightOf(const QWidget* widget, int width) {
  if (!widget) return 0;
  return widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
}

// Where a dragged group would land.
class DropBar final : public QWidget {
 public:
  explicit DropBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("canvas-drop-bar"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    dvFillRounded(painter, QRectF(0, 0, width(), kBarHeight), kBarRadius,
                  dvToneAccent(DvTone::violet, DravelPalette::of(this)));
  }
};

}  // namespace

// A group card below its optional drop bar, with the gap under it.
class CanvasColumnGroups::Entry final : public QWidget {
 public:
  Entry(CanvasColumnGroups& column, const TaskGroup& group, QWidget* card)
      : QWidget(column._content), _column(column), _group(group), _bar(new DropBar(this)) {
    setObjectName(QStringLiteral("canvas-item-") + group.id);
    setCard(card);
  }

  void setGroup(const TaskGroup& group) { _group = group; }
  [[nodiscard]] const TaskGroup& group() const { return _group; }
  [[nodiscard]] QWidget* card() const { return _card; }

  void setCard(QWidget* card) {
    if (card == _card) return;
    if (_card) _card->deleteLater();
    _card = card;
    card->setParent(this);
    card->show();
    auto* source = new DvDragSource(card, [this](QPoint) -> std::optional<DvDragStart> {
      if (!_column._controller.canMoveGroup(_group)) return std::nullopt;
      const DravelPalette& palette = DravelPalette::of(this);
      return DvDragStart{
          {QString::fromLatin1(kGroupPayload), _group},
          dvDragCard(this, _group.title, kFeedbackWidth, palette.borderStrong(), kFeedbackRadius),
          DvFeedbackAnchor::pointer};
    });
    QObject::connect(source, &DvDragSource::started, this, [this] {
      CanvasGroupDrag::of(this).setActive(_group);
      fade(true);
    });
    QObject::connect(source, &DvDragSource::moved, this,
                     [this](QPoint global) { _column.autoScroll(global); });
    QObject::connect(source, &DvDragSource::ended, this, [this] {
      fade(false);
      _column.stopScroll();
      CanvasGroupDrag::of(this).setActive(std::nullopt);
    });
    place();
  }

  void setBar(bool shown) {
    if (shown == _bar->isVisible()) return;
    _bar->setVisible(shown);
    updateGeometry();
    place();
  }

  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override {
    return (_bar->isVisible() ? kBarHeight + kBarGap : 0) + heightOf(_card, width) + kCardGap;
  }
  [[nodiscard]] QSize sizeHint() const override { return {width(), heightForWidth(width())}; }
  // The card's centre in global coordinates, also while a faded copy stands in for it.
  [[nodiscard]] std::optional<int> cardCentre() const {
    if (!_card || !isVisible() || _card->height() <= 0) return std::nullopt;
    return mapToGlobal(_card->geometry().center()).y();
  }

 protected:
  void resizeEvent(QResizeEvent*) override { place(); }
  bool event(QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest) {
      updateGeometry();
      place();
    }
    return QWidget::event(event);
  }
  void paintEvent(QPaintEvent*) override {
    if (_faded.isNull() || !_card) return;
    // A picture taken once at the drag's start: the card is not drawn again each frame.
    QPainter painter(this);
    painter.setOpacity(kDraggedOpacity);
    painter.drawPixmap(_card->geometry().topLeft(), _faded);
  }

 private:
  void fade(bool faded) {
    if (!_card) return;
    _faded = QPixmap();
    if (faded) {
      // Without the window's background, so the rounded corners stay clear.
      const qreal ratio = _card->devicePixelRatioF();
      _faded = QPixmap(_card->size() * ratio);
      _faded.setDevicePixelRatio(ratio);
      _faded.fill(Qt::transparent);
      _card->render(&_faded, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    _card->setVisible(!faded);
    update();
  }
  void place() {
    int y = 0;
    if (_bar->isVisible()) {
      _bar->setGeometry(0, 0, width(), kBarHeight);
      y = kBarHeight + kBarGap;
    }
    if (_card) _card->setGeometry(0, y, width(), heightOf(_card, width()));
  }

  CanvasColumnGroups& _column;
  TaskGroup _group;
  DropBar* _bar;
  QPointer<QWidget> _card;
  QPixmap _faded;
};

// After the groups: the bar of the last slot, the empty drop area of a
// column without groups during a group drag, the trailing control, room.
class CanvasColumnGroups::Tail final : public QWidget {
 public:
  explicit Tail(QWidget* parent) : QWidget(parent), _bar(new DropBar(this)) {
    setObjectName(QString::fromLatin1(kTailKey));
  }
  void setBar(bool shown) {
    if (shown == _bar->isVisible()) return;
    _bar->setVisible(shown);
    changed();
  }
  void setEmptyArea(bool shown) {
    if (shown == _emptyArea) return;
    _emptyArea = shown;
    changed();
  }
  void setTrailing(QWidget* trailing) {
    if (trailing == _trailing) return;
    if (_trailing) _trailing->deleteLater();
    _trailing = trailing;
    if (trailing) {
      trailing->setParent(this);
      trailing->show();
    }
    changed();
  }
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override {
    return (_bar->isVisible() ? kBarHeight + kBarGap : 0) + (_emptyArea ? kEmptyArea : 0) +
           (_trailing ? heightOf(_trailing, width) : 0) + kTailSpace;
  }
  [[nodiscard]] QSize sizeHint() const override { return {width(), heightForWidth(width())}; }

 protected:
  void resizeEvent(QResizeEvent*) override { place(); }
  bool event(QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest) changed();
    return QWidget::event(event);
  }

 private:
  void changed() {
    updateGeometry();
    place();
  }
  void place() {
    int y = 0;
    if (_bar->isVisible()) {
      _bar->setGeometry(0, 0, width(), kBarHeight);
      y = kBarHeight + kBarGap;
    }
    if (_emptyArea) y += kEmptyArea;
    if (_trailing) _trailing->setGeometry(0, y, width(), heightOf(_trailing, width()));
  }

  DropBar* _bar;
  bool _emptyArea = false;
  QPointer<QWidget> _trailing;
};

CanvasColumnGroups::CanvasColumnGroups(DravelController& controller, int columnIndex, QWidget* parent)
    : QScrollArea(parent),
      _controller(controller),
      _columnIndex(columnIndex),
      _content(new QWidget),
      _list(new DvAnimatedColumn(_content)),
      _tail(new Tail(_list)),
      _ticker([this] { tick(); }) {
  setObjectName(QStringLiteral("canvas-column-%1").arg(columnIndex));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The wheel and the edges scroll it; no bar of the platform's look.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWidgetResizable(false);
  setWidget(_content);
  // The canvas's dots show through.
  setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
  _content->setAutoFillBackground(false);
  _list->installEventFilter(this);
  installEventFilter(this);

  auto* target =
      new DvDropTarget(this, QString::fromLatin1(kGroupPayload), [this](const DvDragPayload& payload) {
        const TaskGroup* group = payload.as<TaskGroup>();
        return group && acceptsGroup(*group);
      });
  target->setOnMove([this](const DvDragEvent& event) { setHoverSlot(slotFor(event.global)); });
  target->setOnLeave([this] { setHoverSlot(std::nullopt); });
  target->setOnDrop([this](const DvDragEvent& event) {
    const int slot = slotFor(event.global);
    const std::optional<int> dragged = draggedIndex();
    setHoverSlot(std::nullopt);
    const TaskGroup* group = event.payload.as<TaskGroup>();
    if (!group) return;
    // Its own slot and the one below it leave the group where it is.
    if (dragged && (slot == *dragged || slot == *dragged + 1)) return;
    startCaught(
        [](DravelController& controller, TaskGroup group, int column, int slot) -> QCoro::Task<> {
          co_await controller.moveGroup(std::move(group), column, slot);
        }(_controller, *group, _columnIndex, slot),
        "move a group");
  });
}

CanvasColumnGroups::~CanvasColumnGroups() { _ticker.setRunning(false); }

bool CanvasColumnGroups::acceptsGroup(const TaskGroup& group) const {
  return canvasColumnTakesGroups(_columnIndex) && _controller.canMoveGroup(group);
}

void CanvasColumnGroups::setIsUserDragging(std::function<bool()> test) {
  _dragging = test;
  _list->setIsUserDragging(std::move(test));
}

CanvasColumnGroups::Entry* CanvasColumnGroups::entryFor(const TaskGroup& group, const CardBuilder& build) {
  Entry* entry = builtEntry(group.id);
  QWidget* card = build(group, entry ? entry->card() : nullptr);
  if (!entry) {
    entry = new Entry(*this, group, card);
    // A card that moves to another column glides there.
    DvReorderKey::set(entry, QStringLiteral("canvas-item-") + group.id);
    _entries[group.id] = entry;
  } else {
    entry->setGroup(group);
    entry->setCard(card);
  }
  return entry;
}

CanvasColumnGroups::Entry* CanvasColumnGroups::builtEntry(const QString& groupId) const {
  const auto found = _entries.find(groupId);
  return found != _entries.end() ? found->second.data() : nullptr;
}

void CanvasColumnGroups::setGroups(std::vector<TaskGroup> groups, const CardBuilder& build, QWidget* header,
                                   QWidget* trailing, QMargins insets, std::optional<QSize> fill) {
  _groups = std::move(groups);
  _build = build;
  _insets = insets;
  if (header != _header) _header = header;
  const int inner = fill ? std::max(0, fill->width() - insets.left() - insets.right()) : 0;
  int filled = fill ? insets.top() + heightOf(_header, inner) : 0;
  std::map<QString, QPointer<Entry>> kept;
  for (const TaskGroup& group : _groups) {
    const bool built = builtEntry(group.id) != nullptr;
    // Past the filled height a card not built yet waits; those built stay up to date.
    if (fill && !built && filled >= fill->height()) continue;
    Entry* entry = entryFor(group, build);
    kept[group.id] = entry;
    if (fill) filled += entry->heightForWidth(inner);
  }
  _entries = std::move(kept);
  _tail->setTrailing(trailing);
  listChildren();
}

void CanvasColumnGroups::listChildren() {
  std::vector<DvKeyedChild> children;
  if (_header) children.push_back({QString::fromLatin1(kHeaderKey), _header});
  for (const TaskGroup& group : _groups) {
    if (Entry* entry = builtEntry(group.id))
      children.push_back({QStringLiteral("canvas-item-") + group.id, entry});
  }
  children.push_back({QString::fromLatin1(kTailKey), _tail});
  _list->setChildren(std::move(children));
  connectWindowState();
  refreshBars();
  fit();
}

void CanvasColumnGroups::buildWaiting(int count) {
  std::vector<Entry*> arrived;
  for (const TaskGroup& group : _groups) {
    if (static_cast<int>(arrived.size()) >= count) break;
    if (builtEntry(group.id)) continue;
    arrived.push_back(entryFor(group, _build));
  }
  if (arrived.empty()) return;
  listChildren();
  // They arrive in place, without a fade: most of them land below the view.
  for (Entry* entry : arrived) _list->finishFade(entry);
}

int CanvasColumnGroups::waitingCards() const {
  return static_cast<int>(std::count_if(_groups.begin(), _groups.end(),
                                        [this](const TaskGroup& group) { return !builtEntry(group.id); }));
}

QWidget* CanvasColumnGroups::cardOf(const QString& groupId) const {
  const Entry* entry = builtEntry(groupId);
  return entry ? entry->card() : nullptr;
}

int CanvasColumnGroups::slotFor(QPoint pointer) const {
  std::vector<std::optional<int>> centres;
  std::size_t shown = 0;
  for (const TaskGroup& group : _groups) {
    const Entry* entry = builtEntry(group.id);
    centres.push_back(entry ? entry->cardCentre() : std::nullopt);
    if (entry) shown = centres.size();
  }
  // Below the last card shown is right after it, also while later ones wait to be built.
  centres.resize(shown);
  return canvasSlotFor(centres, pointer.y());
}

std::optional<int> CanvasColumnGroups::draggedIndex() const {
  if (!_groupDrag || !_groupDrag->active()) return std::nullopt;
  for (std::size_t i = 0; i < _groups.size(); ++i) {
    if (_groups[i].id == _groupDrag->active()->id) return static_cast<int>(i);
  }
  return std::nullopt;
}

void CanvasColumnGroups::setHoverSlot(std::optional<int> slot) {
  if (slot == _hoverSlot) return;
  _hoverSlot = slot;
  refreshBars();
}

void CanvasColumnGroups::refreshBars() {
  const std::optional<int> dragged = draggedIndex();
  for (std::size_t i = 0; i < _groups.size(); ++i) {
    if (Entry* entry = builtEntry(_groups[i].id))
      entry->setBar(canvasShowsBar(_hoverSlot, static_cast<int>(i), dragged));
  }
  _tail->setBar(canvasShowsBar(_hoverSlot, static_cast<int>(_groups.size()), dragged));
  _tail->setEmptyArea(_groups.empty() && _groupDrag && _groupDrag->active());
}

void CanvasColumnGroups::connectWindowState() {
  // The window's drag state is known once the column stands in it.
  if (_taskDrag || window() == this) return;
  _taskDrag = &TaskDrag::of(this);
  _groupDrag = &CanvasGroupDrag::of(this);
  connect(_taskDrag, &TaskDrag::pointerChanged, this, [this] { onTaskPointer(); });
  connect(_groupDrag, &CanvasGroupDrag::activeChanged, this, [this] { refreshBars(); });
}

void CanvasColumnGroups::onTaskPointer() {
  const std::optional<QPoint> pointer = _taskDrag ? _taskDrag->pointer() : std::nullopt;
  if (!pointer || !isVisible() || width() <= 0) {
    stopScroll();
    return;
  }
  const int left = mapToGlobal(QPoint(0, 0)).x();
  const bool own = pointer->x() >= left && pointer->x() <= left + width();
  bool ancestors = false;
  if (const auto& task = _taskDrag->active(); task && task->groupId) {
    ancestors = std::any_of(_groups.begin(), _groups.end(),
                            [&](const TaskGroup& group) { return group.id == *task->groupId; });
  }
  if (own || ancestors) {
    autoScroll(*pointer, own, ancestors);
  } else {
    stopScroll();
  }
}

void CanvasColumnGroups::autoScroll(QPoint pointer, bool own, bool ancestors) {
  _scrollPointer = pointer;
  _scrollOwn = own;
  _scrollAncestors = ancestors;
  _ticker.setRunning(true);
}

void CanvasColumnGroups::stopScroll() {
  _ticker.setRunning(false);
  _scrollPointer.reset();
}

void CanvasColumnGroups::tick() {
  if (!_scrollPointer || !isVisible()) return;
  if (_scrollOwn) edgeNudge(this, *_scrollPointer, false);
  if (_scrollAncestors) {
    for (QAbstractScrollArea* area : dvEnclosingScrollAreas(this, kAncestorLimit)) {
      edgeNudge(area, *_scrollPointer, dvScrollsSideways(area));
    }
  }
}

void CanvasColumnGroups::fit() {
  const int width = viewport()->width();
  const int inner = std::max(0, width - _insets.left() - _insets.right());
  const int listHeight = _list->heightForWidth(inner);
  _content->resize(width, _insets.top() + listHeight + _insets.bottom());
  _list->setGeometry(_insets.left(), _insets.top(), inner, listHeight);
}

void CanvasColumnGroups::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  fit();
}

bool CanvasColumnGroups::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _list && event->type() == QEvent::LayoutRequest) fit();
  if (watched == this && event->type() == QEvent::Show) connectWindowState();
  return QScrollArea::eventFilter(watched, event);
}

}  // namespace dravel
