// The shipped entry point: the arguments alone, nothing pointed elsewhere.
#include "app_main/app_main.h"

int dravel_app_main(int argc, char** argv) { return dravel::appMain(argc, argv, {}); }
