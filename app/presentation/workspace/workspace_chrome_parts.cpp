#include "app/presentation/workspace/workspace_chrome_parts.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "app/presentation/brand_mark.h"
#include "app/presentation/features/blockers/blockers_screen.h"
#include "app/presentation/workspace/zen_chrome.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_tooltip.h"

namespace dravel {

namespace {

// Content on the inverted pill in light themes: an off-white that reads on the dark fill.
const QColor kInvertedContentLight(0xFA, 0xFA, 0xF7);

constexpr double kGlassFill = 0.88;
constexpr double kGlassBorder = 0.8;
// The frames' drop shadow: soft rings under the frame, darker on dark themes.
constexpr double kShadowAlphaDark = 0.30;
constexpr double kShadowAlphaLight = 0.07;
constexpr int kShadowRings = 6;
constexpr double kShadowOffsetY = 2;

constexpr double kLinkHeight = 36;
constexpr double kLinkRadius = 8;
constexpr double kLinkPadLabel = 12;
constexpr double kLinkPadIcon = 10;
constexpr double kLinkIcon = 15;
constexpr double kLinkGap = 6;

constexpr double kSyncStroke = 1.6;

constexpr double kSlotRadius = 25;
constexpr double kSlotIcon = 22;
constexpr double kSlotIconGrowth = 0.08;
constexpr double kSlotGap = 2;
constexpr double kSlotLabelSize = 10.5;
constexpr double kSlotLabelPad = 0;
constexpr double kSlotLabelLineHeight = 1.2;
constexpr int kSlotWeightCurrent = 600;
constexpr int kSlotWeight = 500;

constexpr double kFieldRadius = 8;
constexpr double kFieldPadX = 10;
constexpr double kFieldIcon = 15;
constexpr double kFieldGap = 8;
constexpr double kCapRadius = 4;
constexpr double kCapPadX = 5;
constexpr double kCapPadY = 1;

constexpr double kRoundFill = 0.96;
constexpr double kRoundBorder = 0.8;
constexpr double kRoundIcon = 22;

constexpr int kAvatarWeight = 600;
constexpr double kAvatarHoverAlpha = 0.12;

const QString kSearchIcon = QStringLiteral("search");
const QString kSearchLabel = QStringLiteral("Buscar");
const QString kNoNameLetter = QStringLiteral("T");

double scaleOf(const QWidget* w) { return DvEnvironment::of(w).scale(); }

int px(const QWidget* w, double logical) { return DvTokens::ipx(w, logical); }

// A painted image of `size` for `widget`'s pixel ratio, cleared.
QPixmap blankImage(const QWidget* widget, QSize size) {
  const double dpr = widget->devicePixelRatioF();
  QPixmap image(size * dpr);
  image.setDevicePixelRatio(dpr);
  image.fill(Qt::transparent);
  return image;
}

QString imageKey(const QWidget* widget, QSize size, const QColor& color) {
  return QStringLiteral("%1x%2@%3:%4")
      .arg(size.width())
      .arg(size.height())
      .arg(widget->devicePixelRatioF())
      .arg(color.rgba(), 0, 16);
}

}  // namespace

const std::vector<ChromeViewEntry>& chromeViewEntries() {
  static const std::vector<ChromeViewEntry> entries = {
      {QStringLiteral("Canvas"), 0, DvIconRef("layout-dashboard")},
      {QStringLiteral("Calendario"), 3, DvIconRef("calendar")},
      {QStringLiteral("Flujo"), 1, DvIconRef("workflow")},
      {QStringLiteral("Bloqueos"), 4, DvIconRef(kBlockersGlyph)},
      {QStringLiteral("Docs"), 5, DvIconRef("file-text")},
      {QStringLiteral("Tarjetas"), 6, DvIconRef("layers")},
  };
  return entries;
}

QString chromeSearchShortcut() {
#ifdef Q_OS_MACOS
  return QStringLiteral("⌘O");
#else
  return QStringLiteral("Ctrl O");
#endif
}

// ---- ChromeScrim

ChromeScrim::ChromeScrim(QWidget* owner, std::vector<Stop> stops)
    : QWidget(nullptr), _owner(owner), _stops(std::move(stops)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setObjectName(owner->objectName() + QStringLiteral("-scrim"));
  owner->installEventFilter(this);
  connect(owner, &QObject::destroyed, this, &QObject::deleteLater);
  dvFollowEnvironment(this);
  follow();
}

ChromeScrim::~ChromeScrim() {
  // A frame that outlives its overlay takes the pointer all over again.
  for (QWidget* frame : _frames) {
    if (frame) frame->clearMask();
  }
}

void ChromeScrim::setBandHeight(int height) {
  if (height == _band) return;
  _band = height;
  follow();
}

void ChromeScrim::setShadows(std::vector<Shadow> shadows) {
  if (shadows == _shadows) return;
  _shadows = std::move(shadows);
  update();
}

double ChromeScrim::drawnOpacity() const { return _fade ? _fade->opacity() : 1.0; }

void ChromeScrim::setInputRegion(const QRegion& region) {
  _input = region;
  applyInput();
}

void ChromeScrim::applyInput() {
  if (!_owner || _input.isEmpty()) return;
  _owner->setMask(_input);
  for (QWidget* frame : _frames) {
    if (frame) frame->setMask(_input.translated(_owner->mapTo(frame, QPoint(0, 0))));
  }
}

bool ChromeScrim::eventFilter(QObject* watched, QEvent* event) {
  const bool frame = std::find(_frames.begin(), _frames.end(), watched) != _frames.end();
  if (watched == _owner || frame) {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::ParentChange:
      case QEvent::ZOrderChange:
        follow();
        break;
      case QEvent::ChildAdded:
      case QEvent::ChildRemoved:
        // A fade effect is made as a child of the widget it fades; it is
        // installed right after, so look once the current event is done.
        if (!frame)
          QMetaObject::invokeMethod(
              this, [this] { followFade(); }, Qt::QueuedConnection);
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void ChromeScrim::follow() {
  if (!_owner) return;
  // A frame that only carries the owner (the zen frame) covers the owner's
  // whole box: the scrim stands beside the outermost one, and each takes the
  // owner's input region, so the pointer passes through all of them.
  std::vector<QPointer<QWidget>> frames;
  QWidget* outer = _owner;
  QWidget* host = _owner->parentWidget();
  while (host && qobject_cast<ZenChrome*>(host)) {
    frames.emplace_back(host);
    outer = host;
    host = host->parentWidget();
  }
  for (QWidget* old : _frames) {
    if (old && std::find(frames.begin(), frames.end(), old) == frames.end()) {
      old->removeEventFilter(this);
      old->clearMask();
    }
  }
  for (QWidget* added : frames) {
    if (std::find(_frames.begin(), _frames.end(), added) == _frames.end()) added->installEventFilter(this);
  }
  _frames = std::move(frames);
  if (parentWidget() != host) setParent(host);
  if (!host) {
    hide();
    return;
  }
  setGeometry(QRect(_owner->mapTo(host, QPoint(0, 0)), QSize(_owner->width(), _band)));
  applyInput();
  if (_owner->isVisibleTo(host)) {
    // Kept right under the owner's frame, also after it is raised.
    stackUnder(outer);
    show();
  } else {
    hide();
  }
}

void ChromeScrim::followFade() {
  if (!_owner) return;
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(_owner->graphicsEffect());
  if (effect == _fade) return;
  if (_fade) disconnect(_fade, nullptr, this, nullptr);
  _fade = effect;
  if (_fade) {
    connect(_fade, &QGraphicsOpacityEffect::opacityChanged, this, [this] { update(); });
    connect(_fade, &QObject::destroyed, this, [this] { update(); });
  }
  update();
}

QPixmap ChromeScrim::wash() const {
  const auto& p = DravelPalette::of(this);
  const double s = scaleOf(this);
  QString key = imageKey(this, size(), p.bg) + (p.isDark ? u'd' : u'l');
  for (const Shadow& shadow : _shadows) {
    key += QStringLiteral(";%1,%2,%3,%4")
               .arg(shadow.box.x())
               .arg(shadow.box.y())
               .arg(shadow.box.width())
               .arg(shadow.box.height());
  }
  if (key == _cacheKey && !_cache.isNull()) return _cache;
  QPixmap image = blankImage(this, size());
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient gradient(0, 0, 0, height());
  for (const Stop& stop : _stops) gradient.setColorAt(stop.at, dvWithAlpha(p.bg, stop.alpha));
  painter.fillRect(rect(), gradient);
  const double ringAlpha = (p.isDark ? kShadowAlphaDark : kShadowAlphaLight) / kShadowRings;
  painter.setPen(Qt::NoPen);
  for (const Shadow& shadow : _shadows) {
    // Only around the frame: the glass is see-through and must not darken.
    QPainterPath outside;
    outside.addRect(QRectF(rect()));
    QPainterPath frame;
    frame.addRoundedRect(QRectF(shadow.box), shadow.radius, shadow.radius);
    painter.save();
    painter.setClipPath(outside.subtracted(frame));
    painter.setBrush(QColor::fromRgbF(0, 0, 0, static_cast<float>(ringAlpha)));
    for (int ring = 1; ring <= kShadowRings; ++ring) {
      const double grow = ring * s;
      const QRectF box =
          QRectF(shadow.box).adjusted(-grow, -grow, grow, grow).translated(0, kShadowOffsetY * s);
      painter.drawRoundedRect(box, shadow.radius + grow, shadow.radius + grow);
    }
    painter.restore();
  }
  painter.end();
  _cache = image;
  _cacheKey = key;
  return _cache;
}

void ChromeScrim::paintEvent(QPaintEvent*) {
  const double opacity = drawnOpacity();
  if (opacity <= 0) return;
  QPainter painter(this);
  painter.setOpacity(opacity);
  painter.drawPixmap(0, 0, wash());
}

// ---- ChromeGlass

ChromeGlass::ChromeGlass(double padX, double padY, double radius, QWidget* parent)
    : QWidget(parent), _padX(padX), _padY(padY), _radius(radius) {
  auto* layout = new QHBoxLayout(this);
  layout->setSpacing(0);
  dvFollowEnvironment(this, [this] { applyPadding(); });
  applyPadding();
}

void ChromeGlass::setPadding(double padX, double padY) {
  _padX = padX;
  _padY = padY;
  applyPadding();
}

void ChromeGlass::applyPadding() {
  const int x = px(this, _padX);
  const int y = px(this, _padY);
  layout()->setContentsMargins(x, y, x, y);
}

double ChromeGlass::radiusPx() const { return _radius * scaleOf(this); }

void ChromeGlass::addWidget(QWidget* child) { static_cast<QHBoxLayout*>(layout())->addWidget(child); }

void ChromeGlass::paintEvent(QPaintEvent*) {
  const auto& p = DravelPalette::of(this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  dvFillRounded(painter, QRectF(rect()), radiusPx(), dvWithAlpha(p.surface, kGlassFill),
                dvWithAlpha(p.border, kGlassBorder));
}

// ---- ChromeCurrentFace

ChromeCurrentFace::ChromeCurrentFace(DvPressable* owner) : _owner(owner), _amount(0, owner) {
  QObject::connect(&_amount, &DvAnimation::valueChanged, owner, [owner] { owner->update(); });
}

void ChromeCurrentFace::setCurrent(bool current) {
  if (_set && current == _current) return;
  _current = current;
  if (!_set) {
    _set = true;
    _amount.setValue(current ? 1 : 0);
  } else {
    _amount.animateTo(current ? 1 : 0, DvMotion::visible(_owner, DvMotion::kHover), QEasingCurve::InOutCubic);
  }
  _owner->update();
}

ChromeLook ChromeCurrentFace::look(bool drawsPill) const {
  const auto& p = DravelPalette::of(_owner);
  const double t = _amount.value();
  const double hover = _owner->hoverAmount();
  const QColor hoverFill = hover > 0 ? dvWithAlpha(p.surfaceHover, hover) : QColor();
  ChromeLook look;
  look.content = dvMix(p.textMuted, p.isDark ? p.bg : kInvertedContentLight, t);
  if (drawsPill) {
    if (t > 0 || hover > 0) look.fill = t >= 1 ? p.text : dvMix(hoverFill, p.text, t);
  } else if (hover > 0 && t < 1) {
    look.fill = dvWithAlpha(p.surfaceHover, hover * (1 - t));
  }
  return look;
}

// ---- ChromeTopLink

ChromeTopLink::ChromeTopLink(ChromeViewEntry entry, QWidget* parent)
    : DvPressable(parent), _entry(std::move(entry)), _face(this) {
  setObjectName(QStringLiteral("workspace-top-link-%1").arg(_entry.view));
  setSemanticLabel(_entry.label);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ChromeTopLink::setCurrent(bool current) { _face.setCurrent(current); }

void ChromeTopLink::setLabelShown(bool shown) {
  // Set only when it differs: each set tells the widget and its accessible peer.
  if (const QString tip = shown ? QString() : _entry.label; tip != toolTip()) setToolTip(tip);
  if (shown == _labelShown) return;
  _labelShown = shown;
  updateGeometry();
  update();
}

QSize ChromeTopLink::sizeHint() const {
  const double s = scaleOf(this);
  double w = ((_labelShown ? kLinkPadLabel : kLinkPadIcon) * 2 + kLinkIcon) * s;
  if (_labelShown) w += kLinkGap * s + dvTextWidth(this, _entry.label, DvText::label(Qt::black));
  return {static_cast<int>(std::ceil(w)), px(this, kLinkHeight)};
}

void ChromeTopLink::paintEvent(QPaintEvent*) {
  const double s = scaleOf(this);
  const ChromeLook l = look();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF face(rect());
  const double radius = kLinkRadius * s;
  dvFillRounded(painter, face, radius, l.fill);
  const double pad = (_labelShown ? kLinkPadLabel : kLinkPadIcon) * s;
  const double icon = kLinkIcon * s;
  dvPaintIcon(painter, QRectF(pad, 0, icon, face.height()), _entry.icon, icon, l.content);
  if (_labelShown) {
    const double x = pad + icon + kLinkGap * s;
    dvDrawText(painter, this, QRectF(x, 0, std::max(0.0, face.width() - x - pad + 1), face.height()),
               _entry.label, DvText::label(l.content));
  }
  dvPaintFocusRing(painter, this, face, radius, state().focused);
}

// ---- ChromeSyncIndicator

ChromeSyncIndicator::ChromeSyncIndicator(QWidget* parent)
    : QWidget(parent), _opacity(0), _spin([this] { update(); }, this) {
  setObjectName(QStringLiteral("workspace-sync"));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(&_opacity, &DvAnimation::valueChanged, this, [this] { update(); });
  dvFollowEnvironment(this);
}

void ChromeSyncIndicator::setSync(SyncState state, const QString& label) {
  _label = label;
  setAccessibleName(label);
  if (_set && state == _state) return;
  _state = state;
  const double target = state == SyncState::saved ? 0 : 1;
  if (_set) {
    _opacity.animateTo(target, DvMotion::visible(this, DvMotion::kSmall));
  } else {
    _opacity.setValue(target);
  }
  _set = true;
  refreshTicker();
  update();
}

ChromeSyncIndicator::Look ChromeSyncIndicator::look() const {
  const auto& p = DravelPalette::of(this);
  switch (_state) {
    case SyncState::saved:
      return {};
    case SyncState::syncing:
      return {true, {}, p.textFaint};
    case SyncState::pending:
      return {false, DvIconRef("cloud-upload"), p.textFaint};
    case SyncState::error:
      return {false, DvIconRef("alert-circle"), dvToneColor(DvTone::danger)};
    case SyncState::offline:
      return {false, DvIconRef(char32_t(0xE08D)), p.textFaint};  // cloud-off
  }
  return {};
}

QSize ChromeSyncIndicator::sizeHint() const { return {px(this, kSide), px(this, kSide)}; }

void ChromeSyncIndicator::refreshTicker() { _spin.setRunning(_state == SyncState::syncing && isVisible()); }

void ChromeSyncIndicator::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  refreshTicker();
}

void ChromeSyncIndicator::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  refreshTicker();
}

bool ChromeSyncIndicator::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    if (!_label.isEmpty()) DvTooltip::showFor(this, _label);
    return true;
  }
  if (event->type() == QEvent::Leave) DvTooltip::hideFor(this);
  return QWidget::event(event);
}

void ChromeSyncIndicator::paintEvent(QPaintEvent*) {
  const double opacity = _opacity.value();
  const Look l = look();
  if (opacity <= 0 || (!l.spinner && l.icon.isNull())) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(opacity);
  const QRectF box(rect());
  if (l.spinner) {
    const double stroke = kSyncStroke * scaleOf(this);
    dvPaintSpinner(painter, box.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2), l.color,
                   DvTicker::phase(), stroke);
  } else {
    dvPaintIcon(painter, box, l.icon, box.height(), l.color);
  }
}

