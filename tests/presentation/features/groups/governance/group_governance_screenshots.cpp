// group_governance_screenshots OUT_DIR: writes the group dialogs over a
// window at 1280 and 600 logical pixels wide, in a light and a dark theme,
// against the local workspace server, for a person to look at: each tab of
// the configuration, the notice of remote changes, the read-only dialog, the
// question before unsaved edits are dropped, and the performance report with
// figures and empty.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "app/presentation/features/groups/governance/group_configuration_dialog.h"
#include "app/presentation/features/groups/governance/group_performance_dialog.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_surface.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/support/live_event_server.h"
#include "tests/support/screenshot_support.h"
#include "tests/support/screenshot_workspace.h"
#include "tests/support/test_support.h"

using namespace dravel;

namespace {

constexpr int kHeight = 800;

std::string text(const QString& s) { return s.toStdString(); }

// Two more people in group 0, roles, exceptions and status rules; closings to report.
void seed(test::LocalWorkspaceServer& server, const QString& ana, const QString& group, const QString& beto,
          const QString& carla) {
  int n = 0;
  for (const char* email : {"beto@example.com", "carla@example.com"}) {
    const std::string id = "share-" + std::to_string(++n);
    server.collection(QStringLiteral("shares"))[id] = {{"id", id},
                                                       {"ownerUserId", text(ana)},
                                                       {"granteeEmail", email},
                                                       {"resourceType", "group"},
                                                       {"resourceId", text(group)},
                                                       {"status", "active"},
                                                       {"role", "editor"}};
  }
  server.collection(QStringLiteral("group-configs"))[text(group)] = {
      {"groupId", text(group)},
      {"revision", 3},
      {"credits", {{"enabled", true}, {"defaultValue", 2}, {"timeZone", "America/Bogota"}}},
      {"defaults", {{"role", "editor"}, {"viewOwnTasksOnly", true}, {"sprintScope", {{"mode", "all"}}}}},
      {"roles", Json::array({{{"id", "role-1"}, {"name", "Coordinación"}, {"rules", {{"role", "admin"}}}},
                             {{"id", "role-2"},
                              {"name", "Equipo de diseño con un nombre bastante largo"},
                              {"rules", {{"createTasks", false}}}}})},
      {"members",
       Json::array(
           {{{"userId", text(beto)}, {"roleIds", {"role-2"}}, {"overrides", {{"editOwnTasksOnly", true}}}},
            {{"userId", text(carla)}, {"roleIds", {"role-1"}}}})},
      {"statusEnabled", true},
      {"statusMode", "targets"}};
  int k = 0;
  for (auto& [id, task] : server.collection(QStringLiteral("tasks")).items()) {
    if (task["groupId"] != text(group)) continue;
    ++k;
    task["status"] = "completed";
    task["completedAt"] =
        text(QDateTime::currentDateTimeUtc().addDays(-(k * 3) % 25).toString(Qt::ISODateWithMs));
    task["assigneeUserIds"] = k % 3 == 0 ? Json::array() : Json::array({text(k % 2 ? beto : carla)});
  }
}

}  // namespace

