// Views shown in a page laid under the window's chrome keep their content
// clear of it by following the page's insets.
#pragma once

#include <QPointer>
#include <functional>

class QEvent;
class QWidget;

namespace dravel {

// On a parent change or show, follows the insets of the nearest DvTopInset
// above `view` (kept in `source`) with `apply`, and runs `apply` once.
void followPageInsets(QWidget* view, QEvent* event, QPointer<QWidget>& source, const std::function<void()>& apply);

}  // namespace dravel
