// A cold start of the application, from exec to its first frame of the
// workspace screen painted with the canvas, against the first frame of a bare
// Qt Widgets window of the same size (bare_window_frame), each a child process
// started in turn, round after round, with the medians compared:
// - offline: the stored session of an account whose encrypted snapshot holds
//   10,000 tasks, 200 groups and 200 documents, with its server's port
//   closed (connections are refused), so the workspace opens from the store;
// - online: the same start with the local workspace server on loopback
//   holding the same workspace, to the first frame after the load.
// Also the peak resident memory (VmHWM) of the offline start and of the bare
// window at their first frames.
//
// The application is the real start (app_main) run by a copy of the runner,
// with bench/cold_start_app.cpp as its data/app.so, reading the same platform
// secure store and storage folder as the session seeded here. Without
// DRAVEL_COLD_START_SESSION=1 in its environment the program starts itself
// again inside a private D-Bus session with an unlocked gnome-keyring and a
// home folder of its own (dbus-run-session and gnome-keyring-daemon needed).
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/state/controller/create_dravel_controller.h"
#include "bench/bench_support.h"
#include "bench/first_frame_marker.h"
#include "tests/support/local_workspace_server.h"
#include "tests/support/test_support.h"
#include "tests/support/workspace_load_routes.h"

namespace dravel {
namespace {

constexpr int kTaskCount = 10'000;
constexpr int kGroupCount = 200;
constexpr int kDocumentCount = 200;
// The groups the sample workspace has sprints for.
constexpr int kGroupsWithSprints = 8;
constexpr int kDefaultRounds = 7;
constexpr int kChildLimitMs = 600'000;
constexpr double kColdStartTarget = 4;
constexpr double kMemoryTarget = 6;
constexpr double kOnlineTarget = 6;
constexpr auto kSessionVariable = "DRAVEL_COLD_START_SESSION";
constexpr auto kEmail = "ana@example.com";
constexpr auto kPassword = "secreto1";

// A private bus with an unlocked keyring and a home of its own around the
// program's second start, as the test suite runs.
constexpr auto kSessionScript =
    R"(home=$(mktemp -d); trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_RUNTIME_DIR="$home/run" DRAVEL_COLD_START_SESSION=1
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
printf dravel-bench | gnome-keyring-daemon --unlock --components=secrets >/dev/null
"$0" "$@")";

int startInSession(int argc, char** argv) {
  std::vector<const char*> command = {"dbus-run-session", "--", "bash", "-c", kSessionScript};
  for (int i = 0; i < argc; ++i) command.push_back(argv[i]);
  command.push_back(nullptr);
  execvp(command[0], const_cast<char* const*>(command.data()));
  std::fprintf(stderr, "cannot start dbus-run-session: %s\n", std::strerror(errno));
  return 1;
}

// The sample workspace widened to the groups and documents of a large
// account, the tasks spread over every group.
void widenWorkspace(test::LocalWorkspaceServer& server, const QString& userId) {
  const auto id = [&userId](const char* kind, int n) {
    return (userId + u'-' + QString::fromLatin1(kind) + QString::number(n)).toStdString();
  };
  Json& groups = server.collection(QStringLiteral("groups"));
  const Json groupModel = groups[id("group-", 0)];
  for (int g = kGroupsWithSprints; g < kGroupCount; ++g) {
    Json group = groupModel;
    group["id"] = id("group-", g);
    group["title"] = QStringLiteral("Proyecto %1").arg(g + 1).toStdString();
    group["columnIndex"] = g % 3;
    group["positionInColumn"] = g / 3;
    groups[id("group-", g)] = std::move(group);
  }
  Json& tasks = server.collection(QStringLiteral("tasks"));
  for (int n = 0; n < kTaskCount; ++n) {
    Json& task = tasks[id("task-", n)];
    const int g = n % kGroupCount;
    task["groupId"] = id("group-", g);
    if (g >= kGroupsWithSprints) task["sprintId"] = Json();
  }
  Json& documents = server.collection(QStringLiteral("documents"));
  const Json documentModel = documents[id("doc-", 1)];
  for (int d = 0; d < kDocumentCount; ++d) {
    if (documents.contains(id("doc-", d))) continue;
    Json document = documentModel;
    document["id"] = id("doc-", d);
    document["title"] = QStringLiteral("Documento %1").arg(d + 1).toStdString();
    document["linkedGroupIds"] = Json::array({id("group-", d % kGroupCount)});
    documents[id("doc-", d)] = std::move(document);
  }
}

// Signs in through the application's own controller, so that the session
// and the snapshot are stored as the application stores them.
bool storeSession(const QString& origin) {
  DravelStartupParts parts;
  parts.origin = origin;
  std::unique_ptr<DravelController> controller = test::await(createDravelController(false, std::move(parts)));
  // The restore it started finds no session.
  for (int waited = 0; controller->phase != DravelPhase::signedOut && waited < 10'000; waited += 10)
    QThread::msleep(10), QCoreApplication::processEvents();
  test::await(controller->login(QString::fromLatin1(kEmail), QString::fromLatin1(kPassword)));
  if (controller->phase != DravelPhase::ready || controller->tasks.size() != kTaskCount ||
      controller->groups.size() != kGroupCount || controller->documents.size() != kDocumentCount) {
    std::fprintf(stderr, "the sign-in did not load the workspace (%zu tasks, %zu groups, %zu documents)\n",
                 static_cast<std::size_t>(controller->tasks.size()),
                 static_cast<std::size_t>(controller->groups.size()),
                 static_cast<std::size_t>(controller->documents.size()));
    return false;
  }
  test::await(controller->flushSnapshot());
  return true;
}

// The bodies of the load's reads as the server answers them now, each then
// answered as recorded, so that the online start's time is the client's and
// not the server's making of 10,000 tasks' JSON.
void fixLoadAnswers(test::LocalWorkspaceServer& server) {
  const char* const paths[] = {"/api/tasks",    "/api/groups",  "/api/sprints",        "/api/custom-statuses",
                               "/api/tags",     "/api/config",  "/api/flashcards",     "/api/documents",
                               "/api/calendar", "/api/columns", "/api/workflow/widget"};
  const QByteArray token = server.sessions().keys().constFirst().toUtf8();
  QNetworkAccessManager client;
  for (const char* path : paths) {
    QNetworkRequest request(QUrl(server.origin() + QString::fromLatin1(path)));
    request.setRawHeader("cookie", "token=" + token);
    QNetworkReply* reply = client.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    if (status != 200) continue;
    test::Fault fixed;
    fixed.answer = test::HttpAnswer::raw(200, body, "application/json; charset=utf-8");
    server.fail("GET", QString::fromLatin1(path), fixed);
  }
}

// The capability answers as the server makes them for each batch the client
// asks, recorded at their first asking (the untimed round) and written back
// as recorded after, for the same reason.
void recordCapabilityAnswers(test::LocalWorkspaceServer& server) {
  const QString path = QStringLiteral("/api/client-capabilities");
  test::LocalWorkspaceServer::Handler made = server.handlerOf("POST", path);
  if (!made) return;
  auto recorded = std::make_shared<QHash<QByteArray, test::HttpAnswer>>();
  server.route("POST", path,
               [made = std::move(made), recorded](const test::RecordedRequest& request,
                                                  const test::RouteParams& params) {
                 if (const auto kept = recorded->constFind(request.body); kept != recorded->cend()) return *kept;
                 test::HttpAnswer answer = made(request, params);
                 if (answer.status == 200) recorded->insert(request.body, answer);
                 return answer;
               });
}

struct FirstFrame {
  double ms = 0;
  double peakKb = 0;
  QString details;
};

// Starts `program` and reads its first-frame line; none when it ends or
// runs out of time without one (what it wrote to stderr is printed).
// `wrapper`, when given, starts the program (a profiler, say).
std::optional<FirstFrame> firstFrameOf(const QString& program, const QProcessEnvironment& environment,
                                       const QString& errorsFile, const QStringList& wrapper = {}) {
  QProcess child;
  child.setProcessEnvironment(environment);
  child.setStandardErrorFile(errorsFile);
  const long long started = bench::monotonicNs();
  if (wrapper.isEmpty())
    child.start(program, {});
  else
    child.start(wrapper.front(), wrapper.mid(1) << program);
  std::optional<FirstFrame> frame;
  QByteArray pending;
  // On this thread's loop, where the local workspace server answers too.
  QEventLoop loop;
  const auto read = [&] {
    pending += child.readAllStandardOutput();
    for (qsizetype end = pending.indexOf('\n'); end >= 0 && !frame; end = pending.indexOf('\n')) {
      const QByteArray line = pending.left(end);
      pending.remove(0, end + 1);
      if (!line.startsWith(bench::kFirstFramePrefix)) continue;
      // t=<ns> hwm=<kB> details...
      const QList<QByteArray> fields = line.mid(qstrlen(bench::kFirstFramePrefix)).split(' ');
      if (fields.size() < 2) continue;
      frame = FirstFrame{static_cast<double>(fields[0].mid(2).toLongLong() - started) / 1e6,
                         fields[1].mid(4).toDouble(),
                         QString::fromUtf8(line.mid(line.indexOf(fields[1]) + fields[1].size()).trimmed())};
    }
  };
  QObject::connect(&child, &QProcess::readyReadStandardOutput, &loop, read);
  QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
  QObject::connect(&child, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
  QTimer::singleShot(kChildLimitMs, &loop, &QEventLoop::quit);
  if (child.state() != QProcess::NotRunning) loop.exec();
  read();
  if (child.state() != QProcess::NotRunning) {
    child.kill();
    child.waitForFinished();
  }
  if (!frame) {
    std::fprintf(stderr, "%s showed no first frame; its errors:\n", qPrintable(program));
    QFile errors(errorsFile);
    if (errors.open(QIODevice::ReadOnly))
      std::fprintf(stderr, "%s\n", errors.readAll().right(4000).constData());
  }
  return frame;
}

struct Series {
  std::vector<double> ms;
  std::vector<double> peakKb;
  void add(const FirstFrame& frame) {
    ms.push_back(frame.ms);
    peakKb.push_back(frame.peakKb);
  }
};

int run(int rounds, const QStringList& wrapper) {
  QTemporaryDir home;
  // The children inherit it: the storage folder of the session seeded here.
  for (const char* folder : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
    qputenv(folder, QDir(home.path()).filePath(QString::fromLatin1(folder)).toUtf8());
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (getuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");

  test::LocalWorkspaceServer server;
  if (server.start() == 0) return std::fprintf(stderr, "the local workspace server did not start\n"), 1;
  const QString origin = server.origin();
  const QString userId =
      server.addAccount(QString::fromLatin1(kEmail), QString::fromLatin1(kPassword), QStringLiteral("Ana"));
  test::seedSampleWorkspace(server, userId, kTaskCount);
  widenWorkspace(server, userId);
  if (!storeSession(origin)) return 1;
  fixLoadAnswers(server);
  recordCapabilityAnswers(server);

  // A copy of the runner with the bench's application library as its
  // data/app.so, and the modules the application loads beside it.
  const QString runner = QDir(home.path()).filePath(QStringLiteral("runner/dravel"));
  const QDir data(QDir(home.path()).filePath(QStringLiteral("runner/data")));
  QDir().mkpath(data.path());
  bool copied = QFile::copy(QStringLiteral(DRAVEL_BENCH_RUNNER), runner) &&
                QFile::link(QStringLiteral(DRAVEL_BENCH_APP_LIBRARY), data.filePath(QStringLiteral("app.so")));
  for (const QString& module : QStringLiteral(DRAVEL_BENCH_MODULES).split(u'|', Qt::SkipEmptyParts))
    copied = copied && QFile::link(module, data.filePath(QFileInfo(module).fileName()));
  if (!copied) return std::fprintf(stderr, "cannot copy the runner\n"), 1;
  QFile::setPermissions(runner, QFile::permissions(runner) | QFileDevice::ExeOwner);

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DRAVEL_BENCH_ORIGIN"), origin);
  const QString errors = QDir(home.path()).filePath(QStringLiteral("child-errors.log"));
  const QString expected = QStringLiteral("tasks=%1 groups=%2 documents=%3 offline=")
                               .arg(kTaskCount)
                               .arg(kGroupCount)
                               .arg(kDocumentCount);

  Series bare;
  Series offline;
  Series online;
  bool failed = false;
  const std::function<void(bool)> steps[] = {
      [&](bool timed) {
        const auto frame = firstFrameOf(QStringLiteral(DRAVEL_BENCH_BARE_WINDOW), environment, errors);
        if (!frame) failed = true;
        if (frame && timed) bare.add(*frame);
      },
      [&](bool timed) {
        // Connections to the stopped port are refused: no server reachable.
        server.stop();
        const auto frame = firstFrameOf(runner, environment, errors, wrapper);
        if (!frame || frame->details != expected + u'1') {
          std::fprintf(stderr, "offline start: %s\n", frame ? qPrintable(frame->details) : "no frame");
          failed = true;
        }
        if (frame && timed) offline.add(*frame);
      },
      [&](bool timed) {
        server.start(server.port());
        const auto frame = firstFrameOf(runner, environment, errors, wrapper);
        if (!frame || frame->details != expected + u'0') {
          std::fprintf(stderr, "online start: %s\n", frame ? qPrintable(frame->details) : "no frame");
          failed = true;
        }
        if (frame && timed) online.add(*frame);
      },
  };
  // One untimed round first (the files the children map come into the
  // page cache); which child starts a round turns every round.
  for (int round = wrapper.isEmpty() ? -1 : 0; round < rounds && !failed; ++round) {
    for (int k = 0; k < 3 && !failed; ++k) steps[(round + 1 + k) % 3](round >= 0);
  }
  if (failed) return 1;

  std::printf("workspace: %d tasks, %d groups, %d documents; %d rounds; QT_QPA_PLATFORM=%s\n", kTaskCount,
              kGroupCount, kDocumentCount, rounds, qgetenv("QT_QPA_PLATFORM").constData());
  const auto describe = [](const char* what, const Series& series) {
    std::printf("%s: median %.1f ms, peak resident %.1f MB\n", what, bench::median(series.ms),
                bench::median(series.peakKb) / 1024);
  };
  describe("bare window first frame", bare);
  describe("offline cold start", offline);
  describe("online cold start", online);
  const double bareMs = bench::median(bare.ms);
  bench::printRatio("cold start to first workspace frame", bench::median(offline.ms),
                    "bare window first frame", bareMs, "ms", kColdStartTarget);
  bench::printRatio("peak memory at first frame", bench::median(offline.peakKb) / 1024, "bare window",
                    bench::median(bare.peakKb) / 1024, "MB", kMemoryTarget);
  bench::printRatio("online cold start", bench::median(online.ms), "bare window first frame", bareMs, "ms",
                    kOnlineTarget);
  return 0;
}

}  // namespace
}  // namespace dravel

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet(dravel::kSessionVariable)) return dravel::startInSession(argc, argv);
  QCoreApplication application(argc, argv);
  int rounds = dravel::kDefaultRounds;
  // --wrap="valgrind --tool=callgrind": the application's starts run under that command.
  QStringList wrapper;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--rounds=", 9) == 0) rounds = std::max(1, std::atoi(argv[i] + 9));
    if (std::strncmp(argv[i], "--wrap=", 7) == 0)
      wrapper = QString::fromLocal8Bit(argv[i] + 7).split(u' ', Qt::SkipEmptyParts);
  }
  return dravel::run(rounds, wrapper);
}
