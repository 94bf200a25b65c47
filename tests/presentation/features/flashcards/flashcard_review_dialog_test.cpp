// The review dialog on demo data: the session's queue and counts, the keys,
// a card that goes away meanwhile and the finished content.
#include <QKeyEvent>

#include "tests/presentation/features/flashcards/flashcards_view_fixture.h"

namespace dravel::test {
namespace {

class FlashcardReviewDialogTest : public FlashcardsViewFixture {
 protected:
  FlashcardReviewDialog* start(std::vector<const char*> ids) {
    std::vector<FlashcardItem> cards;
    for (const char* id : ids)
      cards.push_back(
          *controller->cards.find([&](const FlashcardItem& c) { return c.id == QString::fromUtf8(id); }));
    showFlashcardReview(window.get(), *controller, cards);
    settle();
    return topCard<FlashcardReviewDialog>();
  }
  // Read in the open dialog: a closed one may linger until deleted.
  [[nodiscard]] QString text(const char* key) const {
    auto* dialog = topCard<FlashcardReviewDialog>();
    auto* label = dialog ? dialog->findChild<DvLabel*>(QString::fromUtf8(key)) : nullptr;
    return label ? label->text() : QString();
  }
  void press(FlashcardReviewDialog* dialog, int key, const QString& typed) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, typed);
    QCoreApplication::sendEvent(dialog, &down);
    settle();
    ASSERT_TRUE(waitUntil([&] { return controller->guardedResourcesInFlight.isEmpty(); }));
    settle();
  }
  void gradeTurned(FlashcardReviewDialog* dialog, int grade) {
    dialog->setRevealed(true);
    await(dialog->grade(grade));
    settle();
  }
};

TEST_F(FlashcardReviewDialogTest, AGradeOfAgainSendsTheCardToTheEndOfTheSession) {
  open();
  auto* dialog = start({"card-1", "card-2", "card-3"});
  ASSERT_TRUE(dialog);
  EXPECT_EQ(text("flashcard-review-header"), QStringLiteral("Repaso · 3 tarjetas restantes"));
  gradeTurned(dialog, 3);
  EXPECT_EQ(text("flashcard-review-header"), QStringLiteral("Repaso · 2 tarjetas restantes"));
  gradeTurned(dialog, 0);
  EXPECT_EQ(text("flashcard-review-header"), QStringLiteral("Repaso · 2 tarjetas restantes"));
  EXPECT_EQ(dialog->queue().back().id, QStringLiteral("card-2"));
  EXPECT_FALSE(dialog->revealed());
  gradeTurned(dialog, 2);
  EXPECT_EQ(text("flashcard-review-header"), QStringLiteral("Repaso · 1 tarjeta restantes"));
  gradeTurned(dialog, 4);
  EXPECT_TRUE(dialog->finished());
  EXPECT_EQ(text("flashcard-review-done-count"), QStringLiteral("4 respuestas registradas"));
  EXPECT_TRUE(shown(QStringLiteral("flashcard-review-back")));
  find<DvButton>(QStringLiteral("flashcard-review-back"))->activate();
  settle();
  EXPECT_FALSE(topRoute());
}

TEST_F(FlashcardReviewDialogTest, OneCardGradedEasyEndsWithOneAnswer) {
  open();
  auto* dialog = start({"card-1"});
  EXPECT_EQ(text("flashcard-review-header"), QStringLiteral("Repaso · 1 tarjeta restantes"));
  gradeTurned(dialog, 4);
  EXPECT_EQ(text("flashcard-review-done-count"), QStringLiteral("1 respuesta registrada"));
  EXPECT_FALSE(
      controller->cards.find([](const FlashcardItem& c) { return c.id == QStringLiteral("card-1"); })->due);
}

TEST_F(FlashcardReviewDialogTest, DigitsGradeOnlyATurnedCardAndOnlyOneToFive) {
  open();
  auto* dialog = start({"card-1", "card-2"});
  press(dialog, Qt::Key_3, QStringLiteral("3"));
  EXPECT_EQ(dialog->answered(), 0) << "not turned yet";
  dialog->setRevealed(true);
  press(dialog, Qt::Key_6, QStringLiteral("6"));
  press(dialog, Qt::Key_0, QStringLiteral("0"));
  EXPECT_EQ(dialog->answered(), 0);
  press(dialog, Qt::Key_3, QStringLiteral("3"));
  EXPECT_EQ(dialog->answered(), 1);
  // "Regular" is grade 2: the demo schedules it.
  const FlashcardItem* graded =
      controller->cards.find([](const FlashcardItem& c) { return c.id == QStringLiteral("card-1"); });
  EXPECT_FALSE(graded->due);
  EXPECT_EQ(graded->dueAt, QStringLiteral("2030-01-01T00:00:00.000Z"));
  // Other keys go on to the application.
  QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  other.setAccepted(true);
  QCoreApplication::sendEvent(dialog, &other);
  EXPECT_FALSE(other.isAccepted());
  press(dialog, Qt::Key_Escape, {});
  EXPECT_FALSE(topRoute());
}

