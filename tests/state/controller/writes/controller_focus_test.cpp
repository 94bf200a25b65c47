#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/state/signals/ai_signal_notifications.h"
#include "app/state/signals/ai_signal_prefs.h"
#include "tests/state/controller/controller_fixture.h"
#include "tests/state/controller/demo_controller.h"

namespace dravel::test {
namespace {

const QString kReviewBusy = QStringLiteral("Actualiza y revisa la tarjeta antes de continuar.");
const QString kCardId = QStringLiteral("card-1");
const QString kCardGroup = QStringLiteral("group-cards");
const QString kFlashcards = QStringLiteral("/api/flashcards");

class ControllerFocusTest : public ControllerFixture {
 protected:
  // A signed-in controller that holds one card and its deck, known to the server too.
  [[nodiscard]] std::unique_ptr<DravelController> withCard() {
    server.collection(QStringLiteral("flashcards"))[kCardId.toStdString()] =
        Json{{"id", kCardId.toStdString()},
             {"userId", userId.toStdString()},
             {"groupId", kCardGroup.toStdString()},
             {"deckId", "deck-1"},
             {"front", "Hola"},
             {"back", "Hello"}};
    auto controller = signedIn();
    EXPECT_TRUE(waitUntil([&] { return !controller->_flushInFlight; }));
    controller->cards = RowList<FlashcardItem>::of({card()});
    FlashcardDeck deck;
    deck.id = QStringLiteral("deck-1");
    deck.groupId = kCardGroup;
    controller->decks = RowList<FlashcardDeck>::of({deck});
    return controller;
  }

  [[nodiscard]] static FlashcardItem card() {
    FlashcardItem made;
    made.id = kCardId;
    made.groupId = kCardGroup;
    made.deckId = QStringLiteral("deck-1");
    made.front = QStringLiteral("Hola");
    made.back = QStringLiteral("Hello");
    return made;
  }

