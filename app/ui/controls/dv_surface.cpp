#include "app/ui/controls/dv_surface.h"

#include <QBoxLayout>
#include <QPainter>
#include <cmath>

#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {

constexpr int kExpansionPadX = 14, kExpansionPadY = 10, kChevron = 16;
constexpr int kHeaderIcon = 20, kHeaderNarrow = 640;

int scaled(const QWidget* w, double logical) { return DvTokens::ipx(w, logical); }

}  // namespace

// ---- DvSurface

DvSurface::DvSurface(QWidget* child, int padding, QWidget* parent)
    : QWidget(parent), _layout(new QVBoxLayout(this)), _padding(padding) {
  _layout->setSpacing(0);
  dvFollowEnvironment(this, [this] { applyPadding(); });
  if (child) setChild(child);
}

void DvSurface::setChild(QWidget* child) {
  if (_child) _child->deleteLater();
  _child = child;
  if (child) _layout->addWidget(child);
}

void DvSurface::setPadding(int padding) {
  _padding = padding;
  applyPadding();
}

void DvSurface::applyPadding() {
  const int m = scaled(this, _padding);
  _layout->setContentsMargins(m, m, m, m);
}

void DvSurface::setBordered(bool bordered) {
  _bordered = bordered;
  update();
}

void DvSurface::setAlt(bool alt) {
  _alt = alt;
  update();
}

void DvSurface::paintEvent(QPaintEvent*) {
  const auto& p = DravelPalette::of(this);
  QPainter painter(this);
  dvFillRounded(painter, QRectF(rect()), DvTokens::px(this, DvTokens::rLg), _alt ? p.surfaceAlt : p.surface,
                _bordered ? p.border : QColor());
}

// ---- DvColorDot

DvColorDot::DvColorDot(const QColor& color, double size, QWidget* parent)
    : QWidget(parent), _color(color), _size(size) {
  dvFollowEnvironment(this);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void DvColorDot::setColor(const QColor& color) {
  _color = color;
  update();
}

void DvColorDot::setDotSize(double size) {
  _size = size;
  updateGeometry();
  update();
}

QSize DvColorDot::sizeHint() const {
  const int side = static_cast<int>(std::ceil(DvTokens::px(this, _size)));
  return {side, side};
}

void DvColorDot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(_color);
  const double side = std::min({DvTokens::px(this, _size), double(width()), double(height())});
  painter.drawEllipse(QRectF((width() - side) / 2, (height() - side) / 2, side, side));
}

// ---- DvExpansion

namespace {

class ExpansionHeader final : public DvPressable {
 public:
  ExpansionHeader(DvExpansion* owner, QWidget* parent) : DvPressable(parent), owner(owner) {}
  DvExpansion* owner;
  std::function<void(QPainter&, const DvPressState&)> paint;

  [[nodiscard]] QSize sizeHint() const override {
    return {200, DvTokens::ipx(this, std::max(DvTokens::hRow(this), 44))};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (paint) paint(painter, state());
  }
};

}  // namespace

DvExpansion::DvExpansion(const QString& title, QWidget* body, QWidget* parent)
    : QWidget(parent), _body(body), _layout(new QVBoxLayout(this)), _title(title), _turn(0) {
  _layout->setSpacing(0);
  auto* header = new ExpansionHeader(this, this);
  _header = header;
  header->setSemanticLabel(title);
  header->setOnTap([this] { setExpanded(!_expanded); });
  header->paint = [this, header](QPainter& painter, const DvPressState& st) {
    const auto& p = DravelPalette::of(header);
    const double s = DvEnvironment::of(header).scale();
    const QRectF r = QRectF(header->rect());
    const double radius = DvTokens::rLg * s;
    if (header->hoverAmount() > 0) {
      dvFillRounded(painter, r.adjusted(1, 1, -1, -1), radius - 1,
                    dvWithAlpha(p.surfaceHover, header->hoverAmount()));
    }
    const double padX = kExpansionPadX * s;
    const double chevron = kChevron * s;
    double right = r.width() - padX - chevron;
    painter.save();
    painter.translate(right + chevron / 2, r.height() / 2);
    painter.rotate(180 * _turn.value());
    dvPaintIcon(painter, QRectF(-chevron / 2, -chevron / 2, chevron, chevron), DvIconRef("chevron-down"),
                chevron, p.textMuted);
    painter.restore();
    right -= DvTokens::gapMd * s;
    if (!_trailing.isEmpty()) {
      const auto style = DvText::small(p.textMuted);
      const double w = std::min(dvTextWidth(header, _trailing, style) + 1, right / 2);
      dvDrawText(painter, header, QRectF(right - w, 0, w, r.height()), _trailing, style,
                 Qt::AlignRight | Qt::AlignVCenter);
      right -= w + DvTokens::gapMd * s;
    }
    const auto titleStyle = DvText::label(p.text, 600);
    const auto subStyle = DvText::caption(p.textMuted);
    if (_subtitle.isEmpty()) {
      dvDrawText(painter, header, QRectF(padX, 0, right - padX, r.height()), _title, titleStyle);
    } else {
      const double h1 = titleStyle.lineHeightPx(s), h2 = subStyle.lineHeightPx(s);
      const double top = (r.height() - h1 - h2) / 2;
      dvDrawText(painter, header, QRectF(padX, top, right - padX, h1), _title, titleStyle);
      dvDrawText(painter, header, QRectF(padX, top + h1, right - padX, h2), _subtitle, subStyle);
    }
    dvPaintFocusRing(painter, header, r, radius, st.focused);
  };
  connect(&_turn, &DvAnimation::valueChanged, header, [header] { header->update(); });
  _layout->addWidget(header);
  _holder = new QWidget(this);
  auto* holderLayout = new QVBoxLayout(_holder);
  holderLayout->setSpacing(0);
  if (body) holderLayout->addWidget(body);
  _layout->addWidget(_holder);
  _holder->setVisible(false);
  dvFollowEnvironment(this, [this] { applyMetrics(); });
}

