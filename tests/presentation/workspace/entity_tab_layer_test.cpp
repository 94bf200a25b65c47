// The entity tab layer over a signed-in controller: one entry per task or
// document tab shown at least once, kept alive while hidden (also on a
// window narrowed below the tab width), the notice for an entity that is
// gone, and the close guards the views install.
#include "app/presentation/workspace/entity_tab_layer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "app/presentation/features/documents/document_reader.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_motion.h"
#include "tests/presentation/workspace/session_fixture.h"

namespace dravel::test {
namespace {

class EntityTabLayerTest : public SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    DvMotion::setClock(&clock);
    window = std::make_unique<QWidget>();
    window->resize(1000, 700);
    DvEnvironment::attach(window.get());
    // A task view with a text field; an entry ending in "*" is still being saved.
    presenters.taskTabView = [this](const TaskItem& task, const EntityTabContext& context) -> QWidget* {
      ++taskViewsBuilt;
      auto* edit = new QLineEdit;
      edit->setObjectName(QStringLiteral("task-view-") + task.id);
      context.guard->canClose = [edit = QPointer<QLineEdit>(edit)] {
        return edit && !edit->text().endsWith(u'*');
      };
      return edit;
    };
    makeLayer();
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void TearDown() override {
    layer.reset();
    window.reset();
    DvMotion::setClock(nullptr);
    SessionFixture::TearDown();
  }

