#include "app/ui/autosave/text_autosaver.h"

#include <QPointer>
#include <algorithm>
#include <coroutine>
#include <optional>
#include <utility>
#include <vector>

#include "app/platform/app_lifecycle.h"
#include "app/platform/clock.h"

namespace dravel {

// The saver's state lives apart from the QObject so that a save started by
// `close` from a destructor can finish after its owner has gone.
struct TextAutosaver::Core {
  Clock& clock;
  SaveFn onSave;
  TextAutosaverOptions options;
  QPointer<TextAutosaver> owner;

  QString saved;
  QString current;
  AutosaveStatus status = AutosaveStatus::idle;
  ClockTimer timer;
  bool timerPending = false;
  bool inFlight = false;
  bool passRunning = false;
  bool suspended = false;
  bool closed = false;
  // Callers that joined the running save pass.
  std::vector<std::coroutine_handle<>> passWaiters;

  struct PassEnd {
    Core* core;
    bool await_ready() const noexcept { return !core->passRunning; }
    void await_suspend(std::coroutine_handle<> handle) { core->passWaiters.push_back(handle); }
    void await_resume() const noexcept {}
  };

  Core(Clock& clock, SaveFn onSave, TextAutosaverOptions options, const QString& initialText)
      : clock(clock),
        onSave(std::move(onSave)),
        options(std::move(options)),
        saved(initialText),
        current(initialText) {}

  [[nodiscard]] bool dirty() const { return timerPending || inFlight || current != saved; }
  [[nodiscard]] QString normalize(const QString& text) const {
    return options.normalize ? options.normalize(text) : text;
  }
  [[nodiscard]] bool isValid(const QString& text) const { return !options.isValid || options.isValid(text); }

  void setStatus(AutosaveStatus next) {
    if (status == next) return;
    status = next;
    if (owner) emit owner->statusChanged(next);
  }

  void cancelTimer() {
    timer.cancel();
    timerPending = false;
  }

  void endPass() {
    passRunning = false;
    for (auto waiter : std::exchange(passWaiters, {})) waiter.resume();
  }

  struct Registry;
  static Registry& registry();

  static QCoro::Task<> runPass(std::shared_ptr<Core> core);
  static QCoro::Task<bool> flush(std::shared_ptr<Core> core);
  static QCoro::Task<> close(std::shared_ptr<Core> core);
};

// The live savers, which follow the application's lifecycle.
struct TextAutosaver::Core::Registry {
  std::vector<std::weak_ptr<Core>> live;

  Registry() {
    auto& lifecycle = AppLifecycleSource::instance();
    QObject::connect(&lifecycle, &AppLifecycleSource::leftForeground, &lifecycle,
                     [] { (void)TextAutosaver::flushAll(); });
  }

