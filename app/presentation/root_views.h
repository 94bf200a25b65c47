// The root view's simple modes: the progress view while loading without a
// user, the full-window error before a user is known, and the signed-in
// frame that stands where the workspace screen will be.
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

class LoadErrorView final : public QWidget {
  Q_OBJECT

 public:
  static constexpr auto kDefaultMessage = "No pudimos cargar los datos.";

  LoadErrorView(std::function<void()> onRetry, std::function<void()> onHome, QWidget* parent = nullptr);
  // None shows the default message.
  void setMessage(const std::optional<QString>& message);
  [[nodiscard]] QString message() const;

 private:
  DvLabel* _message;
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
