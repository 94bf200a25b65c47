#include "app/presentation/features/notes/notes_panel.h"

#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "app/presentation/features/notes/note_row.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/notes/notes_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_status.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_toast.h"

namespace dravel {

namespace {

constexpr double kIconBox = 32;
constexpr double kSendBox = 36;
constexpr int kRowGap = 12;
constexpr int kPad = 14;
constexpr double kComposerRadius = 10;
constexpr int kComposerMaxLines = 4;
constexpr int kToastMs = 6000;

// The header's tinted square with the notes glyph.
class IconBox final : public QWidget {
 public:
  explicit IconBox(QWidget* parent = nullptr) : QWidget(parent) {
    const int side = DvTokens::ipx(this, kIconBox);
    setFixedSize(side, side);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const auto& palette = DravelPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette.accentSoft());
    const double r = DvTokens::px(this, DvTokens::rMd);
    p.drawRoundedRect(QRectF(rect()), r, r);
    dvPaintIcon(p, rect(), DvIconRef("message-square"), DvTokens::px(this, 16), palette.accent);
  }
};

// A filled, rounded box behind a child: the review band and the composer.
class FilledBox final : public QWidget {
 public:
  FilledBox(std::function<QColor(const DravelPalette&)> fill, double radius, QWidget* parent = nullptr)
      : QWidget(parent), _fill(std::move(fill)), _radius(radius) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_fill(DravelPalette::of(this)));
    const double r = DvTokens::px(this, _radius);
    p.drawRoundedRect(QRectF(rect()), r, r);
  }

 private:
  std::function<QColor(const DravelPalette&)> _fill;
  double _radius;
};

// A thin thumb over the list's right edge in place of the platform's scroll bar.
class ListThumb final : public QWidget {
 public:
  explicit ListThumb(QScrollArea* area) : QWidget(area), _area(area) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QScrollBar* bar = area->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    connect(bar, &QScrollBar::rangeChanged, this, qOverload<>(&QWidget::update));
    area->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) {
      const int w = DvTokens::ipx(this, 4);
      setGeometry(_area->width() - w, 0, w, _area->height());
      raise();
    }
    return false;
  }
  void paintEvent(QPaintEvent*) override {
    const QScrollBar* bar = _area->verticalScrollBar();
    const int range = bar->maximum() - bar->minimum();
    if (range <= 0) return;
    const double page = bar->pageStep();
    const double length = std::max<double>(height() * page / (range + page), DvTokens::px(this, 24));
    const double top = (height() - length) * (bar->value() - bar->minimum()) / range;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(dvWithAlpha(DravelPalette::of(this).textFaint, 0.6));
    p.drawRoundedRect(QRectF(0, top, width(), length), width() / 2.0, width() / 2.0);
  }

 private:
  QScrollArea* _area;
};

bool anyUncertain(const NotesController& controller) {
  return !controller.mainController.uncertainActions().empty();
}

}  // namespace

