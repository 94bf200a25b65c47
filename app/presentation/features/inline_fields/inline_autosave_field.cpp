#include "app/presentation/features/inline_fields/inline_autosave_field.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>

#include "app/presentation/view_support.h"
#include "app/ui/controls/dv_status.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/foundation/dv_motion.h"
#include "app/ui/foundation/dv_palette.h"

namespace dravel {

namespace {

constexpr int kMarkGap = 4;
constexpr double kDefaultLine = 13.5 * 1.4;

DvTextStyle titleStyle(const QWidget* widget) {
  DvTextStyle style = DvText::make(DravelPalette::of(widget).text, 600, 21);
  style.letterSpacing = -0.3;
  style.lineHeight = 1.25;
  return style;
}

DvTextStyle bodyStyle(const QWidget* widget) {
  DvTextStyle style = DvText::make(DravelPalette::of(widget).textMuted, 400, 13.5);
  style.lineHeight = 1.5;
  return style;
}

}  // namespace

InlineAutosaveField::InlineAutosaveField(InlineAutosaveSettings settings, QWidget* parent)
    : QWidget(parent), _settings(std::move(settings)) {
  TextAutosaverOptions options;
  options.clock = _settings.clock ? _settings.clock : &DvMotion::clock();
  if (_settings.singleLine) {
    options.normalize = [](const QString& text) { return text.trimmed(); };
    options.isValid = [](const QString& text) { return !text.trimmed().isEmpty(); };
  }
  _saver = new TextAutosaver(_settings.value, _settings.onSave, std::move(options), this);
  _editStart = _settings.value;
  _adopted = _settings.value;

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(kMarkGap);
  _input = new DvTextField(this);
  _input->setObjectName(_settings.fieldKey);
  _input->setBare(true);
  // Titles wrap and grow too; Enter submits them instead of breaking the line.
  _input->setLines(std::max(1, _settings.minLines), std::nullopt);
  _input->setText(_settings.value);
  if (!_settings.hint.isEmpty()) _input->setHint(_settings.hint);
  if (_settings.style) _input->setTextStyle(_settings.style);
  if (_settings.maxLength) _input->setInputLimits(DvInputLimits{.maxLength = _settings.maxLength});
  if (_settings.singleLine) _input->setInputAction(DvInputAction::done);
  row->addWidget(_input, 1, Qt::AlignTop);

  // The mark sits in a box one text line high.
  auto* markBox = new QWidget(this);
  auto* markRow = new QHBoxLayout(markBox);
  markRow->setContentsMargins(0, 0, 0, 0);
  _mark = new DvAutosaveIndicator(markBox);
  _mark->setFailureText(_settings.failureText);
  _mark->setActions({{QStringLiteral("Reintentar"), [this] {
                        startCaught(
                            [](QPointer<InlineAutosaveField> self) -> QCoro::Task<> {
                              if (!self) co_return;
                              auto flushing = self->_saver->flush();
                              co_await std::move(flushing);
                            }(this),
                            "retry an inline save");
                      }}});
  markRow->addWidget(_mark, 0, Qt::AlignCenter);
  const DvTextStyle style = _settings.style ? _settings.style(this) : DvTextStyle{};
  markBox->setFixedHeight(
      static_cast<int>(std::ceil(_settings.style ? style.size * style.lineHeight : kDefaultLine)));
  row->addWidget(markBox, 0, Qt::AlignTop);

  if (!_settings.editable) {
    _input->setEnabled(false);
    _input->setFocusPolicy(Qt::NoFocus);
    if (QWidget* editor = _input->editor()) editor->setFocusPolicy(Qt::NoFocus);
  } else {
    _input->setOnChanged([this](const QString& text) { _changed(text); });
    if (QWidget* editor = _input->editor()) editor->installEventFilter(this);
  }
  connect(_saver, &TextAutosaver::statusChanged, this, [this] { _refreshMark(); });
  _refreshMark();
}

InlineAutosaveField::~InlineAutosaveField() {
  if (QWidget* editor = _input ? _input->editor() : nullptr) editor->removeEventFilter(this);
  // The saver's own close makes the last save.
  startCaught(_saver->close(), "close an inline field's saver");
}

void InlineAutosaveField::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!_settings.autofocus || _autofocusDone || !_settings.editable) return;
  _autofocusDone = true;
  QTimer::singleShot(0, this, [self = QPointer<InlineAutosaveField>(this)] {
    if (!self) return;
    if (QPlainTextEdit* text = self->_input->textEdit()) text->selectAll();
    if (QWidget* editor = self->_input->editor()) editor->setFocus(Qt::OtherFocusReason);
  });
}

void InlineAutosaveField::setValue(const QString& value) {
  _settings.value = value;
  _settle();
}

void InlineAutosaveField::_changed(const QString& typed) {
  QString text = typed;
  // A title is one line: a pasted line break becomes a blank.
  if (_settings.singleLine && text.contains(QLatin1Char('\n'))) {
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    _input->setText(text);
    if (QPlainTextEdit* edit = _input->textEdit()) edit->moveCursor(QTextCursor::End);
  }
  _saver->edit(text);
  if (_error) {
    _error.reset();
    _refreshMark();
  }
}

