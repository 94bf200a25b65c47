#include "app/platform/app_lifecycle.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <memory>
#include <vector>

#include "app/platform/qt_app_lifecycle.h"

namespace dravel {
namespace {

using State = AppLifecycleState;

constexpr State kStates[] = {State::resumed, State::inactive, State::hidden, State::paused};

struct Recorder {
  std::vector<State> changes;
  int departures = 0;

  explicit Recorder(AppLifecycleSource& source) {
    QObject::connect(&source, &AppLifecycleSource::changed,
                     [this](State state) { changes.push_back(state); });
    QObject::connect(&source, &AppLifecycleSource::leftForeground, [this] { ++departures; });
  }
};

TEST(AppLifecycleSource, LeavesTheForegroundOnlyWhenItStopsBeingResumed) {
  for (State from : kStates) {
    for (State to : kStates) {
      SCOPED_TRACE(::testing::Message() << "from " << int(from) << " to " << int(to));
      AppLifecycleSource source(from);
      Recorder recorder(source);
      source.setState(to);
      const bool leaves = from == State::resumed && to != State::resumed;
      EXPECT_EQ(leavesForeground(from, to), leaves);
      EXPECT_EQ(recorder.departures, leaves ? 1 : 0);
      EXPECT_EQ(recorder.changes, from == to ? std::vector<State>{} : std::vector<State>{to});
      EXPECT_EQ(source.state(), to);
    }
  }
}

TEST(AppLifecycleSource, StartsResumedAndRepeatsNothingForTheSameState) {
  AppLifecycleSource source;
  Recorder recorder(source);
  EXPECT_EQ(source.state(), State::resumed);
  source.setState(State::hidden);
  source.setState(State::hidden);
  source.setState(State::paused);
  source.setState(State::resumed);
  source.setState(State::inactive);
  EXPECT_EQ(recorder.changes,
            (std::vector<State>{State::hidden, State::paused, State::resumed, State::inactive}));
  EXPECT_EQ(recorder.departures, 2);
}

TEST(QtAppLifecycle, FollowsTheApplicationStateOfQt) {
  auto* app = qGuiApp;
  ASSERT_NE(app, nullptr);
  AppLifecycleSource source(State::paused);
  followApplicationState(*app, source);
  EXPECT_EQ(source.state(), lifecycleStateOf(QGuiApplication::applicationState()));

  struct Case {
    Qt::ApplicationState qt;
    State expected;
  };
  for (const Case& c :
       {Case{Qt::ApplicationActive, State::resumed}, Case{Qt::ApplicationInactive, State::inactive},
        Case{Qt::ApplicationHidden, State::hidden}, Case{Qt::ApplicationSuspended, State::paused},
        Case{Qt::ApplicationActive, State::resumed}}) {
    emit app->applicationStateChanged(c.qt);
    EXPECT_EQ(source.state(), c.expected) << "Qt state " << int(c.qt);
  }
}

TEST(QtAppLifecycle, StopsFollowingOnceTheSourceIsGone) {
  auto source = std::make_unique<AppLifecycleSource>();
  const auto connection = followApplicationState(*qGuiApp, *source);
  source.reset();
  EXPECT_FALSE(static_cast<bool>(connection));
  emit qGuiApp->applicationStateChanged(Qt::ApplicationHidden);
}

}  // namespace
}  // namespace dravel

// Its own main: the Qt-backed source needs a QGuiApplication, which the
// shared test main does not make. Test discovery runs it without ctest's
// environment, so it picks the offscreen platform itself.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
