// Selectable small text on a shaded box, as tall as its text up to an
// optional limit past which it scrolls: stored text shown as it is, never
// rendered as markup.
#pragma once

#include <QPlainTextEdit>

namespace dravel {

class DvPlainTextBox final : public QPlainTextEdit {
  Q_OBJECT

 public:
  static constexpr int kDefaultPadding = 10;

  // `maxHeight` 0 grows with the text; both in logical pixels.
  explicit DvPlainTextBox(const QString& text = {}, int maxHeight = 0, int padding = kDefaultPadding,
                          QWidget* parent = nullptr);
  void setText(const QString& text);
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void applyLook();
  void fit();
  int _maxHeight;
  int _padding;
};

}  // namespace dravel
