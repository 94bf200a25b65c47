#include "app/ui/overlays/dv_menu.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <exception>

#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_overlay.h"

namespace dravel {

namespace {
constexpr double kPad = 4;
constexpr double kMinWidth = 180;
constexpr double kMaxAutoWidth = 360;
}  // namespace

QRect dvBoxInWindow(const QWidget* widget) {
  if (!widget) return {};
  return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

DvMenuPanel::DvMenuPanel(const std::vector<DvMenuItem>& items, DvMenuOptions options, QWidget* parent)
    : QWidget(parent), _entries(dvMenuEntries(items)), _options(std::move(options)) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setAccessibleName(QStringLiteral("Menú"));
  dvFollowEnvironment(this);
  for (int i = 0; i < static_cast<int>(_entries.size()); ++i) {
    const DvMenuItem& e = _entries[static_cast<std::size_t>(i)];
    if (e.selectable() && !_options.selected.isEmpty() && e.id == _options.selected) _highlighted = i;
  }
}

int DvMenuPanel::contentHeight() const {
  int h = 0;
  for (const DvMenuItem& e : _entries) h += dvMenuRowHeight(this, e);
  return h + 2 * DvTokens::ipx(this, kPad);
}

QSize DvMenuPanel::sizeHint() const {
  int w = 0;
  if (_options.width) {
    w = DvTokens::ipx(this, *_options.width);
    if (_options.growToFit) {
      int widest = 0;
      for (const DvMenuItem& e : _entries) widest = std::max(widest, dvMenuRowWidth(this, e));
      w = std::max(w, widest + 2 * DvTokens::ipx(this, kPad));
    }
  } else {
    for (const DvMenuItem& e : _entries) w = std::max(w, dvMenuRowWidth(this, e));
    w = std::clamp(w + 2 * DvTokens::ipx(this, kPad), DvTokens::ipx(this, kMinWidth),
                   DvTokens::ipx(this, kMaxAutoWidth));
  }
  int h = contentHeight();
  if (_options.maxHeight) h = std::min(h, DvTokens::ipx(this, *_options.maxHeight));
  return QSize(w, h);
}

QRect DvMenuPanel::rowRect(int index) const {
  const int pad = DvTokens::ipx(this, kPad);
  int y = pad - _scroll;
  for (int i = 0; i < static_cast<int>(_entries.size()); ++i) {
    const int h = dvMenuRowHeight(this, _entries[static_cast<std::size_t>(i)]);
    if (i == index) return QRect(pad, y, width() - 2 * pad, h);
    y += h;
  }
  return {};
}

int DvMenuPanel::rowAt(const QPoint& pos) const {
  for (int i = 0; i < static_cast<int>(_entries.size()); ++i) {
    if (rowRect(i).contains(pos)) return i;
  }
  return -1;
}

void DvMenuPanel::setHighlighted(int index) {
  if (index == _highlighted) return;
  _highlighted = index;
  scrollTo(index);
  update();
}

void DvMenuPanel::scrollTo(int index) {
  if (index < 0) return;
  const QRect r = rowRect(index);
  const int pad = DvTokens::ipx(this, kPad);
  if (r.top() < pad) _scroll -= pad - r.top();
  if (r.bottom() > height() - pad) _scroll += r.bottom() - (height() - pad);
  _scroll = std::clamp(_scroll, 0, std::max(0, contentHeight() - height()));
}

DvMenuPanel* DvMenuPanel::submenu() const {
  return _child ? qobject_cast<DvMenuPanel*>(_child->card()) : nullptr;
}

void DvMenuPanel::choose(const QString& id) {
  if (DvRoute* route = DvOverlayStack::routeOf(this)) route->close(id);
  if (_parentChoose) _parentChoose(id);
}

void DvMenuPanel::openSubmenu(int index) {
  if (index < 0) return;
  const DvMenuItem& item = _entries[static_cast<std::size_t>(index)];
  if (!item.selectable() || item.children.empty()) return;
  if (_child) _child->dismiss();
  // The panel's full width at the row's height: the submenu lies beside the panel.
  const QRect row = rowRect(index);
  const QRect anchor(mapTo(window(), QPoint(0, row.top())), QSize(width(), row.height()));
  DvMenuOptions options;
  options.selected = _options.selected;
  DvRoute* child = dvOpenMenu(this, anchor, item.children, options);
  if (!child) return;
  _child = child;
  if (auto* panel = qobject_cast<DvMenuPanel*>(child->card())) {
    QPointer<DvMenuPanel> self(this);
    panel->_parentChoose = [self](const QString& id) {
      if (self) self->choose(id);
    };
    panel->setHighlighted(dvNextSelectable(panel->entries(), -1, 1));
  }
}

void DvMenuPanel::activateHighlighted() {
  if (_highlighted < 0) return;
  const DvMenuItem& item = _entries[static_cast<std::size_t>(_highlighted)];
  if (!item.selectable()) return;
  if (!item.children.empty()) {
    openSubmenu(_highlighted);
    return;
  }
  choose(item.id);
}

void DvMenuPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const DravelPalette& pal = DravelPalette::of(this);
  dvFillRounded(p, QRectF(rect()), DvTokens::px(this, DvTokens::rMd), pal.surface, pal.border);
  const int pad = DvTokens::ipx(this, kPad);
  p.setClipRect(rect().adjusted(1, pad, -1, -pad));
  for (int i = 0; i < static_cast<int>(_entries.size()); ++i) {
    const QRect row = rowRect(i);
    if (row.bottom() < 0 || row.top() > height()) continue;
    const DvMenuItem& e = _entries[static_cast<std::size_t>(i)];
    DvRowLook look;
    look.highlighted = i == _highlighted;
    look.selected = e.kind == DvMenuKind::item && !_options.selected.isEmpty() && e.id == _options.selected;
    look.submenu = !e.children.empty();
    dvPaintMenuRow(p, this, row, e, look);
  }
}

