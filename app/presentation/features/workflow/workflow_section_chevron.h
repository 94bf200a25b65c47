// The chevron of a workflow section's header: it points down while the
// section is open and turns a quarter turn back while it is folded.
#pragma once

#include <QWidget>

#include "app/ui/foundation/dv_motion.h"

namespace dravel {

class WorkflowSectionChevron final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTurnMs = 220;
  static constexpr double kSize = 16;

  explicit WorkflowSectionChevron(bool collapsed, QWidget* parent = nullptr);

  // Turns to the new state on the kit clock (at once under reduced motion).
  void setCollapsed(bool collapsed);
  [[nodiscard]] bool collapsed() const { return _collapsed; }
  // 0 pointing down, 1 a quarter turn back (pointing right).
  [[nodiscard]] double turn() const { return _turn.value(); }

  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool _collapsed;
  DvAnimation _turn;
};

}  // namespace dravel
