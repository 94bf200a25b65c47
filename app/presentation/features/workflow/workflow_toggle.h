// The pill that puts a task on the workflow list or takes it off: accent
// while on it, muted while not; half opaque and inert without an action.
#pragma once

#include <functional>

#include "app/ui/controls/dv_pressable.h"
#include "app/ui/foundation/dv_motion.h"

namespace dravel {

class WorkflowToggle final : public DvPressable {
  Q_OBJECT

 public:
  static constexpr double kIconSize = 14;
  static constexpr double kLabelSize = 12.5;
  static constexpr int kRadius = 8;

  WorkflowToggle(bool inWorkflow, std::function<void()> onToggle, QWidget* parent = nullptr);

  // A change of state fades the colours over; no action disables the pill.
  void set(bool inWorkflow, std::function<void()> onToggle);
  [[nodiscard]] bool inWorkflow() const { return _inWorkflow; }
  [[nodiscard]] QString label() const;

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

 private:
  void paintFace(QPainter& painter, const QRect& rect, const DvPressState& state) const;

  bool _inWorkflow;
  DvAnimation _on;
};

}  // namespace dravel
