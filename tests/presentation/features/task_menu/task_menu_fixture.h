// The canvas against the local workspace server, with helpers to open a
// row's context menu by a right click and to choose in the menus.
#pragma once

#include <QApplication>
#include <QContextMenuEvent>

#include "app/ui/overlays/dv_menu.h"
#include "app/ui/overlays/dv_overlay.h"
#include "app/ui/overlays/dv_toast.h"
#include "tests/presentation/features/canvas/canvas_fixture.h"

namespace dravel::test {

class TaskMenuFixture : public CanvasFixture {
 protected:
  [[nodiscard]] DvMenuPanel* menu() const {
    DvRoute* route = DvOverlayStack::of(screen.get())->top();
    return route ? qobject_cast<DvMenuPanel*>(route->card()) : nullptr;
  }
  [[nodiscard]] static QStringList labels(const DvMenuPanel* panel) {
    QStringList out;
    for (const DvMenuItem& e : panel->entries())
      if (e.kind == DvMenuKind::item) out << e.label;
    return out;
  }
  // A right click on the row's centre.
  void rightClick(const QString& taskId) {
    CanvasTaskRow* target = row(taskId);
    ASSERT_TRUE(target) << taskId.toStdString();
    const QPoint local = target->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, local, target->mapToGlobal(local));
    QApplication::sendEvent(target, &event);
    ASSERT_TRUE(waitUntil([&] { return menu() != nullptr; }));
  }
  void choose(const QString& label) {
    ASSERT_TRUE(waitUntil([&] { return menu() != nullptr; }));
    DvMenuPanel* panel = menu();
    const auto& entries = panel->entries();
    int at = -1;
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (entries[i].label == label) at = static_cast<int>(i);
    ASSERT_GE(at, 0) << label.toStdString();
    ASSERT_TRUE(entries[static_cast<std::size_t>(at)].enabled) << label.toStdString();
    panel->setHighlighted(at);
    panel->activateHighlighted();
    settle();
  }
  [[nodiscard]] Json serverTask(const QString& id) {
    return server.collection(QStringLiteral("tasks")).value(id.toStdString(), Json());
  }
  [[nodiscard]] DvToastCard* toast() const { return DvToast::current(screen.get()); }
  [[nodiscard]] bool toastSays(const QString& text) const { return toast() && toast()->message() == text; }
  // Hidden at once and deleted on a later turn of the loop: either is gone from the window.
  [[nodiscard]] bool anchorGone() const {
    const QWidget* anchor = screen->window()->findChild<QWidget*>(QStringLiteral("task-menu-anchor"));
    return anchor == nullptr || !anchor->isVisible();
  }
};

}  // namespace dravel::test