int main(int argc, char** argv) {
  test::ScreenshotApplication application(argc, argv);
  test::ShotWriter shoot(test::screenshotFolder(argc, argv));
  test::ScreenshotWorkspace workspace(60);
  test::LocalWorkspaceServer& server = workspace.server;
  const QString email = QString::fromLatin1(test::ScreenshotWorkspace::kEmail);
  const QString password = QString::fromLatin1(test::ScreenshotWorkspace::kPassword);
  const QString& ana = workspace.userId;
  const QString beto =
      server.addAccount(QStringLiteral("beto@example.com"), password, QStringLiteral("Beto Ruiz"));
  const QString carla =
      server.addAccount(QStringLiteral("carla@example.com"), password, QStringLiteral("Carla Díaz"));
  const QString group0 = ana + QStringLiteral("-group-0");
  seed(server, ana, group0, beto, carla);
  // A group of Beto's that Ana only reads.
  const Json shared = {{"id", "beto-group"},
                       {"userId", text(beto)},
                       {"title", "Proyecto de Beto"},
                       {"updatedAt", "2026-01-02T10:00:00.000Z"},
                       {"columnIndex", 0},
                       {"positionInColumn", 9}};
  server.collection(QStringLiteral("groups"))["beto-group"] = shared;
  server.collection(QStringLiteral("shares"))["share-b"] = {
      {"id", "share-b"},         {"ownerUserId", text(beto)},  {"granteeEmail", text(email)},
      {"resourceType", "group"}, {"resourceId", "beto-group"}, {"status", "active"},
      {"role", "viewer"}};

  workspace.signIn();
  DravelController& controller = *workspace.controller;
  test::waitUntil([&] { return controller.linkState == WsLinkState::connected; });
  TaskGroup sharedGroup = TaskGroup::fromJson(shared);
  sharedGroup.sharedWithMe = true;
  // The load lists only the user's own groups; a refresh drops the shared one again.
  const auto showShared = [&] {
    if (controller.groups.find([](const TaskGroup& g) { return g.id == u"beto-group"; })) return;
    auto list = controller.groups.values();
    list.push_back(sharedGroup);
    controller.groups = RowList<TaskGroup>::of(std::move(list));
  };
  const TaskGroup group = *controller.groups.find([&](const TaskGroup& g) { return g.id == group0; });
  const TaskGroup quiet = controller.groups[controller.groups.size() - 1];
  server.collection(QStringLiteral("group-performance"))[text(quiet.id)] = {{"people", Json::array()}};

  for (const QString& theme : test::screenshotThemes()) {
    for (const int width : test::screenshotWidths()) {
      QWidget window;
      test::themeForShot(window, theme);
      window.resize(width, kHeight);
      window.show();
      test::settleForShot();
      const auto shot = shoot.of(window, theme, width);
      const auto closeAll = [&] {
        DvOverlayStack::of(&window)->closeRoutesAboveFirst();
        test::waitUntil([&] {
          return !window.findChild<GroupConfigDialog*>() && !window.findChild<GroupPerformanceDialog*>();
        });
      };
      const auto expand = [&](const QString& key) {
        if (auto* card = window.findChild<DvExpansion*>(key)) card->setExpanded(true);
        if (auto* card = window.findChild<governance::LinesCard*>(key)) card->setExpanded(true);
        test::settleForShot();
      };
      const auto config = [&](const TaskGroup& shown) {
        startCaught(showGroupConfigDialog(&window, controller, shown), "screenshot dialog");
        test::waitUntil([&] {
          auto* dialog = window.findChild<GroupConfigDialog*>();
          return dialog && !dialog->loading();
        });
        test::settleForShot();
        return window.findChild<GroupConfigDialog*>();
      };
      const auto tab = [&](int index) {
        if (auto* tabs = window.findChild<DvSegmented*>(QStringLiteral("config-tabs")))
          QTest::mouseClick(tabs->segmentAt(index), Qt::LeftButton);
        test::settleForShot();
      };

      config(group);
      shot(QStringLiteral("config-credits"));
      tab(1);
      expand(QStringLiteral("role-card-role-2"));
      expand(QStringLiteral("person-") + beto);
      shot(QStringLiteral("config-roles"));
      // The people further down, one of them open.
      if (auto* card = window.findChild<QWidget*>(QStringLiteral("person-") + beto)) {
        if (auto* scroll = window.findChild<governance::BodyScroll*>())
          scroll->ensureWidgetVisible(card, 0, 0);
      }
      shot(QStringLiteral("config-people"));
      tab(2);
      shot(QStringLiteral("config-states"));
      server.liveEvents().publish(ana, QStringLiteral("group-policy:updated"),
                                  Json{{"groupId", text(group0)}});
      test::waitUntil([&] { return window.findChild<GroupConfigDialog*>()->remoteChanged(); });
      if (auto* dialog = window.findChild<GroupConfigDialog*>()) {
        // The transition cards, with the notice above them.
        QTest::mouseClick(window.findChild<DvSegmented*>(QStringLiteral("state-mode"))->segmentAt(1),
                          Qt::LeftButton);
        test::settleForShot();
        if (auto* confirm = window.findChild<QWidget*>(QStringLiteral("dv-confirm"))) {
          QTest::mouseClick(confirm, Qt::LeftButton);
          test::settleForShot();
        }
        Q_UNUSED(dialog);
      }
      expand(QStringLiteral("state-from-$new"));
      shot(QStringLiteral("config-notice-transitions"));
      closeAll();

      showShared();
      config(sharedGroup);
      shot(QStringLiteral("config-read-only"));
      closeAll();

      // A click beside the dialog after an edit: the question before anything is dropped.
      config(group);
      if (auto* field = window.findChild<DvTextField*>(QStringLiteral("config-credit-default")))
        field->setText(QStringLiteral("40"));
      if (DvRoute* top = DvOverlayStack::of(&window)->top())
        QTest::mouseClick(top, Qt::LeftButton, {}, QPoint(4, 4));
      test::waitUntil([&] { return window.findChild<QWidget*>(QStringLiteral("dv-confirm")) != nullptr; });
      shot(QStringLiteral("config-discard-question"));
      closeAll();

      startCaught(showGroupPerformanceDialog(&window, controller, group), "screenshot dialog");
      test::waitUntil([&] {
        auto* dialog = window.findChild<GroupPerformanceDialog*>();
        return dialog && !dialog->loading();
      });
      shot(QStringLiteral("performance"));
      closeAll();
      startCaught(showGroupPerformanceDialog(&window, controller, quiet), "screenshot dialog");
      test::waitUntil([&] {
        auto* dialog = window.findChild<GroupPerformanceDialog*>();
        return dialog && !dialog->loading();
      });
      shot(QStringLiteral("performance-empty"));
      closeAll();
    }
  }
  return shoot.exitCode();
}
