#include "app/editor/chrome/editor_keyboard_box.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "app/editor/chrome/editor_platform.h"
#include "app/ui/foundation/dv_motion.h"

namespace dravel {

double editorKeyboardBoxHeight(double inlineHeight, double inset, double screenHeight, double topPadding,
                               std::optional<double> viewportHeight) {
  if (inset <= 0) return inlineHeight;
  double height = screenHeight - inset - topPadding;
  if (viewportHeight) height = std::min(height, *viewportHeight);
  return std::max(height, EditorKeyboardBox::kMinHeight);
}

EditorKeyboardBox::EditorKeyboardBox(double inlineHeight, QWidget* child, QWidget* parent)
    : QWidget(parent), _inlineHeight(inlineHeight), _child(child) {
  setObjectName(QStringLiteral("editor-keyboard-box"));
  if (child) child->setParent(this);
  connect(&EditorPlatformSource::instance(), &EditorPlatformSource::metricsChanged, this,
          [this] { onMetrics(); });
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  refreshHeight();
}

QScrollArea* EditorKeyboardBox::enclosingScroll() const {
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    if (auto* scroll = qobject_cast<QScrollArea*>(w)) return scroll;
  }
  return nullptr;
}

double EditorKeyboardBox::boxHeight() const {
  const EditorPlatform& platform = editorPlatform();
  std::optional<double> viewport;
  if (const QScrollArea* scroll = enclosingScroll()) viewport = scroll->viewport()->height();
  return editorKeyboardBoxHeight(_inlineHeight, _applied, editorScreenSize(this).height(),
                                 platform.topPadding, viewport);
}

void EditorKeyboardBox::setInlineHeight(double height) {
  _inlineHeight = height;
  refreshHeight();
}

QSize EditorKeyboardBox::sizeHint() const {
  return {_child ? _child->sizeHint().width() : 0, static_cast<int>(std::round(boxHeight()))};
}

void EditorKeyboardBox::refreshHeight() { setFixedHeight(static_cast<int>(std::round(boxHeight()))); }

void EditorKeyboardBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (_child) _child->setGeometry(rect());
}

void EditorKeyboardBox::onMetrics() {
  _timer.cancel();
  const double inset = editorPlatform().bottomInset;
  if (inset == _applied) return;
  QPointer<EditorKeyboardBox> self(this);
  _timer = DvMotion::clock().callAfter(kSettleMs, [self, inset] {
    if (self) self->apply(inset);
  });
}

void EditorKeyboardBox::apply(double inset) {
  _applied = inset;
  refreshHeight();
  if (inset <= 0) return;
  // After the next frame, once the new height is laid out.
  QMetaObject::invokeMethod(
      this, [this] { scrollToTop(); }, Qt::QueuedConnection);
}

void EditorKeyboardBox::scrollToTop() {
  QScrollArea* scroll = enclosingScroll();
  if (!scroll || !scroll->widget()) return;
  // The new height must be laid out first, or the scroll range is the old one.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  const QPoint top = mapTo(scroll->widget(), QPoint(0, 0));
  scroll->verticalScrollBar()->setValue(top.y());
}

}  // namespace dravel
