#include "app/ui/controls/dv_text_field.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>
#include <QValidator>
#include <cmath>

#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_menu_item.h"

namespace dravel {

namespace {
constexpr double kPadH = 10;
constexpr double kPadV = 7;
constexpr double kIconBox = 16;
constexpr double kUnderGap = 4;
constexpr double kLabelGap = 6;

bool holds(const QWidget* ancestor, const QWidget* w) {
  return w && (w == ancestor || ancestor->isAncestorOf(w));
}
}  // namespace

QString dvFilterEdit(const QString& before, const QString& after, const DvInputLimits& limits, int* cursor) {
  const qsizetype shorter = std::min(before.size(), after.size());
  qsizetype prefix = 0;
  while (prefix < shorter && before[prefix] == after[prefix]) ++prefix;
  qsizetype suffix = 0;
  while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
    ++suffix;
  const qsizetype removed = before.size() - prefix - suffix;
  const QString typed = after.mid(prefix, after.size() - prefix - suffix);
  QString inserted = typed;
  if (limits.digitsOnly) {
    inserted.clear();
    for (const QChar c : typed) {
      if (c >= u'0' && c <= u'9') inserted += c;
    }
  }
  if (limits.maxLength) {
    const qsizetype room = std::max<qsizetype>(0, *limits.maxLength - (before.size() - removed));
    if (inserted.size() > room) {
      inserted.truncate(room);
      // Never leave half of a surrogate pair.
      if (!inserted.isEmpty() && inserted.back().isHighSurrogate()) inserted.chop(1);
    }
  }
  if (inserted.isEmpty() && !typed.isEmpty() && removed > 0) {
    // Typing over a selection with nothing allowed in: the edit is refused whole.
    if (cursor) *cursor = static_cast<int>(prefix + removed);
    return before;
  }
  if (cursor) *cursor = static_cast<int>(prefix + inserted.size());
  return before.left(prefix) + inserted + before.right(suffix);
}

// The limits of a one-line field, checked against the last accepted text.
class DvTextField::LengthValidator final : public QValidator {
 public:
  explicit LengthValidator(DvTextField* field) : QValidator(field), _field(field) {}
  State validate(QString& input, int& pos) const override {
    if (_field->_settingText || !_field->_limits.any() || input == _field->_text) return Acceptable;
    int cursor = pos;
    const QString kept = dvFilterEdit(_field->_text, input, _field->_limits, &cursor);
    if (kept == _field->_text) return Invalid;
    input = kept;
    pos = cursor;
    return Acceptable;
  }

 private:
  DvTextField* _field;
};

// The painted frame around the input, with the prefix icon.
class DvTextField::Frame final : public QWidget {
 public:
  explicit Frame(DvTextField* field) : QWidget(field), _field(field) {
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
  }
  void paintEvent(QPaintEvent*) override {
    if (_field->_bare) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const DravelPalette& pal = DravelPalette::of(this);
    const bool focused = _field->hasFocusInside();
    const QColor border = !_field->_error.isEmpty() ? dvToneColor(DvTone::danger)
                          : focused                 ? pal.accent
                                                    : pal.border;
    const double r = DvTokens::px(this, DvTokens::rMd);
    if (!_field->isEnabled()) p.setOpacity(DvTokens::disabledOpacity);
    p.setPen(QPen(border, focused ? 1.5 : 1));
    p.setBrush(pal.surfaceAlt);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), r, r);
    if (!_field->_prefixIcon.isEmpty()) {
      const double icon = DvTokens::px(this, kIconBox);
      const double top = _field->multiLine() ? DvTokens::px(this, kPadV) + 1 : (height() - icon) / 2;
      dvPaintIcon(p, QRectF(DvTokens::px(this, kPadH), top, icon, icon), _field->_prefixIcon, icon,
                  pal.textMuted);
    }
  }

 private:
  DvTextField* _field;
};

DvTextField::DvTextField(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  _style = [](const QWidget* w) { return DvText::body(DravelPalette::of(w).text); };
  _label = new DvLabel({}, DvTextRole::label, DvColorRole::textMuted, this);
  _label->setMaxLines(0);
  _label->hide();
  _frame = new Frame(this);
  _under = new DvLabel({}, DvTextRole::caption, DvColorRole::textFaint, this);
  _under->setMaxLines(0);
  _under->hide();
  column->addWidget(_label);
  column->addWidget(_frame);
  column->addWidget(_under);
  dvFollowEnvironment(this, [this] { applyLook(); });
  rebuildEditor();
  setFocusPolicy(Qt::StrongFocus);
}

DvTextField::~DvTextField() {
  // Deleting a focused field moves focus away only in QWidget's destructor,
  // where the editor's focus-out would still validate and report against
  // this field's members, already gone by then: the editor goes first.
  QWidget* edit = editor();
  _line = nullptr;
  _multi = nullptr;
  if (edit) {
    edit->blockSignals(true);
    delete edit;
  }
}

