#include "app/presentation/features/workflow/zen_anchored_row.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>

#include "app/ui/foundation/dv_environment.h"

namespace dravel {

namespace {

constexpr int kUnbounded = QWIDGETSIZE_MAX;

// A child's natural size, kept within its own limits.
QSize natural(const QWidget* w) {
  QSize hint = w->sizeHint();
  if (!hint.isValid()) hint = w->minimumSize();
  return hint.expandedTo(w->minimumSize()).boundedTo(w->maximumSize()).expandedTo(QSize(0, 0));
}

int heightAt(const QWidget* w, int width) {
  const int h = w->hasHeightForWidth() ? w->heightForWidth(width) : natural(w).height();
  return std::clamp(h < 0 ? natural(w).height() : h, w->minimumHeight(), w->maximumHeight());
}

void fill(QWidget* proxy, QWidget* child) {
  if (child) child->setGeometry(proxy->rect());
}

}  // namespace

double zenLineHeight(const QWidget* widget, const DvTextStyle& style) {
  const DvEnvironment& env = DvEnvironment::of(widget);
  const double size = style.size > 0 ? style.size : 14;
  const double factor = style.lineHeight > 0 ? style.lineHeight : 1;
  return size * env.textScale() * env.scale() * factor;
}

// ---- Markers

ZenRowMarker::ZenRowMarker(QWidget* child, QWidget* parent) : QWidget(parent), _child(child) {
  if (_child) _child->setParent(this);
  attach();
}

ZenRowMarker::~ZenRowMarker() { leaveRow(); }

void ZenRowMarker::leaveRow() {
  if (ZenAnchoredRow* row = _row) {
    _row = nullptr;
    row->unregisterMarker(this);
  }
}

std::optional<double> ZenRowMarker::extent() const {
  // Laid out while hidden, the size is already set and its resize event waits for the show.
  if (!_laidOut && !testAttribute(Qt::WA_PendingResizeEvent)) return std::nullopt;
  return height();
}

void ZenRowMarker::attach() {
  ZenAnchoredRow* found = nullptr;
  for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
    if (auto* row = qobject_cast<ZenAnchoredRow*>(up)) {
      found = row;
      break;
    }
  }
  if (found == _row) return;
  if (_row) _row->unregisterMarker(this);
  _row = found;
  if (_row) _row->registerMarker(this);
}

QSize ZenRowMarker::sizeHint() const { return _child ? natural(_child) : QWidget::sizeHint().expandedTo(QSize(0, 0)); }

QSize ZenRowMarker::minimumSizeHint() const {
  return _child ? _child->minimumSizeHint() : QWidget::minimumSizeHint().expandedTo(QSize(0, 0));
}

bool ZenRowMarker::hasHeightForWidth() const { return _child ? _child->hasHeightForWidth() : QWidget::hasHeightForWidth(); }

int ZenRowMarker::heightForWidth(int width) const {
  if (_child) return heightAt(_child, width);
  const int h = QWidget::heightForWidth(width);
  return h < 0 ? sizeHint().height() : h;
}

bool ZenRowMarker::event(QEvent* event) {
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) attach();
  if (event->type() == QEvent::LayoutRequest && _child) {
    const int now = heightAt(_child, width());
    if (now != height()) updateGeometry();
  }
  return QWidget::event(event);
}

void ZenRowMarker::resizeEvent(QResizeEvent*) {
  _laidOut = true;
  fill(this, _child);
}

void ZenRowGap::setProgress(double progress) {
  if (progress == _progress) return;
  _progress = progress;
  if (row()) row()->relayout();
}

// ---- The row

