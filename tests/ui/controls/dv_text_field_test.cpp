#include "app/ui/controls/dv_text_field.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "app/ui/controls/dv_label.h"
#include "tests/support/test_support.h"
#include "tests/ui/ui_fixture.h"

namespace dravel {
namespace {

TEST(DvFilterEdit, LimitsApplyToWhatTheUserAddsNeverToWhatWasThere) {
  struct Case {
    const char* name;
    QString before, after;
    DvInputLimits limits;
    QString want;
    int cursor;
  };
  const DvInputLimits ten{.maxLength = 10};
  const DvInputLimits digits{.digitsOnly = true};
  const DvInputLimits fourDigits{.digitsOnly = true, .maxLength = 4};
  const std::vector<Case> cases = {
      {"typing within the limit", "abc", "abcd", ten, "abcd", 4},
      {"typing past the limit", "0123456789", "0123456789x", ten, "0123456789", 10},
      {"paste cut to the room left", "abcdefgh", "abcdefgh1234", ten, "abcdefgh12", 10},
      {"over-long preset: deleting passes", "abcdefghijkl", "abcdefghijk", ten, "abcdefghijk", 11},
      {"over-long preset: typing refused", "abcdefghijk", "abcdefghijkm", ten, "abcdefghijk", 11},
      {"over-long preset: typing over a selection refused", "abcdefghijkl", "Xbcdefghijkl", ten,
       "abcdefghijkl", 1},
      {"replacing a selection frees room", "0123456789", "01234x", ten, "01234x", 6},
      {"letters dropped from digits", "12", "12a3b", digits, "123", 3},
      {"a non-digit preset stays", "+57 ", "+57 3", digits, "+57 3", 5},
      {"digits and length together", "12", "12a345", fourDigits, "1234", 4},
      {"no half surrogate pair", "123456789", QStringLiteral("123456789\U0001F600"), ten, "123456789", 9},
  };
  for (const Case& c : cases) {
    int cursor = -1;
    EXPECT_EQ(dvFilterEdit(c.before, c.after, c.limits, &cursor), c.want) << c.name;
    EXPECT_EQ(cursor, c.cursor) << c.name;
  }
}

class DvTextFieldTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    env->setReducedMotion(true);
    field = new DvTextField(window.get());
    field->setGeometry(20, 20, 300, 80);
    field->setOnChanged([this](const QString& t) { changes << t; });
    showWindow();
  }

  DvTextField* field = nullptr;
  QStringList changes;
};

TEST_F(DvTextFieldTest, ALimitOfTenKeepsAPresetTextOfTwelveAndRefusesTypingBeyond) {
  field->setInputLimits({.maxLength = 10});
  field->setText(QStringLiteral("abcdefghijkl"));
  EXPECT_EQ(field->text(), QStringLiteral("abcdefghijkl"));
  EXPECT_EQ(field->lineEdit()->text(), QStringLiteral("abcdefghijkl"));
  field->lineEdit()->setFocus();
  field->lineEdit()->end(false);
  QTest::keyClicks(field->lineEdit(), QStringLiteral("mn"));
  EXPECT_EQ(field->text(), QStringLiteral("abcdefghijkl"));
  QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
  QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
  QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
  EXPECT_EQ(field->text(), QStringLiteral("abcdefghi"));
  QTest::keyClicks(field->lineEdit(), QStringLiteral("xyz"));
  EXPECT_EQ(field->text(), QStringLiteral("abcdefghix"));
  EXPECT_EQ(changes.back(), QStringLiteral("abcdefghix"));
}

TEST_F(DvTextFieldTest, ChangeCallbacksFireForUserEditsOnly) {
  for (const bool multi : {false, true}) {
    changes.clear();
    field->setLines(1, multi ? std::optional<int>() : std::optional<int>(1));
    ASSERT_EQ(field->multiLine(), multi);
    field->setText(QStringLiteral("inicio"));
    EXPECT_TRUE(changes.isEmpty()) << multi;
    field->editor()->setFocus();
    QTest::keyClick(field->editor(), Qt::Key_End);
    QTest::keyClicks(field->editor(), QStringLiteral("!"));
    EXPECT_EQ(changes, QStringList{QStringLiteral("inicio!")}) << multi;
    EXPECT_EQ(field->text(), QStringLiteral("inicio!"));
    field->setText(QString());
    EXPECT_EQ(changes.size(), 1) << multi;
  }
}

