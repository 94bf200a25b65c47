// A window over a controller signed in against the local workspace server
// with the real encrypted store, for the document reader and form tests.
#pragma once

#include <QApplication>
#include <QTest>
#include <memory>

#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_motion.h"
#include "tests/state/controller/controller_fixture.h"

namespace dravel::test {

class DocumentServerFixture : public ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    DvMotion::setClock(&clock);
  }
  void TearDown() override {
    window.reset();
    controller.reset();
    DvMotion::setClock(nullptr);
  }
  void makeWindow(int width, int height) {
    window = std::make_unique<QWidget>();
    DvEnvironment::attach(window.get()).setReducedMotion(true);
    window->resize(width, height);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  // Also deletes what closed routes and rebuilt slots left for later.
  static void settle() {
    for (int i = 0; i < 6; ++i) {
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  [[nodiscard]] QString docId(int n) const { return userId + QStringLiteral("-doc-") + QString::number(n); }
  [[nodiscard]] Json serverDocument(const QString& id) {
    return server.collection(QStringLiteral("documents")).value(id.toStdString(), Json());
  }
  [[nodiscard]] QList<Json> puts(const QString& id) const {
    QList<Json> bodies;
    for (const auto& request : server.requestsTo("PUT", QStringLiteral("/api/documents/") + id))
      bodies << request.json().value_or(Json());
    return bodies;
  }

  std::unique_ptr<DravelController> controller;
  std::unique_ptr<QWidget> window;
};

}  // namespace dravel::test