// ---- ChromeBrand

ChromeBrand::ChromeBrand(QWidget* parent) : QWidget(parent), _mark(new BrandMark(this)) {
  // Drawn scaled into this box, never shown itself.
  _mark->hide();
  setAccessibleName(_mark->accessibleName());
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  dvFollowEnvironment(this);
}

void ChromeBrand::setBox(double width, double height) {
  if (QSizeF(width, height) == _box) return;
  _box = QSizeF(width, height);
  updateGeometry();
  update();
}

QSize ChromeBrand::sizeHint() const { return {px(this, _box.width()), px(this, _box.height())}; }

void ChromeBrand::paintEvent(QPaintEvent*) {
  const auto& p = DravelPalette::of(this);
  const QString key = imageKey(this, size(), p.accent) + p.name + QString::number(scaleOf(this));
  if (key != _cacheKey || _cache.isNull()) {
    const QSize hint = _mark->sizeHint();
    _mark->resize(hint);
    _cache = blankImage(this, size());
    if (!hint.isEmpty()) {
      const double factor = std::min(width() / double(hint.width()), height() / double(hint.height()));
      QPainter painter(&_cache);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.translate((width() - hint.width() * factor) / 2, (height() - hint.height() * factor) / 2);
      painter.scale(factor, factor);
      _mark->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    _cacheKey = key;
  }
  QPainter painter(this);
  painter.drawPixmap(0, 0, _cache);
}

// ---- ChromeHScroll

ChromeHScroll::ChromeHScroll(QWidget* content, QWidget* parent) : QWidget(parent), _content(content) {
  _content->setParent(this);
  _content->installEventFilter(this);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize ChromeHScroll::sizeHint() const { return _content->sizeHint(); }

QSize ChromeHScroll::minimumSizeHint() const { return {0, _content->sizeHint().height()}; }

void ChromeHScroll::resizeEvent(QResizeEvent*) { place(); }

void ChromeHScroll::place() {
  const int contentWidth = std::max(width(), _content->sizeHint().width());
  _offset = std::clamp(_offset, 0, contentWidth - width());
  _content->setGeometry(-_offset, 0, contentWidth, height());
}

void ChromeHScroll::ensureVisible(const QWidget* child) {
  if (!child || child->parentWidget() != _content) return;
  place();
  const QRect box = child->geometry();
  if (box.left() < _offset) {
    _offset = box.left();
  } else if (box.right() >= _offset + width()) {
    _offset = box.right() + 1 - width();
  }
  place();
}

void ChromeHScroll::wheelEvent(QWheelEvent* event) {
  // The row only moves sideways, so an upright wheel moves it too.
  const QPoint pixels = event->pixelDelta();
  const QPoint angle = event->angleDelta();
  int delta = !pixels.isNull() ? (pixels.x() != 0 ? pixels.x() : pixels.y())
                               : (angle.x() != 0 ? angle.x() : angle.y()) / 2;
  const int before = _offset;
  _offset -= delta;
  place();
  if (_offset != before) {
    event->accept();
  } else {
    event->ignore();
  }
}

bool ChromeHScroll::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _content && event->type() == QEvent::LayoutRequest) {
    updateGeometry();
    place();
  }
  return QWidget::eventFilter(watched, event);
}

