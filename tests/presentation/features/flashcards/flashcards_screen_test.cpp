// The flashcards view on demo data: what it derives, which controls it
// offers, its layouts, the pending-action texts and the forms' rules.
#include <QLineEdit>

#include "app/data/flashcards/flashcards_repository.h"
#include "app/ui/controls/dv_select.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/overlays/dv_dialog.h"
#include "tests/presentation/features/flashcards/flashcards_view_fixture.h"
#include "tests/state/controller/held_demo_repository.h"

namespace dravel::test {
namespace {

using Selection = FlashcardsSelection;

TEST_F(FlashcardsViewFixture, AStaleGroupCountsAsAllGroupsAndTheFieldShowsNone) {
  open();
  screen->setGroup(QStringLiteral("group-1"));
  settle();
  EXPECT_EQ(screen->selection().groupId, QStringLiteral("group-1"));
  EXPECT_EQ(find<DvSelect>(QStringLiteral("flashcards-group"))->value(), QStringLiteral("group-1"));
  screen->setGroup(QStringLiteral("gone"));
  settle();
  EXPECT_FALSE(screen->selection().groupId);
  EXPECT_EQ(find<DvSelect>(QStringLiteral("flashcards-group"))->value(), QString());
  EXPECT_EQ(shownCardIds(), (QStringList{"card-1", "card-2", "card-3", "card-m", "card-n"}));
}

TEST_F(FlashcardsViewFixture, AChosenDeckThatIsHiddenOrGoneCountsAsMixed) {
  open();
  screen->setDeck(QStringLiteral("deck-1"));
  settle();
  EXPECT_EQ(shownCardIds(), (QStringList{"card-1", "card-2", "card-3"}));
  EXPECT_EQ(deckTile("deck-1")->face().selected, true);
  // Hidden in another window.
  std::set<QString> hidden = controller->hiddenDeckIds;
  hidden.insert(QStringLiteral("deck-1"));
  fixture->replaceFlashcards(controller->decks.values(), controller->cards.values(), hidden);
  await(controller->refresh());
  settle();
  EXPECT_FALSE(screen->selection().deckId);
  EXPECT_TRUE(find<DeckTile>(QStringLiteral("flashcards-deck-mixed"))->face().selected);
  EXPECT_EQ(shownCardIds(), (QStringList{"card-m", "card-n"}));
  // A chosen deck that is deleted.
  screen->setDeck(QStringLiteral("main:group-1"));
  fixture->replaceFlashcards({}, {}, {});
  await(controller->refresh());
  settle();
  EXPECT_FALSE(screen->selection().deckId);
  EXPECT_TRUE(shown(QStringLiteral("flashcards-no-cards")));
}

TEST_F(FlashcardsViewFixture, HiddenDecksShowOnlyInEditModeAndTheirCardsNeverCount) {
  open();
  EXPECT_FALSE(deckTile("deck-h"));
  EXPECT_FALSE(shownCardIds().contains(QStringLiteral("card-h")));
  EXPECT_EQ(find<FlashcardsStat>(QStringLiteral("flashcards-stat-shown"))->value(), 5);
  EXPECT_EQ(find<FlashcardsStat>(QStringLiteral("flashcards-stat-due"))->value(), 2);
  screen->setEditingDecks(true);
  settle();
  ASSERT_TRUE(deckTile("deck-h"));
  EXPECT_EQ(menuLabel("deck-h", QStringLiteral("hide")), QStringLiteral("Mostrar"));
  EXPECT_EQ(menuLabel("deck-1", QStringLiteral("hide")), QStringLiteral("Ocultar"));
  EXPECT_EQ(find<DvButton>(QStringLiteral("flashcards-edit-decks"))->label(), QStringLiteral("Listo"));
  // Choosing the hidden deck shows nothing of it.
  screen->setDeck(QStringLiteral("deck-h"));
  settle();
  EXPECT_FALSE(screen->selection().deckId);
  EXPECT_EQ(find<FlashcardsStat>(QStringLiteral("flashcards-stat-shown"))->value(), 5);
  EXPECT_EQ(deckTile("deck-h")->face().subtitle, QStringLiteral("1 tarjetas · 1 pendientes"));
}

TEST_F(FlashcardsViewFixture, CreatingIsOfferedOnlyForAChosenEditableGroup) {
  open();
  EXPECT_FALSE(shown(QStringLiteral("flashcards-create-deck")));
  EXPECT_FALSE(shown(QStringLiteral("flashcards-create-card")));
  screen->setGroup(QStringLiteral("group-1"));
  settle();
  EXPECT_TRUE(shown(QStringLiteral("flashcards-create-deck")));
  EXPECT_TRUE(shown(QStringLiteral("flashcards-create-card")));
  EXPECT_TRUE(find<DvButton>(QStringLiteral("flashcards-create-deck"))->interactive());
  screen->setGroup(QStringLiteral("group-shared-1"));
  settle();
  EXPECT_FALSE(shown(QStringLiteral("flashcards-create-deck")));
}

TEST_F(FlashcardsViewFixture, TheMixedTileCountsTheShownCardsAlsoWithADeckChosen) {
  open();
  auto* mixed = find<DeckTile>(QStringLiteral("flashcards-deck-mixed"));
  EXPECT_EQ(mixed->face().subtitle, QStringLiteral("5 tarjetas visibles"));
  screen->setDeck(QStringLiteral("deck-1"));
  screen->setSearch(QStringLiteral("  DO "));
  settle();
  EXPECT_EQ(shownCardIds(), (QStringList{"card-2"}));
  EXPECT_EQ(mixed->face().subtitle, QStringLiteral("1 tarjetas visibles"));
  EXPECT_EQ(deckTile("deck-1")->face().subtitle, QStringLiteral("3 tarjetas · 2 pendientes"));
  EXPECT_EQ(find<FlashcardsSectionTitle>(QStringLiteral("flashcards-cards-title"))->subtitle(),
            QStringLiteral("1 tarjetas en esta selección"));
}

TEST_F(FlashcardsViewFixture, SearchMatchesFrontAndBackAcrossTheBlankBetweenThem) {
  open();
  screen->setSearch(QStringLiteral("respuesta de uno"));
  settle();
  EXPECT_EQ(shownCardIds(), (QStringList{"card-1"}));
  screen->setSearch(QStringLiteral("tres respuesta"));
  settle();
  EXPECT_EQ(shownCardIds(), (QStringList{"card-3"})) << "the front, a blank and the back";
  screen->setSearch(QStringLiteral("nada así"));
  settle();
  EXPECT_TRUE(shown(QStringLiteral("flashcards-no-cards")));
}

TEST_F(FlashcardsViewFixture, MoveButtonsOnlyForTheChosenDeckUnsearchedAndWhole) {
  open();
  const auto movable = [this](const char* card) {
    CardTile* tile = cardTile(card);
    return tile && tile->face().movable &&
           tile->findChild<DvIconButton*>(QStringLiteral("flashcard-card-up"))->isVisibleTo(tile);
  };
  EXPECT_FALSE(movable("card-1")) << "no deck chosen";
  screen->setDeck(QStringLiteral("deck-1"));
  settle();
  ASSERT_TRUE(movable("card-1"));
  auto* up = cardTile("card-1")->findChild<DvIconButton*>(QStringLiteral("flashcard-card-up"));
  auto* down = cardTile("card-3")->findChild<DvIconButton*>(QStringLiteral("flashcard-card-down"));
  EXPECT_FALSE(up->interactive()) << "the first card moves no higher";
  EXPECT_FALSE(down->interactive()) << "the last card moves no lower";
  EXPECT_TRUE(
      cardTile("card-2")->findChild<DvIconButton*>(QStringLiteral("flashcard-card-up"))->interactive());
  EXPECT_EQ(up->toolTip().isEmpty() ? up->accessibleName() : up->toolTip(),
            QStringLiteral("Subir tarjeta Uno"));
  screen->setSearch(QStringLiteral("u"));
  settle();
  EXPECT_FALSE(movable("card-1"));
  screen->setSearch({});
  controller->flashcardsHasMore = true;
  screen->syncNow();
  EXPECT_FALSE(movable("card-1"));
  EXPECT_TRUE(shown(QStringLiteral("flashcards-partial")));
}

TEST_F(FlashcardsViewFixture, DeckMenusOfferWhatEachDeckAllows) {
  open();
  screen->setEditingDecks(true);
  settle();
  EXPECT_EQ(menuIds("main:group-1"), (QStringList{"hide"}));
  EXPECT_EQ(menuIds("deck-1"), (QStringList{"hide", "rename", "delete"}));
  EXPECT_EQ(menuIds("deck-h"), (QStringList{"hide", "rename"})) << "a shared deck is not deleted";
  EXPECT_EQ(menuIds("deck-n"), (QStringList{"hide"})) << "no revision, no right";
  EXPECT_EQ(deckTile("deck-1")->face().menuTooltip, QStringLiteral("Gestionar Conceptos"));
  screen->setEditingDecks(false);
  settle();
  EXPECT_FALSE(deckTile("deck-1")->face().menuTooltip);
}

TEST_F(FlashcardsViewFixture, PracticeAllOnlyWithoutDueCards) {
  open();
  EXPECT_TRUE(shown(QStringLiteral("flashcards-review-now")));
  EXPECT_FALSE(shown(QStringLiteral("flashcards-practice-all")));
  EXPECT_TRUE(find<DvButton>(QStringLiteral("flashcards-review-now"))->interactive());
  screen->setSearch(QStringLiteral("tres"));
  settle();
  EXPECT_TRUE(shown(QStringLiteral("flashcards-practice-all")));
  EXPECT_FALSE(find<DvButton>(QStringLiteral("flashcards-review-now"))->interactive());
  find<DvButton>(QStringLiteral("flashcards-practice-all"))->activate();
  settle();
  auto* dialog = topCard<FlashcardReviewDialog>();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->queue().size(), 1u);
}

TEST_F(FlashcardsViewFixture, WithoutAClientTheViewOffersNoWritesButReviewsStart) {
  auto repository = std::make_shared<HeldDemoRepository>(clock);
  controller = std::make_unique<DravelController>(repository, DravelControllerOptions{.clock = &clock});
  await(controller->login(QStringLiteral("demo@example.com"), QStringLiteral("demo")));
  open();
  EXPECT_FALSE(screen->feature());
  EXPECT_FALSE(shown(QStringLiteral("flashcards-edit-decks")));
  screen->setGroup(QStringLiteral("group-1"));
  settle();
  EXPECT_FALSE(shown(QStringLiteral("flashcards-create-deck")));
  EXPECT_FALSE(shown(QStringLiteral("flashcards-create-card")));
  for (CardTile* tile : window->findChildren<CardTile*>()) EXPECT_FALSE(tile->face().editable);
  find<DvButton>(QStringLiteral("flashcards-review-now"))->activate();
  settle();
  EXPECT_TRUE(topCard<FlashcardReviewDialog>());
}

TEST_F(FlashcardsViewFixture, TheFiltersStandSideBySideFrom600AndTheStatisticsInOneRowFrom500) {
  open(600);
  auto* group = find(QStringLiteral("flashcards-group"));
  auto* search = find(QStringLiteral("flashcards-search"));
  auto* reviewNow = find(QStringLiteral("flashcards-review-now"));
  auto* stat = find(QStringLiteral("flashcards-stat-shown"));
  const auto top = [this](QWidget* w) { return w->mapTo(window.get(), QPoint(0, 0)).y(); };
  EXPECT_TRUE(screen->filtersSideBySide());
  EXPECT_EQ(top(group), top(search));
  resizeTo(599);
  EXPECT_FALSE(screen->filtersSideBySide());
  EXPECT_GT(top(search), top(group));
  EXPECT_TRUE(screen->statsInOneRow());
  EXPECT_LT(std::abs(top(reviewNow) - top(stat)), stat->height());
  resizeTo(500);
  EXPECT_TRUE(screen->statsInOneRow());
  resizeTo(499);
  EXPECT_FALSE(screen->statsInOneRow());
  EXPECT_GE(top(reviewNow), top(stat) + stat->height());
}

TEST_F(FlashcardsViewFixture, DueAndScheduledCardsInTheirThemeColours) {
  open();
  for (const char* theme : {"light", "dark"}) {
    DvEnvironment::of(window.get()).setTheme(QString::fromLatin1(theme));
    settle();
    const bool dark = DravelPalette::of(window.get()).isDark;
    auto* due = cardTile("card-1")->findChild<DvLabel*>(QStringLiteral("flashcard-card-status"));
    auto* scheduled = cardTile("card-3")->findChild<DvLabel*>(QStringLiteral("flashcard-card-status"));
    EXPECT_EQ(due->text(), QStringLiteral("●  Para repasar"));
    EXPECT_EQ(due->style().color, flashcardDueColor(dark)) << theme;
    EXPECT_EQ(scheduled->text(), QStringLiteral("✓  Programada"));
    EXPECT_EQ(scheduled->style().color, flashcardScheduledColor(dark)) << theme;
  }
  EXPECT_EQ(flashcardDueColor(true), QColor(0xFFFFD23F));
  EXPECT_EQ(flashcardScheduledColor(false), QColor(0xFF08705E));
  auto* hint = cardTile("card-2")->findChild<DvLabel*>(QStringLiteral("flashcard-card-hint"));
  EXPECT_EQ(hint->text(), QStringLiteral("La respuesta aparece al estudiar."));
}

TEST(FlashcardActionTexts, DescriptionsOfPendingActions) {
  const auto cards = RowList<FlashcardItem>::of({makeCard("c1", "g1", "d1", "¿Capital?", true)});
  const auto decks = RowList<FlashcardDeck>::of(
      {FlashcardDeck{QStringLiteral("d1"), QStringLiteral("g1"), QStringLiteral("Geografía"), {}, 0, false}});
  TaskGroup group;
  group.id = QStringLiteral("g1");
  group.title = QStringLiteral("Viaje");
  const auto groups = RowList<TaskGroup>::of({group});
  struct Case {
    const char* body;
    const char* text;
  };
  for (const Case& c : std::initializer_list<Case>{
           {R"({"action":"review","cardId":"c1","grade":3})", "Repaso de tarjeta · ¿Capital?"},
           {R"({"action":"create-deck","groupId":"g1","title":"X"})", "Crear mazo · Viaje"},
           {R"({"action":"update-deck","groupId":"g1","deckId":"d1"})", "Editar mazo · Geografía"},
           {R"({"action":"set-deck-hidden","groupId":"g1","deckId":"d1"})",
            "Visibilidad de mazo · Geografía"},
           {R"({"action":"create-cards","groupId":"g1","deckId":"gone"})", "Crear tarjetas · Viaje"},
           {R"({"action":"update-card","cardId":"c1"})", "Editar tarjeta · ¿Capital?"},
           {R"({"action":"delete-card","cardId":"gone","deckId":"d1"})", "Eliminar tarjeta · Geografía"},
           {R"({"action":"delete-deck","deckId":"gone"})", "Eliminar mazo"},
           {R"({"action":"reorder","groupId":"g1","deckId":"d1"})", "Ordenar tarjetas · Geografía"},
           {R"({"action":"archive"})", "Acción pendiente"},
           {R"({})", "Acción pendiente"},
       }) {
    PendingOperation op;
    op.patch = Json::parse(c.body);
    op.base = Json{{"path", "/api/flashcards"}};
    EXPECT_EQ(flashcardActionDescription(op, cards, decks, groups), QString::fromUtf8(c.text)) << c.body;
    EXPECT_TRUE(isFlashcardOperation(op));
  }
  PendingOperation other;
  other.base = Json{{"path", "/api/tasks"}};
  EXPECT_FALSE(isFlashcardOperation(other));
}

TEST_F(FlashcardsViewFixture, FormsRefuseEmptyTextsAndLostRightsAndSendNothing) {
  open();
  bool allowed = true;
  const auto decksBefore = controller->decks.values();
  const auto cardsBefore = controller->cards.values();
  FlashcardForm cardForm(FlashcardForm::Kind::card, *controller, *screen->feature(),
                         [&](const QString&) { return allowed; },
                         FlashcardFormTarget{QStringLiteral("group-1")}, {});
  cardForm.findChild<DvTextField*>(QStringLiteral("flashcard-card-front-field"))
      ->setText(QStringLiteral("P"));
  cardForm.findChild<DvTextField*>(QStringLiteral("flashcard-card-back-field"))
      ->setText(QStringLiteral("   "));
  cardForm.save();
  settle();
  EXPECT_EQ(cardForm.message(), QStringLiteral("Escribe la pregunta y la respuesta."));
  EXPECT_TRUE(cardForm.findChild<DvLabel*>(QStringLiteral("flashcard-form-message"))->isVisibleTo(&cardForm));
  cardForm.findChild<DvTextField*>(QStringLiteral("flashcard-card-back-field"))->setText(QStringLiteral("R"));
  allowed = false;
  cardForm.save();
  settle();
  EXPECT_EQ(cardForm.message(), QStringLiteral("Escribe la pregunta y la respuesta."));
  FlashcardForm deckForm(FlashcardForm::Kind::deck, *controller, *screen->feature(),
                         [](const QString&) { return true; }, FlashcardFormTarget{QStringLiteral("group-1")},
                         {});
  deckForm.save();
  EXPECT_EQ(deckForm.message(), QStringLiteral("Escribe el nombre del mazo."));
  settle();
  EXPECT_EQ(controller->decks.values(), decksBefore);
  EXPECT_EQ(controller->cards.values(), cardsBefore);
  EXPECT_FALSE(screen->feature()->busy());
}

TEST_F(FlashcardsViewFixture, AFormOfAGroupNoLongerEditableShowsItIsUnavailable) {
  open();
  bool allowed = true;
  FlashcardForm form(FlashcardForm::Kind::deck, *controller, *screen->feature(),
                     [&](const QString&) { return allowed; }, FlashcardFormTarget{QStringLiteral("group-1")},
                     {});
  EXPECT_FALSE(form.findChild<DvDialog*>(QStringLiteral("flashcard-form-unavailable"))->isVisibleTo(&form));
  allowed = false;
  emit controller->changed();
  settle();
  EXPECT_TRUE(form.findChild<DvDialog*>(QStringLiteral("flashcard-form-unavailable"))->isVisibleTo(&form));
}

TEST_F(FlashcardsViewFixture, ALongerStoredTitleIsKeptAndSentWhole) {
  open();
  const QString longTitle(FlashcardForm::kTitleLimit + 20, QChar(u'x'));
  std::vector<FlashcardDeck> decks = controller->decks.values();
  decks[0].title = longTitle;
  fixture->replaceFlashcards(decks, controller->cards.values(), controller->hiddenDeckIds);
  await(controller->refresh());
  screen->deckAction(QStringLiteral("rename"), controller->decks[0]);
  settle();
  auto* form = topCard<FlashcardForm>();
  ASSERT_TRUE(form);
  auto* title = form->findChild<DvTextField*>(QStringLiteral("flashcard-deck-title"));
  EXPECT_EQ(title->text(), longTitle);
  // Typing is held to the limit; the stored text is not cut.
  QTest::keyClicks(title->lineEdit(), QStringLiteral("y"));
  EXPECT_EQ(title->text(), longTitle);
  form->save();
  ASSERT_TRUE(waitUntil([&] { return !topCard<FlashcardForm>(); }));
  EXPECT_EQ(controller->decks[0].title, longTitle);
  EXPECT_EQ(controller->decks[0].revision, 1);
}

TEST_F(FlashcardsViewFixture, InDemoModeTheWritesGoThroughTheDemoServer) {
  open();
  screen->setGroup(QStringLiteral("group-2"));
  settle();
  find<DvButton>(QStringLiteral("flashcards-create-card"))->activate();
  settle();
  auto* form = topCard<FlashcardForm>();
  ASSERT_TRUE(form);
  form->findChild<DvTextField*>(QStringLiteral("flashcard-card-front-field"))
      ->setText(QStringLiteral(" ¿Nuevo? "));
  form->findChild<DvTextField*>(QStringLiteral("flashcard-card-back-field"))->setText(QStringLiteral("Sí"));
  form->save();
  ASSERT_TRUE(waitUntil([&] { return !topCard<FlashcardForm>(); }));
  const FlashcardItem* made =
      controller->cards.find([](const FlashcardItem& c) { return c.front == QStringLiteral("¿Nuevo?"); });
  ASSERT_TRUE(made);
  EXPECT_EQ(made->deckId, QStringLiteral("main:group-2"));
  EXPECT_EQ(made->hint, QString());
  // Reorder within the chosen deck.
  screen->setGroup(QStringLiteral("group-1"));
  screen->setDeck(QStringLiteral("deck-1"));
  settle();
  screen->reorder(controller->cards[1], -1);
  ASSERT_TRUE(waitUntil([&] { return shownCardIds() == QStringList({"card-2", "card-1", "card-3"}); }));
  // Hide a deck: the user's own, no edit right needed.
  screen->deckAction(QStringLiteral("hide"), *controller->decks.find([](const FlashcardDeck& d) {
    return d.id == QStringLiteral("deck-1");
  }));
  ASSERT_TRUE(waitUntil([&] { return controller->hiddenDeckIds.contains(QStringLiteral("deck-1")); }));
}

}  // namespace
}  // namespace dravel::test
