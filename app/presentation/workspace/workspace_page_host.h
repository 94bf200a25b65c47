// The page of the current workspace view and its entry: a new page fades in
// while rising 8 pixels whenever the view or the tab whose view is loaded
// changes.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <utility>

#include "app/ui/foundation/dv_motion.h"

class QGraphicsOpacityEffect;

namespace dravel {

class WorkspacePageHost final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kRise = 8;

  explicit WorkspacePageHost(QWidget* parent = nullptr);

  // Shows the page `make` builds when `key` differs from the page shown
  // (view and tab uid), and plays the entry; the same key keeps the page.
  void show(std::pair<int, int> key, const std::function<QWidget*()>& make);

  [[nodiscard]] QWidget* page() const { return _page; }
  // The entry's progress, 0 to 1 (eased).
  [[nodiscard]] double entered() const { return _enter.value(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _place();

  std::pair<int, int> _key{-1, -1};
  QPointer<QWidget> _page;
  QPointer<QGraphicsOpacityEffect> _fade;
  DvAnimation _enter{1};
};

}  // namespace dravel
