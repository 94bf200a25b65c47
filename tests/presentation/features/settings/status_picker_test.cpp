// The status appearance picker: the colour function, the swatches' ring, the
// colour field's Enter, the icon search and its table.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "app/presentation/features/settings/status_appearance_picker.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_icon.h"

namespace dravel::test {
namespace {

TEST(StatusHex, TakesExactlySixHexDigitsAfterTheFirstMark) {
  const QColor fallback(1, 2, 3);
  const struct {
    std::optional<QString> text;
    std::optional<QColor> color;  // none: the fallback
  } cases[] = {
      {std::nullopt, std::nullopt},
      {QStringLiteral("#34D39"), std::nullopt},
      {QStringLiteral("#34D39G"), std::nullopt},
      {QStringLiteral("#GGGGGG"), std::nullopt},
      {QStringLiteral("34D399"), QColor(0x34, 0xD3, 0x99)},
      {QStringLiteral("#34d399"), QColor(0x34, 0xD3, 0x99)},
      {QStringLiteral("+12345"), std::nullopt},
      {QStringLiteral("#+12345"), std::nullopt},
      {QStringLiteral("0x1234"), std::nullopt},
      {QStringLiteral("# 12345"), std::nullopt},
      {QStringLiteral("##123456"), std::nullopt},
      {QStringLiteral("12#3456"), QColor(0x12, 0x34, 0x56)},
      {QStringLiteral("#1234567"), std::nullopt},
      {QString(), std::nullopt},
  };
  for (const auto& c : cases) {
    const QColor got = _hex(c.text, fallback);
    EXPECT_EQ(got, c.color.value_or(fallback)) << c.text.value_or(QStringLiteral("<none>")).toStdString();
    EXPECT_EQ(got.alpha(), 255);
  }
}

TEST(StatusIcons, TheLabelsCoverTheIconSetInItsOrder) {
  const auto& labels = StatusAppearancePicker::iconLabels();
  // Exactly the icon control's known names, in their order: a status can
  // carry no icon that draws as the circle, and none of the set is missing.
  const QStringList& known = DravelIcon::knownNames();
  ASSERT_EQ(labels.size(), static_cast<std::size_t>(known.size()));
  for (std::size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(labels[i].name, known[static_cast<qsizetype>(i)]) << i;
    EXPECT_FALSE(labels[i].label.isEmpty());
  }
  EXPECT_EQ(labels.front().name, QStringLiteral("alert-circle"));
  EXPECT_EQ(labels.back().label, QStringLiteral("Energía"));
}

TEST(StatusIcons, TheSearchFoldsAccentsAndCaseOverLabelAndName) {
  const QStringList arrows = {"arrow-down",  "arrow-down-to-line",  "arrow-left", "arrow-left-to-line",
                              "arrow-right", "arrow-right-to-line", "arrow-up",   "arrow-up-to-line"};
  const struct {
    const char* search;
    QStringList expected;  // empty: check `contains` only
    const char* contains;
  } cases[] = {
      {"idea", {}, "lightbulb"},  {"equipo", {}, "users"},
      {"tiempo", {}, "clock"},    {"energia", {}, "zap"},
      {"ENERGÍA", {}, "zap"},     {"  idea  ", {}, "lightbulb"},
      {"ARROW", arrows, nullptr}, {"zzqq", QStringList{QStringLiteral("none")}, nullptr},
  };
  for (const auto& c : cases) {
    const QStringList found = StatusAppearancePicker::matchingIcons(QString::fromUtf8(c.search));
    if (c.contains) {
      EXPECT_TRUE(found.contains(QString::fromUtf8(c.contains))) << c.search;
    } else if (c.expected == QStringList{QStringLiteral("none")}) {
      EXPECT_TRUE(found.isEmpty()) << c.search;
    } else {
      EXPECT_EQ(found, c.expected) << c.search;
    }
  }
  EXPECT_EQ(StatusAppearancePicker::matchingIcons(QString()).size(), 114);
  // "ñ" is no accent: it stays.
  EXPECT_EQ(StatusAppearancePicker::fold(QStringLiteral("ÁÉÍÓÚ àèìòù äëïöü Ñ")),
            QStringLiteral("aeiou aeiou aeiou ñ"));
}

class StatusPickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<QWidget>();
    DvEnvironment::attach(window.get()).setReducedMotion(true);
    window->resize(600, 900);
  }
  StatusAppearancePicker* make(const QString& color, const QString& icon = QStringLiteral("circle")) {
    delete picker;
    picker = new StatusAppearancePicker(
        color, icon, [this](const StatusAppearanceChange& change) { changes.push_back(change); },
        [this] { ++closes; }, window.get());
    picker->setGeometry(0, 0, 560, picker->heightForWidth(560));
    window->show();
    QApplication::processEvents();
    return picker;
  }
  [[nodiscard]] bool ringed(const QString& code) const {
    auto* swatch = picker->findChild<DvPressable*>(QStringLiteral("status-swatch-") + code);
    return swatch && swatch->accessibleSelected();
  }
  void enterHex(const QString& text) {
    QLineEdit* edit = picker->hexField()->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
  }
  void search(const QString& text) {
    QLineEdit* edit = picker->searchField()->lineEdit();
    edit->selectAll();
    edit->insert(text);
    QApplication::processEvents();
  }

