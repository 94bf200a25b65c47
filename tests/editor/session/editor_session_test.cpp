#include <gtest/gtest.h>

#include <QCoreApplication>
#include <coroutine>
#include <deque>
#include <memory>
#include <optional>

#include "app/editor/session/editor_session.h"
#include "app/platform/clock.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

// A hook call the test answers by hand, in any order.
template <typename T>
struct Held {
  std::optional<T> answer;
  std::coroutine_handle<> waiter;
  void complete(T value) {
    answer = std::move(value);
    if (waiter) std::exchange(waiter, {}).resume();
  }
  // Holds a plain pointer: GCC 12 destroys an owning temporary of a co_await
  // expression twice; the awaiting coroutine keeps the call alive.
  struct Awaiter {
    Held* held;
    bool await_ready() const noexcept { return held->answer.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) { held->waiter = handle; }
    T await_resume() const { return *held->answer; }
  };
};

struct PersistCall {
  QString resourceId;
  QString html;
  std::int64_t revision = 0;
  std::shared_ptr<Held<bool>> held = std::make_shared<Held<bool>>();
};
struct SaveCall {
  QString html;
  std::shared_ptr<Held<std::optional<std::int64_t>>> held = std::make_shared<Held<std::optional<std::int64_t>>>();
};

// The owner's hooks, each call held until the test answers it.
class SessionFixture : public ::testing::Test {
 protected:
  std::deque<PersistCall> persists;
  std::deque<SaveCall> saves;
  std::vector<std::int64_t> discards;
  bool discardAnswer = true;
  std::int64_t currentEpoch = 3;
  ManualClock clock;

  // The owner's writes always end: whatever a test left waiting is answered
  // as failed, so no step stays suspended past the test.
  ~SessionFixture() override {
    for (std::size_t i = 0; i < persists.size(); ++i)
      if (const auto held = persists[i].held; !held->answer) held->complete(false);
    for (std::size_t i = 0; i < saves.size(); ++i)
      if (const auto held = saves[i].held; !held->answer) held->complete(std::nullopt);
  }

  std::unique_ptr<EditorSession> make(const QString& html = QStringLiteral("<p>a</p>")) {
    EditorSession::Hooks hooks;
    hooks.persist = [this](QString id, QString text, std::int64_t revision) -> QCoro::Task<bool> {
      persists.push_back({id, text, revision});
      auto held = persists.back().held;
      co_return co_await Held<bool>::Awaiter{held.get()};
    };
    hooks.isCurrent = [this](std::int64_t epoch) { return epoch == currentEpoch; };
    hooks.saveQuarantine = [this](QString text) -> QCoro::Task<std::optional<std::int64_t>> {
      saves.push_back({text});
      auto held = saves.back().held;
      co_return co_await Held<std::optional<std::int64_t>>::Awaiter{held.get()};
    };
    hooks.discardQuarantine = [this](std::int64_t version) -> QCoro::Task<bool> {
      discards.push_back(version);
      co_return discardAnswer;
    };
    return std::make_unique<EditorSession>(QStringLiteral("t1"), 3, 7, html, std::move(hooks), clock);
  }

  // Answers the oldest unanswered persist.
  void answerPersist(bool accepted) {
    // By index, holding the call: answering resumes the session, which may queue the next call.
    for (std::size_t i = 0; i < persists.size(); ++i) {
      const auto held = persists[i].held;
      if (!held->answer) return held->complete(accepted);
    }
    FAIL() << "no persist waits";
  }
  [[nodiscard]] int waitingPersists() const {
    int n = 0;
    for (const auto& call : persists) n += call.held->answer ? 0 : 1;
    return n;
  }
};

TEST_F(SessionFixture, ThreeQuickChangesArePersistedInOrderEachAfterThePrevious) {
  auto session = make();
  session->capture(QStringLiteral("<p>1</p>"));
  session->capture(QStringLiteral("<p>2</p>"));
  session->capture(QStringLiteral("<p>3</p>"));
  ASSERT_EQ(persists.size(), 1u);  // the second waits for the first
  EXPECT_EQ(persists[0].resourceId, QStringLiteral("t1"));
  EXPECT_EQ(persists[0].revision, 7);
  EXPECT_TRUE(session->hasUnpersisted());
  answerPersist(true);
  ASSERT_EQ(persists.size(), 2u);
  answerPersist(true);
  ASSERT_EQ(persists.size(), 3u);
  answerPersist(true);
  EXPECT_EQ(persists[0].html, QStringLiteral("<p>1</p>"));
  EXPECT_EQ(persists[1].html, QStringLiteral("<p>2</p>"));
  EXPECT_EQ(persists[2].html, QStringLiteral("<p>3</p>"));
  EXPECT_FALSE(session->hasUnpersisted());
  EXPECT_EQ(session->captures(), 3);
  EXPECT_FALSE(session->journal().draining());
}

