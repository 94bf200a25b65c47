#include "app/models/records/workspace.h"

namespace dravel {

namespace {

constexpr int kHttpDefaultPort = 80;
constexpr int kHttpsDefaultPort = 443;

int defaultPort(const QString& scheme) {
  if (scheme == QLatin1String("http")) return kHttpDefaultPort;
  if (scheme == QLatin1String("https")) return kHttpsDefaultPort;
  return -1;
}

}  // namespace

Workspace Workspace::fromTasks(std::vector<TaskItem> tasks) {
  Workspace workspace;
  workspace.tasks = std::move(tasks);
  return workspace;
}

QString originText(const QUrl& origin) {
  const QString scheme = origin.scheme().toLower();
  QString host = origin.host(QUrl::FullyEncoded);
  if (host.contains(QLatin1Char(':'))) host = QLatin1Char('[') + host + QLatin1Char(']');
  QString text = scheme + QStringLiteral("://") + host;
  const int port = origin.port();
  if (port != -1 && port != defaultPort(scheme)) text += QLatin1Char(':') + QString::number(port);
  return text;
}

}  // namespace dravel
