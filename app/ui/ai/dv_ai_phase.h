// How a descendant of an effect host follows its effect: it binds the nearest
// host's animation and kind and is active while t is below its window's end.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

#include "app/state/signals/ai_effect_registry.h"
#include "app/ui/foundation/dv_motion.h"

class QWidget;

namespace dravel {

class DvAiEffectScope;

class DvAiPhase final : public QObject {
  Q_OBJECT

 public:
  // The end of the active window for a kind; 0 never activates.
  using WindowEnd = std::function<double(AiEffectKind)>;

  // `onChange` runs on every tick while active and when activity changes. The
  // owner keeps it (it is not the owner's child).
  DvAiPhase(QWidget* owner, WindowEnd windowEnd, std::function<void()> onChange);

  // The owner's dependencies may have changed (shown, moved to another parent):
  // finds the nearest scope again and rebinds when its effect is another one.
  void refresh();

  [[nodiscard]] bool active() const { return _active; }
  [[nodiscard]] std::optional<AiEffectKind> kind() const { return _kind; }
  // The bound effect's t (0 without one).
  [[nodiscard]] double t() const { return _animation ? _animation->value() : 0; }
  [[nodiscard]] double end() const { return _kind ? _windowEnd(*_kind) : 0; }

 private:
  void rebind();
  void tick();

  QWidget* _owner;
  WindowEnd _windowEnd;
  std::function<void()> _onChange;
  QPointer<DvAiEffectScope> _scope;
  QPointer<DvAnimation> _animation;
  std::optional<AiEffectKind> _kind;
  bool _active = false;
  QMetaObject::Connection _scopeConnection;
  QMetaObject::Connection _scopeGone;
  QMetaObject::Connection _tickConnection;
};

}  // namespace dravel
