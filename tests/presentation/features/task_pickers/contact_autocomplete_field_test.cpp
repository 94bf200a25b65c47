#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "app/presentation/features/task_pickers/contact_autocomplete_field.h"
#include "app/ui/controls/dv_combo_row.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/foundation/dv_environment.h"
#include "tests/support/test_support.h"

namespace dravel::test {
namespace {

ContactSuggestion contact(const QString& email, const QString& name = {}, std::optional<QString> id = QStringLiteral("u")) {
  return ContactSuggestion{std::move(id), name, email, std::nullopt};
}

class ContactFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host = std::make_unique<QWidget>();
    DvEnvironment::attach(host.get()).setReducedMotion(true);
    auto* column = new QVBoxLayout(host.get());
    ContactAutocompleteOptions options;
    options.fetch = [this](QString query, int limit) -> QCoro::Task<std::vector<ContactSuggestion>> {
      asked.push_back(query);
      limits.push_back(limit);
      const std::int64_t delay = delays.count(query) ? delays[query] : 0;
      std::vector<ContactSuggestion> answer = answers.count(query) ? answers[query] : std::vector<ContactSuggestion>{};
      if (delay > 0) co_await clock.sleep(delay);
      co_return answer;
    };
    options.clock = &clock;
    options.onChanged = [this](const QString& text) { changes.push_back(text); };
    options.onSubmitted = [this](const QString& text) { submitted.push_back(text); };
    options.onOpenChanged = [this](bool open) { openReports.push_back(open); };
    field = new ContactAutocompleteField(&text, options);
    column->addWidget(field);
    column->addStretch(1);
    host->resize(480, 600);
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    line()->setFocus();
    settle();
  }