NotesPanel::NotesPanel(NotesController* controller, std::function<void()> onClose,
                       std::function<void(bool)> onCloseBlockedChanged, QWidget* parent)
    : QWidget(parent),
      _onClose(std::move(onClose)),
      _onCloseBlockedChanged(std::move(onCloseBlockedChanged)) {
  setObjectName(QStringLiteral("notes-panel"));
  // Takes the focus when the thread opens, so Escape reaches it before any control has it.
  setFocusPolicy(Qt::ClickFocus);
  auto* column = new QVBoxLayout(this);
  const int pad = DvTokens::ipx(this, kPad);
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(DvTokens::ipx(this, 10));

  auto* header = new QHBoxLayout;
  header->setSpacing(DvTokens::ipx(this, 10));
  header->addWidget(new IconBox);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(0);
  titles->addWidget(new DvLabel(QStringLiteral("Notas"), DvTextRole::title));
  _caption = new DvLabel(QString(), DvTextRole::caption, DvColorRole::textMuted);
  _caption->setObjectName(QStringLiteral("notes-caption"));
  titles->addWidget(_caption);
  header->addLayout(titles, 1);
  _close = new DvIconButton(DvIconRef("x"), nullptr, QStringLiteral("Cerrar notas"));
  _close->setObjectName(QStringLiteral("notes-close"));
  _close->setTone(DvTone::neutral);
  header->addWidget(_close, 0, Qt::AlignTop);
  column->addLayout(header);

  _band = new FilledBox([](const DravelPalette& palette) { return dvToneSoft(DvTone::warning, palette); },
                        DvTokens::rMd);
  _band->setObjectName(QStringLiteral("notes-review-band"));
  auto* band = new QVBoxLayout(_band);
  band->setContentsMargins(pad - 4, 10, pad - 4, 10);
  band->setSpacing(8);
  _bandText = new DvLabel(
      QStringLiteral("Actualiza y revisa las notas y posibles duplicados antes de permitir otro intento."),
      DvTextRole::small);
  _bandText->setMaxLines(0);
  band->addWidget(_bandText);
  _bandAction = new DvButton(QString(), nullptr, DvButtonVariant::secondary, DvButtonSize::sm);
  _bandAction->setObjectName(QStringLiteral("notes-review-action"));
  band->addWidget(_bandAction, 0, Qt::AlignLeft);
  column->addWidget(_band);

  _elsewhere = new DvLabel(QStringLiteral("Revisa las acciones pendientes en Configuración antes de enviar."),
                           DvTextRole::small, DvColorRole::textMuted);
  _elsewhere->setObjectName(QStringLiteral("notes-pending-elsewhere"));
  _elsewhere->setMaxLines(0);
  column->addWidget(_elsewhere);

  auto* body = new QWidget;
  auto* bodyColumn = new QVBoxLayout(body);
  bodyColumn->setContentsMargins(0, 0, 0, 0);
  _spinner = new DvSpinner(20);
  _spinner->setObjectName(QStringLiteral("notes-loading"));
  bodyColumn->addWidget(_spinner, 1, Qt::AlignCenter);
  _bodyMessage = new DvLabel(QString(), DvTextRole::body, DvColorRole::textMuted);
  _bodyMessage->setObjectName(QStringLiteral("notes-body-message"));
  _bodyMessage->setMaxLines(0);
  _bodyMessage->setAlignment(Qt::AlignCenter);
  bodyColumn->addWidget(_bodyMessage, 1);
  _scroll = new QScrollArea;
  _scroll->setObjectName(QStringLiteral("notes-list"));
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setWidgetResizable(true);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  new ListThumb(_scroll);
  _scroll->viewport()->setAutoFillBackground(false);
  _list = new QWidget;
  _list->setAutoFillBackground(false);
  _rows = new QVBoxLayout(_list);
  _rows->setContentsMargins(0, 0, DvTokens::ipx(this, 10), 0);
  _rows->setSpacing(DvTokens::ipx(this, kRowGap));
  _rows->addStretch(1);
  _scroll->setWidget(_list);
  // The scroll area fills its content by default; the panel's surface shows through instead.
  _list->setAutoFillBackground(false);
  bodyColumn->addWidget(_scroll, 1);
  column->addWidget(body, 1);

  _footer = new QWidget;
  auto* footer = new QVBoxLayout(_footer);
  footer->setContentsMargins(0, 0, 0, 0);
  footer->setSpacing(6);
  _error = new DvLabel(QString(), DvTextRole::caption, DvColorRole::danger);
  _error->setObjectName(QStringLiteral("notes-error"));
  _error->setMaxLines(0);
  _draftError = new DvLabel(QString(), DvTextRole::caption, DvColorRole::danger);
  _draftError->setObjectName(QStringLiteral("notes-draft-error"));
  _draftError->setMaxLines(0);
  footer->addWidget(_error);
  footer->addWidget(_draftError);
  auto* draftActions = new QHBoxLayout;
  _draftRetry = new DvButton(QString(), nullptr, DvButtonVariant::secondary, DvButtonSize::sm);
  _draftRetry->setObjectName(QStringLiteral("notes-draft-retry"));
  _draftDiscard = new DvButton(QStringLiteral("Descartar cambios sin guardar"), nullptr,
                               DvButtonVariant::ghost, DvButtonSize::sm);
  _draftDiscard->setObjectName(QStringLiteral("notes-draft-discard"));
  draftActions->addWidget(_draftRetry);
  draftActions->addWidget(_draftDiscard);
  draftActions->addStretch(1);
  footer->addLayout(draftActions);

  auto* composerBox =
      new FilledBox([](const DravelPalette& palette) { return palette.surfaceAlt; }, kComposerRadius);
  auto* composerRow = new QHBoxLayout(composerBox);
  composerRow->setContentsMargins(10, 6, 6, 6);
  composerRow->setSpacing(8);
  _composer = new DvTextField;
  _composer->setObjectName(QStringLiteral("notes-composer"));
  _composer->setBare(true);
  _composer->setLines(1, kComposerMaxLines);
  _composer->setHint(QStringLiteral("Escribe una nota..."));
  _composer->setInputLimits(DvInputLimits{.maxLength = NotesController::kMaxNoteLength});
  _composer->setOnChanged([this](const QString& text) { onDraftChanged(text); });
  if (auto* edit = _composer->textEdit()) edit->installEventFilter(this);
  composerRow->addWidget(_composer, 1);
  _send = new DvIconButton(DvIconRef("send"), nullptr, QStringLiteral("Agregar nota"));
  _send->setObjectName(QStringLiteral("notes-send"));
  _send->setTone(DvTone::violet);
  _send->setFilled(true);
  _send->setBoxSize(kSendBox);
  composerRow->addWidget(_send, 0, Qt::AlignBottom);
  footer->addWidget(composerBox);
  column->addWidget(_footer);

  setController(controller);
}

