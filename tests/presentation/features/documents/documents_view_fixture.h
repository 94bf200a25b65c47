// The documents view in a window of its own on a signed-in demo controller
// whose documents and tags the test sets.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/presentation/features/documents/document_tile.h"
#include "app/presentation/features/documents/documents_screen.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_motion.h"
#include "app/ui/overlays/dv_menu_item.h"
#include "tests/support/test_support.h"

namespace dravel::test {

class DocumentsViewFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    DvMotion::setClock(&clock);
    fixture = std::make_shared<FixtureDravelRepository>(clock);
    controller = std::make_unique<DravelController>(fixture, DravelControllerOptions{.clock = &clock});
    await(controller->login(QStringLiteral("demo@example.com"), QStringLiteral("demo")));
    ASSERT_EQ(controller->phase, DravelPhase::ready);
  }
  void TearDown() override {
    window.reset();
    controller.reset();
    DvMotion::setClock(nullptr);
  }

  [[nodiscard]] TaskDocument doc(const QString& id, const QString& title, const char* updatedAt = "2025-03-05T10:00:00Z") {
    TaskDocument d;
    d.id = id;
    d.userId = controller->user->id;
    d.title = title;
    d.updatedAt = QString::fromUtf8(updatedAt);
    d.isFavorite = false;
    d.linkedGroupIdsKnown = true;
    return d;
  }
  // Replaces what the view reads, as a controller change would.
  void setDocuments(std::vector<TaskDocument> documents) {
    controller->documents = RowList<TaskDocument>::of(std::move(documents));
    emit controller->changed();
    settle();
  }
  void setTags(std::vector<FocusTag> tags) {
    controller->tags = RowList<FocusTag>::of(std::move(tags));
    emit controller->changed();
    settle();
  }

  void open(int width = 1280, int height = 800, bool withTab = true) {
    window = std::make_unique<QWidget>();
    DvEnvironment& env = DvEnvironment::attach(window.get());
    env.setReducedMotion(true);
    screen = new DocumentsScreen(
        *controller, [this](const TaskDocument& d) { opened << d.id; },
        withTab ? DocumentHandler([this](const TaskDocument& d) { tabbed << d.id; }) : DocumentHandler(),
        window.get());
    window->resize(width, height);
    screen->resize(window->size());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    settle();
  }
  void resizeTo(int width) {
    window->resize(width, window->height());
    screen->resize(window->size());
    settle();
  }
  void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    if (screen) screen->syncNow();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  template <typename T = QWidget>
  [[nodiscard]] T* find(const QString& key) const {
    return window->findChild<T*>(key);
  }
  [[nodiscard]] bool shown(const QString& key) const {
    QWidget* widget = find(key);
    return widget && widget->isVisibleTo(window.get());
  }
  [[nodiscard]] QString text(const QString& key) const {
    auto* label = find<DvLabel>(key);
    return label ? label->text() : QStringLiteral("<none>");
  }
  [[nodiscard]] DocumentTile* tile(const QString& id) const {
    return find<DocumentTile>(QStringLiteral("document-tile-") + id);
  }
  [[nodiscard]] QStringList visibleIds() const {
    QStringList out;
    for (const TaskDocument& d : screen->visible()) out << d.id;
    return out;
  }
  [[nodiscard]] QStringList actionLabels(const QString& id) const {
    QStringList out;
    for (const TaskDocument& d : controller->documents)
      if (d.id == id)
        for (const DvMenuItem& item : documentMenuItems(screen->actions(d)))
          out << (item.kind == DvMenuKind::divider ? QStringLiteral("|") : item.label);
    return out;
  }

  ManualClock clock;
  std::shared_ptr<FixtureDravelRepository> fixture;
  std::unique_ptr<DravelController> controller;
  std::unique_ptr<QWidget> window;
  DocumentsScreen* screen = nullptr;
  QStringList opened;
  QStringList tabbed;
};

}  // namespace dravel::test
