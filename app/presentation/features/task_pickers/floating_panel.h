// A drop-down panel that floats over the window below its anchor without
// taking the keyboard focus, so typing goes on in the field that opened it.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

namespace dravel {

class FloatingPanel final : public QWidget {
  Q_OBJECT

 public:
  // `place` gives the panel's rectangle in window coordinates from the
  // anchor's; by default right below it and as wide as it.
  using Place = std::function<QRect(const QRect& anchorInWindow, const QSize& window)>;
  explicit FloatingPanel(QWidget* anchor);
  ~FloatingPanel() override;

  void setPlace(Place place) { _place = std::move(place); }
  void open();
  void close();
  [[nodiscard]] bool isOpen() const { return _open; }
  // Called after the panel closed on a press outside it and its anchor.
  void setOnClosed(std::function<void()> fn) { _onClosed = std::move(fn); }
  void relayout();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> _anchor;
  Place _place;
  bool _open = false;
  std::function<void()> _onClosed;
};

}  // namespace dravel
