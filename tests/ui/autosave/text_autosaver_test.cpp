#include "app/ui/autosave/text_autosaver.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>
#include <vector>

#include "app/platform/app_lifecycle.h"
#include "app/platform/clock.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

using Status = AutosaveStatus;
constexpr std::int64_t kDebounce = TextAutosaver::kDebounceMs;

// How the store answers a save.
enum class Answer { stored, refused, throws };

// A store whose saves take `saveMs` of the manual clock and answer as told;
// every text handed to it is kept in order.
class TextAutosaverTest : public ::testing::Test {
 protected:
  std::unique_ptr<TextAutosaver> make(const QString& initial, TextAutosaverOptions options = {}) {
    options.clock = &clock;
    auto saver = std::make_unique<TextAutosaver>(
        initial, [this](QString text) { return save(std::move(text)); }, std::move(options));
    QObject::connect(saver.get(), &TextAutosaver::statusChanged,
                     [this](Status status) { statuses.push_back(status); });
    return saver;
  }

  // Lets every save in flight end, so no saver outlives the test.
  void TearDown() override { clock.advance(60'000); }

  ManualClock clock;
  QStringList saves;
  std::vector<Status> statuses;
  std::int64_t saveMs = 0;
  Answer answer = Answer::stored;

 private:
  QCoro::Task<bool> save(QString text) {
    saves << text;
    const Answer given = answer;
    if (saveMs > 0) co_await clock.sleep(saveMs);
    if (given == Answer::throws) throw std::runtime_error("sin conexión");
    co_return given == Answer::stored;
  }
};

TextAutosaverOptions singleLine() {
  return {.normalize = [](const QString& text) { return text.trimmed(); },
          .isValid = [](const QString& text) { return !text.isEmpty(); }};
}

TEST_F(TextAutosaverTest, QuickEditsGiveOneSaveOfTheLastText) {
  auto saver = make("a");
  saver->edit("ab");
  clock.advance(300);
  saver->edit("abc");
  clock.advance(kDebounce - 1);
  saver->edit("abcd");
  clock.advance(kDebounce - 1);
  EXPECT_TRUE(saves.isEmpty());
  EXPECT_TRUE(saver->dirty());
  clock.advance(1);
  EXPECT_EQ(saves, QStringList{"abcd"});
  EXPECT_EQ(saver->savedText(), "abcd");
  EXPECT_EQ(statuses, (std::vector{Status::saving, Status::saved}));
  EXPECT_FALSE(saver->dirty());
  clock.advance(10 * kDebounce);
  EXPECT_EQ(saves.size(), 1);
}

// Saves shorter and longer than the debounce: a longer one sees the next
// debounce end while it runs.
class TextAutosaverSaveDuration : public TextAutosaverTest,
                                  public ::testing::WithParamInterface<std::int64_t> {};

TEST_P(TextAutosaverSaveDuration, AnEditDuringASaveGivesExactlyOneMoreSave) {
  saveMs = GetParam();
  auto saver = make("");
  saver->edit("a");
  clock.advance(kDebounce);
  EXPECT_TRUE(saver->saveInFlight());
  saver->edit("ab");
  clock.advance(saveMs);
  EXPECT_EQ(saver->savedText(), "a");
  EXPECT_TRUE(saver->dirty());
  clock.advance(kDebounce + saveMs);
  EXPECT_EQ(saves, (QStringList{"a", "ab"}));
  EXPECT_EQ(saver->savedText(), "ab");
  EXPECT_FALSE(saver->dirty());
  clock.advance(10 * kDebounce);
  EXPECT_EQ(saves.size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Durations, TextAutosaverSaveDuration, ::testing::Values(100, 2 * kDebounce));

TEST_F(TextAutosaverTest, AFlushDuringASaveJoinsItAndTheNewestResultSetsTheStatus) {
  saveMs = 100;
  answer = Answer::refused;
  auto saver = make("");
  saver->edit("a");
  clock.advance(kDebounce);
  saver->edit("ab");
  answer = Answer::stored;
  auto flushed = saver->flush();
  clock.advance(99);
  EXPECT_EQ(saves, QStringList{"a"});
  // The newer text follows at once, without waiting for the debounce.
  clock.advance(1);
  EXPECT_EQ(saves, (QStringList{"a", "ab"}));
  clock.advance(100);
  EXPECT_TRUE(test::await(std::move(flushed)));
  // The overtaken text's failure never showed.
  EXPECT_EQ(statuses, (std::vector{Status::saving, Status::saved}));
}

struct UnsavedCase {
  const char* name;
  QString text;
  Answer answer;
  int attempts;
  Status status;
};

class TextAutosaverUnsaved : public TextAutosaverTest, public ::testing::WithParamInterface<UnsavedCase> {};

TEST_P(TextAutosaverUnsaved, FlushAnswersFalseWhileTheTextIsLeftUnsaved) {
  const auto& c = GetParam();
  answer = c.answer;
  auto saver = make("título", singleLine());
  saver->edit(c.text);
  EXPECT_FALSE(test::await(saver->flush()));
  EXPECT_EQ(saves.size(), c.attempts);
  EXPECT_EQ(saver->status(), c.status);
  EXPECT_EQ(saver->savedText(), "título");
  EXPECT_TRUE(saver->dirty());
  // A failure is not retried by itself; the next flush tries again.
  clock.advance(10 * kDebounce);
  EXPECT_EQ(saves.size(), c.attempts);
  if (c.attempts > 0) {
    answer = Answer::stored;
    EXPECT_TRUE(test::await(saver->flush()));
    EXPECT_EQ(saver->status(), Status::saved);
    EXPECT_EQ(saver->savedText(), "nuevo");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TextAutosaverUnsaved,
                         ::testing::Values(UnsavedCase{"Invalid", "   ", Answer::stored, 0, Status::idle},
                                           UnsavedCase{"Refused", " nuevo ", Answer::refused, 1,
                                                       Status::error},
                                           UnsavedCase{"Throws", "nuevo", Answer::throws, 1, Status::error}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextAutosaverTest, ComparesAndSavesTheNormalisedText) {
  auto saver = make("hola", singleLine());
  saver->edit("  hola ");
  EXPECT_EQ(saver->currentText(), "hola");
  clock.advance(kDebounce);
  EXPECT_TRUE(saves.isEmpty());
  EXPECT_EQ(saver->status(), Status::idle);
  EXPECT_FALSE(saver->dirty());
}

TEST_F(TextAutosaverTest, RevertToDropsThePendingEditAndSavesOnlyADifferentText) {
  answer = Answer::refused;
  auto saver = make("guardado", singleLine());
  saver->edit("fallido");
  EXPECT_FALSE(test::await(saver->flush()));
  EXPECT_EQ(saver->status(), Status::error);

  // Back to the saved text: nothing to save, the failure is forgotten.
  saver->edit("otro");
  saver->revertTo(" guardado ");
  EXPECT_EQ(saver->currentText(), "guardado");
  EXPECT_EQ(saver->status(), Status::idle);
  EXPECT_FALSE(saver->dirty());
  clock.advance(kDebounce);
  EXPECT_EQ(saves, QStringList{"fallido"});

  // To another text: saved at once, without the debounce.
  answer = Answer::stored;
  saver->revertTo("inicio");
  EXPECT_EQ(saves, (QStringList{"fallido", "inicio"}));
  EXPECT_EQ(saver->savedText(), "inicio");
  EXPECT_EQ(saver->status(), Status::saved);
}

TEST_F(TextAutosaverTest, AcceptRemoteOnlyWhenNothingLocalIsPending) {
  saveMs = 100;
  auto saver = make("local");
  EXPECT_TRUE(saver->acceptRemote("remoto"));
  EXPECT_EQ(saver->savedText(), "remoto");
  EXPECT_EQ(saver->currentText(), "remoto");

  saver->edit("tecleado");
  EXPECT_FALSE(saver->acceptRemote("otro remoto"));  // waiting for the debounce
  clock.advance(kDebounce);
  EXPECT_FALSE(saver->acceptRemote("otro remoto"));  // save in flight
  answer = Answer::refused;
  saver->edit("fallará");
  clock.advance(100 + kDebounce + 100);
  EXPECT_EQ(saver->status(), Status::error);
  EXPECT_FALSE(saver->acceptRemote("otro remoto"));  // unsaved after a failure
  EXPECT_EQ(saver->savedText(), "tecleado");
  EXPECT_EQ(saver->currentText(), "fallará");
}

TEST_F(TextAutosaverTest, CloseMakesOneLastSaveAndLeavesTheLiveSavers) {
  answer = Answer::refused;
  auto saver = make("");
  saver->edit("último");
  test::await(saver->close());
  EXPECT_EQ(saves, QStringList{"último"});
  EXPECT_TRUE(saver->closed());
  test::await(saver->close());
  // Neither a second close nor a flush of every saver retries it.
  EXPECT_TRUE(test::await(TextAutosaver::flushAll()));
  EXPECT_EQ(saves.size(), 1);

  saver->edit("después");
  saver->revertTo("después");
  EXPECT_EQ(saver->currentText(), "último");
  clock.advance(10 * kDebounce);
  EXPECT_EQ(saves.size(), 1);
}

TEST_F(TextAutosaverTest, ASuspendedSaverWaitsForTheSaveInFlightAndSavesNothingMore) {
  saveMs = 100;
  auto saver = make("");
  saver->edit("a");
  clock.advance(kDebounce);
  saver->edit("ab");
  auto suspended = saver->suspend();
  clock.advance(99);
  EXPECT_TRUE(saver->saveInFlight());
  clock.advance(1);
  test::await(std::move(suspended));
  EXPECT_FALSE(saver->saveInFlight());
  EXPECT_EQ(saves, QStringList{"a"});

  saver->edit("abc");
  clock.advance(10 * kDebounce);
  EXPECT_FALSE(test::await(saver->flush()));
  EXPECT_EQ(saves, QStringList{"a"});

  saver->resume();
  auto flushed = saver->flush();
  clock.advance(100);
  EXPECT_TRUE(test::await(std::move(flushed)));
  EXPECT_EQ(saves, (QStringList{"a", "abc"}));
}

TEST_F(TextAutosaverTest, CloseWhileSuspendedSavesNothing) {
  auto saver = make("");
  test::await(saver->suspend());
  saver->edit("pendiente");
  test::await(saver->close());
  clock.advance(10 * kDebounce);
  EXPECT_TRUE(saves.isEmpty());
}

TEST_F(TextAutosaverTest, DestroyingAnOpenSaverStillSavesAndTheSaveOutlivesIt) {
  saveMs = 100;
  auto saver = make("");
  saver->edit("pendiente");
  saver.reset();
  EXPECT_EQ(saves, QStringList{"pendiente"});
  clock.advance(100);
  // A saver that is going away reports nothing to its listeners.
  EXPECT_TRUE(statuses.empty());
  EXPECT_TRUE(test::await(TextAutosaver::flushAll()));
}

TEST_F(TextAutosaverTest, FlushAllReachesEveryLiveSaver) {
  auto first = make("");
  auto second = make("");
  first->edit("uno");
  second->edit("dos");
  EXPECT_TRUE(test::await(TextAutosaver::flushAll()));
  EXPECT_EQ(saves, (QStringList{"uno", "dos"}));

  answer = Answer::refused;
  second->edit("dos bis");
  EXPECT_FALSE(test::await(TextAutosaver::flushAll()));
  EXPECT_FALSE(first->dirty());
}

struct LifecycleCase {
  AppLifecycleState from;
  AppLifecycleState to;
  bool flushes;
};

class TextAutosaverLifecycle : public TextAutosaverTest, public ::testing::WithParamInterface<LifecycleCase> {
 protected:
  void TearDown() override {
    AppLifecycleSource::instance().setState(AppLifecycleState::resumed);
    TextAutosaverTest::TearDown();
  }
};

TEST_P(TextAutosaverLifecycle, FlushesEverySaverWhenTheApplicationLeavesTheForeground) {
  const auto& c = GetParam();
  auto& lifecycle = AppLifecycleSource::instance();
  lifecycle.setState(c.from);
  auto saver = make("");
  saver->edit("texto");
  lifecycle.setState(c.to);
  EXPECT_EQ(saves, c.flushes ? QStringList{"texto"} : QStringList{});
  EXPECT_EQ(saver->dirty(), !c.flushes);
}

std::string stateName(AppLifecycleState state) {
  constexpr const char* kNames[] = {"Resumed", "Inactive", "Hidden", "Paused"};
  return kNames[static_cast<int>(state)];
}

using S = AppLifecycleState;
INSTANTIATE_TEST_SUITE_P(
    Changes, TextAutosaverLifecycle,
    ::testing::Values(LifecycleCase{S::resumed, S::inactive, true},
                      LifecycleCase{S::resumed, S::hidden, true}, LifecycleCase{S::resumed, S::paused, true},
                      LifecycleCase{S::inactive, S::hidden, false},
                      LifecycleCase{S::hidden, S::paused, false}, LifecycleCase{S::paused, S::resumed, false},
                      LifecycleCase{S::inactive, S::resumed, false}),
    [](const auto& info) { return stateName(info.param.from) + "To" + stateName(info.param.to); });

}  // namespace
}  // namespace dravel
