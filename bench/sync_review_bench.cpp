// The "Sincronización" section over 1,000 queued operations of every kind and
// phase: the time to open it (first build and layout, offscreen) and the time
// of its rebuild after one operation leaves the queue, each beside a bare pass
// over the same rows that reads what the cards read of each operation (its
// resource id, path, phase and patch keys). Rounds alternate, so a slow spell
// of the machine falls on both; the medians are compared.
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/data/http/http_dravel_repository.h"
#include "app/data/queue/durable_queue.h"
#include "app/platform/memory_secret_store.h"
#include "app/presentation/features/settings/settings_screen.h"
#include "app/ui/controls/dv_lazy_column.h"
#include "app/presentation/features/settings/sync/sync_review_panel.h"
#include "app/ui/foundation/dv_environment.h"
#include "bench/bench_support.h"
#include "bench/sample_controller.h"

namespace dravel {
namespace {

constexpr int kOperations = 1000;
constexpr int kTasks = 2000;
constexpr int kRounds = 41;
constexpr double kOpenTarget = 5.0;
constexpr double kRebuildTarget = 2.0;

// Records in memory: the bench measures screens, not disks.
class MemoryStore final : public WorkspaceStore {
 public:
  QCoro::Task<std::optional<Json>> read(WorkspaceScope, QString record) override {
    const auto found = _records.find(record);
    co_return found == _records.end() ? std::nullopt : std::optional<Json>(found->second);
  }
  QCoro::Task<> writeAtomic(WorkspaceScope, QString record, Json map) override {
    _records[record] = std::move(map);
    co_return;
  }

 private:
  std::map<QString, Json> _records;
};

// The `n`th operation: task and document changes in every phase and the
// actions of every card, in a mix.
PendingOperation operation(int n) {
  PendingOperation op;
  op.id = QStringLiteral("%1").arg(n, 32, 16, QLatin1Char('0'));
  const QString task = bench::sampleScope().userId + QStringLiteral("-task-") + QString::number(n % kTasks);
  const PendingPhase phases[] = {PendingPhase::queued,   PendingPhase::sending, PendingPhase::uncertain,
                                 PendingPhase::conflict, PendingPhase::denied,  PendingPhase::parked};
  op.phase = phases[n % 6];
  const auto actionAt = [&](QString key, QString path, QString method, Json body) {
    op.kind = PendingKind::action;
    op.resourceId = std::move(key);
    op.patch = std::move(body);
    op.base = Json{{"path", path.toStdString()}, {"method", method.toStdString()}};
    op.phase = PendingPhase::uncertain;
  };
  switch (n % 10) {
    case 0:
    case 1:
    case 2:
      op.kind = PendingKind::task;
      op.resourceId = task;
      op.patch = Json{{"title", QStringLiteral("Cambio %1").arg(n).toStdString()}, {"status", "completed"}};
      op.base = Json{{"title", "antes"}, {"status", "pending"}};
      break;
    case 3:
      op.kind = PendingKind::document;
      op.resourceId = QStringLiteral("doc-%1").arg(n);
      op.patch = Json{{"content", "<p>x</p>"}};
      break;
    case 4:
      actionAt(QStringLiteral("create-task"), QStringLiteral("/api/tasks"), QStringLiteral("POST"),
               Json{{"title", QStringLiteral("Nueva %1").arg(n).toStdString()}, {"groupId", nullptr}});
      break;
    case 5:
      actionAt(QStringLiteral("create-tag"), QStringLiteral("/api/tags"), QStringLiteral("POST"),
               Json{{"name", "Etiqueta"}, {"color", "#D0443A"}});
      break;
    case 6:
      actionAt(QStringLiteral("workflow"), QStringLiteral("/api/workflow/native"), QStringLiteral("POST"),
               Json{{"token", "t"}, {"action", "add"}});
      break;
    case 7:
      actionAt(QStringLiteral("card-%1").arg(n), QStringLiteral("/api/flashcards"), QStringLiteral("POST"),
               Json{{"action", "review"},
                    {"cardId", QStringLiteral("card-%1").arg(n).toStdString()},
                    {"grade", 3}});
      break;
    case 8:
      actionAt(QStringLiteral("group:g%1").arg(n), QStringLiteral("/api/groups/g%1/state").arg(n),
               QStringLiteral("POST"), Json{{"status", "completed"}});
      break;
    default:
      actionAt(QStringLiteral("schedule:") + task,
               QStringLiteral("/api/tasks/") + task + QStringLiteral("/schedule"), QStringLiteral("PUT"),
               Json{{"dueDate", "2027-01-05"}, {"dueTime", ""}});
      break;
  }
  return op;
}

// A restored queue holding operations [0, count) but `skip`.
std::shared_ptr<DurableQueue> queueOf(int count, int skip) {
  Json rows = Json::array();
  for (int n = 0; n < count; ++n)
    if (n != skip) rows.push_back(operation(n).toJson());
  Json journal = Json::object();
  journal["version"] = 1;
  journal["operations"] = std::move(rows);
  auto store = std::make_shared<MemoryStore>();
  bench::runToCompletion(
      store->writeAtomic(bench::sampleScope(), QStringLiteral("journal"), std::move(journal)));
  auto client = std::make_shared<HttpDravelRepository>(std::make_shared<MemorySecretStore>(),
                                                       bench::sampleScope().origin.toString());
  auto queue = std::make_shared<DurableQueue>(
      client, [] { return true; }, bench::sampleScope(), store);
  bench::runToCompletion(queue->restore());
  return queue;
}

// What the cards read of each row, and nothing else.
std::size_t barePass(const DravelController& controller) {
  std::size_t seen = 0;
  const auto read = [&seen](const std::vector<PendingOperation>& ops) {
    for (const PendingOperation& op : ops) {
      seen += static_cast<std::size_t>(op.resourceId.size()) + static_cast<std::size_t>(op.phase);
      seen += static_cast<std::size_t>(json::stringIfString(op.base, "path").value_or(QString()).size());
      for (auto it = op.patch.begin(); it != op.patch.end(); ++it) seen += it.key().size();
    }
  };
  read(controller.uncertainActions());
  read(controller.pendingOperations());
  return seen;
}

void settle() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QApplication::processEvents();
  }
}

