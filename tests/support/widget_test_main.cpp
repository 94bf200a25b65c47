#include <gtest/gtest.h>

#include <QApplication>

#include "tests/support/crash_report.h"

// Widget tests need a QApplication (the shared main makes a QCoreApplication).
// They always run offscreen, also when ctest lists them without its environment.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  dravel::test::installCrashReport();
  return RUN_ALL_TESTS();
}
