// The view of one engine on Linux: a top-level widget that holds what the
// application puts into it, and tells the host when the user closes it.
#pragma once

#include <QWidget>
#include <functional>

namespace dravel::engine {

class EngineView final : public QWidget {
  Q_OBJECT

 public:
  explicit EngineView(QWidget* parent = nullptr);
  void setClosedHandler(std::function<void()> handler) { closed_ = std::move(handler); }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  std::function<void()> closed_;
};

}  // namespace dravel::engine
