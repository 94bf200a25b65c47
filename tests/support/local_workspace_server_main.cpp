// The local workspace server as a program of its own:
//   local_workspace_server [--port N] [--print-port] [--account email:password:name]...
//                          [--sessions FILE]
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <cstdio>

#include "tests/support/local_workspace_server.h"
#include "tests/support/task_signal_routes.h"
#include "tests/support/workspace_load_routes.h"

namespace {

// Takes back the sessions of `path` whose accounts exist (accounts get the
// same ids in the same order on every start) and writes every change there.
void keepSessions(dravel::test::LocalWorkspaceServer& server, const QString& path) {
  QFile file(path);
  if (file.open(QIODevice::ReadOnly)) {
    const auto kept = dravel::Json::parse(file.readAll().toStdString(), nullptr, false);
    if (kept.is_object()) {
      for (const auto& [token, userId] : kept.items()) {
        const QString user = QString::fromStdString(userId.is_string() ? userId.get<std::string>() : "");
        if (server.account(user)) server.addSession(QString::fromStdString(token), user);
      }
    }
  }
  server.setSessionsChanged([&server, path] {
    dravel::Json all = dravel::Json::object();
    for (auto it = server.sessions().constBegin(); it != server.sessions().constEnd(); ++it)
      all[it.key().toStdString()] = it.value().toStdString();
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return;
    out.write(QByteArray::fromStdString(all.dump()));
    if (!out.commit()) std::fprintf(stderr, "could not keep the sessions in %s\n", qPrintable(path));
  });
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Local workspace server on 127.0.0.1"));
  parser.addHelpOption();
  const QCommandLineOption portOption(QStringLiteral("port"),
                                      QStringLiteral("Port to listen on (0: any free port)."),
                                      QStringLiteral("port"), QStringLiteral("0"));
  const QCommandLineOption printOption(QStringLiteral("print-port"),
                                       QStringLiteral("Print the port on standard output once listening."));
  const QCommandLineOption accountOption(QStringLiteral("account"),
                                         QStringLiteral("Add an account, as email:password:name."),
                                         QStringLiteral("account"));
  const QCommandLineOption sessionsOption(
      QStringLiteral("sessions"),
      QStringLiteral("Keep the sign-in sessions in this file, so they outlive the server."),
      QStringLiteral("file"));
  parser.addOptions({portOption, printOption, accountOption, sessionsOption});
  parser.process(app);

  dravel::test::LocalWorkspaceServer server;
  for (const QString& entry : parser.values(accountOption)) {
    const QStringList parts = entry.split(u':');
    if (parts.size() != 3) {
      std::fprintf(stderr, "--account wants email:password:name\n");
      return 2;
    }
    // Each account starts with a sample workspace to load.
    const QString userId = server.addAccount(parts[0], parts[1], parts[2]);
    dravel::test::seedSampleWorkspace(server, userId);
    dravel::test::seedSampleTaskSignals(server, userId);
  }
  if (parser.isSet(sessionsOption)) keepSessions(server, parser.value(sessionsOption));
  bool portOk = false;
  const uint port = parser.value(portOption).toUInt(&portOk);
  if (!portOk || port > 65535) {
    std::fprintf(stderr, "--port wants a number from 0 to 65535\n");
    return 2;
  }
  const quint16 listening = server.start(static_cast<quint16>(port));
  if (listening == 0) {
    std::fprintf(stderr, "could not listen on 127.0.0.1:%u\n", port);
    return 1;
  }
  if (parser.isSet(printOption)) {
    std::printf("%u\n", listening);
    std::fflush(stdout);
  }
  return app.exec();
}
