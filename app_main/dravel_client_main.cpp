// The Linux program: runs the application directly with its arguments.
#include "app_main/app_main.h"

int main(int argc, char** argv) { return dravel_app_main(argc - 1, argv + 1); }
