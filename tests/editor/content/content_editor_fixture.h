// A window over a controller signed in at the local workspace server, with
// the real queue and encrypted store, where a task or document content editor
// opens on a scripted host, inline or inside a route.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "app/data/store/editor_quarantine_store.h"
#include "app/editor/chrome/editor_platform.h"
#include "app/editor/content/content_editor.h"
#include "app/editor/content/editor_surroundings.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/overlays/dv_dialog.h"
#include "app/ui/overlays/dv_overlay.h"
#include "app/ui/overlays/dv_toast.h"
#include "tests/editor/content/fake_editor_host.h"
#include "tests/state/controller/controller_fixture.h"

namespace dravel::test {

// Which editor a case runs on.
enum class EditorKind { task, document };

inline std::string editorKindName(const ::testing::TestParamInfo<EditorKind>& info) {
  return info.param == EditorKind::task ? "Task" : "Document";
}

class ContentEditorFixture : public ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    EditorPlatformSource::instance().reset();
    controller = signedIn(false);
    ASSERT_TRUE(controller->queue);
    window = std::make_unique<QWidget>();
    DvEnvironment::attach(window.get()).setReducedMotion(true);
    new QVBoxLayout(window.get());
    window->resize(900, 700);
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    server.clearRequests();
  }
  void TearDown() override {
    window.reset();
    // What the editors left for the next turn (a disposed session's answer to
    // a waiting flush) runs while the controller is still there.
    QCoreApplication::processEvents();
    controller.reset();
    EditorPlatformSource::instance().reset();
  }

  [[nodiscard]] QString documentId(int n) const {
    return userId + QStringLiteral("-doc-") + QString::number(n);
  }
  [[nodiscard]] QString resourceOf(EditorKind kind) const {
    return kind == EditorKind::task ? taskId(1) : documentId(0);
  }

  [[nodiscard]] ContentEditorFields fields(const QString& id) {
    ContentEditorFields made;
    made.id = id;
    made.onUnpersistedChanged = [this](bool value) { reports.push_back(value); };
    made.onOpenReference = [this](const QString& type, const QString& target) {
      opened << type + u':' + target;
    };
    return made;
  }
  // The editor inline in the window, its recovery read settled.
  ContentEditorBase* open(EditorKind kind, std::optional<QString> id = std::nullopt, bool settle = true) {
    ContentEditorBase* made = make(kind, id.value_or(resourceOf(kind)), window.get());
    window->layout()->addWidget(made);
    if (settle) settled(made);
    return made;
  }
  ContentEditorBase* make(EditorKind kind, const QString& id, QWidget* parent) {
    if (kind == EditorKind::task)
      return new TaskContentEditor(*controller, fields(id), hosts.factory(), parent);
    return new ResourceEditor(*controller, fields(id), hosts.factory(), parent);
  }
  // The editor as the card of a route over the window.
  ContentEditorBase* openInRoute(EditorKind kind) {
    ContentEditorBase* made = nullptr;
    route = DvRoute::push(
        window.get(),
        [&](DvRoute*) {
          made = make(kind, resourceOf(kind), nullptr);
          made->setFixedSize(600, 480);
          return made;
        },
        DvRouteOptions{});
    layOut();
    settled(made);
    return made;
  }
  void settled(ContentEditorBase* editor) {
    ASSERT_TRUE(waitUntil([&] { return !editor->recoveryLoading(); }));
    layOut();
  }
  // Waits until nothing the session captured is left to store.
  void stored(ContentEditorBase* editor) {
    ASSERT_TRUE(waitUntil([&] { return editor->session() && !editor->session()->hasUnpersisted(); }));
    layOut();
  }
  // Waits until the queue has sent everything.
  void sent() {
    ASSERT_TRUE(waitUntil([&] { return controller->queue->operations().empty(); }));
    layOut();
  }

  // Replaces the stored content the controller lists, as a refresh would.
  void setStoredContent(EditorKind kind, const QString& id, const std::optional<QString>& html) {
    if (kind == EditorKind::task) {
      const auto index = controller->tasks.indexOf(id);
      ASSERT_TRUE(index);
      TaskItem task = controller->tasks[*index];
      task.content = html;
      controller->tasks = controller->tasks.replaced(*index, task);
    } else {
      const auto index = controller->documents.indexOf(id);
      ASSERT_TRUE(index);
      TaskDocument document = controller->documents[*index];
      document.content = html.value_or(QString());
      controller->documents = controller->documents.replaced(*index, document);
    }
    controller->_notify();
  }
  // A queued content write of the resource in `phase`.
  QString queuedWrite(EditorKind kind, const QString& id, PendingPhase phase, Json patch = Json()) {
    QString opId;
    if (kind == EditorKind::task) {
      if (patch.is_null()) patch = Json{{"content", "<p>en cola</p>"}};
      Json base = Json::object();
      for (const auto& [key, value] : patch.items()) base[key] = "antes";
      opId = await(controller->queue->enqueueTask(id, std::move(patch), std::move(base)));
    } else {
      opId = await(controller->queue->enqueueDocument(id, QStringLiteral("<p>en cola</p>"), 1));
    }
    await(controller->queue->_setPhase(opId, phase));
    controller->_notify();
    layOut();
    return opId;
  }

  [[nodiscard]] QWidget* find(const QString& name) const { return window->findChild<QWidget*>(name); }
  [[nodiscard]] bool shown(const QString& name) const {
    QWidget* w = find(name);
    return w && w->isVisible();
  }
  [[nodiscard]] DvButton* button(const QString& label) const {
    for (DvButton* b : window->findChildren<DvButton*>())
      if (b->label() == label && b->isVisible()) return b;
    return nullptr;
  }
  [[nodiscard]] QStringList labels(QWidget* within = nullptr) const {
    QStringList out;
    for (DvLabel* l : (within ? within : window.get())->findChildren<DvLabel*>())
      if (l->isVisible()) out << l->text();
    return out;
  }
  [[nodiscard]] QString toast() const {
    auto* card = DvToast::current(window.get());
    return card ? card->message() : QString();
  }
  [[nodiscard]] FakeEditorHost* liveHost(ContentEditorBase* editor) const {
    return dynamic_cast<FakeEditorHost*>(editor->host());
  }
  [[nodiscard]] int routes() const { return DvOverlayStack::of(window.get())->depth(); }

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
  static void setPlatform(EditorPlatformKind kind) {
    EditorPlatform platform = EditorPlatform::build();
    platform.kind = kind;
    EditorPlatformSource::instance().setValue(platform);
  }

  std::unique_ptr<DravelController> controller;
  std::unique_ptr<QWidget> window;
  FakeEditorHosts hosts;
  std::vector<bool> reports;
  QStringList opened;
  QPointer<DvRoute> route;
};

}  // namespace dravel::test