TEST_F(DvTextFieldTest, AGrowingFieldKeepsLimitsAndGrowsWithItsLines) {
  field->setLines(2, std::nullopt);
  field->setInputLimits({.maxLength = 10});
  field->setText(QStringLiteral("abcdefghijkl"));
  field->textEdit()->setFocus();
  field->textEdit()->moveCursor(QTextCursor::End);
  QTest::keyClicks(field->textEdit(), QStringLiteral("x"));
  EXPECT_EQ(field->text(), QStringLiteral("abcdefghijkl"));
  EXPECT_EQ(field->textEdit()->toPlainText(), QStringLiteral("abcdefghijkl"));
  EXPECT_TRUE(changes.isEmpty());

  field->setInputLimits({});
  const int twoLines = field->textEdit()->height();
  field->setText(QStringLiteral("1\n2\n3\n4\n5"));
  QApplication::processEvents();
  EXPECT_GT(field->textEdit()->height(), twoLines);
}

// A field deleted while it holds the focus (a form closing under the
// cursor) must not validate or report against its own members on the way out.
TEST_F(DvTextFieldTest, AFocusedFieldDeletedWithLimitsReportsNothing) {
  for (const bool multi : {false, true}) {
    auto* doomed = new DvTextField(window.get());
    doomed->setLines(1, multi ? std::optional<int>() : std::optional<int>(1));
    doomed->setInputLimits({.maxLength = 10});
    doomed->setText(QStringLiteral("abc"));
    int reports = 0;
    doomed->setOnChanged([&](const QString&) { ++reports; });
    doomed->setOnEditingComplete([&] { ++reports; });
    doomed->setOnSubmitted([&](const QString&) { ++reports; });
    doomed->show();
    doomed->editor()->setFocus();
    QTest::keyClicks(doomed->editor(), QStringLiteral("d"));
    ASSERT_EQ(reports, 1) << multi;
    ASSERT_TRUE(doomed->hasFocusInside()) << multi;
    delete doomed;
    EXPECT_EQ(reports, 1) << multi;
  }
}

TEST_F(DvTextFieldTest, EnterCompletesAndSubmitsAndATapOutsideIsReported) {
  QStringList events;
  field->setOnEditingComplete([&] { events << QStringLiteral("complete"); });
  field->setOnSubmitted([&](const QString& t) { events << QStringLiteral("submit ") + t; });
  int outside = 0;
  field->setOnTapOutside([&](QMouseEvent*) { ++outside; });
  auto* other = new QWidget(window.get());
  other->setGeometry(400, 400, 50, 50);
  other->show();
  field->lineEdit()->setFocus();
  QTest::keyClicks(field->lineEdit(), QStringLiteral("hola"));
  QTest::keyClick(field->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(events, (QStringList{QStringLiteral("complete"), QStringLiteral("submit hola")}));
  QTest::mouseClick(field->lineEdit(), Qt::LeftButton);
  EXPECT_EQ(outside, 0);
  QTest::mouseClick(other, Qt::LeftButton);
  EXPECT_EQ(outside, 1);
}

TEST_F(DvTextFieldTest, ObscuredTextIsHiddenAndErrorsShowInPlaceOfTheNote) {
  field->setObscure(true);
  EXPECT_EQ(field->lineEdit()->echoMode(), QLineEdit::Password);
  field->setNote(QStringLiteral("Mínimo 8 caracteres"));
  field->setError(QStringLiteral("Clave incorrecta"));
  const auto blocks = field->findChildren<DvLabel*>();
  const bool errorShown = std::any_of(blocks.begin(), blocks.end(), [](const DvLabel* b) {
    return b->isVisible() && b->text() == QStringLiteral("Clave incorrecta");
  });
  EXPECT_TRUE(errorShown);
}

}  // namespace
}  // namespace dravel
