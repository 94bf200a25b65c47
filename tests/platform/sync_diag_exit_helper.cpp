// Logs many synchronisation lines and returns from main at once, so most of
// the appends are still queued when the application goes. The log folder
// comes from XDG_DATA_HOME, as a user's does.
#include <QCoreApplication>

#include "app/platform/diagnostics.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int lines = app.arguments().value(1).toInt();
  for (int i = 0; i < lines; ++i) dravel::syncDiag(QStringLiteral("línea %1").arg(i));
  return 0;
}