  [[nodiscard]] QLineEdit* line() const { return field->textField()->lineEdit(); }
  void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  void typeText(const QString& value) {
    QTest::keyClicks(line(), value);
    settle();
  }
  void wait(std::int64_t ms) {
    clock.advance(ms);
    settle();
  }
  [[nodiscard]] QStringList rowKeys() const {
    QStringList keys;
    for (auto* row : field->panel()->widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (!row->objectName().isEmpty() && row->isVisibleTo(field)) keys << row->objectName();
    return keys;
  }
  void press(Qt::Key key) {
    QTest::keyClick(line(), key);
    settle();
  }

  ManualClock clock;
  ContactTextController text;
  std::unique_ptr<QWidget> host;
  ContactAutocompleteField* field = nullptr;
  std::map<QString, std::vector<ContactSuggestion>> answers;
  std::map<QString, std::int64_t> delays;
  std::vector<QString> asked;
  std::vector<int> limits;
  std::vector<QString> changes, submitted;
  std::vector<bool> openReports;
};

TEST_F(ContactFieldTest, OneLetterAsksAfterTheDebounceAndClearingAsksNothing) {
  answers[QStringLiteral("a")] = {contact(QStringLiteral("ana@example.com"), QStringLiteral("Ana"))};
  typeText(QStringLiteral("a"));
  EXPECT_TRUE(asked.empty());
  wait(199);
  EXPECT_TRUE(asked.empty());
  wait(1);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(limits.front(), 8);
  EXPECT_TRUE(field->open());
  EXPECT_EQ(rowKeys(), QStringList{QStringLiteral("contact-suggestion-ana@example.com")});
  EXPECT_EQ(openReports, std::vector<bool>{true});
  press(Qt::Key_Backspace);
  EXPECT_FALSE(field->open());
  EXPECT_TRUE(field->visible().empty());
  wait(1000);
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(openReports, (std::vector<bool>{true, false}));
}

TEST_F(ContactFieldTest, AValidAddressOffersItsOwnRowUntilAContactHasIt) {
  typeText(QStringLiteral("Beto@Example.com"));
  EXPECT_EQ(field->useEmail(), QStringLiteral("Beto@Example.com"));
  EXPECT_EQ(rowKeys(), QStringList{QStringLiteral("contact-suggestion-use")});
  answers[QStringLiteral("Beto@Example.com")] = {contact(QStringLiteral("beto@example.com"), QStringLiteral("Beto"))};
  // The answer of the typed text (asked now, since the text is the same).
  text.setText(QStringLiteral("Beto@Example.co"));
  text.setText(QStringLiteral("Beto@Example.com"));
  wait(200);
  EXPECT_FALSE(field->useEmail());
  EXPECT_EQ(rowKeys(), QStringList{QStringLiteral("contact-suggestion-beto@example.com")});
}

TEST_F(ContactFieldTest, AddressesWithoutAFinalPartOfTwoCharactersGetNoRow) {
  for (const char* address : {"ana@example", "ana@example.c", "ana@@example.com", "ana example@x.com", "ana@x.co."}) {
    SCOPED_TRACE(address);
    text.setText(QString::fromLatin1(address));
    settle();
    EXPECT_FALSE(field->useEmail());
  }
  text.setText(QStringLiteral("ana@x.co"));
  EXPECT_TRUE(field->useEmail());
}

TEST_F(ContactFieldTest, OnlyTheAnswerToThePresentTextCounts) {
  answers[QStringLiteral("b")] = {contact(QStringLiteral("b1@example.com"))};
  answers[QStringLiteral("be")] = {contact(QStringLiteral("be1@example.com"))};
  delays[QStringLiteral("b")] = 500;
  typeText(QStringLiteral("b"));
  wait(200);
  typeText(QStringLiteral("e"));
  wait(200);
  // "be" answered first; "b" answers later and is dropped.
  wait(500);
  EXPECT_EQ(asked, (std::vector<QString>{QStringLiteral("b"), QStringLiteral("be")}));
  EXPECT_EQ(rowKeys(), QStringList{QStringLiteral("contact-suggestion-be1@example.com")});
}

TEST_F(ContactFieldTest, TwelveAnswersShowEightAndAPickWritesTheAddressOnce) {
  std::vector<ContactSuggestion> many;
  for (int i = 0; i < 12; ++i) many.push_back(contact(QStringLiteral("p%1@example.com").arg(i), QStringLiteral("P%1").arg(i)));
  answers[QStringLiteral("p")] = many;
  typeText(QStringLiteral("p"));
  wait(200);
  EXPECT_EQ(field->visible().size(), 8u);
  EXPECT_EQ(rowKeys().size(), 8);
  changes.clear();
  press(Qt::Key_Down);
  press(Qt::Key_Down);
  EXPECT_EQ(field->highlight(), 1);
  press(Qt::Key_Return);
  EXPECT_EQ(text.text(), QStringLiteral("p1@example.com"));
  EXPECT_EQ(line()->text(), QStringLiteral("p1@example.com"));
  EXPECT_EQ(changes, std::vector<QString>{QStringLiteral("p1@example.com")});
  EXPECT_FALSE(field->open());
  EXPECT_TRUE(submitted.empty());
  wait(1000);
  EXPECT_EQ(asked.size(), 1u);
}

// The rows are kept from answer to answer: each answer must show its own
// contacts only, and a tap on a refilled row picks what it now shows.
TEST_F(ContactFieldTest, ANewAnswerRefillsTheRowsAndATapPicksWhatTheRowShows) {
  answers[QStringLiteral("r")] = {contact(QStringLiteral("r1@example.com"), QStringLiteral("R1")),
                                  contact(QStringLiteral("r2@example.com"), QStringLiteral("R2")),
                                  contact(QStringLiteral("r3@example.com"), QStringLiteral("R3"))};
  answers[QStringLiteral("ro")] = {contact(QStringLiteral("ro@example.com"), QString(), std::nullopt)};
  answers[QStringLiteral("rob")] = {contact(QStringLiteral("rob1@example.com"), QStringLiteral("Rob")),
                                    contact(QStringLiteral("rob2@example.com"), QStringLiteral("Roberta"))};
  typeText(QStringLiteral("r"));
  wait(200);
  ASSERT_EQ(rowKeys().size(), 3);
  press(Qt::Key_Down);
  press(Qt::Key_Down);
  typeText(QStringLiteral("o"));
  EXPECT_TRUE(rowKeys().isEmpty());
  wait(200);
  EXPECT_EQ(rowKeys(), QStringList{QStringLiteral("contact-suggestion-ro@example.com")});
  EXPECT_FALSE(field->panel()->widget()->findChild<DvComboRow*>(QStringLiteral("contact-suggestion-r2@example.com")));
  auto* only = field->panel()->widget()->findChild<DvComboRow*>(QStringLiteral("contact-suggestion-ro@example.com"));
  ASSERT_TRUE(only);
  EXPECT_EQ(only->item().label, QStringLiteral("ro@example.com"));
  EXPECT_EQ(only->item().subtitle, QStringLiteral("Invitación pendiente"));
  EXPECT_FALSE(only->highlighted());
  typeText(QStringLiteral("b"));
  wait(200);
  EXPECT_EQ(rowKeys(), (QStringList{QStringLiteral("contact-suggestion-rob1@example.com"),
                                    QStringLiteral("contact-suggestion-rob2@example.com")}));
  auto* second = field->panel()->widget()->findChild<DvComboRow*>(QStringLiteral("contact-suggestion-rob2@example.com"));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->item().label, QStringLiteral("Roberta"));
  EXPECT_EQ(second->item().subtitle, QStringLiteral("rob2@example.com"));
  EXPECT_EQ(field->panel()->parentWidget()->height(), 2 * field->rowHeight() + 2 * ContactAutocompleteField::kPanelPadding);
  QTest::mouseClick(second, Qt::LeftButton);
  settle();
  EXPECT_EQ(text.text(), QStringLiteral("rob2@example.com"));
  EXPECT_FALSE(field->open());
  EXPECT_TRUE(rowKeys().isEmpty());
}

