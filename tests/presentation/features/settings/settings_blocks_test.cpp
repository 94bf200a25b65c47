#include "app/presentation/features/settings/settings_blocks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>

#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/foundation/dv_environment.h"

namespace dravel {
namespace {

class SettingsBlocksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<QWidget>();
    DvEnvironment::attach(window.get()).setReducedMotion(true);
    window->resize(800, 600);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  // A row laid out at `width` device-independent pixels.
  SettingsRow* rowAt(int width) {
    auto* row = new SettingsRow(QStringLiteral("Avisos de IA"), QStringLiteral("Solo los avisos nuevos."),
                                new DvSwitch(false, {}), window.get());
    row->setGeometry(0, 0, width, row->heightForWidth(width));
    row->show();
    QApplication::processEvents();
    return row;
  }
  std::unique_ptr<QWidget> window;
};

TEST_F(SettingsBlocksTest, ARowPutsItsControlBesideTheTextFrom380AndUnderItBelow) {
  SettingsRow* narrow = rowAt(379);
  EXPECT_FALSE(narrow->oneLine());
  const QRect name = narrow->name()->geometry();
  EXPECT_GT(narrow->control()->y(), name.bottom());
  EXPECT_EQ(narrow->control()->x(), 0);

  SettingsRow* wide = rowAt(380);
  EXPECT_TRUE(wide->oneLine());
  EXPECT_GT(wide->control()->x(), wide->name()->geometry().right());
  EXPECT_EQ(wide->control()->geometry().right(), 379);
  EXPECT_LT(wide->heightForWidth(380), narrow->heightForWidth(379));
}

TEST_F(SettingsBlocksTest, ARowReadsItsWidthInLogicalPixels) {
  // At twice the interface scale 600 pixels are 300 logical ones.
  DvEnvironment::of(window.get()).setScale(2.0);
  EXPECT_FALSE(rowAt(600)->oneLine());
  EXPECT_TRUE(rowAt(760)->oneLine());
}

TEST_F(SettingsBlocksTest, ACardDividesItsRowsAndShowsASubtitleOnlyWhenGiven) {
  const auto row = [] { return new SettingsRow(QStringLiteral("Fila"), QString(), new DvSwitch(false, {})); };
  SettingsCard one(QStringLiteral("A tu ritmo"), QString(), {row()});
  EXPECT_EQ(one.dividerCount(), 0);
  EXPECT_EQ(one.findChildren<SettingsDivider*>().size(), 0);
  EXPECT_EQ(one.subtitle(), nullptr);

  SettingsCard three(QStringLiteral("Actualizaciones"), QStringLiteral("Una línea"), {row(), row(), row()});
  EXPECT_EQ(three.dividerCount(), 2);
  EXPECT_EQ(three.findChildren<SettingsDivider*>().size(), 2);
  ASSERT_NE(three.subtitle(), nullptr);
  EXPECT_EQ(three.subtitle()->text(), QStringLiteral("Una línea"));
}

}  // namespace
}  // namespace dravel
