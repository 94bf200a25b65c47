#include "app/ui/overlays/dv_sheet.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {
constexpr double kHandleW = 36;
constexpr double kHandleH = 4;
constexpr double kHandleTop = 8;
constexpr double kBottomTop = 20;  // room for the handle
constexpr double kPad = 16;
}  // namespace

DvSheet::DvSheet(DvSheetEdge edge, QWidget* child, QWidget* parent)
    : QWidget(parent),
      _edge(edge),
      _child(child),
      _width(edge == DvSheetEdge::bottom ? kMaxBottomWidth : kDefaultDrawerWidth) {
  auto* column = new QVBoxLayout(this);
  const int pad = DvTokens::ipx(this, kPad);
  column->setContentsMargins(pad, edge == DvSheetEdge::bottom ? DvTokens::ipx(this, kBottomTop) : pad, pad,
                             pad);
  if (child) {
    // A child that grows fills the sheet; any other sits at its top.
    const bool grows = child->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag;
    column->addWidget(child, grows ? 1 : 0, grows ? Qt::Alignment() : Qt::AlignTop);
  }
  dvFollowEnvironment(this);
}

void DvSheet::setSheetWidth(int width) {
  _width = width;
  updateGeometry();
}

QSize DvSheet::sizeHint() const {
  const int w = DvTokens::ipx(this, _width);
  return QSize(w, heightForWidth(w));
}

int DvSheet::heightForWidth(int width) const { return dvLayoutHeightForWidth(layout(), width); }

void DvSheet::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const DravelPalette& pal = DravelPalette::of(this);
  const double r = DvTokens::px(this, DvTokens::rXl);
  QPainterPath path;
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  if (_edge == DvSheetEdge::bottom) {
    // Rounded at the top only: the bottom runs off the window's edge.
    path.addRoundedRect(box.adjusted(0, 0, 0, r), r, r);
  } else {
    path.addRoundedRect(box.adjusted(0, 0, r, 0), r, r);
  }
  p.setPen(QPen(pal.border, 1));
  p.setBrush(pal.surface);
  p.drawPath(path);
  if (_edge == DvSheetEdge::bottom) {
    const double w = DvTokens::px(this, kHandleW);
    const double h = DvTokens::px(this, kHandleH);
    p.setPen(Qt::NoPen);
    p.setBrush(pal.borderStrong());
    p.drawRoundedRect(QRectF((width() - w) / 2, DvTokens::px(this, kHandleTop), w, h), h / 2, h / 2);
  }
}

DvKeyboardSheetFrame::DvKeyboardSheetFrame(QWidget* child, QWidget* parent) : QWidget(parent), _child(child) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  if (child) column->addWidget(child, 1);
  connect(QGuiApplication::inputMethod(), &QInputMethod::keyboardRectangleChanged, this, [this] {
    layout()->setContentsMargins(0, 0, 0, keyboardInset());
    refit();
  });
}

void DvKeyboardSheetFrame::refit() {
  setFixedHeight(heightForWidth(width()));
  updateGeometry();
}

void DvKeyboardSheetFrame::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (window() != _watched) {
    if (_watched) _watched->removeEventFilter(this);
    _watched = window();
    if (_watched && _watched != this) _watched->installEventFilter(this);
  }
  refit();
}

bool DvKeyboardSheetFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _watched && event->type() == QEvent::Resize) refit();
  return QWidget::eventFilter(watched, event);
}

int DvKeyboardSheetFrame::frameHeight(int windowHeight, int keyboardInset, int topSafeInset) {
  const int share = static_cast<int>(std::floor(kHeightShare * windowHeight));
  return std::max(0, std::min(share, windowHeight - keyboardInset - topSafeInset - kTopGap));
}

int DvKeyboardSheetFrame::keyboardInset() const {
  if (!QGuiApplication::inputMethod()->isVisible()) return 0;
  return static_cast<int>(std::ceil(QGuiApplication::inputMethod()->keyboardRectangle().height()));
}

QSize DvKeyboardSheetFrame::sizeHint() const {
  const QWidget* w = window();
  return QSize(_child ? _child->sizeHint().width() : 0, heightForWidth(w ? w->width() : 0));
}

int DvKeyboardSheetFrame::heightForWidth(int) const {
  const QWidget* w = window();
  // Desktop windows have no top safe area.
  return frameHeight(w ? w->height() : 0, keyboardInset(), 0);
}

bool dvUsesBottomSheet(const QWidget* context, int minWidth) {
  return DvEnvironment::of(context).logicalWidth() < minWidth;
}

}  // namespace dravel