ZenAnchoredRow::ZenAnchoredRow(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

ZenAnchoredRow::~ZenAnchoredRow() {
  // The cells go first, while the row their markers leave is still whole.
  _laying = true;
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete child;
}

void ZenAnchoredRow::setSpacing(int spacing) {
  if (spacing == _spacing) return;
  _spacing = spacing;
  updateGeometry();
  relayout();
}

void ZenAnchoredRow::addCell(QWidget* child, ZenRowCell cell) {
  child->setParent(this);
  _cells.push_back({child, cell});
  // Markers built inside the cell before it came here.
  for (ZenRowMarker* marker : child->findChildren<ZenRowMarker*>()) marker->attach();
  if (auto* marker = qobject_cast<ZenRowMarker*>(child)) marker->attach();
  child->show();
  updateGeometry();
  relayout();
}

void ZenAnchoredRow::setCell(QWidget* child, ZenRowCell cell) {
  for (Cell& c : _cells) {
    if (c.widget != child || c.data == cell) continue;
    c.data = cell;
    updateGeometry();
    relayout();
  }
}

ZenRowCell ZenAnchoredRow::cell(const QWidget* child) const {
  for (const Cell& c : _cells)
    if (c.widget == child) return c.data;
  return {};
}

std::vector<QWidget*> ZenAnchoredRow::cells() const {
  std::vector<QWidget*> out;
  for (const Cell& c : _cells)
    if (c.widget) out.push_back(c.widget);
  return out;
}

QWidget* ZenAnchoredRow::body() const {
  QWidget* found = nullptr;
  for (const Cell& c : _cells)
    if (c.widget && c.data.body) found = c.widget;
  return found;
}

void ZenAnchoredRow::registerMarker(ZenRowMarker* marker) {
  if (auto* line = qobject_cast<ZenRowLine*>(marker)) _line = line;
  if (auto* gap = qobject_cast<ZenRowGap*>(marker)) _gap = gap;
  relayout();
}

void ZenAnchoredRow::unregisterMarker(ZenRowMarker* marker) {
  if (_line == marker) _line = nullptr;
  if (_gap == marker) _gap = nullptr;
  relayout();
}

bool ZenAnchoredRow::inside(const QWidget* marker, const QWidget* box) const {
  for (const QWidget* up = marker; up && up != this; up = up->parentWidget())
    if (up == box) return true;
  return false;
}

int ZenAnchoredRow::dryHeight(int width) const {
  int tallest = 0;
  int used = 0;
  const QWidget* bodyCell = body();
  int shown = 0;
  for (const Cell& c : _cells)
    if (c.widget && !c.widget->isHidden()) ++shown;
  used += _spacing * std::max(shown - 1, 0);
  for (const Cell& c : _cells) {
    if (!c.widget || c.widget->isHidden() || c.widget == bodyCell) continue;
    const QSize size = natural(c.widget);
    used += size.width();
    tallest = std::max(tallest, heightAt(c.widget, size.width()));
  }
  if (bodyCell && !bodyCell->isHidden())
    tallest = std::max(tallest, heightAt(bodyCell, std::max(width - used, 0)));
  return tallest;
}

QSize ZenAnchoredRow::sizeHint() const {
  int width = 0;
  int shown = 0;
  for (const Cell& c : _cells)
    if (c.widget && !c.widget->isHidden()) {
      width += natural(c.widget).width();
      ++shown;
    }
  width += _spacing * std::max(shown - 1, 0);
  return {width, dryHeight(width)};
}

QSize ZenAnchoredRow::minimumSizeHint() const { return {0, 0}; }

// At its own width the row asks for what its last layout took: cells that slid
// down with an opening list may reach below the body.
int ZenAnchoredRow::heightForWidth(int width) const {
  const int dry = dryHeight(width);
  return width == this->width() ? std::max(dry, _laidOutHeight) : dry;
}

bool ZenAnchoredRow::event(QEvent* event) {
  if (event->type() == QEvent::LayoutRequest) {
    updateGeometry();
    relayout();
  }
  return QWidget::event(event);
}

void ZenAnchoredRow::resizeEvent(QResizeEvent*) { relayout(); }

void ZenAnchoredRow::relayout() {
  if (_laying) return;
  _laying = true;
  const int maxWidth = width();
  // First pass: every cell but the body at its natural size.
  QWidget* bodyCell = body();
  struct Placed {
    QWidget* widget;
    QSize size;
    std::optional<double> lineHeight;
  };
  std::vector<Placed> placed;
  int tallest = 0;
  int used = 0;
  int shown = 0;
  for (const Cell& c : _cells)
    if (c.widget && !c.widget->isHidden()) ++shown;
  used += _spacing * std::max(shown - 1, 0);
  for (const Cell& c : _cells) {
    if (!c.widget || c.widget->isHidden()) continue;
    if (c.widget == bodyCell) {
      placed.push_back({c.widget, {}, std::nullopt});
      continue;
    }
    const QSize natural0 = natural(c.widget);
    const QSize size(natural0.width(), heightAt(c.widget, natural0.width()));
    placed.push_back({c.widget, size, c.data.lineHeight});
    tallest = std::max(tallest, size.height());
    used += size.width();
  }
  // The body takes the rest of the width; the unfolded list does not count
  // towards the height the other cells centre on.
  double closedHeight = 0;
  double titleCentre = 0;
  double t = 0;
  if (bodyCell && !bodyCell->isHidden()) {
    const int bodyWidth = std::max(maxWidth - used, 0);
    const int bodyHeight = heightAt(bodyCell, bodyWidth);
    for (Placed& p : placed)
      if (p.widget == bodyCell) p.size = {bodyWidth, bodyHeight};
    bodyCell->resize(bodyWidth, bodyHeight);
    if (bodyCell->layout()) bodyCell->layout()->activate();
    double openExtent = 0;
    if (_gap && inside(_gap, bodyCell)) openExtent = _gap->extent().value_or(0);
    closedHeight = std::max(bodyHeight - openExtent, 0.0);
    if (openExtent > 0) t = std::clamp(_gap->progress(), 0.0, 1.0);
    if (_line && _line->extent() && inside(_line, bodyCell)) {
      titleCentre = _line->mapTo(bodyCell, QPoint(0, 0)).y() + *_line->extent() / 2;
    } else {
      titleCentre = 0;
      t = 0;
    }
    tallest = std::max(tallest, static_cast<int>(std::ceil(closedHeight)));
  }
  const double rowHeight = tallest;
  const double bodyTop = bodyCell ? (rowHeight - closedHeight) / 2 : 0;
  // Second pass: centred on the closed row, sliding towards the title line by t.
  int x = 0;
  double bottom = rowHeight;
  for (const Placed& p : placed) {
    const double h = p.size.height();
    double y = 0;
    if (p.widget == bodyCell) {
      y = bodyTop;
    } else {
      y = (rowHeight - h) / 2;
      if (t > 0) {
        const double lh = std::min(h, p.lineHeight.value_or(h));
        const double aligned = std::max(titleCentre + bodyTop - lh / 2, 0.0);
        if (std::abs(aligned - y) > kStill) y += (aligned - y) * t;
      }
    }
    p.widget->setGeometry(x, static_cast<int>(std::lround(y)), p.size.width(), p.size.height());
    bottom = std::max(bottom, y + h);
    x += p.size.width() + _spacing;
  }
  const int total = static_cast<int>(std::ceil(bottom));
  _laying = false;
  if (total != _laidOutHeight) {
    _laidOutHeight = total;
    updateGeometry();
  }
}

// ---- Tap slop

namespace {

// Every press inside a slop host is first offered to the host's slops; the
// rest of the gesture follows the press to where it went.
class SlopPressFilter final : public QObject {
 public:
  static SlopPressFilter& instance() {
    static auto* filter = [] {
      auto* made = new SlopPressFilter(qApp);
      qApp->installEventFilter(made);
      return made;
    }();
    return *filter;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (_forwarding || !watched->isWidgetType()) return false;
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease)
      return false;
    auto* widget = static_cast<QWidget*>(watched);
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
      _target = nullptr;
      ZenTapSlopHost* host = nullptr;
      for (QWidget* up = widget; up && !host; up = up->isWindow() ? nullptr : up->parentWidget())
        host = qobject_cast<ZenTapSlopHost*>(up);
      if (!host || host->slops().empty()) return false;
      const auto claim = host->claim(host->mapFromGlobal(mouse->globalPosition()));
      if (!claim) return false;
      QWidget* slop = claim->slop;
      QWidget* target = slop->childAt(claim->at.toPoint());
      if (!target) target = claim->slop->child() ? claim->slop->child() : slop;
      if (target == widget || target->isAncestorOf(widget)) return false;
      _target = target;
      _receiver = widget;
      const QPointF local = target->mapFrom(slop, claim->at);
      _shift = local - target->mapFromGlobal(mouse->globalPosition());
      forward(type, target, local, *mouse);
      return true;
    }
    if (!_target || widget != _receiver) return false;
    QWidget* target = _target;
    if (type == QEvent::MouseButtonRelease && mouse->buttons() == Qt::NoButton) _target = nullptr;
    forward(type, target, target->mapFromGlobal(mouse->globalPosition()) + _shift, *mouse);
    return true;
  }

 private:
  using QObject::QObject;
  void forward(QEvent::Type type, QWidget* target, QPointF local, const QMouseEvent& source) {
    QMouseEvent copy(type, local, target->mapToGlobal(local), source.button(), source.buttons(),
                     source.modifiers(), source.pointingDevice());
    _forwarding = true;
    QApplication::sendEvent(target, &copy);
    _forwarding = false;
  }

  QPointer<QWidget> _target;
  QPointer<QWidget> _receiver;
  QPointF _shift;
  bool _forwarding = false;
};

