#include "app/ui/ai/dv_ai_effects.h"

#include <QChildEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <memory>

#include "app/platform/diagnostics.h"
#include "app/ui/ai/dv_ai_phase.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_palette.h"

namespace dravel {

namespace {

QVBoxLayout* bareLayout(QWidget* owner) {
  auto* layout = new QVBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return layout;
}

double drawInEnd(AiEffectKind kind) {
  const auto& spec = dvAiEffectSpec(kind);
  return spec.drawInEnd > spec.drawInStart ? spec.drawInEnd : 0;
}

}  // namespace

const DvAiEffectSpec& dvAiEffectSpec(AiEffectKind kind) {
  switch (kind) {
    case AiEffectKind::appear:
      return DvAiEffectSpec::appear();
    case AiEffectKind::move:
      return DvAiEffectSpec::move();
    case AiEffectKind::note:
      return DvAiEffectSpec::note();
    case AiEffectKind::subtaskProgress:
      return DvAiEffectSpec::subtaskProgress();
  }
  return DvAiEffectSpec::note();
}

// ---- DvAiEffectScope

void DvAiEffectScope::set(DvAnimation* animation, std::optional<AiEffectKind> kind) {
  if (animation == _animation && kind == _kind) return;
  _animation = animation;
  _kind = kind;
  emit changed();
}

DvAiEffectScope* DvAiEffectScope::maybeOf(const QWidget* widget) {
  for (const QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
    if (const auto* host = qobject_cast<const DvAiEffectHost*>(w)) return host->scope();
  }
  return nullptr;
}

// ---- DvAiPhase

DvAiPhase::DvAiPhase(QWidget* owner, WindowEnd windowEnd, std::function<void()> onChange)
    : _owner(owner), _windowEnd(std::move(windowEnd)), _onChange(std::move(onChange)) {}

void DvAiPhase::refresh() {
  DvAiEffectScope* scope = DvAiEffectScope::maybeOf(_owner);
  if (scope != _scope) {
    disconnect(_scopeConnection);
    disconnect(_scopeGone);
    _scope = scope;
    if (scope) {
      _scopeConnection = connect(scope, &DvAiEffectScope::changed, this, &DvAiPhase::rebind);
      // A host that goes away takes its effect with it.
      _scopeGone = connect(scope, &QObject::destroyed, this, &DvAiPhase::rebind);
    }
  }
  rebind();
}

void DvAiPhase::rebind() {
  DvAnimation* animation = _scope ? _scope->animation() : nullptr;
  const std::optional<AiEffectKind> kind = _scope ? _scope->kind() : std::nullopt;
  if (animation == _animation && kind == _kind) return;
  disconnect(_tickConnection);
  const bool was = _active;
  _animation = animation;
  _kind = kind;
  // A view built after its window has passed stays plain.
  _active = animation && kind && animation->value() < end();
  if (_active) _tickConnection = connect(animation, &DvAnimation::valueChanged, this, &DvAiPhase::tick);
  if (was || _active) _onChange();
}

void DvAiPhase::tick() {
  if (!_animation) return;
  if (_animation->value() >= end()) {
    disconnect(_tickConnection);
    _active = false;
  }
  _onChange();
}

// ---- DvAiEffectHost

// Painted above the host's children (a parent paints before them) and
// transparent to the pointer.
class DvAiEffectHost::Glow final : public QWidget {
 public:
  explicit Glow(DvAiEffectHost* host) : QWidget(host), _host(host) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!_host->_kind || !_host->_animation) return;
    const auto& palette = DravelPalette::of(this);
    QPainter painter(this);
    DvAiGlowPainter{
        &dvAiEffectSpec(*_host->_kind), palette.accent, palette.isDark, _host->_radius, _host->_sparkle,
        DvEnvironment::of(this).scale()}
        .paint(painter, QRectF(rect()), _host->_animation->value(), &_cache);
  }
  void hideEvent(QHideEvent* event) override {
    QWidget::hideEvent(event);
    _cache.clear();
  }

 private:
  friend class DvAiEffectHost;
  DvAiEffectHost* _host;
  // Kept between the frames of one effect.
  DvAiGlowCache _cache;
};

DvAiEffectHost::DvAiEffectHost(AiEffectRegistry* registry, const QString& effectKey, QWidget* child,
                               double radius, QPointF sparkleAlignment, QWidget* parent)
    : QWidget(parent),
      _registry(registry),
      _key(effectKey),
      _child(child),
      _radius(radius),
      _sparkle(sparkleAlignment) {
  _scope = new DvAiEffectScope(this);
  auto* layout = bareLayout(this);
  if (child) layout->addWidget(child);
}

DvAiEffectHost::~DvAiEffectHost() = default;