// ---- ChromeNavSlot

ChromeNavSlot::ChromeNavSlot(ChromeViewEntry entry, QWidget* parent)
    : DvPressable(parent), _entry(std::move(entry)), _face(this) {
  setSemanticLabel(_entry.label);
}

void ChromeNavSlot::setEntry(ChromeViewEntry entry) {
  if (entry.label == _entry.label && entry.icon == _entry.icon && entry.view == _entry.view) return;
  _entry = std::move(entry);
  setSemanticLabel(_entry.label);
  update();
}

void ChromeNavSlot::setCurrent(bool current) { _face.setCurrent(current); }

void ChromeNavSlot::paintEvent(QPaintEvent*) {
  const double s = scaleOf(this);
  const ChromeLook l = look();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF face(rect());
  const double radius = kSlotRadius * s;
  if (!isEnabled()) painter.setOpacity(DvTokens::disabledOpacity);
  dvFillRounded(painter, face, radius, l.fill);
  DvTextStyle label =
      DvText::make(l.content, _face.current() ? kSlotWeightCurrent : kSlotWeight, kSlotLabelSize);
  label.lineHeight = kSlotLabelLineHeight;
  const double lineHeight = label.lineHeightPx(s * DvEnvironment::of(this).textScale());
  const double icon = kSlotIcon * s;
  const double top = (face.height() - icon - kSlotGap * s - lineHeight) / 2;
  const double grown = icon * (1 + kSlotIconGrowth * _face.amount());
  const QRectF iconBox(face.center().x() - icon / 2, top, icon, icon);
  dvPaintIcon(painter, iconBox, _entry.icon, grown, l.content);
  const double pad = kSlotLabelPad * s;
  dvDrawText(painter, this, QRectF(pad, top + icon + kSlotGap * s, face.width() - 2 * pad, lineHeight),
             _entry.label, label, Qt::AlignHCenter | Qt::AlignVCenter);
  painter.setOpacity(1);
  dvPaintFocusRing(painter, this, face, radius, state().focused);
}