  void makeLayer() {
    layer.reset();
    layer = std::make_unique<EntityTabLayer>(*controller, *session, presenters, nullptr, window.get());
    layer->setGeometry(window->rect());
  }
  // What the screen does on a rebuild: the layer shows on wide windows over an entity tab.
  void sync() {
    const Kind kind = session->tabs().active().kind;
    layer->sync(session->tabsEnabled() && (kind == Kind::task || kind == Kind::document));
  }
  [[nodiscard]] QLineEdit* editIn(int uid) const {
    QWidget* entry = layer->entryFor(uid);
    return entry ? entry->findChild<QLineEdit*>() : nullptr;
  }
  [[nodiscard]] bool shown(int uid) const {
    QWidget* entry = layer->entryFor(uid);
    return entry && entry->isVisibleTo(layer.get());
  }
  // The text of the notice or of the plain panel's heading, whichever the entry holds.
  [[nodiscard]] QString notice(int uid) const {
    QWidget* entry = layer->entryFor(uid);
    if (!entry) return QStringLiteral("-");
    if (auto* message = entry->findChild<DvLabel*>(QStringLiteral("entity-tab-unavailable-message")))
      return message->text();
    if (auto* title = entry->findChild<DvLabel*>(QStringLiteral("entity-tab-title")))
      return QStringLiteral("panel: ") + title->text();
    return entry->findChild<QLineEdit*>() ? QStringLiteral("view") : QStringLiteral("?");
  }
  void dropDeferred() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  using Kind = WorkspaceTabKind;
  WorkspacePresenters presenters;
  std::unique_ptr<QWidget> window;
  std::unique_ptr<EntityTabLayer> layer;
  int taskViewsBuilt = 0;
};

TEST_F(EntityTabLayerTest, AViewKeepsItsTextAcrossTabSwitchesAndANarrowWindow) {
  const int first = openTask(0);
  sync();
  QPointer<QLineEdit> edit = editIn(first);
  ASSERT_TRUE(edit);
  EXPECT_EQ(layer->entryFor(first)->objectName(), QStringLiteral("entity-tab-%1").arg(first));
  QTest::keyClicks(edit, QStringLiteral("borrador"));
  ASSERT_EQ(edit->text(), QStringLiteral("borrador"));

  const int second = openTask(1);
  sync();
  EXPECT_TRUE(shown(second));
  EXPECT_FALSE(shown(first));
  EXPECT_EQ(editIn(first), edit);

  // Narrowed: the home tab, and the layer hidden but alive.
  session->setWidth(600);
  session->selectTab(0);
  sync();
  EXPECT_FALSE(layer->isVisible());
  EXPECT_EQ(editIn(first), edit);
  ASSERT_TRUE(layer->entryFor(second));

  session->setWidth(1280);
  session->selectTab(first);
  sync();
  dropDeferred();
  EXPECT_TRUE(layer->isVisible());
  EXPECT_TRUE(shown(first));
  EXPECT_FALSE(shown(second));
  ASSERT_TRUE(edit);
  EXPECT_EQ(editIn(first), edit);
  EXPECT_EQ(edit->text(), QStringLiteral("borrador"));
  EXPECT_EQ(taskViewsBuilt, 2);
}

TEST_F(EntityTabLayerTest, OnlyTabsShownHaveAnEntryAndAClosedTabLosesIt) {
  startSessionWithSaved(1, {{"task", taskId(0)}, {"task", taskId(1)}});
  makeLayer();
  const auto tabs = session->tabs().tabs();
  ASSERT_EQ(tabs.size(), 3u);
  sync();
  EXPECT_FALSE(layer->entryFor(tabs[1].uid));
  ASSERT_TRUE(layer->entryFor(tabs[2].uid));
  EXPECT_EQ(taskViewsBuilt, 1);

  session->closeTab(tabs[2].uid);
  sync();
  EXPECT_FALSE(layer->entryFor(tabs[2].uid));
  // The tab that takes over is shown now, so it is built.
  EXPECT_TRUE(shown(tabs[1].uid));
}

TEST_F(EntityTabLayerTest, AGoneEntityShowsTheNoticeAndItsViewComesBack) {
  struct Case {
    const char* name;
    Kind kind;
    const char* found;
    const char* gone;
  };
  const Case cases[] = {
      {"a task with its view", Kind::task, "view", EntityTabLayer::kTaskGone},
      {"a document while no reader is provided", Kind::document, "panel: Documento 1",
       EntityTabLayer::kDocumentGone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshSession();
    makeLayer();
    const bool isTask = c.kind == Kind::task;
    if (isTask)
      session->openTaskTab(task(0));
    else
      session->openDocumentTab(document(0));
    const int uid = activeUid();
    sync();
    EXPECT_EQ(notice(uid), QString::fromUtf8(c.found));
    if (isTask) QTest::keyClicks(editIn(uid), QStringLiteral("guardando*"));

    const auto tasks = controller->tasks;
    const auto documents = controller->documents;
    const QString id = isTask ? taskId(0) : documentId(0);
    if (isTask)
      controller->tasks = tasks.without([&](const TaskItem& t) { return t.id == id; });
    else
      controller->documents = documents.without([&](const TaskDocument& d) { return d.id == id; });
    sync();
    dropDeferred();
    EXPECT_EQ(notice(uid), QString::fromUtf8(c.gone));
    // The view that was being saved is gone; its check went with it.
    EXPECT_TRUE(session->guardFor(uid)->canClose());
    EXPECT_EQ(session->tabBarItem(session->tabs().active()).title,
              QString::fromUtf8(WorkspaceTabSession::kUnavailable));

    controller->tasks = tasks;
    controller->documents = documents;
    sync();
    dropDeferred();
    EXPECT_EQ(notice(uid), QString::fromUtf8(c.found));
    session->requestCloseTab(uid);
    EXPECT_TRUE(refusals.isEmpty());
    EXPECT_EQ(row(), QStringLiteral("*home"));
  }
}

TEST_F(EntityTabLayerTest, TheCloseButtonsCloseWithoutAskingTheGuard) {
  session->openDocumentTab(document(1));
  const int plain = activeUid();
  session->openTab(Kind::task, QStringLiteral("borrada"));
  const int gone = activeUid();
  for (const int uid : {gone, plain}) {
    session->selectTab(uid);
    sync();
    session->guardFor(uid)->canClose = [] { return false; };
    session->requestCloseTab(uid);
    ASSERT_TRUE(session->tabs().byUid(uid));
    auto* button = layer->entryFor(uid)->findChild<DvButton*>(QStringLiteral("entity-tab-close"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->label(), QString::fromUtf8(EntityTabLayer::kCloseTab));
    EXPECT_EQ(button->variant(), DvButtonVariant::ghost);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(session->tabs().byUid(uid));
  }
  // Only the requests were refused.
  EXPECT_EQ(refusals.size(), 2);
  sync();
  EXPECT_FALSE(layer->entryFor(plain));
  EXPECT_FALSE(layer->entryFor(gone));
}

TEST_F(EntityTabLayerTest, AGuardTheViewInstalledRefusesTheCloseWithTheToastText) {
  const EntityTabContext* given = nullptr;
  EntityTabContext kept;
  const auto build = presenters.taskTabView;
  presenters.taskTabView = [&](const TaskItem& task, const EntityTabContext& context) {
    kept = context;
    given = &kept;
    return build(task, context);
  };
  const int uid = openTask(2);
  sync();
  ASSERT_TRUE(given);
  QTest::keyClicks(editIn(uid), QStringLiteral("nota*"));

  session->requestCloseTab(uid);
  EXPECT_TRUE(key(Qt::Key_W));
  EXPECT_EQ(refusals, QStringList(2, QString::fromUtf8(WorkspaceTabSession::kCloseRefused)));
  EXPECT_TRUE(session->tabs().byUid(uid));

  // The view's own close action does not ask.
  given->close();
  EXPECT_FALSE(session->tabs().byUid(uid));
  EXPECT_EQ(refusals.size(), 2);
}

TEST_F(EntityTabLayerTest, ADocumentReaderWithUnpersistedContentHoldsItsTab) {
  // The reader as the document tab's view, with a stand-in for the live editor.
  std::function<void(bool)> report;
  presenters.contentEditors.documentEditor = [&](DravelController&, const ContentEditorFields& fields, QWidget*) {
    report = fields.onUnpersistedChanged;
    return new QWidget;
  };
  presenters.documentTabView = [this](const TaskDocument& document, const EntityTabContext& context) -> QWidget* {
    return documentReaderTabView(*controller, document, context, presenters);
  };
  makeLayer();
  session->openDocumentTab(document(1));
  const int uid = activeUid();
  sync();
  auto* reader = layer->entryFor(uid)->findChild<DocumentReader*>();
  ASSERT_TRUE(reader);
  reader->toggleContent();
  ASSERT_TRUE(report);
  report(true);
  session->requestCloseTab(uid);
  EXPECT_EQ(refusals, QStringList{QString::fromUtf8(WorkspaceTabSession::kCloseRefused)});
  EXPECT_TRUE(session->tabs().byUid(uid));
  report(false);
  session->requestCloseTab(uid);
  EXPECT_FALSE(session->tabs().byUid(uid));
}

}  // namespace
}  // namespace dravel::test