TEST_F(FlashcardReviewDialogTest, ACardOfAHiddenDeckOrDeletedMeanwhileIsNoLongerAvailable) {
  open();
  auto* dialog = start({"card-1", "card-2"});
  EXPECT_FALSE(shown(QStringLiteral("flashcard-review-gone")));
  fixture->replaceFlashcards(controller->decks.values(), controller->cards.values(),
                             {QStringLiteral("deck-1")});
  await(controller->refresh());
  settle();
  EXPECT_TRUE(shown(QStringLiteral("flashcard-review-gone")));
  EXPECT_EQ(text("flashcard-review-gone"), QStringLiteral("Esta tarjeta ya no está disponible."));
  EXPECT_FALSE(dialog->current());
  await(dialog->grade(3));
  EXPECT_EQ(dialog->answered(), 0);
  find<DvButton>(QStringLiteral("flashcard-review-gone-close"))->activate();
  settle();
  EXPECT_FALSE(topRoute());

  // Deleted in another window.
  fixture->replaceFlashcards(controller->decks.values(), controller->cards.values(), {});
  await(controller->refresh());
  settle();
  dialog = start({"card-3"});
  ASSERT_TRUE(dialog);
  std::vector<FlashcardItem> rest;
  for (const FlashcardItem& c : controller->cards)
    if (c.id != QStringLiteral("card-3")) rest.push_back(c);
  fixture->replaceFlashcards(controller->decks.values(), rest, {});
  await(controller->refresh());
  settle();
  EXPECT_TRUE(dialog->findChild<QWidget*>(QStringLiteral("flashcard-review-gone"))->isVisibleTo(dialog));
}

TEST_F(FlashcardReviewDialogTest, TheFaceTurnsTheHintTogglesAndTheFaceFollowsTheWindowHeight) {
  std::vector<FlashcardItem> cards = controller->cards.values();
  cards[0].hint = QStringLiteral("Empieza por U");
  fixture->replaceFlashcards(controller->decks.values(), cards, controller->hiddenDeckIds);
  await(controller->refresh());
  open(1280, 800);
  auto* dialog = start({"card-1"});
  auto* face = find(QStringLiteral("flashcard-review-face"));
  EXPECT_EQ(face->height(), FlashcardReviewDialog::kTallFace);
  EXPECT_TRUE(shown(QStringLiteral("flashcard-review-hint-button")));
  EXPECT_FALSE(shown(QStringLiteral("flashcard-review-hint")));
  find<DvButton>(QStringLiteral("flashcard-review-hint-button"))->activate();
  settle();
  EXPECT_TRUE(shown(QStringLiteral("flashcard-review-hint")));
  EXPECT_EQ(text("flashcard-review-hint"), QStringLiteral("Empieza por U"));
  QTest::mouseClick(face, Qt::LeftButton);
  settle();
  EXPECT_TRUE(dialog->revealed());
  EXPECT_FALSE(shown(QStringLiteral("flashcard-review-hint")));
  EXPECT_TRUE(shown(QStringLiteral("flashcard-review-question")));
  dvCloseRoutesAboveFirst(window.get());
  settle();
  window->resize(600, 650);
  settle();
  dialog = start({"card-1"});
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->findChild<QWidget*>(QStringLiteral("flashcard-review-face"))->height(),
            FlashcardReviewDialog::kShortFace);
}

TEST_F(FlashcardReviewDialogTest, ARefusedReviewKeepsTheCardTurnedAndShowsWhy) {
  open();
  auto* dialog = start({"card-1"});
  dialog->setRevealed(true);
  controller->refreshing = true;
  await(dialog->grade(3));
  controller->refreshing = false;
  emit controller->changed();
  settle();
  EXPECT_EQ(dialog->answered(), 0);
  EXPECT_TRUE(dialog->revealed());
  EXPECT_TRUE(shown(QStringLiteral("flashcard-review-error")));
  EXPECT_EQ(text("flashcard-review-error"),
            QStringLiteral("Actualiza y revisa la tarjeta antes de continuar."));
}

}  // namespace
}  // namespace dravel::test
