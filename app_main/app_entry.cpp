// The shipped entry point: the arguments alone, nothing pointed elsewhere.
#include "app_main/app_main.h"

int dravel_app_main(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromUtf8(argv[i]);
  return dravel::appMain(arguments, {});
}
