#include "app/presentation/features/canvas/canvas_view.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <utility>

#include "app/presentation/common_views.h"
#include "app/presentation/features/canvas/canvas_column.h"
#include "app/presentation/features/canvas/canvas_column_header.h"
#include "app/presentation/features/canvas/canvas_group_actions.h"
#include "app/presentation/features/canvas/canvas_group_card.h"
#include "app/presentation/features/canvas/canvas_host.h"
#include "app/presentation/features/canvas/canvas_model.h"
#include "app/presentation/features/canvas/canvas_new_column_slot.h"
#include "app/presentation/features/canvas/canvas_shared_column.h"
#include "app/presentation/features/canvas/group_menu/canvas_invitations.h"
#include "app/presentation/view_support.h"
#include "app/presentation/workspace/workspace_view_fields.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_animated_list.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/drag/dv_drag_manager.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {

constexpr int kDotBox = 16;
constexpr int kArrowBox = 28;
const QColor kDotViolet(0x7C, 0x5C, 0xFF);
// A swipe past this share of a page turns it.
constexpr double kTurnShare = 0.2;
// Cards built in one step after the first frame: each is some 45 widgets.
constexpr int kCardsPerStep = 6;

// Logical pixels of the window to the widget's own.
[[nodiscard]] int px(const QWidget* widget, double logical) { return DvTokens::ipx(widget, logical); }

[[nodiscard]] QWidget* makeStripContent() {
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("canvas-strip-content"));
  return content;
}

}  // namespace

CanvasDots::CanvasDots(std::function<void(int)> go, QWidget* parent) : QWidget(parent), _go(std::move(go)) {
  setObjectName(QStringLiteral("canvas-dots"));
  new QHBoxLayout(this);
  layout()->setContentsMargins(4, 2, 4, 2);
  layout()->setSpacing(2);
}

void CanvasDots::set(int pages, int current) {
  if (pages == _pages && current == _current && layout()->count() > 0) return;
  _pages = pages;
  _current = current;
  while (QLayoutItem* item = layout()->takeAt(0)) {
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  auto* previous = new DvIconButton(
      DvIconRef("chevron-left"),
      current > 0 ? DvPressable::Action([this] { _go(_current - 1); }) : DvPressable::Action(),
      QStringLiteral("Anterior"));
  previous->setObjectName(QStringLiteral("canvas-dots-previous"));
  previous->setBoxSize(kArrowBox);
  layout()->addWidget(previous);
  const CanvasDotsWindow window = canvasDotsWindow(pages, current);
  for (int i = window.first; i < window.first + window.count; ++i) {
    auto* dot = new DvPressable(this);
    dot->setObjectName(QStringLiteral("canvas-dot-%1").arg(i));
    dot->setFixedSize(kDotBox, kDotBox);
    const int target = canvasDotTarget(pages, current, i);
    dot->setOnTap([this, target] { _go(target); });
    dot->setSemanticLabel(QStringLiteral("Página %1").arg(i + 1));
    dot->setFacePainter([dot, i, current](QPainter& painter, const QRect& rect, const DvPressState&) {
      const int size = canvasDotSize(i, current);
      const QColor color = i == current
                               ? kDotViolet
                               : dvWithAlpha(DravelPalette::of(dot).textMuted, canvasDotOpacity(i, current));
      painter.setPen(Qt::NoPen);
      painter.setBrush(color);
      painter.drawEllipse(
          QRectF(rect.center().x() - size / 2.0 + 0.5, rect.center().y() - size / 2.0 + 0.5, size, size));
    });
    layout()->addWidget(dot);
  }
  auto* next = new DvIconButton(
      DvIconRef("chevron-right"),
      current < pages - 1 ? DvPressable::Action([this] { _go(_current + 1); }) : DvPressable::Action(),
      QStringLiteral("Siguiente"));
  next->setObjectName(QStringLiteral("canvas-dots-next"));
  next->setBoxSize(kArrowBox);
  layout()->addWidget(next);
  // Shown now, so the size below counts them.
  for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) child->show();
  adjustSize();
}

QSize CanvasDots::sizeHint() const { return layout()->sizeHint(); }

void CanvasDots::paintEvent(QPaintEvent*) {
  // A pill of the surface, so the dots read over the cards beneath.
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const DravelPalette& palette = DravelPalette::of(this);
  dvFillRounded(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, palette.surface,
                palette.border);
}