void DvMenuPanel::mouseMoveEvent(QMouseEvent* event) {
  const int row = rowAt(event->position().toPoint());
  const bool selectable = row >= 0 && _entries[static_cast<std::size_t>(row)].selectable();
  if (selectable) {
    _highlighted = row;
  } else if (row >= 0) {
    _highlighted = -1;
  }
  update();
}

void DvMenuPanel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int row = rowAt(event->position().toPoint());
  if (row < 0 || !_entries[static_cast<std::size_t>(row)].selectable()) return;
  _highlighted = row;
  activateHighlighted();
}

void DvMenuPanel::leaveEvent(QEvent*) {
  if (!_child) {
    _highlighted = -1;
    update();
  }
}

void DvMenuPanel::keyPressEvent(QKeyEvent* event) {
  const int last = static_cast<int>(_entries.size());
  switch (event->key()) {
    case Qt::Key_Down:
      setHighlighted(dvNextSelectable(_entries, _highlighted < 0 ? -1 : _highlighted, 1));
      return;
    case Qt::Key_Up:
      setHighlighted(dvNextSelectable(_entries, _highlighted < 0 ? last : _highlighted, -1));
      return;
    case Qt::Key_Home:
      setHighlighted(dvNextSelectable(_entries, -1, 1));
      return;
    case Qt::Key_End:
      setHighlighted(dvNextSelectable(_entries, last, -1));
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      activateHighlighted();
      return;
    case Qt::Key_Right:
      openSubmenu(_highlighted);
      return;
    case Qt::Key_Left:
      if (_parentChoose) {
        if (DvRoute* route = DvOverlayStack::routeOf(this)) route->dismiss();
        return;
      }
      break;
    default:
      break;
  }
  QWidget::keyPressEvent(event);
}

void DvMenuPanel::wheelEvent(QWheelEvent* event) {
  const int before = _scroll;
  _scroll = std::clamp(_scroll - event->angleDelta().y() / 4, 0, std::max(0, contentHeight() - height()));
  if (_scroll != before) update();
  event->accept();
}

DvRoute* dvOpenMenu(QWidget* context, const QRect& anchorInWindow, const std::vector<DvMenuItem>& items,
                    DvMenuOptions options) {
  DvRouteOptions route = dvAnchoredRoute(anchorInWindow, DvTokens::ipx(context, DvTokens::gapMd));
  route.matchAnchorWidth = options.matchAnchorWidth && !options.width;
  // A submenu opens beside the row it belongs to.
  route.beside = qobject_cast<DvMenuPanel*>(context) != nullptr;
  return DvRoute::push(
      context, [&](DvRoute*) -> QWidget* { return new DvMenuPanel(items, options); }, route);
}

QCoro::Task<std::optional<QString>> showDvMenu(QWidget* anchor, std::vector<DvMenuItem> items,
                                               DvMenuOptions options) {
  DvRoute* route = dvOpenMenu(anchor, dvBoxInWindow(anchor), items, std::move(options));
  auto waiting = dvAwaitRoute<QString>(route);
  std::optional<QString> chosen = co_await std::move(waiting);
  co_return chosen;
}

QCoro::Task<std::optional<QString>> showDvMenuAt(QWidget* context, QPoint point,
                                                 std::vector<DvMenuItem> items, DvMenuOptions options) {
  const QPoint at = context ? context->mapTo(context->window(), point) : point;
  DvRoute* route = dvOpenMenu(context, QRect(at, QSize(1, 1)), items, std::move(options));
  auto waiting = dvAwaitRoute<QString>(route);
  std::optional<QString> chosen = co_await std::move(waiting);
  co_return chosen;
}

DvMenuButton::DvMenuButton(FaceBuilder face, QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  _face = face(this, [this] { open(); });
  if (_face) layout->addWidget(_face);
}

void DvMenuButton::open() {
  if (_route && !_route->closed()) return;
  DvMenuOptions options;
  options.width = _width;
  options.selected = _selected;
  QWidget* anchor = _face ? _face : this;
  _route = dvOpenMenu(anchor, dvBoxInWindow(anchor), _items, options);
  dvWhenClosed(this, _route, [this](const std::optional<QString>& chosen) {
    if (chosen && _onSelected) _onSelected(*chosen);
  });
}

}  // namespace dravel