TEST_F(SessionFixture, AFalsePersistKeepsTheTextFirstAndTheNextCaptureDrainsBoth) {
  auto session = make();
  session->capture(QStringLiteral("<p>1</p>"));
  answerPersist(false);
  EXPECT_EQ(session->localError(), QStringLiteral("El borrador sigue pendiente en memoria."));
  EXPECT_TRUE(session->hasUnpersisted());
  EXPECT_EQ(session->journal().entries(), QStringList{QStringLiteral("<p>1</p>")});

  session->capture(QStringLiteral("<p>2</p>"));
  EXPECT_EQ(session->localError(), std::nullopt);  // the new drain cleared it
  ASSERT_EQ(persists.size(), 2u);
  EXPECT_EQ(persists[1].html, QStringLiteral("<p>1</p>"));
  answerPersist(true);
  ASSERT_EQ(persists.size(), 3u);
  EXPECT_EQ(persists[2].html, QStringLiteral("<p>2</p>"));
  answerPersist(true);
  EXPECT_FALSE(session->hasUnpersisted());
}

TEST_F(SessionFixture, RetryDrainsAFailedDraftAgain) {
  auto session = make();
  session->capture(QStringLiteral("<p>1</p>"));
  answerPersist(false);
  auto retried = session->retry();
  ASSERT_EQ(persists.size(), 2u);
  answerPersist(true);
  test::await(std::move(retried));
  EXPECT_FALSE(session->hasUnpersisted());
  EXPECT_EQ(session->localError(), std::nullopt);
}

TEST_F(SessionFixture, IncompatibleThenCompatibleLeavesTheDraftUnmarkedAndRemovesItAfterThePersist) {
  auto session = make();
  session->captureIncompatible(QStringLiteral("<video></video>"));
  EXPECT_TRUE(session->incompatible());
  EXPECT_TRUE(session->hasUnpersisted());
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_TRUE(persists.empty());  // never sent to the server

  session->capture(QStringLiteral("<p>ok</p>"));
  saves[0].held->complete(41);
  EXPECT_EQ(session->quarantineVersion(), 41);
  EXPECT_FALSE(session->quarantined());  // written, but for older content
  EXPECT_TRUE(discards.empty());         // the compatible text is not yet persisted

  answerPersist(true);
  ASSERT_EQ(discards, std::vector<std::int64_t>{41});
  EXPECT_EQ(session->quarantineVersion(), std::nullopt);
  EXPECT_FALSE(session->discarding());
  EXPECT_FALSE(session->hasUnpersisted());
}

TEST_F(SessionFixture, ASlowQuarantineWriteOfOlderContentNeverMarksNewerContent) {
  auto session = make();
  session->captureIncompatible(QStringLiteral("<video>1</video>"));
  session->captureIncompatible(QStringLiteral("<video>2</video>"));
  ASSERT_EQ(saves.size(), 1u);  // the chain runs one write at a time
  saves[0].held->complete(1);
  EXPECT_FALSE(session->quarantined());
  EXPECT_EQ(session->pendingQuarantineWrites(), 1);
  ASSERT_TRUE(test::waitUntil([&] { return saves.size() == 2; }));
  saves[1].held->complete(2);
  EXPECT_TRUE(session->quarantined());
  EXPECT_EQ(session->quarantineVersion(), 2);
  EXPECT_FALSE(session->hasUnpersisted());
}

TEST_F(SessionFixture, AQuarantineWriteWithoutVersionKeepsTheContentUnpersisted) {
  auto session = make();
  session->captureIncompatible(QStringLiteral("<video></video>"));
  saves[0].held->complete(std::nullopt);
  EXPECT_EQ(session->localError(), QStringLiteral("No se guardó el borrador privado."));
  EXPECT_TRUE(session->hasUnpersisted());
  auto retried = session->retry();
  ASSERT_EQ(saves.size(), 2u);
  saves[1].held->complete(5);
  test::await(std::move(retried));
  EXPECT_TRUE(session->quarantined());
  EXPECT_EQ(session->localError(), std::nullopt);
}

