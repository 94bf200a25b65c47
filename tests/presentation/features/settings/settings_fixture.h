// A window over a controller signed in at the local workspace server, where
// the settings dialog opens as the account menu opens it, with helpers to
// find and click its controls and read what reached the server.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/presentation/features/settings/settings_catalogue.h"
#include "app/presentation/features/settings/settings_screen.h"
#include "app/presentation/view_support.h"
#include "app/state/prefs/device_preference_file.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/overlays/dv_overlay.h"
#include "app/ui/overlays/dv_toast.h"
#include "tests/state/controller/controller_fixture.h"
#include "tests/support/live_event_server.h"

namespace dravel::test {

class SettingsFixture : public ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    controller = signedIn();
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

  // The dialog as the account menu opens it.
  SettingsScreen* open(int section = 0, bool demo = false) {
    startCaught(showSettingsDialog(window.get(), *controller, demo, section), "settings dialog in a test");
    SettingsScreen* screen = nullptr;
    EXPECT_TRUE(waitUntil([&] { return (screen = window->findChild<SettingsScreen*>()) != nullptr; }));
    layOut();
    return screen;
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
  [[nodiscard]] QString text(const QString& label) const {
    auto* found = need<DvLabel>(label);
    return found ? found->text() : QString();
  }
  [[nodiscard]] bool checked(const QString& name) const {
    auto* found = need<DvPressable>(name);
    return found && found->accessibleChecked().value_or(false);
  }

  static void layOut() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      QApplication::processEvents();
    }
  }
  static void click(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    layOut();
    ASSERT_FALSE(widget->rect().isEmpty()) << widget->objectName().toStdString();
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    QApplication::processEvents();
  }
  void click(const QString& name) { click(need(name)); }

  [[nodiscard]] QString toast() const {
    auto* card = DvToast::current(window.get());
    return card ? card->message() : QString();
  }
  [[nodiscard]] int routes() const { return DvOverlayStack::of(window.get())->depth(); }
  // Waits until every dialog over the window is gone, widgets included.
  [[nodiscard]] bool allClosed() {
    return waitUntil([&] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return routes() == 0 && window->findChild<SettingsScreen*>() == nullptr;
    });
  }
  void closeAll() {
    DvOverlayStack::of(window.get())->closeRoutesAboveFirst();
    ASSERT_TRUE(allClosed());
  }

  // The bodies of the configuration saves that reached the server, in order.
  [[nodiscard]] std::vector<Json> configBodies() const {
    std::vector<Json> out;
    for (const auto& request : server.requestsTo("PUT", QStringLiteral("/api/config")))
      out.push_back(request.json().value_or(Json()));
    return out;
  }
  // Waits until the controller has no settings save in flight.
  void settled() {
    ASSERT_TRUE(waitUntil([&] { return !controller->settingsSaving; }));
    QApplication::processEvents();
  }

  std::unique_ptr<DravelController> controller;
  std::unique_ptr<QWidget> window;
};

// A preference folder of the test's own.
inline StorageFolderProvider folderOf(const QTemporaryDir& dir) {
  const QString path = dir.path();
  return [path]() -> QCoro::Task<QString> { co_return path; };
}

}  // namespace dravel::test
