// A temporary application-support folder for the device files' tests.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <optional>

#include "app/models/json/json.h"
#include "app/state/prefs/device_preference_file.h"
#include "tests/support/test_support.h"

namespace dravel {

// What a preference file holds (none: no file) and what is read from it.
template <typename Values>
struct FileCase {
  const char* name;
  std::optional<QByteArray> file;
  Values expected;
};

class DeviceFilesTest : public ::testing::Test {
 protected:
  StorageFolderProvider folder() {
    const QString path = dir.path();
    return [path]() -> QCoro::Task<QString> { co_return path; };
  }
  QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  void writeFile(const char* name, const QByteArray& bytes) {
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  Json readJson(const char* name) {
    QFile file(path(name));
    if (!file.open(QIODevice::ReadOnly)) return Json();
    return Json::parse(file.readAll().toStdString(), nullptr, false);
  }

  // Loads a fresh `Prefs` from each case's file (none: no file) and
  // compares what it holds.
  template <typename Prefs, typename Values, std::size_t N>
  void expectReads(const char* fileName, const FileCase<Values> (&cases)[N],
                   Values (*valuesOf)(const Prefs&)) {
    for (const FileCase<Values>& c : cases) {
      SCOPED_TRACE(c.name);
      QFile::remove(path(fileName));
      if (c.file) writeFile(fileName, *c.file);
      Prefs prefs(folder());
      test::await(prefs.load());
      EXPECT_EQ(valuesOf(prefs), c.expected);
    }
  }

  QTemporaryDir dir;
};

}  // namespace dravel
