// The root view on a controller against the local workspace server, with the
// real keyring and encrypted store, and helpers to find, type into and tap its
// widgets by their keys.
#pragma once

#include <QLineEdit>
#include <QTest>

#include "app/platform/external_actions.h"
#include "app/presentation/dravel_app.h"
#include "app/presentation/login_screen.h"
#include "app/presentation/workspace/workspace_tab_session.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_motion.h"
#include "app/ui/overlays/dv_menu.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/presentation/workspace/workspace_device_files.h"
#include "tests/state/controller/controller_fixture.h"

namespace dravel::test {

class ShellFixture : public ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    DvMotion::setClock(&clock);
    controller = makeController(makeRepository());
    open();
  }
  void TearDown() override {
    app.reset();
    controller.reset();
    DvMotion::setClock(nullptr);
  }

  void open() {
    app = std::make_unique<DravelApp>(*controller, false, externalActions, WorkspacePresenters{},
                                      deviceFiles.services());
    DvEnvironment::of(app.get()).setReducedMotion(true);
    app->resize(1000, 800);
    app->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get()));
  }

  template <typename T = QWidget>
  [[nodiscard]] T* find(const char* key) const {
    // The screen being replaced may linger until its deferred deletion: take the shown one.
    for (T* widget : app->findChildren<T*>(QString::fromUtf8(key))) {
      if (widget->isVisibleTo(app.get())) return widget;
    }
    return nullptr;
  }
  [[nodiscard]] bool shown(const char* key) const { return find(key) != nullptr; }
  [[nodiscard]] DvTextField* field(const char* key) const { return find<DvTextField>(key); }
  [[nodiscard]] QString labelText(const char* key) const {
    auto* label = find<DvLabel>(key);
    return label ? label->text() : QString();
  }

  void type(const char* key, const QString& text) {
    DvTextField* target = field(key);
    ASSERT_NE(target, nullptr) << key;
    QTest::keyClicks(target->lineEdit(), text);
  }
  void tap(const char* key) {
    QWidget* target = find(key);
    ASSERT_NE(target, nullptr) << key;
    QTest::mouseClick(target, Qt::LeftButton);
  }
  [[nodiscard]] bool reaches(RootMode mode) {
    return waitUntil([&] { return app->mode() == mode; });
  }
  // "Cerrar sesión" from the account menu of the workspace screen's top bar.
  void signOut() {
    QWidget* account = find("workspace-account");
    ASSERT_NE(account, nullptr);
    QTest::mouseClick(app->windowHandle(), Qt::LeftButton, {},
                      account->mapTo(app.get(), account->rect().center()));
    DvRoute* route = DvOverlayStack::of(app.get())->top();
    auto* menu = route ? qobject_cast<DvMenuPanel*>(route->card()) : nullptr;
    ASSERT_NE(menu, nullptr);
    const auto& entries = menu->entries();
    for (std::size_t row = 0; row < entries.size(); ++row) {
      if (entries[row].label != QStringLiteral("Cerrar sesión")) continue;
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->rowRect(static_cast<int>(row)).center());
      return;
    }
    FAIL() << "no sign-out entry";
  }

  WorkspaceDeviceFiles deviceFiles;
  ExternalActions externalActions;
  std::unique_ptr<DravelController> controller;
  std::unique_ptr<DravelApp> app;
};

}  // namespace dravel::test
