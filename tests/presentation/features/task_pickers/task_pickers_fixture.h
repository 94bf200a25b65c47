// The pickers against the local workspace server, signed in with the real
// encrypted store and queue, shown in a window of the offscreen platform.
#pragma once

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "app/ui/controls/dv_button.h"
#include "app/ui/foundation/dv_environment.h"
#include "tests/state/controller/drain_fixture.h"

namespace dravel::test {

class PickerFixture : public DrainFixture {
 protected:
  void SetUp() override {
    DrainFixture::SetUp();
    // The catalogue the tag picker accepts holds the user's own tags.
    for (auto& [key, tag] : server.collection(QStringLiteral("tags")).items()) tag["userId"] = userId.toStdString();
    host = std::make_unique<QWidget>();
    DvEnvironment::attach(host.get()).setReducedMotion(true);
    column = new QVBoxLayout(host.get());
    host->resize(640, 600);
    host->show();
  }
  void TearDown() override {
    host.reset();
    DrainFixture::TearDown();
  }

  void signIn() {
    controller = ready();
    ASSERT_TRUE(controller);
  }

  template <typename T>
  [[nodiscard]] T* find(const QString& name) const {
    return host->findChild<T*>(name);
  }

  [[nodiscard]] static QStringList idsOf(const Json& list) {
    QStringList ids;
    if (list.is_array())
      for (const Json& id : list) ids << QString::fromStdString(id.get<std::string>());
    return ids;
  }
  [[nodiscard]] QString tag(int n) const { return userId + QStringLiteral("-tag-") + QString::number(n); }

  std::unique_ptr<QWidget> host;
  QVBoxLayout* column = nullptr;
  std::unique_ptr<DravelController> controller;
};

}  // namespace dravel::test