CanvasView::CanvasView(CanvasHost& host, QWidget* parent)
    : QWidget(parent),
      _host(host),
      _scope(new DvReorderScope(nullptr, this)),
      _strip(new QScrollArea(_scope)),
      _stripContent(makeStripContent()),
      _pager(new QWidget(_scope)),
      _dots(new CanvasDots([this](int page) { goToPage(page); }, this)),
      _newColumn(new CanvasNewColumnSlot(host.controller(), _stripContent)) {
  setObjectName(QStringLiteral("workspace-page-0"));
  _scope->setObjectName(QStringLiteral("canvas-reorder"));
  _scope->setIsUserDragging([this] { return _host.userDragging(); });
  _strip->setObjectName(QStringLiteral("canvas-strip"));
  _strip->setFrameShape(QFrame::NoFrame);
  _strip->setWidgetResizable(false);
  _strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _strip->setWidget(_stripContent);
  _strip->setAutoFillBackground(false);
  _strip->viewport()->setAutoFillBackground(false);
  _stripContent->setAutoFillBackground(false);
  dvPanScrollArea(_strip, Qt::Horizontal);
  _pager->setObjectName(QStringLiteral("canvas-pages"));
  new DvPanArea(
      _pager,
      [this](QPoint delta) {
        if (width() <= 0) return;
        _panning = true;
        const double last = std::max(0, _pageCount - 1);
        _pagePosition.setValue(std::clamp(_pagePosition.value() - double(delta.x()) / width(), 0.0, last));
        placePages();
      },
      [this] {
        _panning = false;
        settlePage();
      });
  connect(&_pagePosition, &DvAnimation::valueChanged, this, [this] { placePages(); });
  _dots->hide();
  _shared = new CanvasSharedColumn(_stripContent);
  _shared->hide();
  _invitations = new CanvasInvitationsButton(host.controller(), host.groupMenuServices().review, this);
  _invitations->hide();
  _waitingStep.setSingleShot(true);
  _waitingStep.setInterval(0);
  connect(&_waitingStep, &QTimer::timeout, this, [this] { buildWaitingCards(); });
}

CanvasView::~CanvasView() = default;

bool CanvasView::wide() const { return DvEnvironment::of(this).logicalWidth() >= kCanvasWideMinWidth; }

CanvasColumnGroups* CanvasView::column(int index) const {
  const auto found = _columns.find(index);
  return found != _columns.end() ? found->second.data() : nullptr;
}

