// The flashcards view and its review dialog against the local workspace
// server: writes through the guarded client followed by the reloaded lists,
// conflicts and lost answers held for review.
#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include "app/presentation/features/flashcards/flashcard_forms.h"
#include "app/presentation/features/flashcards/flashcard_review_dialog.h"
#include "app/presentation/features/flashcards/flashcard_tiles.h"
#include "app/presentation/features/flashcards/flashcards_screen.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/overlays/dv_dialog.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/state/controller/controller_fixture.h"

namespace dravel::test {
namespace {

class FlashcardsScreenServerTest : public ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    controller = signedIn();
    window = std::make_unique<QWidget>();
    DvEnvironment::attach(window.get()).setReducedMotion(true);
    screen = new FlashcardsScreen(*controller, window.get());
    window->resize(1280, 800);
    screen->resize(window->size());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    settle();
    group = userId + QStringLiteral("-group-0");
    deckId = userId + QStringLiteral("-deck-0");
    server.clearRequests();
  }
  void TearDown() override {
    window.reset();
    controller.reset();
  }
  static void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  template <typename T>
  [[nodiscard]] T* topCard() const {
    auto* stack = DvOverlayStack::of(window.get());
    DvRoute* route = stack ? stack->top() : nullptr;
    return route ? qobject_cast<T*>(route->card()) : nullptr;
  }
  template <typename T = QWidget>
  [[nodiscard]] T* in(QWidget* root, const char* key) const {
    return root->findChild<T*>(QString::fromUtf8(key));
  }
  [[nodiscard]] bool visible(QWidget* root, const char* key) const {
    QWidget* w = in(root, key);
    return w && w->isVisibleTo(root);
  }
  [[nodiscard]] const FlashcardDeck* deckTitled(const QString& title) const {
    return controller->decks.find([&](const FlashcardDeck& d) { return d.title == title; });
  }
  [[nodiscard]] QStringList frontsOf(const QString& deck) const {
    QStringList fronts;
    for (const FlashcardItem& c : controller->cards)
      if (c.deckId == deck) fronts << c.front;
    return fronts;
  }
  // Fills the open form and saves; waits until it closed.
  void saveForm(std::initializer_list<std::pair<const char*, QString>> fields) {
    auto* form = topCard<FlashcardForm>();
    ASSERT_TRUE(form);
    for (const auto& [key, text] : fields) in<DvTextField>(form, key)->setText(text);
    form->save();
    ASSERT_TRUE(waitUntil([&] { return !topCard<FlashcardForm>(); }));
    settle();
  }
  [[nodiscard]] std::optional<FlashcardItem> cardFronted(const QString& front) const {
    const FlashcardItem* c = controller->cards.find([&](const FlashcardItem& x) { return x.front == front; });
    return c ? std::optional(*c) : std::nullopt;
  }
  void waitIdle() {
    ASSERT_TRUE(waitUntil([&] { return !screen->feature()->busy() && !controller->refreshing; }));
    settle();
  }

  std::unique_ptr<DravelController> controller;
  std::unique_ptr<QWidget> window;
  FlashcardsScreen* screen = nullptr;
  QString group;
  QString deckId;
};

