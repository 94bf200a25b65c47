#include "app/ui/foundation/dv_tokens.h"

#include <QResizeEvent>
#include <cmath>

#include "app/ui/foundation/dv_environment.h"

namespace dravel {

namespace {

constexpr int kSmCompact = 28, kSmRegular = 34;
constexpr int kMdCompact = 32, kMdRegular = 40;
constexpr int kLgCompact = 38, kLgRegular = 46;
constexpr int kRowCompact = 32, kRowRegular = 44;

constexpr int kPageWide = 640;
constexpr int kPageSideWide = 24, kPageTopWide = 28, kPageBottomWide = 32;
constexpr int kPageSideNarrow = 16, kPageTopNarrow = 24, kPageBottomNarrow = 24;

int pick(const QWidget* w, int compactValue, int regularValue) {
  return DvTokens::compact(w) ? compactValue : regularValue;
}

template <typename F>
int nearestInset(const QWidget* widget, F get) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (auto* inset = qobject_cast<const DvTopInset*>(w)) return get(*inset);
  }
  return 0;
}

}  // namespace

bool DvTokens::compact(const DvEnvironment& env) {
  return env.desktop() && env.logicalWidth() >= kCompactMinWidth;
}
bool DvTokens::compact(const QWidget* widget) { return compact(DvEnvironment::of(widget)); }

int DvTokens::hSm(const QWidget* w) { return pick(w, kSmCompact, kSmRegular); }
int DvTokens::hMd(const QWidget* w) { return pick(w, kMdCompact, kMdRegular); }
int DvTokens::hLg(const QWidget* w) { return pick(w, kLgCompact, kLgRegular); }
int DvTokens::hRow(const QWidget* w) { return pick(w, kRowCompact, kRowRegular); }

double DvTokens::px(const QWidget* widget, double logical) { return DvEnvironment::of(widget).px(logical); }
int DvTokens::ipx(const QWidget* widget, double logical) {
  return static_cast<int>(std::lround(px(widget, logical)));
}

DvTopInset::DvTopInset(QWidget* parent) : QWidget(parent) {}

void DvTopInset::setInsets(int top, int bottom) {
  if (top == _top && bottom == _bottom) return;
  _top = top;
  _bottom = bottom;
  emit insetsChanged();
}

void DvTopInset::setChild(QWidget* child) {
  child->setParent(this);
  child->setGeometry(rect());
  child->show();
  // Keeps the child filling the inset as it is resized.
  struct Filler final : QObject {
    QWidget* child;
    Filler(QWidget* owner, QWidget* c) : QObject(owner), child(c) { owner->installEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Resize && child->parentWidget() == o) {
        child->setGeometry(static_cast<QWidget*>(o)->rect());
      }
      return false;
    }
  };
  new Filler(this, child);
}

int DvTopInset::of(const QWidget* widget) {
  return nearestInset(widget, [](const DvTopInset& i) { return i.top(); });
}

int DvTopInset::bottomOf(const QWidget* widget) {
  return nearestInset(widget, [](const DvTopInset& i) { return i.bottom(); });
}

DvPageBody::DvPageBody(QWidget* child, int maxWidth, QWidget* parent)
    : QWidget(parent), _child(child), _maxWidth(maxWidth) {
  child->setParent(this);
  dvFollowEnvironment(this);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void DvPageBody::setMaxWidth(int maxWidth) {
  // Views set it on every sync: the same width lays nothing out again.
  if (maxWidth == _maxWidth) return;
  _maxWidth = maxWidth;
  updateGeometry();
  _child->setGeometry(childRect(width()));
}

void DvPageBody::setInsets(std::optional<int> top, std::optional<int> bottom) {
  if (top == _topInset && bottom == _bottomInset) return;
  _topInset = top;
  _bottomInset = bottom;
  updateGeometry();
  _child->setGeometry(childRect(width()));
}

QMargins DvPageBody::padding(const QWidget* widget, std::optional<int> topInset,
                             std::optional<int> bottomInset) {
  const int top = topInset.value_or(DvTopInset::of(widget));
  const int bottom = bottomInset.value_or(DvTopInset::bottomOf(widget));
  if (DvEnvironment::of(widget).logicalWidth() >= kPageWide) {
    return {kPageSideWide, top + kPageTopWide, kPageSideWide, bottom + kPageBottomWide};
  }
  return {kPageSideNarrow, top + kPageTopNarrow, kPageSideNarrow, bottom + kPageBottomNarrow};
}

QRect DvPageBody::childRect(int width) const {
  const QMargins m = padding(this, _topInset, _bottomInset);
  const double s = DvEnvironment::of(this).scale();
  const int left = static_cast<int>(m.left() * s), right = static_cast<int>(m.right() * s);
  const int inner = std::max(0, std::min(width - left - right, static_cast<int>(_maxWidth * s)));
  const int x = left + std::max(0, (width - left - right - inner) / 2);
  const int h = _child->hasHeightForWidth() ? _child->heightForWidth(inner) : _child->sizeHint().height();
  return {x, static_cast<int>(m.top() * s), inner, std::max(h, 0)};
}

QSize DvPageBody::sizeHint() const {
  const QMargins m = padding(this, _topInset, _bottomInset);
  const double s = DvEnvironment::of(this).scale();
  const QSize c = _child->sizeHint();
  return {static_cast<int>((m.left() + m.right()) * s) + std::min(c.width(), static_cast<int>(_maxWidth * s)),
          static_cast<int>((m.top() + m.bottom()) * s) + c.height()};
}

QSize DvPageBody::minimumSizeHint() const { return {0, heightForWidth(width())}; }

int DvPageBody::heightForWidth(int width) const {
  const QMargins m = padding(this, _topInset, _bottomInset);
  const double s = DvEnvironment::of(this).scale();
  return childRect(width).height() + static_cast<int>((m.top() + m.bottom()) * s);
}

void DvPageBody::resizeEvent(QResizeEvent* event) { _child->setGeometry(childRect(event->size().width())); }

bool DvPageBody::event(QEvent* event) {
  if (event->type() == QEvent::LayoutRequest) {
    _child->setGeometry(childRect(width()));
    updateGeometry();
  }
  return QWidget::event(event);
}

}  // namespace dravel