void CanvasView::sync() {
  // A start's build waits for the canvas's first resize, which comes when it
  // is shown: built at the page's initial size, it would be built again there.
  if (_syncing || (_inViewFirst && !_sized)) return;
  _syncing = true;
  // Until every card is built, a sync builds those in view and keeps the others waiting.
  const bool inViewFirst = std::exchange(_inViewFirst, false) || _cardsWaiting;
  DravelController& controller = _host.controller();
  CanvasScreenState& state = _host.canvasState();
  if (controller.columnsError) {
    if (!_error) {
      _error = new ErrorView(
          QStringLiteral("canvas-error"), controller.columnsError,
          [&controller] { startCaught(controller.refresh(), "refresh after a columns error"); }, this);
    }
    _error->setMessage(controller.columnsError);
    _error->setGeometry(rect());
    _error->show();
    _error->raise();
    _invitations->hide();
    _strip->hide();
    _pager->hide();
    _dots->hide();
    if (_emptyTile) _emptyTile->hide();
    _syncing = false;
    return;
  }
  if (_error) _error->deleteLater();
  const std::vector<TaskGroup> groups = controller.groups.values();
  _mapsCache.update(state.maps, controller.tasks, controller.groups, controller.documents,
                    controller.workflowItems);
  const std::vector<TaskGroup> own = canvasOwnGroups(groups);
  const std::vector<TaskGroup> shared = canvasSharedGroups(groups);
  if (own.empty() && shared.empty()) {
    QWidget* tile = trailingFor(0, 0);
    _emptyTile = tile;
    tile->setParent(this);
    const int tileWidth = std::min(px(this, kColumnWidth), width() - 2 * px(this, kNarrowMargin));
    const int tileHeight =
        tile->hasHeightForWidth() ? tile->heightForWidth(tileWidth) : tile->sizeHint().height();
    tile->setGeometry((width() - tileWidth) / 2, (height() - tileHeight) / 2, tileWidth, tileHeight);
    tile->show();
    _strip->hide();
    _pager->hide();
    _dots->hide();
    _shared->hide();
    placeInvitations();
    _syncing = false;
    return;
  }
  const std::vector<int> indices = canvasColumnIndices(controller.columns.values(), own);
  // Where everything was is noted before anything moves.
  _scope->setGeometry(rect());
  _scope->show();
  // The keys name every card and row (thousands): made again only when a list they come from changed.
  const ReorderKeysFrom keysFrom{controller.tasks, controller.groups, controller.columns};
  if (!_keysFrom || !_keysFrom->sameAs(keysFrom)) {
    _scope->setIds(canvasReorderKeys(indices, own, shared, state.maps));
    _keysFrom = keysFrom;
  }
  const bool wideLayout = wide();
  _strip->setVisible(wideLayout);
  _pager->setVisible(!wideLayout);
  _hasShared = !shared.empty();
  _pageCount = static_cast<int>(indices.size()) + (_hasShared ? 1 : 0);
  if (!wideLayout && state.canvasPage >= _pageCount) state.canvasPage = _pageCount - 1;
  syncColumns(indices, wideLayout);
  const auto cardBuilder = [this](const TaskGroup& group, QWidget* shown) -> QWidget* {
    auto* card = shown ? static_cast<CanvasGroupCard*>(shown) : new CanvasGroupCard(_host);
    card->sync(group);
    const WorkspaceViewFields& fields = _host.fields();
    card->setAttribute(Qt::WA_TransparentForMouseEvents,
                       fields.inlineFormDirty && fields.editingGroupId != group.id);
    return card;
  };
  const int top = px(this, _host.topInset() + (wideLayout ? kWideTopGap : kNarrowTopGap));
  const int bottom =
      px(this, wideLayout ? kWideBottom : std::max<double>(kNarrowBottom, _host.bottomReserve()));
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const int index = indices[i];
    CanvasColumnGroups* list = column(index);
    const std::vector<TaskGroup> columnGroups = groupsOf(own, index);
    QWidget* trailing = i == 0 ? trailingFor(index, static_cast<int>(columnGroups.size())) : nullptr;
    CanvasColumnHeader* header = headerFor(index);
    header->sync();
    list->setGroups(columnGroups, cardBuilder, header, trailing, QMargins(0, top, 0, bottom),
                    inViewFirst ? std::optional(fillOf(i, wideLayout, *list)) : std::nullopt);
  }
  _cardsWaiting = std::any_of(indices.begin(), indices.end(), [this](int index) {
    const CanvasColumnGroups* list = column(index);
    return list && list->waitingCards() > 0;
  });
  if (_cardsWaiting) awaitFrame();
  _shared->setParent(wideLayout ? _stripContent : _pager);
  _shared->setVisible(_hasShared);
  if (_hasShared) {
    // The card builder above, without group drags: these places are the owners'.
    _shared->setGroups(shared, cardBuilder, QMargins(0, top, 0, bottom));
  }
  _newColumn->sync();
  if (wideLayout) {
    placeWide();
  } else {
    if (!_panning && !_pagePosition.running()) _pagePosition.setValue(state.canvasPage);
    placePages();
  }
  _dots->setVisible(!wideLayout && _pageCount > 1);
  _dots->set(_pageCount, state.canvasPage);
  _dots->adjustSize();
  // Above the bottom navigation that covers the view on narrow windows.
  _dots->move((width() - _dots->width()) / 2,
              height() - px(this, _host.navInset() + kDotsLift) - _dots->height());
  _dots->raise();
  placeInvitations();
  _syncing = false;
}

QSize CanvasView::fillOf(std::size_t position, bool wideLayout, const CanvasColumnGroups& list) const {
  const int scrolled = list.verticalScrollBar()->value();
  if (wideLayout) {
    const int columnWidth = px(this, kColumnWidth);
    const int x = px(this, kEdge) + static_cast<int>(position) * (columnWidth + px(this, kColumnGap)) -
                  _strip->horizontalScrollBar()->value();
    const bool inView = x < width() && x + columnWidth > 0;
    return {columnWidth, inView ? height() + scrolled : 0};
  }
  // The pages beside the current one show while the user swipes.
  const bool inView = std::abs(static_cast<int>(position) - _host.canvasState().canvasPage) <= 1;
  return {width() - 2 * px(this, kNarrowMargin), inView ? height() + scrolled : 0};
}

void CanvasView::buildWaitingCards() {
  // A few cards of each column in turn, so that the columns grow down together.
  std::vector<std::pair<CanvasColumnGroups*, int>> steps;
  for (const int index : _indices) {
    if (CanvasColumnGroups* list = column(index); list && list->waitingCards() > 0)
      steps.emplace_back(list, 0);
  }
  for (int left = kCardsPerStep, added = 1; left > 0 && added > 0;) {
    added = 0;
    for (auto& [list, count] : steps) {
      if (left > 0 && count < list->waitingCards()) ++count, --left, ++added;
    }
  }
  for (const auto& [list, count] : steps) list->buildWaiting(count);
  _cardsWaiting = std::any_of(steps.begin(), steps.end(),
                              [](const auto& step) { return step.first->waitingCards() > 0; });
  if (_cardsWaiting) _waitingStep.start();
}

void CanvasView::awaitFrame() {
  if (_frameWatched || _waitingStep.isActive()) return;
  _frameWatched = window();
  _frameWatched->installEventFilter(this);
}