TEST_F(ContactFieldTest, KeysMoveTheHighlightWithinTheRowsAndEscapeAndEnterClose) {
  answers[QStringLiteral("c")] = {contact(QStringLiteral("c1@example.com")), contact(QStringLiteral("c2@example.com"))};
  typeText(QStringLiteral("c"));
  wait(200);
  press(Qt::Key_Up);
  EXPECT_EQ(field->highlight(), 1);
  press(Qt::Key_Down);
  EXPECT_EQ(field->highlight(), 1);
  press(Qt::Key_Up);
  press(Qt::Key_Up);
  EXPECT_EQ(field->highlight(), 0);
  press(Qt::Key_Escape);
  EXPECT_FALSE(field->open());
  press(Qt::Key_Down);
  EXPECT_TRUE(field->open());
  EXPECT_EQ(field->highlight(), 0);
  press(Qt::Key_Escape);
  typeText(QStringLiteral("1"));
  answers[QStringLiteral("c1")] = {contact(QStringLiteral("c1@example.com"))};
  wait(200);
  EXPECT_TRUE(field->open());
  EXPECT_EQ(field->highlight(), -1);
  press(Qt::Key_Return);
  EXPECT_FALSE(field->open());
  EXPECT_EQ(submitted, std::vector<QString>{QStringLiteral("c1")});
}

TEST_F(ContactFieldTest, LosingFocusOrBeingDisabledHidesThePanel) {
  answers[QStringLiteral("d")] = {contact(QStringLiteral("d@example.com"), QString(), std::nullopt)};
  typeText(QStringLiteral("d"));
  wait(200);
  ASSERT_TRUE(field->open());
  auto* row = field->panel()->widget()->findChild<DvComboRow*>(QStringLiteral("contact-suggestion-d@example.com"));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->item().label, QStringLiteral("d@example.com"));
  EXPECT_EQ(row->item().subtitle, QStringLiteral("Invitación pendiente"));
  auto* other = new QLineEdit(host.get());
  other->show();
  other->setFocus();
  settle();
  EXPECT_FALSE(field->open());
  EXPECT_EQ(openReports.back(), false);
  line()->setFocus();
  settle();
  EXPECT_TRUE(field->open());
  field->setFieldEnabled(false);
  EXPECT_FALSE(field->open());
}

TEST_F(ContactFieldTest, NineRowsMakeAPanel240HighThatScrollsToTheLast) {
  std::vector<ContactSuggestion> eight;
  for (int i = 0; i < 8; ++i) eight.push_back(contact(QStringLiteral("q%1@x.com").arg(i)));
  answers[QStringLiteral("q@x.com")] = eight;
  typeText(QStringLiteral("q@x.com"));
  wait(200);
  ASSERT_EQ(field->count(), 9);
  EXPECT_EQ(field->rowHeight(), 56);
  EXPECT_EQ(field->panelMaxHeight(), 240);
  EXPECT_EQ(field->panel()->parentWidget()->height(), 240);
  EXPECT_EQ(rowKeys().last(), QStringLiteral("contact-suggestion-use"));
  for (int i = 0; i < 9; ++i) press(Qt::Key_Down);
  settle();
  EXPECT_EQ(field->highlight(), 8);
  QScrollBar* bar = field->panel()->verticalScrollBar();
  EXPECT_GT(bar->value(), 0);
  EXPECT_GE(bar->value() + field->panel()->viewport()->height(), 8 * 56 + 56);
}

}  // namespace
}  // namespace dravel::test
