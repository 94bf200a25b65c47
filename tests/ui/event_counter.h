// Counts the paint events and layout requests each watched widget receives,
// for tests that a change leaves widgets alone (or repaints them).
#pragma once

#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace dravel::test {

class EventCounter final : public QObject {
 public:
  EventCounter() = default;
  explicit EventCounter(const std::vector<QWidget*>& widgets) {
    for (QWidget* widget : widgets) watch(widget);
  }
  ~EventCounter() override {
    for (const QPointer<QWidget>& widget : _watched)
      if (widget) widget->removeEventFilter(this);
  }
  EventCounter(const EventCounter&) = delete;
  EventCounter& operator=(const EventCounter&) = delete;

  void watch(QWidget* widget) {
    if (!widget) return;
    widget->installEventFilter(this);
    _watched.emplace_back(widget);
  }
  [[nodiscard]] int paints(const QWidget* widget) const { return _paints.value(widget); }
  [[nodiscard]] int layouts(const QWidget* widget) const { return _layouts.value(widget); }
  [[nodiscard]] bool nonePainted() const { return _paints.isEmpty(); }
  void reset() {
    _paints.clear();
    _layouts.clear();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const auto* widget = static_cast<const QWidget*>(watched);
    if (event->type() == QEvent::Paint) ++_paints[widget];
    if (event->type() == QEvent::LayoutRequest) ++_layouts[widget];
    return false;
  }

 private:
  std::vector<QPointer<QWidget>> _watched;
  QHash<const QWidget*, int> _paints;
  QHash<const QWidget*, int> _layouts;
};

}  // namespace dravel::test
