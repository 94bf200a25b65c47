// A signed-in controller whose queue the tests fill, with the device files in
// a folder of the test and helpers to read what the server saw.
#pragma once

#include <QDir>

#include "app/data/queue/durable_queue.h"
#include "app/platform/diagnostics.h"
#include "tests/state/controller/controller_fixture.h"

namespace dravel::test {

class DrainFixture : public ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    setAppStorageDirectoryOverride(directory.filePath(QStringLiteral("support")));
  }
  void TearDown() override { setAppStorageDirectoryOverride(QString()); }

 public:
  // Signed in, with the sign-in's own flush over.
  [[nodiscard]] std::unique_ptr<DravelController> ready() {
    auto controller = signedIn();
    EXPECT_TRUE(waitUntil([&] { return !controller->_flushInFlight; }));
    return controller;
  }

  // Signs in again after the session ended, and lets its flush run.
  void signInAgain(DravelController& controller) {
    await(controller.login(kAnaEmail, kAnaPassword));
    ASSERT_EQ(controller.phase, DravelPhase::ready);
    ASSERT_TRUE(waitUntil([&] { return !controller._flushInFlight; }));
  }

  // Unreachable until `back()`; the controller learns it at its next send.
  void serverDown() { server.stop(); }
  void back(DravelController& controller) {
    // A drain still at work would take the controller offline again.
    ASSERT_TRUE(waitUntil([&] {
      return !controller._creatingDrain && !controller._columnDrainRunning &&
             !controller._lifecycleDrainRunning;
    }));
    ASSERT_NE(server.start(server.port()), 0);
    controller.offline = false;
    await(controller._flushDurable(controller.epoch));
  }

  // The shown group with `id`; a failure and an empty group when it is not shown.
  [[nodiscard]] static TaskGroup shown(const DravelController& controller, const QString& id) {
    const auto* group = controller.groups.find([&](const TaskGroup& g) { return g.id == id; });
    EXPECT_TRUE(group) << id.toStdString();
    return group ? *group : TaskGroup{};
  }

  [[nodiscard]] static std::vector<PendingOperation> actionsOf(const DravelController& controller,
                                                               const QString& prefix) {
    std::vector<PendingOperation> found;
    for (auto& op : controller.queue->operations())
      if (op.kind == PendingKind::action && op.resourceId.startsWith(prefix)) found.push_back(std::move(op));
    return found;
  }

  // The paths of the requests other than reads, in order.
  [[nodiscard]] QStringList writes() const {
    QStringList paths;
    for (const auto& request : server.requests())
      if (request.method != "GET" && !request.path.startsWith(QLatin1String("/api/auth")) &&
          request.path != QLatin1String("/api/client-capabilities"))
        paths << QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
    return paths;
  }

  // A group shown under a temporary id whose create waits in the queue.
  QString pendingGroup(DravelController& controller) {
    const QString tmpId = DravelController::_newTmpId();
    Json entity =
        Json{{"id", tmpId.toStdString()}, {"userId", userId.toStdString()}, {"title", "Nuevo"},
             {"columnIndex", 0},          {"positionInColumn", 9},          {"sharedWithMe", false}};
    ActionOptions options;
    options.meta = Json{{"tmpId", tmpId.toStdString()}, {"kind", "group"}, {"entity", entity}};
    static_cast<void>(await(controller.queue->enqueueAction(
        QStringLiteral("create-group"), QStringLiteral("/api/groups"),
        Json{{"title", "Nuevo"}, {"columnIndex", 0}, {"positionInColumn", 9}}, std::move(options))));
    controller._serverGroups = controller._serverGroups.appended(TaskGroup::fromJson(entity));
    // What the group's own create grants until its receipt.
    Json capability = DravelController::_tmpCapability();
    capability["id"] = tmpId.toStdString();
    controller._groupCapabilities.insert(tmpId, capability);
    controller._replayColumns();
    return tmpId;
  }

  [[nodiscard]] QString columnRename(DravelController& controller, int column, const char* title) {
    ActionOptions options;
    options.method = QStringLiteral("PUT");
    options.receipt = Json{{"ownerId", userId.toStdString()}, {"expected", Json::object()}};
    return await(controller.queue->enqueueAction(QStringLiteral("column:%1").arg(column),
                                                 QStringLiteral("/api/columns/%1").arg(column),
                                                 Json{{"title", title}}, std::move(options)));
  }

  [[nodiscard]] Json serverTask(const QString& id) {
    return server.collection(QStringLiteral("tasks")).value(id.toStdString(), Json());
  }

  [[nodiscard]] static TaskDraft draft(const char* title, std::optional<QString> groupId = std::nullopt) {
    TaskDraft made;
    made.title = QString::fromUtf8(title);
    made.description = QString();
    made.urgency = QStringLiteral("medium");
    made.status = QStringLiteral("pending");
    made.groupId = std::move(groupId);
    return made;
  }
};

}  // namespace dravel::test