QWidget* DvTextField::editor() const { return _line ? static_cast<QWidget*>(_line) : _multi; }

bool DvTextField::hasFocusInside() const { return holds(this, QApplication::focusWidget()); }

void DvTextField::rebuildEditor() {
  const bool multi = !_maxLines || *_maxLines > 1 || _minLines > 1;
  if (QWidget* old = editor()) {
    if (multi == multiLine()) return applyLook();
    old->deleteLater();
    _line = nullptr;
    _multi = nullptr;
  }
  auto* row = static_cast<QHBoxLayout*>(_frame->layout());
  if (multi) {
    _multi = new QPlainTextEdit(_frame);
    _multi->setFrameShape(QFrame::NoFrame);
    _multi->setTabChangesFocus(true);
    _multi->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _multi->viewport()->setAutoFillBackground(false);
    _multi->document()->setDocumentMargin(0);
    _multi->setPlainText(_text);
    _multi->installEventFilter(this);
    connect(_multi, &QPlainTextEdit::textChanged, this, [this] {
      if (_settingText) return;
      userEdited(_multi->toPlainText());
    });
    connect(_multi->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { updateMultiHeight(); });
    row->insertWidget(0, _multi, 1, Qt::AlignTop);
  } else {
    _line = new QLineEdit(_frame);
    _line->setFrame(false);
    _line->setValidator(new LengthValidator(this));
    _line->setText(_text);
    _line->installEventFilter(this);
    connect(_line, &QLineEdit::textChanged, this, [this](const QString& t) { _text = t; });
    connect(_line, &QLineEdit::textEdited, this, [this](const QString& t) { userEdited(t); });
    connect(_line, &QLineEdit::returnPressed, this, [this] { submit(); });
    row->insertWidget(0, _line, 1);
  }
  setFocusProxy(editor());
  editor()->setInputMethodHints(_keyboard);
  applyLook();
}

void DvTextField::applyLook() {
  QWidget* input = editor();
  if (!input) return;
  const DravelPalette& pal = DravelPalette::of(this);
  const DvTextStyle style = _style(this);
  QPalette qp = input->palette();
  qp.setColor(QPalette::Base, Qt::transparent);
  qp.setColor(QPalette::Text, isEnabled() ? style.color : pal.textFaint);
  qp.setColor(QPalette::PlaceholderText, pal.textFaint);
  qp.setColor(QPalette::Highlight, dvWithAlpha(pal.accent, 0.35));
  qp.setColor(QPalette::HighlightedText, pal.text);
  input->setPalette(qp);
  input->setFont(style.fontFor(this));
  if (_line) {
    _line->setPlaceholderText(_hint);
    _line->setEchoMode(_obscure ? QLineEdit::Password : QLineEdit::Normal);
    _line->setTextMargins(0, 0, 0, 0);
  } else {
    _multi->setPlaceholderText(_hint);
  }
  auto* row = static_cast<QHBoxLayout*>(_frame->layout());
  if (_bare) {
    row->setContentsMargins(0, 0, 0, 0);
  } else {
    const int left = DvTokens::ipx(this, kPadH + (_prefixIcon.isEmpty() ? 0 : kIconBox + DvTokens::gapMd));
    const int right = DvTokens::ipx(this, _suffix ? 4 : kPadH);
    const int v = _multi ? DvTokens::ipx(this, kPadV) : 0;
    row->setContentsMargins(left, v, right, v);
  }
  row->setSpacing(DvTokens::ipx(this, 4));
  if (_line) {
    _frame->setFixedHeight(
        _bare ? static_cast<int>(std::ceil(style.lineHeightPx(DvEnvironment::of(this).scale() *
                                                              DvEnvironment::of(this).textScale()))) +
                    2
              : DvTokens::ipx(this, DvTokens::hMd(this)));
  } else {
    updateMultiHeight();
  }
  const int gap = DvTokens::ipx(this, kLabelGap);
  _label->setContentsMargins(0, 0, 0, gap);
  _under->setContentsMargins(0, DvTokens::ipx(this, kUnderGap), 0, 0);
  _label->setVisible(!_bare && !_label->text().isEmpty());
  updateUnderLine();
  _frame->update();
}

void DvTextField::updateMultiHeight() {
  if (!_multi) return;
  const QFontMetricsF fm(_multi->font());
  const int lines = std::max(1, _multi->document()->lineCount());
  int shown = std::max(lines, _minLines);
  if (_maxLines) shown = std::min(shown, *_maxLines);
  const bool scrolls = _maxLines && lines > *_maxLines;
  _multi->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  const int editorH = static_cast<int>(std::ceil(fm.lineSpacing() * shown)) + 4;
  _multi->setFixedHeight(editorH);
  const int pad = _bare ? 0 : 2 * DvTokens::ipx(this, kPadV);
  _frame->setFixedHeight(std::max(editorH + pad, _bare ? 0 : DvTokens::ipx(this, DvTokens::hMd(this))));
}