void DvExpansion::applyMetrics() {
  const int m = _bordered ? 1 : 0;
  _layout->setContentsMargins(m, m, m, m);
  const int padX = scaled(this, kExpansionPadX), padY = scaled(this, kExpansionPadY);
  _holder->layout()->setContentsMargins(padX, 0, padX, padY);
}

void DvExpansion::setTitle(const QString& title) {
  _title = title;
  _header->setSemanticLabel(title);
  _header->update();
}

void DvExpansion::setSubtitle(const QString& subtitle) {
  _subtitle = subtitle;
  _header->update();
}

void DvExpansion::setTrailingText(const QString& trailing) {
  _trailing = trailing;
  _header->update();
}

void DvExpansion::setBordered(bool bordered) {
  _bordered = bordered;
  applyMetrics();
  update();
}

void DvExpansion::setExpanded(bool expanded) {
  if (expanded == _expanded) return;
  _expanded = expanded;
  _turn.animateTo(expanded ? 1 : 0, DvMotion::visible(this));
  _holder->setVisible(expanded);
  emit expandedChanged(expanded);
  update();
}

void DvExpansion::paintEvent(QPaintEvent*) {
  if (!_bordered) return;
  const auto& p = DravelPalette::of(this);
  QPainter painter(this);
  dvFillRounded(painter, QRectF(rect()), DvTokens::px(this, DvTokens::rLg), p.surface, p.border);
}

// ---- DvPageHeader

DvPageHeader::DvPageHeader(const QString& title, QWidget* parent)
    : QWidget(parent),
      _outer(new QVBoxLayout(this)),
      _top(new QBoxLayout(QBoxLayout::LeftToRight)),
      _actions(new QWidget(this)),
      _actionsLayout(new QHBoxLayout(_actions)),
      _eyebrow(new DvLabel({}, DvTextRole::overline, DvColorRole::accent, this)),
      _icon(new DravelIcon({}, kHeaderIcon, QColor(), this)),
      _title(new DvLabel(title, DvTextRole::heading, DvColorRole::text, this)),
      _subtitle(new DvLabel({}, DvTextRole::body, DvColorRole::textMuted, this)) {
  _outer->setContentsMargins(0, 0, 0, 0);
  _actionsLayout->setContentsMargins(0, 0, 0, 0);
  auto* text = new QVBoxLayout;
  text->setContentsMargins(0, 0, 0, 0);
  text->addWidget(_eyebrow);
  auto* titleRow = new QHBoxLayout;
  titleRow->setContentsMargins(0, 0, 0, 0);
  titleRow->addWidget(_icon, 0, Qt::AlignVCenter);
  titleRow->addWidget(_title, 1);
  text->addLayout(titleRow);
  _subtitle->setMaxLines(0);
  text->addWidget(_subtitle);
  _top->setContentsMargins(0, 0, 0, 0);
  _top->addLayout(text, 1);
  _top->addWidget(_actions, 0, Qt::AlignTop);
  _outer->addLayout(_top);
  _eyebrow->hide();
  _icon->hide();
  _subtitle->hide();
  _actions->hide();
  _icon->setColor(QColor());
  dvFollowEnvironment(this, [this] { applyMetrics(); });
  dvFollowWidth(this, [this] { applyMetrics(); });
}

void DvPageHeader::applyMetrics() {
  const int gap = scaled(this, DvTokens::gapMd);
  _outer->setSpacing(scaled(this, DvTokens::gapLg));
  _top->setSpacing(scaled(this, DvTokens::gapLg));
  _actionsLayout->setSpacing(gap);
  _icon->setColor(DravelPalette::of(this).accent);
  // Narrow windows put the actions under the title.
  const bool narrow = DvEnvironment::of(this).logicalWidth() < kHeaderNarrow;
  _top->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  _top->setAlignment(_actions, narrow ? (Qt::AlignLeft | Qt::AlignTop) : (Qt::AlignRight | Qt::AlignTop));
}

void DvPageHeader::setTitle(const QString& title) { _title->setText(title); }

void DvPageHeader::setIcon(const DvIconRef& icon) {
  _icon->setName(icon.name);
  _icon->setVisible(!icon.name.isEmpty());
}

void DvPageHeader::setEyebrow(const QString& eyebrow) {
  _eyebrow->setText(eyebrow.toUpper());
  _eyebrow->setVisible(!eyebrow.isEmpty());
}

void DvPageHeader::setSubtitle(const QString& subtitle) {
  _subtitle->setText(subtitle);
  _subtitle->setVisible(!subtitle.isEmpty());
}

void DvPageHeader::setActions(std::vector<QWidget*> actions) {
  while (QLayoutItem* item = _actionsLayout->takeAt(0)) {
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  for (QWidget* a : actions) _actionsLayout->addWidget(a);
  _actions->setVisible(!actions.empty());
}

void DvPageHeader::setBottom(QWidget* bottom) {
  if (_bottom) _bottom->deleteLater();
  _bottom = bottom;
  if (bottom) _outer->addWidget(bottom);
}

}  // namespace dravel
