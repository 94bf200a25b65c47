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
#include <cstdio>

#include "app/data/http/http_dravel_repository.h"
#include "app/data/store/encrypted_workspace_store.h"
#include "app/platform/memory_secret_store.h"
#include "app/presentation/features/groups/governance/group_configuration_dialog.h"
#include "app/presentation/features/groups/governance/group_performance_dialog.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_surface.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/support/live_event_server.h"
#include "tests/support/local_workspace_server.h"
#include "tests/support/test_support.h"
#include "tests/support/workspace_load_routes.h"

using namespace dravel;

namespace {

constexpr int kHeight = 800;

void settle() {
  for (int i = 0; i < 6; ++i) {
    QApplication::processEvents();
    QTest::qWait(30);
  }
}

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
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const QString out = argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral(".");
  QDir().mkpath(out);
  test::LocalWorkspaceServer server;
  server.start();
  const QString email = QStringLiteral("ana@example.com");
  const QString password = QStringLiteral("secreto");
  const QString ana = server.addAccount(email, password, QStringLiteral("Ana Martínez"));
  const QString beto =
      server.addAccount(QStringLiteral("beto@example.com"), password, QStringLiteral("Beto Ruiz"));
  const QString carla =
      server.addAccount(QStringLiteral("carla@example.com"), password, QStringLiteral("Carla Díaz"));
  test::seedSampleWorkspace(server, ana, 60);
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

  QTemporaryDir storeFolder;
  const auto secrets = std::make_shared<MemorySecretStore>();
  auto repository = std::make_shared<HttpDravelRepository>(secrets, server.origin());
  DravelControllerOptions options;
  options.workspaceOrigin = QUrl(server.origin());
  options.workspaceStore = std::make_shared<EncryptedWorkspaceStore>(storeFolder.path(), secrets);
  DravelController controller(repository, options);
  test::await(controller.login(email, password));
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

  int failures = 0;
  for (const QString theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
    for (const int width : {1280, 600}) {
      QWidget window;
      DvEnvironment::attach(&window).setTheme(theme);
      DvEnvironment::of(&window).setReducedMotion(true);
      QPalette background = window.palette();
      background.setColor(QPalette::Window, DravelPalette::named(theme).bg);
      window.setPalette(background);
      window.setAutoFillBackground(true);
      window.resize(width, kHeight);
      window.show();
      settle();
      const auto shot = [&](const QString& name) {
        settle();
        const QString path = QStringLiteral("%1/%2-%3-%4.png").arg(out, name, theme).arg(width);
        const bool ok = window.grab().save(path);
        failures += ok ? 0 : 1;
        std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
      };
      const auto closeAll = [&] {
        DvOverlayStack::of(&window)->closeRoutesAboveFirst();
        test::waitUntil([&] {
          return !window.findChild<GroupConfigDialog*>() && !window.findChild<GroupPerformanceDialog*>();
        });
      };
      const auto expand = [&](const QString& key) {
        if (auto* card = window.findChild<DvExpansion*>(key)) card->setExpanded(true);
        if (auto* card = window.findChild<governance::LinesCard*>(key)) card->setExpanded(true);
        settle();
      };
      const auto config = [&](const TaskGroup& shown) {
        startCaught(showGroupConfigDialog(&window, controller, shown), "screenshot dialog");
        test::waitUntil([&] {
          auto* dialog = window.findChild<GroupConfigDialog*>();
          return dialog && !dialog->loading();
        });
        settle();
        return window.findChild<GroupConfigDialog*>();
      };
      const auto tab = [&](int index) {
        if (auto* tabs = window.findChild<DvSegmented*>(QStringLiteral("config-tabs")))
          QTest::mouseClick(tabs->segmentAt(index), Qt::LeftButton);
        settle();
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
        settle();
        if (auto* confirm = window.findChild<QWidget*>(QStringLiteral("dv-confirm"))) {
          QTest::mouseClick(confirm, Qt::LeftButton);
          settle();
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
  return failures == 0 ? 0 : 1;
}