bool CanvasView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _frameWatched && event->type() == QEvent::UpdateRequest) {
    _frameWatched->removeEventFilter(this);
    _frameWatched = nullptr;
    // Queued behind the frame this request paints, so that frame shows the cards in view alone.
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (_cardsWaiting) _waitingStep.start();
        },
        Qt::QueuedConnection);
  }
  return QWidget::eventFilter(watched, event);
}

void CanvasView::placeInvitations() {
  _invitations->setVisible(wide());
  if (!wide()) return;
  const QSize size = _invitations->sizeHint();
  _invitations->setGeometry(width() - px(this, kInvitationsRight) - size.width(),
                            px(this, _host.topInset() + kInvitationsTop), size.width(), size.height());
  _invitations->raise();
}

CanvasColumnHeader* CanvasView::headerFor(int column) {
  auto& header = _headers[column];
  if (!header) header = new CanvasColumnHeader(_host.controller(), column);
  return header;
}

QWidget* CanvasView::trailingFor(int column, int position) {
  const bool formOpen = _host.canvasState().newGroupColumn == column;
  const bool enabled = groupCreationOpen(_host) && !_host.canvasState().newGroupColumn;
  const std::tuple key{column, position, formOpen, enabled};
  if (_trailing && key == _trailingKey) return _trailing;
  _trailingKey = key;
  if (_trailing) _trailing->deleteLater();
  _trailing = createGroupControl(_host, column, position);
  return _trailing;
}

void CanvasView::syncColumns(const std::vector<int>& indices, bool wideLayout) {
  QWidget* parent = wideLayout ? _stripContent : _pager;
  std::map<int, QPointer<CanvasColumnGroups>> kept;
  for (const int index : indices) {
    CanvasColumnGroups* list = column(index);
    if (!list) {
      list = new CanvasColumnGroups(_host.controller(), index, parent);
      list->setIsUserDragging([this] { return _host.userDragging(); });
    }
    if (list->parentWidget() != parent) list->setParent(parent);
    list->show();
    kept[index] = list;
  }
  for (auto& [index, list] : _columns) {
    if (!kept.contains(index) && list) list->deleteLater();
  }
  for (auto& [index, header] : _headers) {
    if (!kept.contains(index) && header && !header->parent()) header->deleteLater();
  }
  _columns = std::move(kept);
  _indices = indices;
}

void CanvasView::placeWide() {
  const int h = _strip->viewport()->height() > 0 ? height() : height();
  const int columnWidth = px(this, kColumnWidth);
  const int gap = px(this, kColumnGap);
  int x = px(this, kEdge);
  for (const int index : _indices) {
    if (CanvasColumnGroups* list = column(index)) list->setGeometry(x, 0, columnWidth, h);
    x += columnWidth + gap;
  }
  _newColumn->move(x, px(this, _host.topInset() + kWideTopGap));
  _newColumn->show();
  x += px(this, CanvasNewColumnSlot::kDropping.width()) + gap;
  if (_hasShared) {
    _shared->setGeometry(x, 0, columnWidth, h);
    x += columnWidth + gap;
  }
  x += px(this, kEdge) - gap;
  _stripContent->resize(x, h);
  _strip->setGeometry(rect());
}

void CanvasView::placePages() {
  _pager->setGeometry(rect());
  const int w = width();
  const int margin = px(this, kNarrowMargin);
  const double position = _pagePosition.value();
  for (std::size_t i = 0; i < _indices.size(); ++i) {
    CanvasColumnGroups* list = column(_indices[i]);
    if (!list) continue;
    const int x = static_cast<int>(std::lround((static_cast<double>(i) - position) * w)) + margin;
    list->setGeometry(x, 0, w - 2 * margin, height());
  }
  if (_hasShared) {
    const double page = static_cast<double>(_indices.size());
    const int x = static_cast<int>(std::lround((page - position) * w)) + margin;
    _shared->setGeometry(x, 0, w - 2 * margin, height());
  }
}

void CanvasView::settlePage() {
  CanvasScreenState& state = _host.canvasState();
  const double position = _pagePosition.value();
  int page = state.canvasPage;
  if (position > page + kTurnShare)
    page = static_cast<int>(std::ceil(position));
  else if (position < page - kTurnShare)
    page = static_cast<int>(std::floor(position));
  goToPage(page);
}

void CanvasView::goToPage(int page) {
  page = std::clamp(page, 0, std::max(0, _pageCount - 1));
  _pagePosition.animateTo(page, DvMotion::d(this, kPageMs), QEasingCurve::OutCubic);
  CanvasScreenState& state = _host.canvasState();
  if (state.canvasPage == page) return;
  state.canvasPage = page;
  _host.rebuild();
}

void CanvasView::resizeEvent(QResizeEvent*) {
  _sized = true;
  sync();
}

}  // namespace dravel
