#include "app/presentation/page_insets.h"

#include <QEvent>
#include <QWidget>

#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

void followPageInsets(QWidget* view, QEvent* event, QPointer<QWidget>& source, const std::function<void()>& apply) {
  if (event->type() != QEvent::ParentChange && event->type() != QEvent::Show) return;
  for (QWidget* w = view->parentWidget(); w; w = w->parentWidget()) {
    if (auto* inset = qobject_cast<DvTopInset*>(w)) {
      if (source != inset) {
        if (source) QObject::disconnect(source, nullptr, view, nullptr);
        source = inset;
        QObject::connect(inset, &DvTopInset::insetsChanged, view, apply);
      }
      break;
    }
  }
  apply();
}

}  // namespace dravel