  std::unique_ptr<QWidget> window;
  StatusAppearancePicker* picker = nullptr;
  std::vector<StatusAppearanceChange> changes;
  int closes = 0;
};

TEST_F(StatusPickerTest, TheSwatchOfTheColourIsRingedWhateverItsCase) {
  for (const char* color : {"#a78bfa", "#A78BFA"}) {
    make(QString::fromLatin1(color));
    EXPECT_TRUE(ringed(QStringLiteral("A78BFA"))) << color;
    EXPECT_FALSE(ringed(QStringLiteral("7C3AED"))) << color;
    auto* swatch = picker->findChild<DvPressable*>(QStringLiteral("status-swatch-A78BFA"));
    EXPECT_EQ(swatch->toolTip(), QStringLiteral("Lavanda"));
    EXPECT_EQ(swatch->semanticLabel(), QStringLiteral("Lavanda"));
  }
  // A press reports the colour; the ring moves only when the owner says so.
  make(QStringLiteral("#7C3AED"));
  QTest::mouseClick(picker->findChild<QWidget*>(QStringLiteral("status-swatch-34D399")), Qt::LeftButton);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].color, QStringLiteral("#34D399"));
  EXPECT_FALSE(changes[0].icon);
  EXPECT_TRUE(ringed(QStringLiteral("7C3AED")));
  picker->setAppearance(QStringLiteral("#34D399"), QStringLiteral("circle"));
  EXPECT_TRUE(ringed(QStringLiteral("34D399")));
  // The field follows the owner's new colour.
  EXPECT_EQ(picker->hexField()->text(), QStringLiteral("#34D399"));
}

TEST_F(StatusPickerTest, EnterInTheColourFieldSendsOnlyAFullCode) {
  const struct {
    const char* typed;
    std::optional<QString> sent;
  } cases[] = {
      {"7C3AED", std::nullopt},
      {"#7C3AE", std::nullopt},
      {"#GGGGGG", std::nullopt},
      {" #34d399 ", QStringLiteral("#34d399")},
      {"#34D399", QStringLiteral("#34D399")},
  };
  for (const auto& c : cases) {
    make(QStringLiteral("#60A5FA"));
    changes.clear();
    enterHex(QString::fromLatin1(c.typed));
    if (c.sent) {
      ASSERT_EQ(changes.size(), 1u) << c.typed;
      EXPECT_EQ(changes[0].color, *c.sent);
    } else {
      EXPECT_TRUE(changes.empty()) << c.typed;
      EXPECT_EQ(picker->hexField()->text(), QStringLiteral("#60A5FA")) << c.typed;
    }
  }
}

TEST_F(StatusPickerTest, TheSearchShowsTheMatchingTilesAndTheirCount) {
  make(QStringLiteral("#7C3AED"), QStringLiteral("zap"));
  EXPECT_EQ(picker->countText(), QStringLiteral("114 de 114 iconos"));
  EXPECT_EQ(picker->shownIcons().size(), 114);
  EXPECT_FALSE(picker->emptyTextShown());
  const QList<DvPressable*> before = picker->findChildren<DvPressable*>();
  search(QStringLiteral("energia"));
  EXPECT_EQ(picker->shownIcons(), QStringList{QStringLiteral("zap")});
  EXPECT_EQ(picker->countText(), QStringLiteral("1 de 114 iconos"));
  auto* zap = picker->findChild<DvPressable*>(QStringLiteral("status-icon-zap"));
  ASSERT_NE(zap, nullptr);
  EXPECT_TRUE(zap->isVisible());
  EXPECT_TRUE(zap->accessibleSelected());
  EXPECT_EQ(zap->toolTip(), QStringLiteral("Energía"));
  EXPECT_FALSE(picker->findChild<QWidget*>(QStringLiteral("status-icon-clock"))->isVisible());
  search(QStringLiteral("nada-de-esto"));
  EXPECT_EQ(picker->countText(), QStringLiteral("0 de 114 iconos"));
  EXPECT_TRUE(picker->emptyTextShown());
  search(QString());
  EXPECT_EQ(picker->countText(), QStringLiteral("114 de 114 iconos"));
  // The tiles were made once; the keystrokes only showed and hid them.
  EXPECT_EQ(picker->findChildren<DvPressable*>(), before);
  QTest::mouseClick(picker->findChild<QWidget*>(QStringLiteral("status-icon-users")), Qt::LeftButton);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].icon, QStringLiteral("users"));
  EXPECT_FALSE(changes[0].color);
  QTest::mouseClick(picker->findChild<QWidget*>(QStringLiteral("status-picker-close")), Qt::LeftButton);
  EXPECT_EQ(closes, 1);
}

TEST_F(StatusPickerTest, TheIconBoxIsAtMost180High) {
  make(QStringLiteral("#7C3AED"));
  auto* box = picker->findChild<QWidget*>(QStringLiteral("status-icon-box"));
  ASSERT_NE(box, nullptr);
  EXPECT_LE(box->height(), 180);
  EXPECT_GT(box->height(), 100);
  search(QStringLiteral("idea"));
  picker->setGeometry(0, 0, 560, picker->heightForWidth(560));
  QApplication::processEvents();
  EXPECT_EQ(box->height(), 34);
}

}  // namespace
}  // namespace dravel::test