// ---- ChromeNavIndicator

ChromeNavIndicator::ChromeNavIndicator(QWidget* parent)
    : QWidget(parent), _position(0), _opacity(0) {
  setObjectName(QStringLiteral("workspace-nav-indicator"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  const auto moved = [this] {
    setVisible(_opacity.value() > 0);
    if (_onMove) _onMove();
    update();
  };
  connect(&_position, &DvAnimation::valueChanged, this, moved);
  connect(&_opacity, &DvAnimation::valueChanged, this, moved);
  dvFollowEnvironment(this);
  hide();
}

void ChromeNavIndicator::setIndex(int index) {
  if (_set && index == _index) return;
  const bool first = !_set;
  _set = true;
  _index = index;
  if (index < 0) {
    _opacity.animateTo(0, first ? 0 : DvMotion::visible(parentWidget(), DvMotion::kHover));
    return;
  }
  // From nowhere it appears in place; between slots it slides.
  if (first || _opacity.value() == 0) {
    _position.setValue(index);
  } else {
    _position.animateTo(index, DvMotion::visible(parentWidget()), QEasingCurve::InOutCubic);
  }
  _opacity.animateTo(1, first ? 0 : DvMotion::visible(parentWidget(), DvMotion::kHover));
}

void ChromeNavIndicator::paintEvent(QPaintEvent*) {
  const auto& p = DravelPalette::of(this);
  const QString key = imageKey(this, size(), p.text);
  if (key != _cacheKey || _cache.isNull()) {
    _cache = blankImage(this, size());
    QPainter painter(&_cache);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = kRadius * scaleOf(this);
    dvFillRounded(painter, QRectF(rect()), radius, p.text);
    _cacheKey = key;
  }
  QPainter painter(this);
  painter.setOpacity(_opacity.value());
  painter.drawPixmap(0, 0, _cache);
}

// ---- ChromeAvatar

ChromeAvatar::ChromeAvatar(QWidget* parent) : DvPressable(parent), _letter(kNoNameLetter) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ChromeAvatar::setUserName(const QString& name) {
  const QString trimmed = name.trimmed();
  QString letter = kNoNameLetter;
  if (!trimmed.isEmpty()) {
    // A character outside the basic plane takes two code units.
    const qsizetype units = trimmed.at(0).isHighSurrogate() && trimmed.size() > 1 ? 2 : 1;
    letter = trimmed.left(units).toUpper();
  }
  setSemanticLabel(trimmed);
  if (letter == _letter) return;
  _letter = letter;
  update();
}

QSize ChromeAvatar::sizeHint() const {
  const int side = std::max(px(this, kSide), px(this, DvTokens::hMd(this)));
  return {side, side};
}

void ChromeAvatar::paintEvent(QPaintEvent*) {
  const auto& p = DravelPalette::of(this);
  const double side = kSide * scaleOf(this);
  const QRectF circle(QPointF(width() / 2.0 - side / 2, height() / 2.0 - side / 2), QSizeF(side, side));
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor soft = p.accentSoft();
  const double hover = hoverAmount();
  const QColor fill =
      hover > 0 ? dvMix(soft, dvWithAlpha(p.accent, soft.alphaF() + kAvatarHoverAlpha), hover) : soft;
  dvFillRounded(painter, circle, side / 2, fill);
  dvDrawText(painter, this, circle, _letter, DvText::small(p.accent, kAvatarWeight), Qt::AlignCenter);
  dvPaintFocusRing(painter, this, circle, side / 2, state().focused);
}

// ---- ChromeSearchField

ChromeSearchField::ChromeSearchField(QWidget* parent) : DvPressable(parent) {
  setSemanticLabel(kSearchLabel);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ChromeSearchField::sizeHint() const { return {px(this, kWidth), px(this, kHeight)}; }

void ChromeSearchField::paintEvent(QPaintEvent*) {
  const auto& p = DravelPalette::of(this);
  const double s = scaleOf(this);
  const DvPressState st = state();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!st.enabled) painter.setOpacity(DvTokens::disabledOpacity);
  const QRectF face(rect());
  dvFillRounded(painter, face, kFieldRadius * s, dvMix(p.surfaceAlt, p.surfaceHover, hoverAmount()),
                st.focused ? p.accent : p.border);
  const double pad = kFieldPadX * s;
  const double icon = kFieldIcon * s;
  dvPaintIcon(painter, QRectF(pad, 0, icon, face.height()), DvIconRef(kSearchIcon), icon, p.textFaint);
  const DvTextStyle capStyle = DvText::caption(p.textMuted);
  const QString hint = chromeSearchShortcut();
  const double capWidth = dvTextWidth(this, hint, capStyle) + 2 * kCapPadX * s;
  const double capHeight = capStyle.lineHeightPx(s * DvEnvironment::of(this).textScale()) + 2 * kCapPadY * s;
  const QRectF cap(face.width() - pad - capWidth, (face.height() - capHeight) / 2, capWidth, capHeight);
  const double textLeft = pad + icon + kFieldGap * s;
  dvDrawText(painter, this,
             QRectF(textLeft, 0, std::max(0.0, cap.left() - kFieldGap * s - textLeft), face.height()),
             kSearchLabel, DvText::small(p.textFaint));
  dvFillRounded(painter, cap, kCapRadius * s, p.surface, p.border);
  dvDrawText(painter, this, cap, hint, capStyle, Qt::AlignCenter);
}

// ---- ChromeRoundSearch

ChromeRoundSearch::ChromeRoundSearch(QWidget* parent) : DvPressable(parent) {
  setObjectName(QStringLiteral("workspace-mobile-search"));
  setToolTip(kSearchLabel);
  setSemanticLabel(kSearchLabel);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ChromeRoundSearch::sizeHint() const { return {px(this, kSide), px(this, kSide)}; }

void ChromeRoundSearch::paintEvent(QPaintEvent*) {
  const auto& p = DravelPalette::of(this);
  const DvPressState st = state();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!st.enabled) painter.setOpacity(DvTokens::disabledOpacity);
  const QRectF face(rect());
  const double radius = std::min(face.width(), face.height()) / 2;
  dvFillRounded(painter, face, radius,
                dvMix(dvWithAlpha(p.surface, kRoundFill), p.surfaceHover, hoverAmount()),
                dvWithAlpha(p.border, kRoundBorder));
  dvPaintIcon(painter, face, DvIconRef(kSearchIcon), kRoundIcon * scaleOf(this), p.text);
  painter.setOpacity(1);
  dvPaintFocusRing(painter, this, face, radius, st.focused);
}

}  // namespace dravel
