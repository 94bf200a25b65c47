#include <QCoreApplication>
#include <gtest/gtest.h>

#include "tests/support/crash_report.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  dravel::test::installCrashReport();
  return RUN_ALL_TESTS();
}