  void remove(const Core* core) {
    std::erase_if(live, [core](const auto& entry) {
      const auto held = entry.lock();
      return !held || held.get() == core;
    });
  }
};

TextAutosaver::Core::Registry& TextAutosaver::Core::registry() {
  static Registry instance;
  return instance;
}

// One pass at a time: a request while one runs waits for it, since the
// running pass already goes on to whatever was edited meanwhile.
QCoro::Task<> TextAutosaver::Core::runPass(std::shared_ptr<Core> core) {
  if (core->passRunning) {
    PassEnd end{core.get()};
    co_await end;
    co_return;
  }
  core->passRunning = true;
  std::optional<bool> lastSave;
  for (;;) {
    if (core->timerPending || core->suspended) {
      if (lastSave) core->setStatus(*lastSave ? AutosaveStatus::saved : AutosaveStatus::error);
      break;
    }
    const QString text = core->current;
    if (text == core->saved) {
      const bool saved = lastSave.value_or(false) || core->status == AutosaveStatus::saved;
      core->setStatus(saved ? AutosaveStatus::saved : AutosaveStatus::idle);
      break;
    }
    if (!core->isValid(text)) {
      core->setStatus(AutosaveStatus::idle);
      break;
    }
    core->setStatus(AutosaveStatus::saving);
    core->inFlight = true;
    bool ok = false;
    try {
      auto save = core->onSave(text);
      ok = co_await std::move(save);
    } catch (...) {
      ok = false;
    }
    core->inFlight = false;
    if (ok) core->saved = text;
    lastSave = ok;
    // A text overtaken while it was saved is followed by the newer one;
    // a failed text that nobody changed is not retried until asked.
    if (core->current == text) {
      core->setStatus(ok ? AutosaveStatus::saved : AutosaveStatus::error);
      break;
    }
  }
  core->endPass();
}

QCoro::Task<bool> TextAutosaver::Core::flush(std::shared_ptr<Core> core) {
  core->cancelTimer();
  co_await runPass(core);
  co_return !core->dirty();
}

QCoro::Task<> TextAutosaver::Core::close(std::shared_ptr<Core> core) {
  if (core->closed) co_return;
  core->closed = true;
  core->cancelTimer();
  if (!core->suspended) co_await runPass(core);
  registry().remove(core.get());
}

TextAutosaver::TextAutosaver(const QString& initialText, SaveFn onSave, TextAutosaverOptions options,
                             QObject* parent)
    : QObject(parent) {
  Clock& clock = options.clock ? *options.clock : SystemClock::instance();
  _core = std::make_shared<Core>(clock, std::move(onSave), std::move(options), initialText);
  _core->owner = this;
  Core::registry().live.push_back(_core);
}

TextAutosaver::~TextAutosaver() {
  // Nobody listens to a saver that is going away.
  _core->owner = nullptr;
  (void)Core::close(_core);
}

QString TextAutosaver::savedText() const { return _core->saved; }
void TextAutosaver::setSavedText(const QString& text) { _core->saved = text; }
QString TextAutosaver::currentText() const { return _core->current; }
AutosaveStatus TextAutosaver::status() const { return _core->status; }
bool TextAutosaver::saveInFlight() const { return _core->inFlight; }
bool TextAutosaver::dirty() const { return _core->dirty(); }
bool TextAutosaver::suspended() const { return _core->suspended; }
bool TextAutosaver::closed() const { return _core->closed; }

void TextAutosaver::edit(const QString& text) {
  if (_core->closed) return;
  _core->current = _core->normalize(text);
  _core->timerPending = true;
  std::weak_ptr<Core> weak = _core;
  _core->timer = _core->clock.callAfter(kDebounceMs, [weak] {
    const auto core = weak.lock();
    if (!core) return;
    core->timerPending = false;
    (void)Core::runPass(core);
  });
}

QCoro::Task<bool> TextAutosaver::flush() { return Core::flush(_core); }

void TextAutosaver::revertTo(const QString& text) {
  if (_core->closed) return;
  _core->cancelTimer();
  _core->current = _core->normalize(text);
  _core->setStatus(AutosaveStatus::idle);
  (void)Core::runPass(_core);
}

bool TextAutosaver::acceptRemote(const QString& text) {
  if (_core->dirty()) return false;
  _core->saved = text;
  _core->current = text;
  return true;
}

QCoro::Task<> TextAutosaver::suspend() {
  _core->suspended = true;
  _core->cancelTimer();
  // Joins the pass in flight, which stops after its save; starts none.
  return Core::runPass(_core);
}

void TextAutosaver::resume() { _core->suspended = false; }

QCoro::Task<> TextAutosaver::close() { return Core::close(_core); }

QCoro::Task<bool> TextAutosaver::flushAll() {
  std::vector<QCoro::Task<bool>> flushes;
  for (const auto& entry : std::vector(Core::registry().live)) {
    if (auto core = entry.lock()) flushes.push_back(Core::flush(std::move(core)));
  }
  bool clean = true;
  for (auto& flush : flushes) {
    const bool done = co_await std::move(flush);
    clean = clean && done;
  }
  co_return clean;
}

}  // namespace dravel
