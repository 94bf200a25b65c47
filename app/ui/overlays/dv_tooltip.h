// The kit's tooltip: a small label drawn in the window itself, near its anchor.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

namespace dravel {

class DvTooltip final : public QWidget {
  Q_OBJECT

 public:
  // Shows `text` under `anchor` (above it when there is no room below).
  static void showFor(QWidget* anchor, const QString& text);
  // Hides the tooltip when it belongs to `anchor`.
  static void hideFor(const QWidget* anchor);
  // The tooltip shown in `window`, if any.
  [[nodiscard]] static DvTooltip* current(const QWidget* window);

  [[nodiscard]] QString text() const { return _text; }
  [[nodiscard]] const QWidget* anchor() const { return _anchor; }
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  explicit DvTooltip(QWidget* window);
  void place();

  QString _text;
  QPointer<QWidget> _anchor;
};

}  // namespace dravel
