// A module in the form of the audio module whose player only notes what it
// is asked, for the loader's tests.
#include <QStringList>

#include "app/platform/sounds/timer_sound_player.h"

namespace {

QStringList calls;

class ProbePlayer final : public dravel::TimerSoundPlayer {
 public:
  ProbePlayer() { calls << QStringLiteral("made"); }
  ~ProbePlayer() override { calls << QStringLiteral("released"); }
  QCoro::Task<> play(dravel::TimerSound sound, double volume) override {
    calls << QStringLiteral("play %1 %2").arg(dravel::timerSoundName(sound)).arg(volume);
    co_return;
  }
  QCoro::Task<> preload() override {
    calls << QStringLiteral("preload");
    co_return;
  }
};

}  // namespace

extern "C" Q_DECL_EXPORT dravel::TimerSoundPlayer* dravel_timer_sound_player() { return new ProbePlayer(); }

// What the module's players were asked, in order.
extern "C" Q_DECL_EXPORT QStringList* dravel_probe_calls() { return &calls; }