bool zeroSlop(const QMarginsF& slop) {
  return slop.left() == 0 && slop.top() == 0 && slop.right() == 0 && slop.bottom() == 0;
}

}  // namespace

ZenTapSlopHost::ZenTapSlopHost(QWidget* child, QWidget* parent) : QWidget(parent), _child(child) {
  SlopPressFilter::instance();
  if (!_child) return;
  _child->setParent(this);
  // Slops built inside the child before it came here.
  for (ZenTapSlop* slop : _child->findChildren<ZenTapSlop*>()) slop->attach();
  if (auto* slop = qobject_cast<ZenTapSlop*>(_child.data())) slop->attach();
}

// The child goes first, while the list its slops leave still exists.
ZenTapSlopHost::~ZenTapSlopHost() { delete _child.data(); }

void ZenTapSlopHost::add(ZenTapSlop* slop) {
  if (std::find(_slops.begin(), _slops.end(), slop) == _slops.end()) _slops.emplace_back(slop);
}

void ZenTapSlopHost::remove(ZenTapSlop* slop) {
  std::erase_if(_slops, [slop](const QPointer<ZenTapSlop>& item) { return !item || item == slop; });
}

std::optional<ZenTapSlopHost::Claim> ZenTapSlopHost::claim(QPointF at) const {
  if (at.x() < 0 || at.y() < 0 || at.x() >= width() || at.y() >= height()) return std::nullopt;
  // The first registered slop that holds the press wins.
  for (const QPointer<ZenTapSlop>& slop : _slops) {
    if (!slop || !slop->isVisibleTo(this) || slop->width() <= 0 || slop->height() <= 0) continue;
    const QMarginsF m = slop->slop();
    if (zeroSlop(m)) continue;
    const QPointF origin = slop->mapTo(this, QPointF(0, 0));
    QRectF box(origin.x() - m.left(), origin.y() - m.top(), slop->width() + m.left() + m.right(),
               slop->height() + m.top() + m.bottom());
    // Kept inside the host vertically, never sideways.
    if (box.top() < 0)
      box.translate(0, -box.top());
    else if (box.bottom() > height())
      box.translate(0, height() - box.bottom());
    if (at.x() < box.left() || at.x() >= box.right() || at.y() < box.top() || at.y() >= box.bottom()) continue;
    const QPointF local = at - origin;
    const QPointF clamped(std::clamp(local.x(), 0.0, slop->width() - 0.01),
                          std::clamp(local.y(), 0.0, slop->height() - 0.01));
    return Claim{slop.data(), clamped};
  }
  return std::nullopt;
}

