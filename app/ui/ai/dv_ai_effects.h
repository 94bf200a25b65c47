// The one-time effect on something an assistant just changed: the host that
// takes its key's mark and plays the glow over its child, the scope its
// descendants follow, and the clockwise draw-in of a small control.
#pragma once

#include <QGraphicsEffect>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "app/state/signals/ai_effect_registry.h"
#include "app/ui/controls/dv_status.h"
#include "app/ui/foundation/dv_ai_paint.h"
#include "app/ui/foundation/dv_motion.h"

namespace dravel {

class DvAiPhase;

// Lengths, phase windows and looks of each kind.
[[nodiscard]] const DvAiEffectSpec& dvAiEffectSpec(AiEffectKind kind);

// What a host tells its descendants: the running effect's animation (0 to 1
// over the kind's length) and its kind, both none while idle.
class DvAiEffectScope final : public QObject {
  Q_OBJECT

 public:
  explicit DvAiEffectScope(QObject* parent = nullptr) : QObject(parent) {}

  [[nodiscard]] DvAnimation* animation() const { return _animation; }
  [[nodiscard]] std::optional<AiEffectKind> kind() const { return _kind; }

  // The scope of the nearest host above `widget`, or none.
  [[nodiscard]] static DvAiEffectScope* maybeOf(const QWidget* widget);

 signals:
  // The animation or the kind is another one.
  void changed();

 private:
  friend class DvAiEffectHost;
  void set(DvAnimation* animation, std::optional<AiEffectKind> kind);

  QPointer<DvAnimation> _animation;
  std::optional<AiEffectKind> _kind;
};

// Shows its child unchanged and, when a mark of its key is waiting, plays the
// kind's glow over it once. It looks for the mark when first shown and on
// every `sync` by its owner; a sync without a new mark leaves a running
// effect alone. Under reduced motion the mark is used up without an effect.
class DvAiEffectHost final : public QWidget {
  Q_OBJECT

 public:
  // `sparkleAlignment` places the sparkle, -1 to 1 on each axis (top left is -1, -1).
  DvAiEffectHost(AiEffectRegistry* registry, const QString& effectKey, QWidget* child, double radius = 0,
                 QPointF sparkleAlignment = QPointF(-1, -1), QWidget* parent = nullptr);
  ~DvAiEffectHost() override;

  // The owner's rebuild with its current configuration.
  void sync(AiEffectRegistry* registry, const QString& effectKey, double radius, QPointF sparkleAlignment);
  // The same configuration again: only looks for a new mark.
  void sync();

  [[nodiscard]] QWidget* child() const { return _child; }
  [[nodiscard]] DvAiEffectScope* scope() const { return _scope; }
  [[nodiscard]] QString effectKey() const { return _key; }
  [[nodiscard]] bool playing() const { return _animation != nullptr; }
  [[nodiscard]] std::optional<AiEffectKind> kind() const { return _kind; }
  // The running effect's t, 0 while idle.
  [[nodiscard]] double progress() const;
  // Whether the glow keeps an image between its frames (only while it plays).
  [[nodiscard]] bool glowCached() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void childEvent(QChildEvent* event) override;

 private:
  class Glow;
  void lookForMark();
  void play(AiEffectKind kind);
  void finish(DvAnimation* animation);

  AiEffectRegistry* _registry;
  QString _key;
  QPointer<QWidget> _child;
  double _radius;
  QPointF _sparkle;
  bool _shownOnce = false;
  DvAiEffectScope* _scope = nullptr;
  Glow* _glow = nullptr;
  DvAnimation* _animation = nullptr;
  std::optional<AiEffectKind> _kind;
};

// Shows its child; while an `appear` effect of the nearest host is in its
// draw-in window the child is revealed clockwise from twelve o'clock.
class DvAiDrawIn final : public QWidget {
  Q_OBJECT

 public:
  explicit DvAiDrawIn(QWidget* child, QWidget* parent = nullptr);
  ~DvAiDrawIn() override;

  [[nodiscard]] QWidget* child() const { return _child; }
  // Whether the reveal runs now.
  [[nodiscard]] bool revealing() const;
  // How much of the turn is revealed (1 when not revealing).
  [[nodiscard]] double revealed() const;

 protected:
  bool event(QEvent* event) override;

 private:
  class Mask;
  void refresh();

  QPointer<QWidget> _child;
  // Owned, not a child: a widget's children are walked on each render.
  std::unique_ptr<DvAiPhase> _phase;
  QPointer<Mask> _mask;
};

// The taker a subtask progress bar is handed: takes the key's mark and says
// whether it was a subtask-progress one. Without a registry it never plays.
[[nodiscard]] DvSubtaskProgress::MarkTaker dvSubtaskMarkTaker(AiEffectRegistry* registry);

}  // namespace dravel