TEST_F(FlashcardsScreenServerTest, CreateRenameReorderAndDeleteEachFollowedByTheReloadedLists) {
  screen->setGroup(group);
  settle();
  in<DvButton>(window.get(), "flashcards-create-deck")->activate();
  settle();
  saveForm({{"flashcard-deck-title", QStringLiteral("  Verbos  ")}});
  const FlashcardDeck* made = deckTitled(QStringLiteral("Verbos"));
  ASSERT_TRUE(made) << "trimmed and reloaded";
  const QString newDeck = made->id;
  screen->setDeck(newDeck);
  settle();
  for (const char* front : {"ser", "ir"}) {
    in<DvButton>(window.get(), "flashcards-create-card")->activate();
    settle();
    saveForm({{"flashcard-card-front-field", QString::fromUtf8(front)},
              {"flashcard-card-back-field", QStringLiteral("to ") + QString::fromUtf8(front)}});
  }
  EXPECT_EQ(frontsOf(newDeck), (QStringList{"ser", "ir"}));
  const auto sent = server.requestsTo("POST", QStringLiteral("/api/flashcards"));
  ASSERT_EQ(sent.size(), 3);
  EXPECT_EQ(json::compact(sent[1].json().value()),
            R"({"action":"create-cards","groupId":")" + group.toStdString() + R"(","deckId":")" +
                newDeck.toStdString() + R"(","cards":[{"front":"ser","back":"to ser","hint":""}]})");

  screen->deckAction(QStringLiteral("rename"),
                     *controller->decks.find([&](const FlashcardDeck& d) { return d.id == newDeck; }));
  settle();
  saveForm({{"flashcard-deck-title", QStringLiteral("Verbos irregulares")}});
  EXPECT_TRUE(deckTitled(QStringLiteral("Verbos irregulares")));

  screen->reorder(*cardFronted(QStringLiteral("ir")), -1);
  waitIdle();
  EXPECT_EQ(frontsOf(newDeck), (QStringList{"ir", "ser"}));

  screen->deleteCard(*cardFronted(QStringLiteral("ir")));
  settle();
  auto* confirm = topCard<DvDialog>();
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->title(), QStringLiteral("Eliminar tarjeta"));
  DvButton* remove = nullptr;
  for (auto* b : confirm->findChildren<DvButton*>())
    if (b->label() == QStringLiteral("Eliminar")) remove = b;
  ASSERT_TRUE(remove);
  remove->activate();
  ASSERT_TRUE(waitUntil([&] { return !cardFronted(QStringLiteral("ir")); }));
  waitIdle();
  EXPECT_EQ(frontsOf(newDeck), (QStringList{"ser"}));
  EXPECT_TRUE(controller->uncertainActions().empty());
}

TEST_F(FlashcardsScreenServerTest, AStaleRevisionPutsTheViewIntoReviewUntilItRefreshes) {
  screen->setGroup(group);
  settle();
  // Another device changed a card: the deck's revision rose meanwhile.
  server.collection(QStringLiteral("flashcard-decks"))[deckId.toStdString()]["revision"] = 9;
  screen->deckAction(QStringLiteral("rename"),
                     *controller->decks.find([&](const FlashcardDeck& d) { return d.id == deckId; }));
  settle();
  auto* form = topCard<FlashcardForm>();
  ASSERT_TRUE(form);
  in<DvTextField>(form, "flashcard-deck-title")->setText(QStringLiteral("Tarde"));
  form->save();
  ASSERT_TRUE(waitUntil([&] { return screen->feature()->needsReview() && !screen->feature()->busy(); }));
  settle();
  EXPECT_TRUE(topCard<FlashcardForm>()) << "the form stays open with the message";
  EXPECT_EQ(in<DvLabel>(form, "flashcard-form-error")->text(),
            QStringLiteral("La colección cambió. Actualiza y revisa antes de guardar."));
  EXPECT_FALSE(in<DvButton>(form, "flashcard-form-save")->interactive());
  dvCloseRoutesAboveFirst(window.get());
  settle();
  EXPECT_TRUE(visible(window.get(), "flashcards-feature-panel"));
  EXPECT_FALSE(screen->canWrite());
  EXPECT_FALSE(in<DvButton>(window.get(), "flashcards-create-deck")->interactive());
  in<DvButton>(window.get(), "flashcards-feature-review")->activate();
  ASSERT_TRUE(waitUntil([&] { return !screen->feature()->needsReview() && !screen->feature()->busy(); }));
  settle();
  EXPECT_FALSE(visible(window.get(), "flashcards-feature-panel"));
  EXPECT_TRUE(screen->canWrite());
  EXPECT_EQ(controller->decks.find([&](const FlashcardDeck& d) { return d.id == deckId; })->revision, 9);
}

TEST_F(FlashcardsScreenServerTest, AReviewWhoseAnswerIsLostBlocksTheCardUntilRefreshed) {
  const FlashcardItem card = *controller->cards.find([](const FlashcardItem& c) { return c.due; });
  showFlashcardReview(window.get(), *controller, {card});
  settle();
  auto* dialog = topCard<FlashcardReviewDialog>();
  ASSERT_TRUE(dialog);
  server.fail("POST", QStringLiteral("/api/flashcards"), Fault{.closeAfterRequest = true, .times = 1});
  dialog->setRevealed(true);
  await(dialog->grade(3));
  settle();
  EXPECT_EQ(dialog->answered(), 0);
  EXPECT_TRUE(controller->pendingReviewCardIds.contains(card.id));
  EXPECT_TRUE(visible(dialog, "flashcard-review-blocked"));
  EXPECT_FALSE(dialog->gradingAllowed());
  for (int g = 0; g < FlashcardReviewDialog::kGradeCount; ++g) {
    EXPECT_FALSE(
        dialog->findChild<QWidget*>(QStringLiteral("flashcard-review-grade-%1").arg(g))->isEnabled());
  }
  EXPECT_FALSE(visible(dialog, "flashcard-review-held")) << "its own action blocks it, not others'";
  QPointer<FlashcardReviewDialog> held(dialog);
  in<DvButton>(dialog, "flashcard-review-refresh")->activate();
  ASSERT_TRUE(waitUntil([&] { return !topCard<FlashcardReviewDialog>(); }));
}