NotesPanel::~NotesPanel() { closeDeleteToasts(); }

NotesController* NotesPanel::controller() const { return _controller; }

void NotesPanel::closeDeleteToasts() {
  // An undo offered after the thread closed would do nothing: its deletes are sent then.
  for (const auto& toast : _deleteToasts)
    if (toast) toast->close();
  _deleteToasts.clear();
}

void NotesPanel::setController(NotesController* controller) {
  if (_controller == controller) return;
  if (_controller) {
    disconnect(_listening);
    closeDeleteToasts();
  }
  _controller = controller;
  ++_generation;
  _savesInFlight = 0;
  _composer->setText(QString());
  for (auto& [key, row] : _rowsByKey) row->deleteLater();
  _rowsByKey.clear();
  if (!_controller) return;
  _listening = connect(_controller, &NotesController::changed, this, [this] { sync(); });
  startCaught(_controller->load(), "notes load");
  sync();
}

bool NotesPanel::readErrorShown() const { return _readError && _controller && _controller->draftError; }

bool NotesPanel::closeBlocked() const {
  if (!_controller) return false;
  return _savesInFlight > 0 || _controller->sending ||
         (_controller->draftError && !_readError && !_composer->text().isEmpty() && !_discarded);
}

void NotesPanel::reportBlocked() {
  if (_onCloseBlockedChanged) _onCloseBlockedChanged(closeBlocked());
}

void NotesPanel::sync() {
  if (!_controller) return;
  if (_controller->loading) {
    _wasLoading = true;
  } else if (_wasLoading) {
    _readError = _controller->draftError.has_value();
    _wasLoading = false;
  }
  if (_savesInFlight == 0 && _composer->text() != _controller->draft) {
    _composer->setText(_controller->draft);
    if (auto* edit = _composer->textEdit()) edit->moveCursor(QTextCursor::End);
  }
  reportBlocked();
  rebuild();
}