  void answerReviewsWith(HttpAnswer answer) {
    server.fail("POST", kFlashcards, Fault{.answer = std::move(answer), .times = 1});
  }
};

// ---- Flashcard grading ----

TEST_F(ControllerFocusTest, AGradeIsSentThroughTheQueueAndTheCardTakesItsNewDueTime) {
  auto controller = withCard();
  ASSERT_TRUE(await(controller->reviewFlashcard(card(), 3)));
  const auto posts = server.requestsTo("POST", kFlashcards);
  ASSERT_EQ(posts.size(), 1);
  EXPECT_EQ(posts[0].json().value(), (Json{{"action", "review"}, {"cardId", "card-1"}, {"grade", 3}}));
  const auto* held = controller->cards.find([](const FlashcardItem& c) { return c.id == kCardId; });
  ASSERT_TRUE(held);
  EXPECT_EQ(held->dueAt,
            QString::fromStdString(server.collection(QStringLiteral("flashcards"))["card-1"]["dueAt"]));
  EXPECT_FALSE(held->due);
  EXPECT_TRUE(controller->guardedResourcesInFlight.isEmpty());
  EXPECT_FALSE(controller->hasPendingWrites());
  EXPECT_FALSE(controller->flashcardsError);
}

TEST_F(ControllerFocusTest, AGradeOutsideZeroToFourSendsNothing) {
  auto controller = withCard();
  EXPECT_FALSE(await(controller->reviewFlashcard(card(), 5)));
  EXPECT_EQ(controller->flashcardsError, QStringLiteral("Calificación inválida."));
  EXPECT_TRUE(server.requestsTo("POST", kFlashcards).isEmpty());
}

TEST_F(ControllerFocusTest, AnUnconfirmedGradeWaitsForReviewAndASecondGradeIsRefused) {
  auto controller = withCard();
  answerReviewsWith(HttpAnswer::error(500, QStringLiteral("Fallo.")));
  EXPECT_FALSE(await(controller->reviewFlashcard(card(), 2)));
  EXPECT_TRUE(controller->pendingReviewCardIds.contains(kCardId));
  EXPECT_FALSE(controller->reviewRefreshDone);
  EXPECT_EQ(controller->uncertainActions().size(), 1u);

  EXPECT_FALSE(await(controller->reviewFlashcard(card(), 2)));
  EXPECT_EQ(controller->flashcardsError, kReviewBusy);
  EXPECT_EQ(server.requestsTo("POST", kFlashcards).size(), 1);
}

TEST_F(ControllerFocusTest, AForbiddenGradeRemovesTheGroupsCardsAndDecks) {
  auto controller = withCard();
  answerReviewsWith(HttpAnswer::error(403, QStringLiteral("Sin permiso.")));
  EXPECT_FALSE(await(controller->reviewFlashcard(card(), 2)));
  EXPECT_EQ(controller->cards.size(), 0u);
  EXPECT_EQ(controller->decks.size(), 0u);
  EXPECT_TRUE(controller->guardedResourcesInFlight.isEmpty());
}

TEST_F(ControllerFocusTest, AnUnauthorizedGradeEndsTheSession) {
  auto controller = withCard();
  answerReviewsWith(HttpAnswer::error(401, QStringLiteral("Inicia sesión.")));
  EXPECT_FALSE(await(controller->reviewFlashcard(card(), 2)));
  EXPECT_EQ(controller->phase, DravelPhase::signedOut);
  EXPECT_FALSE(controller->user);
}

TEST_F(ControllerFocusTest, AGradeWhileATaskWriteIsInFlightIsRefused) {
  auto controller = withCard();
  controller->pendingTaskWrites.insert(taskId(1));
  EXPECT_FALSE(await(controller->reviewFlashcard(card(), 2)));
  EXPECT_EQ(controller->flashcardsError, kReviewBusy);
  EXPECT_TRUE(server.requestsTo("POST", kFlashcards).isEmpty());
}

TEST_F(ControllerFocusTest, AResultWithoutADueTimeIsNotMergedAndLeadsToARefresh) {
  auto controller = withCard();
  EXPECT_FALSE(controller->_mergeReview(card(), Json{{"cardId", "card-1"}}));
  EXPECT_FALSE(
      controller->_mergeReview(card(), Json{{"cardId", "card-2"}, {"dueAt", "2020-01-01T00:00:00Z"}}));
  ASSERT_TRUE(
      controller->_mergeReview(card(), Json{{"cardId", "card-1"}, {"dueAt", "2020-01-01T00:00:00Z"}}));
  EXPECT_TRUE(controller->cards[0].due);
}

// ---- Shared timer ----

TEST_F(ControllerFocusTest, TheSharedTimerReachesOnlyItsOwnPath) {
  auto controller = signedIn();
  auto request = controller->sharedTimerRequest();
  ASSERT_TRUE(request);
  server.clearRequests();
  try {
    static_cast<void>(await((*request)(QStringLiteral("GET"), QStringLiteral("/api/tasks"), std::nullopt)));
    ADD_FAILURE() << "another path was let through";
  } catch (const DravelException& refused) {
    EXPECT_EQ(refused.message(), QStringLiteral("Ruta no permitida."));
    EXPECT_EQ(refused.statusCode(), 403);
  }
  EXPECT_TRUE(server.requests().isEmpty());
  try {
    static_cast<void>(await((*request)(QStringLiteral("GET"), QStringLiteral("/api/timer"), std::nullopt)));
  } catch (const DravelException&) {
    // The local server has no timer; the request reaching it is what counts.
  }
  EXPECT_EQ(server.requestsTo("GET", QStringLiteral("/api/timer")).size(), 1);

  ManualClock demoClock;
  EXPECT_FALSE(demoController(demoClock, QStringLiteral("demo"))->sharedTimerRequest());
}

// ---- Focus-time flags ----

struct FocusTimeCase {
  const char* name;
  bool capabilitiesOn;
  bool announced;
  bool available;
  bool web;
};

void PrintTo(const FocusTimeCase& c, std::ostream* os) { *os << c.name; }

class FocusTimeFlags : public ControllerFocusTest, public ::testing::WithParamInterface<FocusTimeCase> {};

TEST_P(FocusTimeFlags, FollowTheCapabilities) {
  auto controller = signedIn();
  controller->_capabilitiesLoaded = GetParam().capabilitiesOn;
  controller->_focusTimeRegistrationSupported = GetParam().announced;
  EXPECT_EQ(controller->focusTimeRegistrationAvailable(), GetParam().available);
  EXPECT_EQ(controller->usesWebFocusTime(), GetParam().web);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FocusTimeFlags,
    ::testing::Values(FocusTimeCase{"capabilities_off", false, false, true, true},
                      FocusTimeCase{"announced_without_capabilities", false, true, true, false},
                      FocusTimeCase{"capabilities_on_not_announced", true, false, false, false},
                      FocusTimeCase{"capabilities_on_announced", true, true, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControllerFocusTest, DemoModeBooksNoWebFocusTime) {
  auto controller = demoController(clock, QStringLiteral("demo"));
  EXPECT_FALSE(controller->focusTimeRegistrationAvailable());
  EXPECT_FALSE(controller->usesWebFocusTime());
}

// ---- Focus board views ----

TEST_F(ControllerFocusTest, CalendarItemsFollowTheFilteredTasks) {
  auto controller = signedIn();
  const auto* first = taskOf(*controller, taskId(1));
  ASSERT_TRUE(first);
  FocusFilters filters;
  filters.query = first->title;
  const auto tasks = controller->filterFocusTasks(first->groupId, filters);
  ASSERT_FALSE(tasks.empty());
  QStringList kept;
  for (const auto& item : controller->filterFocusCalendarItems(first->groupId, filters)) kept << item.id;
  for (const auto& id : kept)
    EXPECT_TRUE(std::any_of(tasks.begin(), tasks.end(), [&](const TaskItem& t) { return t.id == id; }));
  filters.query = QStringLiteral("ningún título coincide");
  EXPECT_TRUE(controller->filterFocusCalendarItems(first->groupId, filters).empty());
  EXPECT_FALSE(controller->calendarItems.values().empty());
}

// ---- AI signals ----

class RecordingNotifications final : public AiSignalNotifications {
 public:
  QCoro::Task<> show(QString key) override {
    keys << key;
    co_return;
  }
  QStringList keys;
};

TEST_F(ControllerFocusTest, AnAiSignalNotifiesUnderItsTaskOrSubtaskKeyUnlessTurnedOff) {
  auto controller = demoController(clock, QStringLiteral("demo"));
  auto sink = std::make_shared<RecordingNotifications>();
  controller->aiSignalNotifications = sink;
  TaskSignal onTask;
  onTask.taskId = QStringLiteral("t1");
  TaskSignal onSubtask = onTask;
  onSubtask.subtaskId = QStringLiteral("s1");
  controller->_notifyAiSignal(onTask);
  controller->_notifyAiSignal(onSubtask);
  EXPECT_EQ(sink->keys, (QStringList{"t1", "t1|s1"}));

  QTemporaryDir folder;
  controller->aiSignalPrefs =
      std::make_shared<AiSignalPrefs>([path = folder.path()]() -> QCoro::Task<QString> { co_return path; });
  controller->aiSignalPrefs->setNotify(false);
  controller->_notifyAiSignal(onTask);
  EXPECT_EQ(sink->keys.size(), 2);
}

struct SubtaskTitleCase {
  const char* name;
  std::optional<QString> subtaskId;
  std::optional<QString> storedTitle;
  std::optional<QString> signalTitle;
  std::optional<QString> expected;
};

void PrintTo(const SubtaskTitleCase& c, std::ostream* os) { *os << c.name; }

class AiSignalSubtaskTitles : public ControllerFocusTest,
                              public ::testing::WithParamInterface<SubtaskTitleCase> {};

TEST_P(AiSignalSubtaskTitles, PreferTheLocalTitleThenTheSignalsThenAFallback) {
  auto controller = demoController(clock, QStringLiteral("demo"));
  TaskItem task;
  task.id = QStringLiteral("t1");
  if (GetParam().storedTitle)
    task.subtasks = std::vector<Subtask>{Subtask{.id = "s1", .title = *GetParam().storedTitle}};
  controller->tasks = RowList<TaskItem>::of({task});
  TaskSignal signal;
  signal.taskId = QStringLiteral("t1");
  signal.subtaskId = GetParam().subtaskId;
  signal.subtaskTitle = GetParam().signalTitle;
  EXPECT_EQ(controller->aiSignalSubtaskTitle(signal), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AiSignalSubtaskTitles,
    ::testing::Values(
        SubtaskTitleCase{"on_the_task", std::nullopt, QStringLiteral("x"), QStringLiteral("y"), std::nullopt},
        SubtaskTitleCase{"local_title_trimmed", QStringLiteral("s1"), QStringLiteral("  Revisar  "),
                         QStringLiteral("Otro"), QStringLiteral("Revisar")},
        SubtaskTitleCase{"blank_local_title", QStringLiteral("s1"), QStringLiteral("   "),
                         QStringLiteral("Del asistente"), QStringLiteral("Del asistente")},
        SubtaskTitleCase{"unknown_subtask_without_title", QStringLiteral("s9"), QStringLiteral("A"),
                         std::nullopt, QStringLiteral("Subtarea")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControllerFocusTest, ASubtaskTitleByIdIsTheStoredOne) {
  auto controller = demoController(clock, QStringLiteral("demo"));
  TaskItem task;
  task.id = QStringLiteral("t1");
  task.subtasks = std::vector<Subtask>{Subtask{.id = "s1", .title = " Tal cual "}};
  controller->tasks = RowList<TaskItem>::of({task});
  EXPECT_EQ(controller->aiSignalSubtaskTitleById(QStringLiteral("t1"), QStringLiteral("s1")),
            QStringLiteral(" Tal cual "));
  EXPECT_FALSE(controller->aiSignalSubtaskTitleById(QStringLiteral("t1"), QStringLiteral("s2")));
  EXPECT_FALSE(controller->aiSignalSubtaskTitleById(QStringLiteral("t2"), QStringLiteral("s1")));
}

}  // namespace
}  // namespace dravel::test
