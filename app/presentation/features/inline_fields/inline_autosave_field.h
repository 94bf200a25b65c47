// Short texts edited in place and saved while the user types: a task's
// title, description and blocking reason, and a document's title. Each is a
// borderless input over a text autosaver with its status mark beside it.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/ui/autosave/text_autosaver.h"
#include "app/ui/foundation/dv_text.h"

namespace dravel {

class Clock;
class DvAutosaveIndicator;
class DvTextField;

inline constexpr auto kEmptyTitleError = "Escribe un título.";
inline constexpr int kBlockingReasonMax = 500;

struct InlineAutosaveSettings {
  bool autofocus = false;
  // After Enter in a single-line field, once its save was started.
  std::function<void()> onSubmitted;
  QString fieldKey;
  QString value;
  QString failureText;
  QString hint;
  bool editable = true;
  // Titles: trimmed, never empty, Escape reverts, Enter submits.
  bool singleLine = false;
  int minLines = 1;
  std::function<DvTextStyle(const QWidget*)> style;
  std::optional<int> maxLength;
  int debounceMs = static_cast<int>(TextAutosaver::kDebounceMs);
  TextAutosaver::SaveFn onSave;
  // None: the kit's clock.
  Clock* clock = nullptr;
};

class InlineAutosaveField : public QWidget {
  Q_OBJECT

 public:
  explicit InlineAutosaveField(InlineAutosaveSettings settings, QWidget* parent = nullptr);
  ~InlineAutosaveField() override;

  // The value stored elsewhere; shown once nothing local is pending.
  void setValue(const QString& value);
  [[nodiscard]] DvTextField* input() const { return _input; }
  [[nodiscard]] TextAutosaver& saver() const { return *_saver; }
  [[nodiscard]] DvAutosaveIndicator* mark() const { return _mark; }
  [[nodiscard]] std::optional<QString> error() const { return _error; }
  [[nodiscard]] QString editStart() const { return _editStart; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void _changed(const QString& text);
  void _submitted();
  void _focusGained();
  void _focusLost();
  void _escape();
  void _settle();
  void _refreshMark();
  void _flushThenSettle();

  InlineAutosaveSettings _settings;
  DvTextField* _input = nullptr;
  DvAutosaveIndicator* _mark = nullptr;
  TextAutosaver* _saver = nullptr;
  QString _editStart;
  std::optional<QString> _error;
  // The outside value last taken in; a newer one waits for a settle.
  QString _adopted;
  bool _autofocusDone = false;
};

// A task's title: one line, 21 px semibold.
class InlineTaskTitle final : public InlineAutosaveField {
  Q_OBJECT
 public:
  InlineTaskTitle(const QString& title, bool editable, int debounceMs, TextAutosaver::SaveFn onSave,
                  Clock* clock = nullptr, QWidget* parent = nullptr);
};

// A document's title in the reader: one line, always editable.
class InlineDocumentTitle final : public InlineAutosaveField {
  Q_OBJECT
 public:
  InlineDocumentTitle(const QString& title, bool autofocus, std::function<void()> onSubmitted, int debounceMs,
                      TextAutosaver::SaveFn onSave, Clock* clock = nullptr, QWidget* parent = nullptr);
};

// A task's description: several lines, the empty text saved as it is.
class InlineTaskDescription final : public InlineAutosaveField {
  Q_OBJECT
 public:
  InlineTaskDescription(const QString& text, int debounceMs, TextAutosaver::SaveFn onSave,
                        Clock* clock = nullptr, QWidget* parent = nullptr);
};

// Why a task is blocked: several lines, at most 500 characters.
class InlineBlockingReason final : public InlineAutosaveField {
  Q_OBJECT
 public:
  InlineBlockingReason(const QString& text, int debounceMs, TextAutosaver::SaveFn onSave,
                       Clock* clock = nullptr, QWidget* parent = nullptr);
};

}  // namespace dravel