void DvAiEffectHost::sync(AiEffectRegistry* registry, const QString& effectKey, double radius,
                          QPointF sparkleAlignment) {
  if (radius != _radius || sparkleAlignment != _sparkle) {
    _radius = radius;
    _sparkle = sparkleAlignment;
    if (_glow) _glow->update();
  }
  _registry = registry;
  _key = effectKey;
  lookForMark();
}

void DvAiEffectHost::sync() { lookForMark(); }

double DvAiEffectHost::progress() const { return _animation ? _animation->value() : 0; }

bool DvAiEffectHost::glowCached() const { return _glow && !_glow->_cache.isEmpty(); }

void DvAiEffectHost::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (_shownOnce) return;
  _shownOnce = true;
  lookForMark();
}

void DvAiEffectHost::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (_glow) _glow->setGeometry(rect());
}

void DvAiEffectHost::childEvent(QChildEvent* event) {
  QWidget::childEvent(event);
  // A child added later would cover the glow.
  if (event->added() && _glow && event->child() != _glow) _glow->raise();
}

void DvAiEffectHost::lookForMark() {
  if (!_registry || _registry->isEmpty()) return;
  const std::optional<AiEffectKind> kind = _registry->take(_key);
  if (!kind) return;
  if (DvMotion::reduced(this)) {
    syncDiag(QStringLiteral("ai skipped key=") + _key + QStringLiteral(" reason=reduced-motion"));
    return;
  }
  play(*kind);
}

void DvAiEffectHost::play(AiEffectKind kind) {
  DvAnimation* previous = _animation;
  auto* animation = new DvAnimation(0, this);
  // Made for the first effect: most hosts never play one, and every child
  // widget costs each render of a long list.
  if (!_glow) _glow = new Glow(this);
  connect(animation, &DvAnimation::valueChanged, _glow, qOverload<>(&QWidget::update));
  connect(animation, &DvAnimation::finished, this, [this, animation] { finish(animation); });
  _animation = animation;
  _kind = kind;
  if (previous) {
    previous->disconnect();
    previous->deleteLater();
  }
  _glow->setGeometry(rect());
  _glow->show();
  _glow->raise();
  _glow->update();
  animation->animateTo(1, dvAiEffectSpec(kind).lengthMs, QEasingCurve::Linear);
  _scope->set(animation, kind);
}

void DvAiEffectHost::finish(DvAnimation* animation) {
  if (animation != _animation) return;
  _animation = nullptr;
  _kind.reset();
  if (_glow) _glow->hide();
  _scope->set(nullptr, std::nullopt);
  animation->disconnect();
  animation->deleteLater();
}

// ---- DvAiDrawIn

// Draws the child's pixmap masked by the clockwise reveal.
class DvAiDrawIn::Mask final : public QGraphicsEffect {
 public:
  explicit Mask(QObject* parent) : QGraphicsEffect(parent) {}
  void setAmount(double amount) {
    if (amount == _amount) return;
    _amount = amount;
    update();
  }

 protected:
  void draw(QPainter* painter) override {
    QPoint offset;
    QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull()) return;
    {
      QPainter mask(&pixmap);
      mask.setCompositionMode(QPainter::CompositionMode_DestinationIn);
      dvPaintClockwiseMask(mask, QRectF(QPointF(0, 0), pixmap.deviceIndependentSize()), _amount);
    }
    painter->drawPixmap(offset, pixmap);
  }

 private:
  double _amount = 0;
};

DvAiDrawIn::DvAiDrawIn(QWidget* child, QWidget* parent)
    : QWidget(parent), _child(child), _phase(std::make_unique<DvAiPhase>(this, drawInEnd, [this] { refresh(); })) {
  auto* layout = bareLayout(this);
  if (child) layout->addWidget(child);
}

DvAiDrawIn::~DvAiDrawIn() = default;

bool DvAiDrawIn::revealing() const { return _phase->active(); }

double DvAiDrawIn::revealed() const {
  if (!_phase->active() || !_phase->kind()) return 1;
  const auto& spec = dvAiEffectSpec(*_phase->kind());
  return DvAiEase::inOutCubic(DvAiEase::interval(_phase->t(), spec.drawInStart, spec.drawInEnd));
}

bool DvAiDrawIn::event(QEvent* event) {
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) _phase->refresh();
  return QWidget::event(event);
}

void DvAiDrawIn::refresh() {
  if (!_phase->active()) {
    if (_mask) setGraphicsEffect(nullptr);
    return;
  }
  if (!_mask) {
    _mask = new Mask(this);
    setGraphicsEffect(_mask);
  }
  _mask->setAmount(revealed());
}

DvSubtaskProgress::MarkTaker dvSubtaskMarkTaker(AiEffectRegistry* registry) {
  return [registry](const QString& key) {
    if (!registry || registry->isEmpty()) return false;
    return registry->take(key) == AiEffectKind::subtaskProgress;
  };
}

}  // namespace dravel
