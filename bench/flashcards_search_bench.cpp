// One keystroke in the flashcards view's search over 2,000 cards: the shown
// cards it derives, and the view's whole update (derivation, tiles
// reconciled, layout), each beside a bare scan of the 2,000 fronts and backs
// for the same text; prints both ratios.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <memory>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/platform/clock.h"
#include "app/presentation/features/flashcards/flashcards_screen.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/foundation/dv_environment.h"
#include "bench/bench_support.h"

namespace dravel {
namespace {

constexpr int kCards = 2'000;
constexpr int kDecks = 20;
constexpr int kTopics = 40;
constexpr double kShownTarget = 3;
constexpr double kUpdateTarget = 40;
constexpr auto kBare = "BareScan";
constexpr auto kShown = "ShownCards";
constexpr auto kUpdate = "ViewUpdate";
// One keystroke apart: "tema 1" shows 550 cards, "tema 12" 50.
const QString kQueries[2] = {QStringLiteral("tema 1"), QStringLiteral("tema 12")};

struct Sample {
  ManualClock clock;
  std::shared_ptr<FixtureDravelRepository> fixture = std::make_shared<FixtureDravelRepository>(clock);
  std::unique_ptr<DravelController> controller;
  std::unique_ptr<QWidget> window;
  FlashcardsScreen* screen = nullptr;

  Sample() {
    controller = std::make_unique<DravelController>(fixture, DravelControllerOptions{.clock = &clock});
    bench::runToCompletion(controller->login(QStringLiteral("demo@example.com"), QStringLiteral("demo")));
    std::vector<FlashcardDeck> decks;
    for (int d = 0; d < kDecks; ++d) {
      decks.push_back(FlashcardDeck{QStringLiteral("deck-%1").arg(d), QStringLiteral("group-1"),
                                    QStringLiteral("Mazo %1").arg(d), std::nullopt, 0, false});
    }
    std::vector<FlashcardItem> cards;
    for (int n = 0; n < kCards; ++n) {
      FlashcardItem card;
      card.id = QStringLiteral("card-%1").arg(n);
      card.groupId = QStringLiteral("group-1");
      card.deckId = QStringLiteral("deck-%1").arg(n % kDecks);
      card.front = QStringLiteral("¿Qué recuerdas de la pregunta número %1?").arg(n);
      card.back = QStringLiteral("Una respuesta clara y breve del tema %1.").arg(n % kTopics);
      card.due = n % 3 == 0;
      card.revision = 0;
      card.position = n / kDecks;
      cards.push_back(std::move(card));
    }
    fixture->replaceFlashcards(decks, cards, {});
    bench::runToCompletion(controller->refresh());
    window = std::make_unique<QWidget>();
    DvEnvironment::attach(window.get()).setReducedMotion(true);
    screen = new FlashcardsScreen(*controller, window.get());
    window->resize(1280, 800);
    screen->resize(window->size());
    window->show();
    QCoreApplication::processEvents();
  }
};

Sample& sample() {
  static Sample made;
  return made;
}

void bareScan(benchmark::State& state) {
  const auto cards = sample().controller->cards;
  int turn = 0;
  for (auto _ : state) {
    const QString query = kQueries[turn++ % 2].trimmed().toLower();
    int found = 0;
    for (const FlashcardItem& card : cards) {
      if (card.front.contains(query, Qt::CaseInsensitive) || card.back.contains(query, Qt::CaseInsensitive)) {
        ++found;
      }
    }
    benchmark::DoNotOptimize(found);
  }
}

void shownCards(benchmark::State& state) {
  const DravelController& c = *sample().controller;
  int turn = 0;
  for (auto _ : state) {
    const FlashcardsFilter filter{std::nullopt, std::nullopt, kQueries[turn++ % 2]};
    auto selection = selectFlashcards(c.groups, c.decks, c.cards, c.hiddenDeckIds, filter);
    benchmark::DoNotOptimize(selection.shownCards.size());
  }
}

void viewUpdate(benchmark::State& state) {
  FlashcardsScreen* screen = sample().screen;
  // Every tile exists once; a keystroke shows, hides and places them.
  for (const QString& query : kQueries) {
    screen->setSearch(query);
    screen->syncNow();
  }
  int turn = 0;
  for (auto _ : state) {
    screen->setSearch(kQueries[turn++ % 2]);
    screen->syncNow();
    // The layout pass the event loop would run next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    benchmark::DoNotOptimize(screen->selection().shownCards.size());
  }
}

}  // namespace
}  // namespace dravel

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  dravel::sample();
  benchmark::RegisterBenchmark(dravel::kBare, dravel::bareScan)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(dravel::kShown, dravel::shownCards)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(dravel::kUpdate, dravel::viewUpdate)->Unit(benchmark::kMicrosecond);
  dravel::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto bare = reporter.timeOf(dravel::kBare);
  const auto shown = reporter.timeOf(dravel::kShown);
  const auto update = reporter.timeOf(dravel::kUpdate);
  if (!bare || !shown || !update) return 1;
  dravel::bench::printRatio("shown cards for one keystroke", *shown, "bare scan of fronts and backs", *bare,
                            "us", dravel::kShownTarget);
  dravel::bench::printRatio("view update for one keystroke", *update, "bare scan of fronts and backs", *bare,
                            "us", dravel::kUpdateTarget);
  const bool met = *shown / *bare <= dravel::kShownTarget && *update / *bare <= dravel::kUpdateTarget;
  dravel::sample().window.reset();
  return met ? 0 : 1;
}