void NotesPanel::rebuild() {
  NotesController& c = *_controller;
  const bool blocked = closeBlocked();
  const bool review = c.needsReview();
  const auto shown = c.loaded ? notesNewestFirst(c.notes()) : std::vector<WorkflowNote>{};
  const auto count = static_cast<int>(shown.size());
  _caption->setText(QString::number(count) +
                    (count == 1 ? QStringLiteral(" comentario") : QStringLiteral(" comentarios")));
  _close->setOnPressed(blocked ? nullptr : _onClose);

  _band->setVisible(review);
  if (review) {
    const QPointer<NotesController> controller = _controller;
    if (c.reviewReady()) {
      _bandAction->setLabel(QStringLiteral("Ya revisé; permitir otro intento"));
      _bandAction->setOnPressed(c.sending ? DvPressable::Action() : [controller] {
        if (controller)
          startCaught([](QCoro::Task<bool> t) -> QCoro::Task<> { co_await std::move(t); }(
                                                  controller->resolveAction()),
                      "notes resolve");
      });
    } else {
      _bandAction->setLabel(QStringLiteral("Actualizar y revisar"));
      _bandAction->setOnPressed(c.loading ? DvPressable::Action() : [controller] {
        if (controller) startCaught(controller->load(), "notes review load");
      });
    }
  }
  _elsewhere->setVisible(!review && anyUncertain(c));

  _spinner->setVisible(c.loading && !c.loaded);
  _scroll->setVisible(c.loaded && count > 0);
  _bodyMessage->setVisible(!_spinner->isVisibleTo(this) && !_scroll->isVisibleTo(this));
  _bodyMessage->setText(c.loaded ? QStringLiteral("Sin notas todavía.")
                                 : c.error.value_or(QStringLiteral("Notas no disponibles.")));

  // Rows by their key, so a note keeps its row from local to server note.
  std::map<QString, NoteRow*> kept;
  const QPointer<NotesController> controller = _controller;
  int index = 0;
  for (const auto& note : shown) {
    const QString key = c.noteKey(note);
    NoteRowState state;
    state.note = note;
    state.canDelete = c.canDelete(note) && !c.loading && !review;
    state.sendState = c.sendState(note);
    state.sendError = c.sendError(note);
    state.onDelete = [this, note] { deleteNote(note); };
    if (!review)
      state.onRetry = [controller, note] {
        if (controller)
          startCaught(
              [](QCoro::Task<bool> t) -> QCoro::Task<> { co_await std::move(t); }(controller->retry(note)),
              "notes retry");
      };
    state.onDiscard = [controller, note] {
      if (controller) controller->discard(note);
    };
    NoteRow* row = nullptr;
    if (const auto it = _rowsByKey.find(key);
        it != _rowsByKey.end() && it->second->assistant() == (note.originKind == QLatin1String("agent"))) {
      row = it->second;
      _rowsByKey.erase(it);
      row->update(std::move(state));
    } else {
      row = new NoteRow(c.mainController._aiEffects.get(), std::move(state), _list);
      row->setObjectName(QStringLiteral("note-") + key);
    }
    if (_rows->indexOf(row) != index) {
      _rows->removeWidget(row);
      _rows->insertWidget(index, row);
    }
    row->show();
    kept.emplace(key, row);
    ++index;
  }
  for (auto& [key, row] : _rowsByKey) {
    _rows->removeWidget(row);
    row->deleteLater();
  }
  _rowsByKey = std::move(kept);

  _footer->setVisible(c.loaded);
  _error->setText(c.error.value_or(QString()));
  _error->setVisible(c.error.has_value() && c.loaded);
  _draftError->setText(c.draftError.value_or(QString()));
  _draftError->setVisible(c.draftError.has_value());
  const bool readError = _readError && c.draftError;
  _draftRetry->setVisible(c.draftError.has_value());
  _draftRetry->setLabel(readError ? QStringLiteral("Reintentar lectura")
                                  : QStringLiteral("Reintentar guardado"));
  _draftRetry->setOnPressed(c.loading || _savesInFlight > 0 ? DvPressable::Action() : [this, readError] {
    if (!_controller) return;
    if (readError)
      startCaught(_controller->load(), "notes draft read");
    else
      onDraftChanged(_composer->text());
  });
  const bool unsaved = c.draftError && !readError && !_composer->text().isEmpty();
  _draftDiscard->setVisible(unsaved);
  _draftDiscard->setOnPressed(_savesInFlight > 0 || c.sending ? DvPressable::Action() : [this] {
    _discarded = true;
    if (_onCloseBlockedChanged) _onCloseBlockedChanged(false);
    QTimer::singleShot(0, this, [this] {
      if (_onClose) _onClose();
    });
  });
  _composer->setEnabled(c.canComment() && !review && !_readError);
  const bool canSend = c.canComment() && !review && !anyUncertain(c) && _savesInFlight == 0 &&
                       !c.draftError && !_composer->text().trimmed().isEmpty();
  _send->setOnPressed(canSend ? [this] { submit(); } : DvPressable::Action());
}

