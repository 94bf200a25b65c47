// The documents view against the local workspace server: an uncertain
// create held for review, and a delete confirmed after the right was lost.
#include <QApplication>
#include <QTest>

#include "app/presentation/features/documents/document_tile.h"
#include "app/presentation/features/documents/documents_screen.h"
#include "app/presentation/view_support.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/state/controller/controller_fixture.h"

namespace dravel::test {
namespace {

class DocumentsScreenServerTest : public ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    controller = signedIn();
    window = std::make_unique<QWidget>();
    DvEnvironment::attach(window.get()).setReducedMotion(true);
    screen = new DocumentsScreen(*controller, [this](const TaskDocument& d) { opened << d.id; }, {}, window.get());
    window->resize(1280, 800);
    screen->resize(window->size());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    settle();
  }
  void TearDown() override {
    window.reset();
    controller.reset();
  }
  void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    screen->syncNow();
  }
  template <typename T = QWidget>
  [[nodiscard]] T* in(QWidget* root, const char* key) const {
    return root->findChild<T*>(QString::fromUtf8(key));
  }
  [[nodiscard]] bool visible(const char* key) const {
    QWidget* w = in(window.get(), key);
    return w && w->isVisibleTo(window.get());
  }

  std::unique_ptr<DravelController> controller;
  std::unique_ptr<QWidget> window;
  DocumentsScreen* screen = nullptr;
  QStringList opened;
};

TEST_F(DocumentsScreenServerTest, AnUncertainCreateIsReviewedBeforeAnotherTry) {
  ASSERT_TRUE(screen->canCreate());
  ASSERT_TRUE(visible("documents-create"));
  EXPECT_FALSE(visible("documents-review"));
  server.fail("POST", QStringLiteral("/api/documents"), Fault{.closeAfterRequest = true, .times = 1});
  startCaught(screen->createBlank(), "test create");
  ASSERT_TRUE(waitUntil([&] { return !controller->uncertainActions().empty() && !screen->creating(); }));
  dvCloseRoutesAboveFirst(window.get());
  settle();
  EXPECT_EQ(opened.size(), 1) << "the optimistic create opens at once";
  EXPECT_TRUE(visible("documents-review"));
  auto* row = in(window.get(), "documents-review-0");
  ASSERT_TRUE(row);
  EXPECT_EQ(in<DvLabel>(row, "documents-review-text")->text(), QStringLiteral("Crear documento"));
  EXPECT_FALSE(in(row, "documents-review-allow")) << "no second try before a refresh";
  EXPECT_FALSE(visible("documents-create")) << "no create while an action is uncertain";
  EXPECT_FALSE(visible("documents-other-pending"));
  // No edit or delete either.
  ASSERT_GT(controller->documents.size(), 0u);
  const TaskDocument first = controller->documents[0];
  EXPECT_FALSE(screen->canEdit(first));
  EXPECT_FALSE(screen->canDelete(first));

  in<DvButton>(window.get(), "documents-review-refresh")->activate();
  ASSERT_TRUE(waitUntil([&] { return controller->reviewRefreshDone && !controller->refreshing; }));
  settle();
  EXPECT_FALSE(visible("documents-review-refresh"));
  row = in(window.get(), "documents-review-0");
  ASSERT_TRUE(row);
  auto* allow = in<DvButton>(row, "documents-review-allow");
  ASSERT_TRUE(allow);
  allow->activate();
  ASSERT_TRUE(waitUntil([&] { return controller->uncertainActions().empty(); }));
  settle();
  EXPECT_FALSE(visible("documents-review"));
  EXPECT_TRUE(visible("documents-create"));
}

TEST_F(DocumentsScreenServerTest, ADeleteConfirmedAfterTheRightWasLostDeletesNothing) {
  ASSERT_GT(controller->documents.size(), 0u);
  const TaskDocument target = controller->documents[0];
  ASSERT_TRUE(screen->canDelete(target));
  const std::size_t before = controller->documents.size();
  auto deleting = screen->deleteDocument(target);
  settle();
  DvOverlayStack* stack = DvOverlayStack::of(window.get());
  ASSERT_TRUE(stack && stack->top());
  // The right goes while the confirmation is open.
  controller->guardedActionInFlight = true;
  server.clearRequests();
  stack->top()->close(std::any(true));
  await(std::move(deleting));
  controller->guardedActionInFlight = false;
  settle();
  EXPECT_EQ(controller->documents.size(), before);
  for (const auto& request : server.requests()) EXPECT_NE(request.method, QByteArray("DELETE"));
}

// Pressed back to back on one tile, in either order: the second waits for the
// first rather than meeting the controller's refusal while the first is sent.
TEST_F(DocumentsScreenServerTest, AFavouriteAndAWorkflowChangePressedTogetherBothReachTheServerInOrder) {
  struct Case {
    const char* name;
    const char* first;
    const char* second;
  };
  const Case cases[] = {{"favourite, then workflow", "document-favorite", "document-workflow"},
                        {"workflow, then favourite", "document-workflow", "document-favorite"}};
  const QString workflowPath = QStringLiteral("/api/workflow/native");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TaskDocument* found = controller->documents.find([&](const TaskDocument& d) {
      return d.isFavorite && screen->canEdit(d) && screen->canToggleWorkflow(d) &&
             !controller->workflowEntry(QStringLiteral("document"), d.id);
    });
    ASSERT_TRUE(found);
    const TaskDocument document = *found;
    const QString documentPath = QStringLiteral("/api/documents/") + document.id;
    auto* tile = in(window.get(), ("document-tile-" + document.id.toStdString()).c_str());
    ASSERT_TRUE(tile);
    auto* first = in<DvIconButton>(tile, c.first);
    auto* second = in<DvIconButton>(tile, c.second);
    ASSERT_TRUE(first && second);
    server.clearRequests();
    first->activate();
    second->activate();
    ASSERT_TRUE(waitUntil([&] {
      return server.requestsTo("PUT", documentPath).size() == 1 &&
             server.requestsTo("POST", workflowPath).size() == 1 && !controller->workflowBusy &&
             !controller->guardedActionInFlight && !controller->refreshing;
    }));
    settle();
    int favouriteAt = -1;
    int workflowAt = -1;
    for (int i = 0; i < server.requests().size(); ++i) {
      const RecordedRequest& request = server.requests()[i];
      if (request.method == "PUT" && request.path == documentPath) favouriteAt = i;
      if (request.method == "POST" && request.path == workflowPath) workflowAt = i;
    }
    const bool favouriteFirst = QByteArray(c.first) == "document-favorite";
    EXPECT_EQ(favouriteFirst, favouriteAt < workflowAt) << favouriteAt << " " << workflowAt;
    EXPECT_EQ(server.requestsTo("PUT", documentPath)[0].json().value().value("isFavorite", Json()),
              !*document.isFavorite);
    const TaskDocument* now = controller->documents.byId(document.id);
    ASSERT_TRUE(now);
    EXPECT_EQ(now->isFavorite, std::optional(!*document.isFavorite));
    EXPECT_TRUE(controller->workflowEntry(QStringLiteral("document"), document.id));
    EXPECT_FALSE(controller->workflowActionError)
        << controller->workflowActionError.value_or(QString()).toStdString();
  }
}

}  // namespace
}  // namespace dravel::test
