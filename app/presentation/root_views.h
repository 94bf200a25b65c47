// The root view's simple modes: the progress view while loading without a
// user and the signed-in frame that stands where the workspace screen will be.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

namespace dravel {

class DravelController;
class DvLabel;

class ProgressView final : public QWidget {
  Q_OBJECT

 public:
  explicit ProgressView(QWidget* parent = nullptr);
};

class SignedInFrame final : public QWidget {
  Q_OBJECT

 public:
  static constexpr auto kOffline = "Sin conexión";

  explicit SignedInFrame(DravelController& controller, QWidget* parent = nullptr);
  void sync();

 private:
  DravelController& _controller;
  DvLabel* _name;
  DvLabel* _email;
  DvLabel* _status;
};

}  // namespace dravel