void DvTextField::updateUnderLine() {
  const QString shown = _error.isEmpty() ? _note : _error;
  _under->setText(shown);
  _under->setColorRole(_error.isEmpty() ? DvColorRole::textFaint : DvColorRole::danger);
  _under->setVisible(!_bare && !shown.isEmpty());
  _under->update();
}

void DvTextField::setText(const QString& text) {
  if (text == this->text()) return;
  _settingText = true;
  _text = text;
  if (_line) _line->setText(text);
  if (_multi) _multi->setPlainText(text);
  _settingText = false;
}

QString DvTextField::text() const { return _text; }

void DvTextField::setLabel(const QString& label) {
  _label->setText(label);
  _label->setVisible(!_bare && !label.isEmpty());
}

void DvTextField::setHint(const QString& hint) {
  _hint = hint;
  applyLook();
}

void DvTextField::setNote(const QString& note) {
  _note = note;
  updateUnderLine();
}

void DvTextField::setError(const QString& error) {
  _error = error;
  updateUnderLine();
  _frame->update();
}

void DvTextField::setPrefixIcon(const QString& icon) {
  _prefixIcon = icon;
  applyLook();
}

void DvTextField::setSuffix(QWidget* suffix) {
  if (_suffix) _suffix->deleteLater();
  _suffix = suffix;
  if (suffix) {
    suffix->setParent(_frame);
    static_cast<QHBoxLayout*>(_frame->layout())->addWidget(suffix, 0, Qt::AlignVCenter);
    suffix->show();
  }
  applyLook();
}

void DvTextField::setObscure(bool obscure) {
  _obscure = obscure;
  applyLook();
}

void DvTextField::setLines(int minLines, std::optional<int> maxLines) {
  _minLines = std::max(1, minLines);
  _maxLines = maxLines;
  rebuildEditor();
}

void DvTextField::setInputLimits(DvInputLimits limits) { _limits = limits; }

void DvTextField::setKeyboardType(Qt::InputMethodHints hints) {
  _keyboard = hints;
  if (QWidget* input = editor()) input->setInputMethodHints(hints);
}

void DvTextField::setBare(bool bare) {
  _bare = bare;
  applyLook();
}

void DvTextField::setTextStyle(std::function<DvTextStyle(const QWidget*)> style) {
  _style = std::move(style);
  applyLook();
}

void DvTextField::userEdited(const QString& edited) {
  QString kept = edited;
  if (_multi && _limits.any()) {
    int cursor = _multi->textCursor().position();
    kept = dvFilterEdit(_text, edited, _limits, &cursor);
    if (kept != edited) {
      _settingText = true;
      _multi->setPlainText(kept);
      QTextCursor c = _multi->textCursor();
      c.setPosition(std::clamp(cursor, 0, static_cast<int>(kept.size())));
      _multi->setTextCursor(c);
      _settingText = false;
    }
  }
  if (kept == _text) return;
  _text = kept;
  if (_onChanged) _onChanged(kept);
}

void DvTextField::submit() {
  if (_onEditingComplete) _onEditingComplete();
  if (_onSubmitted) _onSubmitted(_text);
  if (_action == DvInputAction::next) focusNextChild();
}

bool DvTextField::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
      if (watched == editor()) {
        _frame->update();
        // Presses elsewhere matter only while the field has focus.
        if (event->type() == QEvent::FocusIn) {
          qApp->installEventFilter(this);
        } else {
          qApp->removeEventFilter(this);
        }
      }
      break;
    case QEvent::KeyPress:
      if (watched == _multi) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl+Enter submits a block of lines; Enter alone starts a new line.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & Qt::ControlModifier)) {
          submit();
          return true;
        }
      }
      break;
    case QEvent::MouseButtonPress:
      if (_onTapOutside && hasFocusInside()) {
        // A press the first widget ignores is offered to its parents too: report
        // it only where it landed, on the deepest widget under the pointer.
        auto* press = static_cast<QMouseEvent*>(event);
        auto* target = qobject_cast<QWidget*>(watched);
        if (target && !holds(this, target) && !target->childAt(press->position().toPoint()))
          _onTapOutside(press);
      }
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void DvTextField::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (_autofocus && !_autofocusDone) {
    _autofocusDone = true;
    if (QWidget* input = editor()) input->setFocus(Qt::OtherFocusReason);
  }
}

void DvTextField::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) applyLook();
}

}  // namespace dravel
