// The local workspace server as a program of its own:
//   local_workspace_server [--port N] [--print-port] [--account email:password:name]...
#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

#include "tests/support/local_workspace_server.h"
#include "tests/support/workspace_load_routes.h"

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
  parser.addOptions({portOption, printOption, accountOption});
  parser.process(app);

  dravel::test::LocalWorkspaceServer server;
  for (const QString& entry : parser.values(accountOption)) {
    const QStringList parts = entry.split(u':');
    if (parts.size() != 3) {
      std::fprintf(stderr, "--account wants email:password:name\n");
      return 2;
    }
    // Each account starts with a sample workspace to load.
    dravel::test::seedSampleWorkspace(server, server.addAccount(parts[0], parts[1], parts[2]));
  }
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