void InlineAutosaveField::_submitted() {
  if (_input->text().trimmed().isEmpty()) {
    _saver->revertTo(_saver->savedText());
    _error = QString::fromUtf8(kEmptyTitleError);
    _refreshMark();
    return;
  }
  startCaught(
      [](QPointer<InlineAutosaveField> self) -> QCoro::Task<> {
        if (!self) co_return;
        auto flushing = self->_saver->flush();
        co_await std::move(flushing);
      }(this),
      "save an inline title");
  if (_settings.onSubmitted) _settings.onSubmitted();
}

void InlineAutosaveField::_focusGained() { _editStart = _saver->currentText(); }

void InlineAutosaveField::_focusLost() {
  if (_settings.singleLine && _input->text().trimmed().isEmpty()) {
    if (_error) return;
    // Leaving an empty title puts the stored one back without saving.
    const QString saved = _saver->savedText();
    _input->setText(saved);
    _saver->revertTo(saved);
    return;
  }
  _flushThenSettle();
}

void InlineAutosaveField::_flushThenSettle() {
  startCaught(
      [](QPointer<InlineAutosaveField> self) -> QCoro::Task<> {
        if (!self) co_return;
        auto flushing = self->_saver->flush();
        co_await std::move(flushing);
        if (self) self->_settle();
      }(this),
      "save an inline field on leaving it");
}

void InlineAutosaveField::_escape() {
  _input->setText(_editStart);
  _error.reset();
  _saver->revertTo(_editStart);
  _refreshMark();
  if (QWidget* editor = _input->editor()) editor->clearFocus();
}

void InlineAutosaveField::_settle() {
  if (_settings.value == _adopted) return;
  if (_input->hasFocusInside() || _saver->dirty() || _error) return;
  _adopted = _settings.value;
  _saver->acceptRemote(_settings.value);
  if (_input->text() != _settings.value) _input->setText(_settings.value);
}

void InlineAutosaveField::_refreshMark() {
  _mark->setStatus(_saver->status());
  _mark->setErrorText(_error.value_or(QString()));
}

bool InlineAutosaveField::eventFilter(QObject* watched, QEvent* event) {
  if (watched != _input->editor()) return false;
  switch (event->type()) {
    case QEvent::FocusIn:
      _focusGained();
      break;
    case QEvent::FocusOut:
      _focusLost();
      break;
    case QEvent::KeyPress:
      if (!_settings.singleLine) break;
      switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Escape:
          _escape();
          return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
          _submitted();
          return true;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return false;
}

InlineTaskTitle::InlineTaskTitle(const QString& title, bool editable, int debounceMs,
                                 TextAutosaver::SaveFn onSave, Clock* clock, QWidget* parent)
    : InlineAutosaveField({.fieldKey = QStringLiteral("task-detail-title-field"),
                           .value = title,
                           .failureText = QStringLiteral("No se pudo guardar el título."),
                           .editable = editable,
                           .singleLine = true,
                           .style = titleStyle,
                           .debounceMs = debounceMs,
                           .onSave = std::move(onSave),
                           .clock = clock},
                          parent) {}

InlineDocumentTitle::InlineDocumentTitle(const QString& title, bool autofocus,
                                         std::function<void()> onSubmitted, int debounceMs,
                                         TextAutosaver::SaveFn onSave, Clock* clock, QWidget* parent)
    : InlineAutosaveField({.autofocus = autofocus,
                           .onSubmitted = std::move(onSubmitted),
                           .fieldKey = QStringLiteral("document-reader-title"),
                           .value = title,
                           .failureText = QStringLiteral("No se pudo guardar el título."),
                           .hint = QStringLiteral("Título del documento"),
                           .singleLine = true,
                           .style = titleStyle,
                           .debounceMs = debounceMs,
                           .onSave = std::move(onSave),
                           .clock = clock},
                          parent) {}

InlineTaskDescription::InlineTaskDescription(const QString& text, int debounceMs,
                                             TextAutosaver::SaveFn onSave, Clock* clock, QWidget* parent)
    : InlineAutosaveField({.fieldKey = QStringLiteral("task-detail-description-field"),
                           .value = text,
                           .failureText = QStringLiteral("No se pudo guardar la descripción."),
                           .hint = QStringLiteral("Añade una descripción…"),
                           .minLines = 2,
                           .style = bodyStyle,
                           .debounceMs = debounceMs,
                           .onSave = std::move(onSave),
                           .clock = clock},
                          parent) {}

InlineBlockingReason::InlineBlockingReason(const QString& text, int debounceMs, TextAutosaver::SaveFn onSave,
                                           Clock* clock, QWidget* parent)
    : InlineAutosaveField({.fieldKey = QStringLiteral("task-detail-blocking-reason-field"),
                           .value = text,
                           .failureText = QStringLiteral("No se pudo guardar el motivo."),
                           .hint = QStringLiteral("Ej. Esperando aprobación del cliente…"),
                           .minLines = 2,
                           .style = bodyStyle,
                           .maxLength = kBlockingReasonMax,
                           .debounceMs = debounceMs,
                           .onSave = std::move(onSave),
                           .clock = clock},
                          parent) {}

}  // namespace dravel
