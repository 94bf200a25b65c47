// Debounced saving of one text while the user types: one save at a time, the
// newest text saved last, and every live saver flushed when the application
// leaves the foreground.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/ui/autosave/autosave_status.h"

namespace dravel {

class Clock;

struct TextAutosaverOptions {
  // Applied to every edited or reverted text; none keeps the text as typed.
  std::function<QString(const QString&)> normalize;
  // A text that fails it is never saved; none accepts every text.
  std::function<bool(const QString&)> isValid;
  // None: the system clock.
  Clock* clock = nullptr;
};

class TextAutosaver final : public QObject {
  Q_OBJECT

 public:
  // Answers whether the text was stored; an exception counts as a failure.
  // A last save started by `close` may call it after the saver is destroyed.
  using SaveFn = std::function<QCoro::Task<bool>(QString)>;

  static constexpr std::int64_t kDebounceMs = 600;

  TextAutosaver(const QString& initialText, SaveFn onSave, TextAutosaverOptions options = {},
                QObject* parent = nullptr);
  // Closes the saver when still open; the last save runs on without it.
  ~TextAutosaver() override;

  // The last text the save function confirmed; its owner may set it.
  [[nodiscard]] QString savedText() const;
  void setSavedText(const QString& text);
  // The last text edited, normalised.
  [[nodiscard]] QString currentText() const;
  [[nodiscard]] AutosaveStatus status() const;
  [[nodiscard]] bool saveInFlight() const;
  // A timer or a save is pending, or the current text differs from the saved one.
  [[nodiscard]] bool dirty() const;
  [[nodiscard]] bool suspended() const;
  [[nodiscard]] bool closed() const;

  // Stores the text and saves it once no edit came for kDebounceMs; ignored once closed.
  void edit(const QString& text);
  // Saves now when needed; answers whether nothing is left unsaved.
  QCoro::Task<bool> flush();
  // Drops the pending edit, makes `text` current and saves it when it differs
  // from the saved text; ignored once closed.
  void revertTo(const QString& text);
  // Takes a value stored elsewhere as saved and current, only when nothing
  // local is pending; answers whether it did.
  bool acceptRemote(const QString& text);
  // Stops the timer, waits for the save in flight and saves nothing until `resume`.
  QCoro::Task<> suspend();
  void resume();
  // Once: stops the timer, makes a last save unless suspended, then leaves
  // the savers that `flushAll` reaches.
  QCoro::Task<> close();

  // Flushes every live saver; answers whether none has anything left unsaved.
  static QCoro::Task<bool> flushAll();

 signals:
  void statusChanged(AutosaveStatus status);

 private:
  struct Core;
  std::shared_ptr<Core> _core;
};

}  // namespace dravel
