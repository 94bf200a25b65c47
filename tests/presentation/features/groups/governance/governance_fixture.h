// A window over a controller signed in at the local workspace server, where
// the group dialogs open as the group menu opens them, with helpers to find,
// click and choose in their controls.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>

#include "app/presentation/view_support.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_select.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/overlays/dv_menu.h"
#include "app/ui/overlays/dv_overlay.h"
#include "app/ui/overlays/dv_toast.h"
#include "tests/state/controller/controller_fixture.h"
#include "tests/support/live_event_server.h"

namespace dravel::test {

class GovernanceFixture : public ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    controller = signedIn();
    ASSERT_TRUE(waitUntil([&] { return controller->linkState == WsLinkState::connected; }));
    window = std::make_unique<QWidget>();
    DvEnvironment::attach(window.get()).setReducedMotion(true);
    window->resize(1280, 900);
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    server.clearRequests();
  }
  void TearDown() override {
    window.reset();
    controller.reset();
  }

  [[nodiscard]] const TaskGroup& group(int n) const {
    return *controller->groups.find([&](const TaskGroup& g) { return g.id == groupId(n); });
  }

  // The dialog of type D shown over the window once it has finished loading.
  // Waits until every dialog of type D that closed is gone.
  template <typename D>
  void awaitClosed() {
    ASSERT_TRUE(waitUntil([&] { return window->findChild<D*>() == nullptr; }));
  }
  template <typename D>
  D* shownDialog() {
    D* dialog = nullptr;
    EXPECT_TRUE(waitUntil([&] {
      dialog = window->findChild<D*>();
      return dialog && !dialog->loading();
    }));
    if (dialog) dialog->syncNow();
    return dialog;
  }

  template <typename T = QWidget>
  T* find(const QString& name) const {
    return window->findChild<T*>(name);
  }
  template <typename T = QWidget>
  T* need(const QString& name) const {
    T* found = find<T>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
  }

  // Lays out what the last redraw made, so controls have their places.
  static void layOut() {
    for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  }
  static void click(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    layOut();
    ASSERT_FALSE(widget->rect().isEmpty()) << widget->objectName().toStdString();
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    QApplication::processEvents();
  }
  // Picks the entry at `index` of the select's menu.
  void choose(const QString& select, int index) {
    auto* field = need<DvSelect>(select);
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->takesChoices()) << select.toStdString();
    layOut();
    field->open();
    DvRoute* top = DvOverlayStack::of(window.get())->top();
    auto* panel = top ? qobject_cast<DvMenuPanel*>(top->card()) : nullptr;
    ASSERT_NE(panel, nullptr);
    QTest::mouseClick(panel, Qt::LeftButton, {}, panel->rowRect(index).center());
    QApplication::processEvents();
  }
  // Presses the confirmation dialog's confirm or cancel button.
  void answerConfirm(bool confirm) {
    ASSERT_TRUE(waitUntil([&] { return topButton("dv-confirm") != nullptr; }));
    click(topButton(confirm ? "dv-confirm" : "dv-cancel"));
  }
  [[nodiscard]] DvButton* topButton(const char* name) const {
    DvRoute* top = DvOverlayStack::of(window.get())->top();
    return top && top->card() ? top->card()->findChild<DvButton*>(QString::fromLatin1(name)) : nullptr;
  }
  [[nodiscard]] QString toast() const {
    auto* card = DvToast::current(window.get());
    return card ? card->message() : QString();
  }
  [[nodiscard]] int routes() const { return DvOverlayStack::of(window.get())->depth(); }

  std::unique_ptr<DravelController> controller;
  std::unique_ptr<QWidget> window;
};

}  // namespace dravel::test
