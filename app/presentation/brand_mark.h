// The horizontal brand mark: the symbol and the name, drawn for the
// palette's darkness.
#pragma once

#include <QWidget>

namespace dravel {

class BrandMark final : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kHeight = 32;
  explicit BrandMark(QWidget* parent = nullptr);
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  [[nodiscard]] QFont nameFont() const;
};

}  // namespace dravel