QSize ZenTapSlopHost::sizeHint() const { return _child ? natural(_child) : QSize(0, 0); }

QSize ZenTapSlopHost::minimumSizeHint() const { return _child ? _child->minimumSizeHint() : QSize(0, 0); }

bool ZenTapSlopHost::hasHeightForWidth() const { return _child && _child->hasHeightForWidth(); }

int ZenTapSlopHost::heightForWidth(int width) const { return _child ? heightAt(_child, width) : 0; }

void ZenTapSlopHost::resizeEvent(QResizeEvent*) { fill(this, _child); }

bool ZenTapSlopHost::event(QEvent* event) {
  // Without a layout of its own the child's new size reaches no one else:
  // the layout around the host measures it again.
  if (event->type() == QEvent::LayoutRequest && _child) {
    const int now = heightAt(_child, width());
    if (now != height()) updateGeometry();
  }
  return QWidget::event(event);
}

ZenTapSlop::ZenTapSlop(QMarginsF slop, QWidget* child, QWidget* parent)
    : QWidget(parent), _slop(slop), _child(child) {
  if (_child) _child->setParent(this);
  attach();
}

ZenTapSlop::~ZenTapSlop() {
  if (_host) _host->remove(this);
}

void ZenTapSlop::attach() {
  ZenTapSlopHost* found = nullptr;
  for (QWidget* up = parentWidget(); up && !found; up = up->parentWidget())
    found = qobject_cast<ZenTapSlopHost*>(up);
  if (found == _host) return;
  if (_host) _host->remove(this);
  _host = found;
  if (_host) _host->add(this);
}

QSize ZenTapSlop::sizeHint() const { return _child ? natural(_child) : QSize(0, 0); }

QSize ZenTapSlop::minimumSizeHint() const { return _child ? _child->minimumSizeHint() : QSize(0, 0); }

bool ZenTapSlop::event(QEvent* event) {
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) attach();
  return QWidget::event(event);
}

void ZenTapSlop::resizeEvent(QResizeEvent*) { fill(this, _child); }

}  // namespace dravel
