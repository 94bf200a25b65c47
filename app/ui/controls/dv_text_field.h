// The kit's text input: one line or a growing block of lines, with label, hint,
// note, error, a prefix icon and a trailing control, hidden text and input
// limits enforced on the user's edits without ever cutting text it is given.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/ui/foundation/dv_text.h"

class QLineEdit;
class QPlainTextEdit;
class QMouseEvent;

namespace dravel {

struct DvInputLimits {
  bool digitsOnly = false;
  std::optional<int> maxLength;  // in UTF-16 units, as the system counts text

  [[nodiscard]] bool any() const { return digitsOnly || maxLength.has_value(); }
};

// What an edit from `before` to `after` may leave under `limits`: inserted
// characters that are not digits are dropped, and an insertion is cut to the
// room left under the maximum; an edit that only removes text always passes,
// so a longer preset text can be shortened. `cursor` (in `after`) is moved to
// the end of what was kept.
[[nodiscard]] QString dvFilterEdit(const QString& before, const QString& after, const DvInputLimits& limits,
                                   int* cursor = nullptr);

// What Enter does in a one-line field.
enum class DvInputAction { done, next };

class DvTextField final : public QWidget {
  Q_OBJECT

 public:
  using TextFn = std::function<void(const QString&)>;

  explicit DvTextField(QWidget* parent = nullptr);
  ~DvTextField() override;

  // Set by code: no change callback, no limits applied.
  void setText(const QString& text);
  [[nodiscard]] QString text() const;

  void setLabel(const QString& label);
  void setHint(const QString& hint);
  // A line under the field; the error, when there is one, takes its place in the danger colour.
  void setNote(const QString& note);
  void setError(const QString& error);
  [[nodiscard]] QString error() const { return _error; }
  void setPrefixIcon(const QString& icon);
  // A control at the end of the field (an icon button); the field owns it.
  void setSuffix(QWidget* suffix);
  void setObscure(bool obscure);
  void setAutofocus(bool autofocus) { _autofocus = autofocus; }
  // One line by default; maxLines none makes the field wrap and grow without end.
  void setLines(int minLines, std::optional<int> maxLines);
  [[nodiscard]] bool multiLine() const { return _multi != nullptr; }
  void setInputLimits(DvInputLimits limits);
  void setInputAction(DvInputAction action) { _action = action; }
  // The kind of on-screen keyboard to ask for (digits, e-mail, URL…).
  void setKeyboardType(Qt::InputMethodHints hints);
  // The frameless look: the input alone, for large titles and in-place editors.
  void setBare(bool bare);
  // The text style; by default the body style in the palette's text colour.
  void setTextStyle(std::function<DvTextStyle(const QWidget*)> style);

  void setOnChanged(TextFn fn) { _onChanged = std::move(fn); }
  void setOnSubmitted(TextFn fn) { _onSubmitted = std::move(fn); }
  void setOnEditingComplete(std::function<void()> fn) { _onEditingComplete = std::move(fn); }
  void setOnTapOutside(std::function<void(QMouseEvent*)> fn) { _onTapOutside = std::move(fn); }

  // The editing widget: a QLineEdit for one line, a QPlainTextEdit otherwise.
  [[nodiscard]] QWidget* editor() const;
  [[nodiscard]] QLineEdit* lineEdit() const { return _line; }
  [[nodiscard]] QPlainTextEdit* textEdit() const { return _multi; }

  [[nodiscard]] bool hasFocusInside() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  class Frame;
  class LengthValidator;
  friend class Frame;

  void rebuildEditor();
  void applyLook();
  void updateMultiHeight();
  void userEdited(const QString& text);
  void submit();
  void updateUnderLine();

  Frame* _frame = nullptr;
  class DvLabel* _label = nullptr;
  class DvLabel* _under = nullptr;
  QLineEdit* _line = nullptr;
  QPlainTextEdit* _multi = nullptr;
  QPointer<QWidget> _suffix;
  QString _text;  // the last text accepted, to filter the next edit against
  QString _hint, _note, _error, _prefixIcon;
  int _minLines = 1;
  std::optional<int> _maxLines = 1;
  DvInputLimits _limits;
  DvInputAction _action = DvInputAction::done;
  Qt::InputMethodHints _keyboard = Qt::ImhNone;
  bool _obscure = false;
  bool _bare = false;
  bool _autofocus = false;
  bool _autofocusDone = false;
  bool _settingText = false;
  std::function<DvTextStyle(const QWidget*)> _style;
  TextFn _onChanged, _onSubmitted;
  std::function<void()> _onEditingComplete;
  std::function<void(QMouseEvent*)> _onTapOutside;
};

}  // namespace dravel
