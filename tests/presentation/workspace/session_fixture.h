// A tab session over a controller signed in at the local workspace server,
// wired as the screen wires it (ids rewritten, then the account synced, on
// every notification), with its row in a temporary folder and recent items
// of its own.
#pragma once

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

#include "app/presentation/workspace/workspace_tab_session.h"
#include "app/state/local/recent_items.h"
#include "tests/presentation/workspace/tabs_fixture.h"
#include "tests/state/controller/drain_fixture.h"

namespace dravel::test {

class SessionFixture : public DrainFixture {
 protected:
  void SetUp() override {
    DrainFixture::SetUp();
    controller = ready();
    ASSERT_TRUE(controller);
    freshSession();
  }
  void TearDown() override {
    session.reset();
    controller.reset();
    DrainFixture::TearDown();
  }

  // A new session, as a new screen makes one; it reads the account's saved row.
  void startSession() {
    session.reset();
    session = std::make_unique<WorkspaceTabSession>(*controller, files().makeStore(), recent);
    QObject::connect(controller.get(), &DravelController::changed, session.get(), [this] {
      session->reconcileTempIds();
      session->syncAccount();
    });
    QObject::connect(session.get(), &WorkspaceTabSession::changed, session.get(), [this] { ++rebuilds; });
    session->setOnCloseRefused([this](const QString& text) { refusals << text; });
    session->syncAccount();
    ASSERT_TRUE(waitUntil([&] { return session->tabs().restored(); }));
    rebuilds = 0;
  }

  // A new session over a folder of its own, where nothing was saved; the
  // earlier folders stay until the test ends, for the writes still on their way.
  void freshSession() {
    _folders.push_back(std::make_unique<TabFiles>());
    startSession();
  }
  [[nodiscard]] TabFiles& files() { return *_folders.back(); }
  // A new session over the account's saved row `{"active":<active>,"tabs":[<tabs>]}`,
  // each tab given as a kind and an id.
  void startSessionWithSaved(int active, const std::vector<std::pair<const char*, QString>>& tabs) {
    QStringList entries;
    for (const auto& [kind, id] : tabs)
      entries << QStringLiteral(R"({"kind":"%1","id":"%2"})").arg(QString::fromLatin1(kind), id);
    // The writes of the sessions before it land first.
    TabFiles::settle();
    files().writeSaved(userId,
                       QStringLiteral(R"({"active":%1,"tabs":[%2]})").arg(active).arg(entries.join(u',')));
    startSession();
  }

  [[nodiscard]] WorkspaceViewFields& fields() { return session->fields(); }
  [[nodiscard]] QString row() const { return describe(session->tabs()); }
  [[nodiscard]] int activeUid() const { return session->tabs().active().uid; }

  [[nodiscard]] const TaskItem& task(int n) const { return *taskOf(*controller, taskId(n)); }
  [[nodiscard]] const TaskDocument& document(int n) const {
    return *controller->documents.find([&](const TaskDocument& d) { return d.id == documentId(n); });
  }
  [[nodiscard]] QString documentId(int n) const {
    return userId + QStringLiteral("-doc-") + QString::number(n);
  }
  [[nodiscard]] QString sprintId(int n) const {
    return userId + QStringLiteral("-sprint-") + QString::number(n);
  }
  // The sample's sprints: two per group, in group order.
  [[nodiscard]] QString sprintOf(int group, int n = 0) const { return sprintId(group * 2 + n); }

  // The uid of the tab just opened (the active one).
  int openTask(int n) {
    session->openTaskTab(task(n));
    return activeUid();
  }
  int openFocus(int group) {
    session->openFocus(groupId(group));
    return activeUid();
  }

  // A key press (or release) through the session's key handler.
  bool key(int key, Qt::KeyboardModifiers mods = Qt::ControlModifier, bool repeat = false,
           bool dialogAbove = false, QEvent::Type type = QEvent::KeyPress) {
    const QKeyEvent event(type, key, mods, QString(), repeat);
    return session->onTabKey(event, dialogAbove);
  }

  QTemporaryDir recentDir;
  RecentItems recent{[path = recentDir.path()]() -> QCoro::Task<QString> { co_return path; }};
  std::unique_ptr<DravelController> controller;
  std::unique_ptr<WorkspaceTabSession> session;
  int rebuilds = 0;
  QStringList refusals;

 private:
  std::vector<std::unique_ptr<TabFiles>> _folders;
};

}  // namespace dravel::test
