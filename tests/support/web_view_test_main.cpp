#include <gtest/gtest.h>

#include <QApplication>

#include "tests/support/crash_report.h"
#include "tests/support/web_view_process.h"

// Web-view tests run on a real display (ctest starts them under xvfb-run).
int main(int argc, char** argv) {
  dravel::test::prepareWebViewProcess();
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  dravel::test::installCrashReport();
  return RUN_ALL_TESTS();
}
