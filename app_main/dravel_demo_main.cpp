// The application in demo mode: the whole interface on the demo repository,
// with no server, store or session.
#include <QStringList>

#include "app_main/app_main.h"

int main(int argc, char** argv) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromUtf8(argv[i]);
  return dravel::runApplication(arguments, true);
}
