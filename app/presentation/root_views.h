// The root view's simple mode: the progress view while loading without a user.
#pragma once

#include <QWidget>

namespace dravel {

class ProgressView final : public QWidget {
  Q_OBJECT

 public:
  explicit ProgressView(QWidget* parent = nullptr);
};

}  // namespace dravel
