// The flashcards view in a window of its own on a signed-in demo controller
// with decks of every kind: a plain one, the main deck, a hidden shared one
// and one without a revision in another group.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/presentation/features/flashcards/flashcard_forms.h"
#include "app/presentation/features/flashcards/flashcard_review_dialog.h"
#include "app/presentation/features/flashcards/flashcard_tiles.h"
#include "app/presentation/features/flashcards/flashcards_screen.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_motion.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/support/test_support.h"

namespace dravel::test {

inline FlashcardItem makeCard(const char* id, const char* group, const char* deck, const char* front,
                              bool due, std::optional<std::int64_t> revision = 0, std::int64_t position = 0) {
  FlashcardItem card;
  card.id = QString::fromUtf8(id);
  card.groupId = QString::fromUtf8(group);
  card.deckId = QString::fromUtf8(deck);
  card.front = QString::fromUtf8(front);
  card.back = QStringLiteral("Respuesta de ") + card.front;
  card.due = due;
  card.revision = revision;
  card.position = position;
  return card;
}

class FlashcardsViewFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    DvMotion::setClock(&clock);
    fixture = std::make_shared<FixtureDravelRepository>(clock);
    controller = std::make_unique<DravelController>(fixture, DravelControllerOptions{.clock = &clock});
    await(controller->login(QStringLiteral("demo@example.com"), QStringLiteral("demo")));
    ASSERT_EQ(controller->phase, DravelPhase::ready);
    seed();
  }
  void TearDown() override {
    window.reset();
    controller.reset();
    DvMotion::setClock(nullptr);
  }

  void seed() {
    const std::vector<FlashcardDeck> decks = {
        {QStringLiteral("deck-1"), QStringLiteral("group-1"), QStringLiteral("Conceptos"), std::nullopt, 0,
         false},
        {QStringLiteral("main:group-1"), QStringLiteral("group-1"), QStringLiteral("Principal"), std::nullopt,
         0, false},
        {QStringLiteral("deck-h"), QStringLiteral("group-1"), QStringLiteral("Oculto"), std::nullopt, 2,
         true},
        {QStringLiteral("deck-n"), QStringLiteral("group-2"), QStringLiteral("Sin revisión"), std::nullopt,
         std::nullopt, std::nullopt},
    };
    const std::vector<FlashcardItem> cards = {
        makeCard("card-1", "group-1", "deck-1", "Uno", true, 0, 0),
        makeCard("card-2", "group-1", "deck-1", "Dos", true, 0, 1),
        makeCard("card-3", "group-1", "deck-1", "Tres", false, 0, 2),
        makeCard("card-m", "group-1", "main:group-1", "Principal uno", false, 0, 0),
        makeCard("card-h", "group-1", "deck-h", "Escondida", true, 0, 0),
        makeCard("card-n", "group-2", "deck-n", "Sin editar", false, std::nullopt, 0),
    };
    fixture->replaceFlashcards(decks, cards, {QStringLiteral("deck-h")});
    await(controller->refresh());
  }

  void open(int width = 1280, int height = 800) {
    window = std::make_unique<QWidget>();
    DvEnvironment& env = DvEnvironment::attach(window.get());
    env.setReducedMotion(true);
    screen = new FlashcardsScreen(*controller, window.get());
    window->resize(width, height);
    screen->resize(window->size());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    settle();
  }
  void resizeTo(int width) {
    window->resize(width, window->height());
    screen->resize(window->size());
    settle();
  }
  static void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  template <typename T = QWidget>
  [[nodiscard]] T* find(const QString& key) const {
    return window->findChild<T*>(key);
  }
  [[nodiscard]] bool shown(const QString& key) const {
    QWidget* widget = find(key);
    return widget && widget->isVisibleTo(window.get());
  }
  [[nodiscard]] DeckTile* deckTile(const char* id) const {
    return find<DeckTile>(QStringLiteral("flashcards-deck-") + QString::fromUtf8(id));
  }
  [[nodiscard]] CardTile* cardTile(const char* id) const {
    return find<CardTile>(QStringLiteral("flashcards-card-") + QString::fromUtf8(id));
  }
  [[nodiscard]] QStringList shownCardIds() const {
    QStringList ids;
    for (const FlashcardItem* card : screen->selection().shownCards) ids << card->id;
    return ids;
  }
  [[nodiscard]] QStringList menuIds(const char* deck) const {
    QStringList ids;
    // The items the tile's menu would open with.
    DeckTile* tile = deckTile(deck);
    if (!tile) return ids;
    for (const DvMenuItem& item : tile->menuItems()) ids << item.id;
    return ids;
  }
  [[nodiscard]] QString menuLabel(const char* deck, const QString& id) const {
    for (const DvMenuItem& item : deckTile(deck)->menuItems())
      if (item.id == id) return item.label;
    return {};
  }
  [[nodiscard]] DvRoute* topRoute() const {
    auto* stack = DvOverlayStack::of(window.get());
    return stack ? stack->top() : nullptr;
  }
  template <typename T>
  [[nodiscard]] T* topCard() const {
    DvRoute* route = topRoute();
    return route ? qobject_cast<T*>(route->card()) : nullptr;
  }

  ManualClock clock;
  std::shared_ptr<FixtureDravelRepository> fixture;
  std::unique_ptr<DravelController> controller;
  std::unique_ptr<QWidget> window;
  FlashcardsScreen* screen = nullptr;
};

}  // namespace dravel::test