TEST_F(FlashcardsScreenServerTest, AnUnrelatedUncertainActionHoldsTheGradesBack) {
  server.fail("POST", QStringLiteral("/api/flashcards"), Fault{.closeAfterRequest = true, .times = 1});
  auto repository = screen->feature()->repository();
  EXPECT_FALSE(await(screen->feature()->perform(
      [repository, g = group] { return repository->createDeck(g, QStringLiteral("Perdido")); }, group)));
  ASSERT_FALSE(controller->uncertainActions().empty());
  const FlashcardItem card = *controller->cards.find([](const FlashcardItem& c) { return c.due; });
  showFlashcardReview(window.get(), *controller, {card});
  settle();
  auto* dialog = topCard<FlashcardReviewDialog>();
  ASSERT_TRUE(dialog);
  dialog->setRevealed(true);
  settle();
  EXPECT_TRUE(visible(dialog, "flashcard-review-held"));
  EXPECT_EQ(in<DvLabel>(dialog, "flashcard-review-held")->text(),
            QStringLiteral("Revisa las acciones pendientes antes de continuar."));
  EXPECT_FALSE(dialog->gradingAllowed());
  EXPECT_FALSE(in(dialog, "flashcard-review-grade-3")->isEnabled());
  const int posts = server.requestsTo("POST", QStringLiteral("/api/flashcards")).size();
  QKeyEvent digit(QEvent::KeyPress, Qt::Key_4, Qt::NoModifier, QStringLiteral("4"));
  QCoreApplication::sendEvent(dialog, &digit);
  settle();
  EXPECT_EQ(server.requestsTo("POST", QStringLiteral("/api/flashcards")).size(), posts);
  EXPECT_EQ(dialog->answered(), 0);
}

TEST_F(FlashcardsScreenServerTest, PendingFlashcardActionsAreListedAndAllowedAgainOnceReviewed) {
  screen->setGroup(group);
  settle();
  server.fail("POST", QStringLiteral("/api/flashcards"), Fault{.closeAfterRequest = true, .times = 1});
  in<DvButton>(window.get(), "flashcards-create-deck")->activate();
  settle();
  auto* form = topCard<FlashcardForm>();
  in<DvTextField>(form, "flashcard-deck-title")->setText(QStringLiteral("Perdido"));
  form->save();
  ASSERT_TRUE(
      waitUntil([&] { return !controller->uncertainActions().empty() && !screen->feature()->busy(); }));
  dvCloseRoutesAboveFirst(window.get());
  settle();
  EXPECT_TRUE(visible(window.get(), "flashcards-pending-panel"));
  EXPECT_FALSE(visible(window.get(), "flashcards-feature-panel")) << "the queue's panel speaks for it";
  auto* row = in(window.get(), "flashcards-pending-0");
  ASSERT_TRUE(row);
  EXPECT_EQ(in<DvLabel>(row, "flashcards-pending-text")->text(), QStringLiteral("Crear mazo · Proyecto 1"));
  EXPECT_FALSE(in<DvButton>(window.get(), "flashcards-review-now")->interactive())
      << "reviews wait for the pending actions";
  // Refresh first; then each row offers to allow another try.
  in<DvButton>(window.get(), "flashcards-pending-refresh")->activate();
  ASSERT_TRUE(waitUntil([&] { return controller->reviewRefreshDone && !controller->refreshing; }));
  settle();
  row = in(window.get(), "flashcards-pending-0");
  ASSERT_TRUE(row);
  auto* allow = in<DvButton>(row, "flashcards-pending-allow");
  ASSERT_TRUE(allow);
  allow->activate();
  ASSERT_TRUE(waitUntil([&] { return controller->uncertainActions().empty(); }));
  settle();
  EXPECT_FALSE(visible(window.get(), "flashcards-pending-panel"));
  EXPECT_FALSE(screen->feature()->needsReview());
}

}  // namespace
}  // namespace dravel::test