// Build and layout, without the paint that a later turn of the event loop does.
void layOut(SyncReviewPanel* panel) {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (panel) {
      panel->actionCards()->materialize();
      panel->savedCards()->materialize();
    }
  }
}

}  // namespace
}  // namespace dravel

int main(int argc, char** argv) {
  using namespace dravel;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  bench::SampleController sample(bench::sampleTaskWorkspace(kTasks, 0));
  DravelController& controller = sample.controller();
  const auto full = queueOf(kOperations, -1);
  // The same queue once a denied task change has left it.
  const auto less = queueOf(kOperations, 4);
  controller.queue = full;
  std::printf("queue: %zu operations, %zu uncertain actions\n", controller.pendingOperations().size(),
              controller.uncertainActions().size());

  QWidget window;
  DvEnvironment::attach(&window).setReducedMotion(true);
  window.resize(1280, 800);
  window.show();
  settle();

  std::vector<double> bare, open, rebuild;
  std::size_t sink = 0;
  int built = 0;
  for (int round = 0; round < kRounds; ++round) {
    controller.queue = full;
    QElapsedTimer clock;
    clock.start();
    sink += barePass(controller);
    bare.push_back(clock.nsecsElapsed() / 1e6);

    clock.restart();
    auto* screen = new SettingsScreen(controller, false, kSettingsSync, {}, &window);
    screen->setGeometry(0, 0, 1040, 736);
    screen->show();
    auto* panel = qobject_cast<SyncReviewPanel*>(screen->panel());
    layOut(panel);
    open.push_back(clock.nsecsElapsed() / 1e6);
    built = panel->actionCards()->builtCount() + panel->savedCards()->builtCount();
    settle();

    controller.queue = less;
    clock.restart();
    panel->syncNow();
    layOut(panel);
    rebuild.push_back(clock.nsecsElapsed() / 1e6);
    settle();
    delete screen;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  controller.queue.reset();
  const double bareMs = bench::median(bare);
  std::printf("bare pass %.2f ms, open %.2f ms, rebuild %.2f ms; %d cards built (%zu)\n", bareMs,
              bench::median(open), bench::median(rebuild), built, sink % 10);
  bench::printRatio("open", bench::median(open), "bare pass", bareMs, "ms", kOpenTarget);
  bench::printRatio("rebuild", bench::median(rebuild), "bare pass", bareMs, "ms", kRebuildTarget);
  return 0;
}