void NotesPanel::onDraftChanged(const QString& text) {
  if (!_controller) return;
  const int generation = _generation;
  ++_savesInFlight;
  _discarded = false;
  rebuild();
  if (_onCloseBlockedChanged) _onCloseBlockedChanged(true);
  const QPointer<NotesPanel> self = this;
  startCaught(
      [](QPointer<NotesPanel> panel, QCoro::Task<bool> saving, int generation) -> QCoro::Task<> {
        try {
          co_await std::move(saving);
        } catch (...) {
        }
        if (!panel || panel->_generation != generation) co_return;
        --panel->_savesInFlight;
        panel->rebuild();
        panel->sync();
      }(self, _controller->saveDraft(text), generation),
      "notes draft save");
}

void NotesPanel::submit() {
  if (!_controller) return;
  NotesController& c = *_controller;
  if (_savesInFlight > 0 || !c.canComment() || c.draftError || anyUncertain(c) || _readError ||
      _composer->text().trimmed().isEmpty())
    return;
  auto creating = c.create();
  QScrollBar* bar = _scroll->verticalScrollBar();
  if (bar->value() > bar->minimum()) {
    auto* scrolling = new DvAnimation(bar->value(), this);
    connect(scrolling, &DvAnimation::valueChanged, bar,
            [bar](double value) { bar->setValue(qRound(value)); });
    connect(scrolling, &DvAnimation::finished, scrolling, &QObject::deleteLater);
    scrolling->animateTo(bar->minimum(), DvMotion::d(this), QEasingCurve::InOutCubic);
  }
  startCaught([](QCoro::Task<bool> t) -> QCoro::Task<> { co_await std::move(t); }(std::move(creating)),
              "notes create");
}

void NotesPanel::deleteNote(const WorkflowNote& note) {
  if (!_controller) return;
  NotesController& c = *_controller;
  if (!c.canDelete(note) || c.loading || c.needsReview()) return;
  if (!c.deleteLater(note)) return;
  const QPointer<NotesController> controller = _controller;
  DvToastOptions options;
  options.actionLabel = QStringLiteral("Deshacer");
  options.onAction = [controller, note] {
    if (controller) (void)controller->undoDelete(note);
  };
  options.durationMs = kToastMs;
  if (auto* toast = DvToast::show(this, QStringLiteral("Nota eliminada"), std::move(options)))
    _deleteToasts.emplace_back(toast);
}

void NotesPanel::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && !closeBlocked()) {
    event->accept();
    if (_onClose) _onClose();
    return;
  }
  event->ignore();
}

bool NotesPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _composer->textEdit()) {
    if (event->type() == QEvent::InputMethod) {
      _composing = !static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty();
    } else if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
          !(key->modifiers() & Qt::ShiftModifier) && !_composing) {
        submit();
        return true;
      }
      if (key->key() == Qt::Key_Escape && !closeBlocked()) {
        if (_onClose) _onClose();
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace dravel