TEST_F(SessionFixture, FlushWithAHostThatNeverAnswersGivesFalseAfterSixteenSeconds) {
  auto session = make();
  auto never = std::make_shared<Held<bool>>();
  bool hostAsked = false;
  session->attachHostFlush([&, never]() -> QCoro::Task<> {
    hostAsked = true;
    (void)co_await Held<bool>::Awaiter{never.get()};
  });
  session->capture(QStringLiteral("<p>1</p>"));
  std::optional<bool> answer;
  auto run = [&]() -> QCoro::Task<> { answer = co_await session->flush(); };
  auto flushing = run();
  EXPECT_TRUE(hostAsked);
  clock.advance(EditorSession::kHostFlushLimitMs);
  EXPECT_FALSE(answer.has_value());
  clock.advance(EditorSession::kPersistLimitMs - 1);
  EXPECT_FALSE(answer.has_value());
  clock.advance(1);
  EXPECT_EQ(answer, false);
  EXPECT_EQ(waitingPersists(), 1);
  never->complete(false);  // the page goes, and its flush with it
}

TEST_F(SessionFixture, FlushAnswersTrueOnceTheLastWriteLands) {
  auto session = make();
  session->markHostDirty(true);
  session->attachHostFlush([&]() -> QCoro::Task<> {
    session->capture(QStringLiteral("<p>late</p>"));
    session->markHostDirty(false);
    co_return;
  });
  std::optional<bool> answer;
  auto run = [&]() -> QCoro::Task<> { answer = co_await session->flush(); };
  auto flushing = run();
  EXPECT_FALSE(answer.has_value());
  answerPersist(true);
  EXPECT_EQ(answer, true);
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(SessionFixture, AFlushWaitingAtDisposalIsAnsweredOnTheNextTurn) {
  auto session = make();
  session->capture(QStringLiteral("<p>1</p>"));
  std::optional<bool> answer;
  auto run = [&]() -> QCoro::Task<> { answer = co_await session->flush(); };
  auto flushing = run();
  session->dispose();
  EXPECT_FALSE(answer.has_value());  // never from inside the disposal
  QCoreApplication::processEvents();
  EXPECT_EQ(answer, false);  // the write is still pending
  EXPECT_EQ(waitingPersists(), 1);
}

TEST_F(SessionFixture, DiscardRecoveredQuarantineIsRefusedWhileSomethingIsUnpersisted) {
  auto session = make(QStringLiteral("<p>start</p>"));
  session->restoreQuarantine(QStringLiteral("<video></video>"), 9);
  EXPECT_FALSE(session->hasUnpersisted());
  session->markHostDirty(true);
  EXPECT_FALSE(test::await(session->discardRecoveredQuarantine()));
  EXPECT_TRUE(discards.empty());

  session->markHostDirty(false);
  EXPECT_TRUE(test::await(session->discardRecoveredQuarantine()));
  EXPECT_EQ(discards, std::vector<std::int64_t>{9});
  EXPECT_EQ(session->html(), QStringLiteral("<p>start</p>"));
  EXPECT_FALSE(session->incompatible());
  EXPECT_EQ(session->quarantineVersion(), std::nullopt);
}

TEST_F(SessionFixture, CapturesAfterAnEpochChangeAreIgnored) {
  auto session = make();
  currentEpoch = 4;
  session->capture(QStringLiteral("<p>1</p>"));
  session->captureIncompatible(QStringLiteral("<video></video>"));
  session->restoreQuarantine(QStringLiteral("<video></video>"), 2);
  EXPECT_EQ(session->captures(), 0);
  EXPECT_TRUE(persists.empty());
  EXPECT_TRUE(saves.empty());
  EXPECT_FALSE(session->hasUnpersisted());
}

TEST_F(SessionFixture, AnEpochChangeDuringAPersistFailsTheDraft) {
  auto session = make();
  session->capture(QStringLiteral("<p>1</p>"));
  currentEpoch = 4;
  answerPersist(true);
  EXPECT_EQ(session->localError(), QStringLiteral("La sesión cambió."));
  EXPECT_TRUE(session->hasUnpersisted());
}

TEST_F(SessionFixture, ADrainRunningAtDisposalGoesOnToItsEnd) {
  auto session = make();
  int notified = 0;
  QObject::connect(session.get(), &EditorSession::changed, [&] { ++notified; });
  session->capture(QStringLiteral("<p>1</p>"));
  session->capture(QStringLiteral("<p>2</p>"));
  session->dispose();
  session.reset();  // the owner lets go at once
  notified = 0;
  answerPersist(true);
  ASSERT_EQ(persists.size(), 2u);
  answerPersist(true);
  EXPECT_EQ(persists[1].html, QStringLiteral("<p>2</p>"));
  EXPECT_EQ(notified, 0);
}

TEST_F(SessionFixture, HostDirtyNotifiesOnlyOnAChange) {
  auto session = make();
  int notified = 0;
  QObject::connect(session.get(), &EditorSession::changed, [&] { ++notified; });
  session->markHostDirty(true);
  session->markHostDirty(true);
  EXPECT_EQ(notified, 1);
  EXPECT_TRUE(session->hasUnpersisted());
}

}  // namespace
}  // namespace dravel
