#include "app/presentation/ui_scale.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include "app/ui/foundation/dv_environment.h"
#include "tests/support/test_support.h"

namespace dravel::test {
namespace {

class UiScaleTest : public ::testing::Test {
 protected:
  [[nodiscard]] StorageFolderProvider folder() const {
    const QString path = directory.path();
    return [path]() -> QCoro::Task<QString> { co_return path; };
  }
  [[nodiscard]] QString filePath() const { return directory.filePath(QString::fromLatin1(kUiScaleFileName)); }
  void writeFile(const QByteArray& text) const {
    QFile file(filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  [[nodiscard]] Json readFile() const {
    QFile file(filePath());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return Json::parse(file.readAll().toStdString());
  }
  QTemporaryDir directory;
};

TEST(UiScaleFactors, InterfaceIsClampedAndRoundedAndTextSnapsToTheSmallerStepOnATie) {
  struct Case {
    double given, interface, text;
  };
  const std::vector<Case> cases = {
      {1.0, 1.0, 1.0},     {0.1, 0.5, 0.85},  {3.0, 2.0, 1.3},   {1.234, 1.23, 1.2},
      {0.875, 0.88, 0.85}, {0.95, 0.95, 0.9}, {1.05, 1.05, 1.0}, {1.16, 1.16, 1.2},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(normalizedInterfaceFactor(c.given), c.interface) << c.given;
    EXPECT_DOUBLE_EQ(snappedTextFactor(c.given), c.text) << c.given;
  }
  EXPECT_EQ(UiScale::label(1.25), QStringLiteral("125 %"));
  EXPECT_EQ(UiScale::label(0.5), QStringLiteral("50 %"));
}

TEST_F(UiScaleTest, ChoicesAreTheStepsPlusACurrentFactorOffThem) {
  UiScale scale(folder());
  EXPECT_EQ(scale.interfaceChoices().size(), 16u);
  scale.setInterface(1.25);
  const auto choices = scale.interfaceChoices();
  ASSERT_EQ(choices.size(), 17u);
  EXPECT_TRUE(std::is_sorted(choices.begin(), choices.end()));
  EXPECT_NE(std::find(choices.begin(), choices.end(), 1.25), choices.end());
  scale.setInterface(1.3);
  EXPECT_EQ(scale.interfaceChoices().size(), 16u);
}

TEST_F(UiScaleTest, ReadsTheFileOnceWritesChangesAfterAndTheKitFollows) {
  writeFile(R"({"interface": 1.5, "text": 1.1})");
  UiScale scale(folder());
  QWidget window;
  auto& env = DvEnvironment::attach(&window);
  scale.follow(env);
  int notified = 0;
  QObject::connect(&scale, &UiScale::changed, [&] { ++notified; });
  await(scale.load());
  EXPECT_DOUBLE_EQ(scale.interfaceFactor(), 1.5);
  EXPECT_DOUBLE_EQ(scale.textFactor(), 1.1);
  EXPECT_DOUBLE_EQ(env.scale(), 1.5);
  EXPECT_DOUBLE_EQ(env.textScale(), 1.1);
  EXPECT_EQ(notified, 1);

  scale.setInterface(1.5);  // unchanged: nothing
  EXPECT_EQ(notified, 1);
  scale.setText(1.27);
  EXPECT_EQ(notified, 2);
  EXPECT_DOUBLE_EQ(env.textScale(), 1.3);
  EXPECT_EQ(readFile(), (Json{{"interface", 1.5}, {"text", 1.3}}));
  scale.setInterface(std::nan(""));
  EXPECT_EQ(notified, 2);
}

TEST_F(UiScaleTest, AnUnreadableFileKeepsTheDefaultsAndNothingIsWrittenBeforeTheRead) {
  UiScale early(folder());
  early.setInterface(1.2);
  EXPECT_FALSE(QFile::exists(filePath()));

  writeFile("{not json");
  UiScale scale(folder());
  await(scale.load());
  EXPECT_DOUBLE_EQ(scale.interfaceFactor(), 1.0);
  EXPECT_DOUBLE_EQ(scale.textFactor(), 1.0);
}

}  // namespace
}  // namespace dravel::test
