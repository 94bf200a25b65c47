#include "app/presentation/features/flashcards/flashcard_forms.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/flashcards/flashcards_feature_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_dialog.h"
#include "app/ui/overlays/dv_overlay.h"

namespace dravel {

namespace {

const auto kDeckMissing = QStringLiteral("Escribe el nombre del mazo.");
const auto kCardMissing = QStringLiteral("Escribe la pregunta y la respuesta.");

DvTextField* field(const QString& key, const QString& label, const QString& hint, const QString& text,
                   int limit, int lines) {
  auto* made = new DvTextField;
  made->setObjectName(key);
  made->setLabel(label);
  if (!hint.isEmpty()) made->setHint(hint);
  if (lines > 1) made->setLines(lines, lines);
  made->setText(text);
  made->setInputLimits(DvInputLimits{.maxLength = limit});
  return made;
}

}  // namespace

FlashcardForm::FlashcardForm(Kind kind, DravelController& controller, FlashcardsFeatureController& feature,
                             std::function<bool(const QString&)> canEdit, FlashcardFormTarget target,
                             std::function<void()> close, QWidget* parent)
    : QWidget(parent),
      _kind(kind),
      _controller(&controller),
      _feature(&feature),
      _canEdit(std::move(canEdit)),
      _target(std::move(target)),
      _close(std::move(close)) {
  const bool deckForm = kind == Kind::deck;
  setObjectName(deckForm ? QStringLiteral("flashcard-deck-form") : QStringLiteral("flashcard-card-form"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);

  auto* body = new QWidget;
  auto* rows = new QVBoxLayout(body);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(12);
  if (deckForm) {
    _title = field(QStringLiteral("flashcard-deck-title"), QStringLiteral("Nombre del mazo"), {},
                   _target.deck ? _target.deck->title : QString(), kTitleLimit, 1);
    _title->setAutofocus(true);
    _title->setOnSubmitted([this](const QString&) { save(); });
    rows->addWidget(_title);
  } else {
    const FlashcardItem* card = _target.card ? &*_target.card : nullptr;
    _front = field(QStringLiteral("flashcard-card-front-field"), QStringLiteral("Pregunta o anverso"),
                   QStringLiteral("¿Qué quieres recordar?"), card ? card->front : QString(), kFrontLimit, 2);
    _front->setAutofocus(true);
    _back = field(QStringLiteral("flashcard-card-back-field"), QStringLiteral("Respuesta"),
                  QStringLiteral("Respuesta clara y breve"), card ? card->back : QString(), kBackLimit, 3);
    _hint = field(QStringLiteral("flashcard-card-hint-field"), QStringLiteral("Pista opcional"),
                  QStringLiteral("Una pequeña ayuda"), card ? card->hint.value_or(QString()) : QString(),
                  kHintLimit, 1);
    for (auto* f : {_front, _back, _hint}) rows->addWidget(f);
  }
  _messageLine = new DvLabel({}, DvTextRole::small, DvColorRole::danger);
  _messageLine->setObjectName(QStringLiteral("flashcard-form-message"));
  _messageLine->setMaxLines(0);
  _errorLine = new DvLabel({}, DvTextRole::small, DvColorRole::danger);
  _errorLine->setObjectName(QStringLiteral("flashcard-form-error"));
  _errorLine->setMaxLines(0);
  _review =
      new DvButton(QStringLiteral("Actualizar y revisar"), {}, DvButtonVariant::ghost, DvButtonSize::sm);
  _review->setObjectName(QStringLiteral("flashcard-form-review"));
  rows->addWidget(_messageLine);
  rows->addWidget(_errorLine);
  rows->addWidget(_review, 0, Qt::AlignLeft);
  rows->addStretch(1);

  QWidget* shownBody = body;
  if (!deckForm) {
    // The card form's body scrolls when the window is short.
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(body);
    body->setAutoFillBackground(false);
    scroll->setMinimumHeight(std::min(body->sizeHint().height(), 360));
    shownBody = scroll;
  }
  _cancel = new DvButton(QStringLiteral("Cancelar"), {}, DvButtonVariant::ghost);
  _cancel->setObjectName(QStringLiteral("flashcard-form-cancel"));
  _saveButton = new DvButton(QStringLiteral("Guardar"), {});
  _saveButton->setObjectName(QStringLiteral("flashcard-form-save"));
  const QString title =
      deckForm ? (_target.deck ? QStringLiteral("Renombrar mazo") : QStringLiteral("Crear mazo"))
               : (_target.card ? QStringLiteral("Editar tarjeta") : QStringLiteral("Crear tarjeta"));
  _form = new DvDialog(title, shownBody, {_cancel, _saveButton}, this);
  _form->setTone(DvTone::violet);
  _form->setIcon(DvIconRef(deckForm ? "layers" : "file-plus"));
  _form->setDialogWidth(kWidth);
  body->setMaximumWidth(DvTokens::ipx(this, kBodyWidth));
  outer->addWidget(_form);

  auto* closeButton = new DvButton(
      QStringLiteral("Cerrar"),
      [this] {
        _closed = true;
        if (_close) _close();
      },
      DvButtonVariant::ghost);
  closeButton->setObjectName(QStringLiteral("flashcard-form-close"));
  _unavailable = new DvDialog(QStringLiteral("Contenido no disponible"), nullptr, {closeButton}, this);
  _unavailable->setObjectName(QStringLiteral("flashcard-form-unavailable"));
  _unavailable->setDialogWidth(kUnavailableWidth);
  outer->addWidget(_unavailable);

  auto* scheduler = new SyncScheduler(this, [this] { _sync(); });
  connect(&controller, &DravelController::changed, scheduler, &SyncScheduler::schedule);
  connect(&feature, &FlashcardsFeatureController::changed, scheduler, &SyncScheduler::schedule);
  _sync();
}

DvDialog* FlashcardForm::_shown() const { return _unavailable->isVisibleTo(this) ? _unavailable : _form; }

void FlashcardForm::_sync() {
  if (!_controller || !_feature) return;
  const bool available = _canEdit(_target.groupId);
  _form->setVisible(available);
  _unavailable->setVisible(!available);
  const bool busy = _feature->busy();
  const bool review = _feature->needsReview();
  _messageLine->setText(_message);
  _messageLine->setVisible(!_message.isEmpty());
  const auto error = _feature->error();
  _errorLine->setText(error.value_or(QString()));
  _errorLine->setVisible(error.has_value());
  _review->setVisible(review);
  _review->setOnPressed(busy ? DvPressable::Action() : DvPressable::Action([this] {
    QPointer<FlashcardForm> self(this);
    startCaught(
        [](QPointer<FlashcardForm> form) -> QCoro::Task<> {
          if (!form || !form->_feature) co_return;
          const bool ok = co_await form->_feature->refreshAndReview();
          if (ok && form && !form->_closed && form->_close) {
            form->_closed = true;
            form->_close();
          }
        }(self),
        "flashcard form review");
  }));
  _cancel->setOnPressed(busy ? DvPressable::Action() : DvPressable::Action([this] {
    _closed = true;
    if (_close) _close();
  }));
  _saveButton->setOnPressed(busy || review ? DvPressable::Action() : DvPressable::Action([this] { save(); }));
  updateGeometry();
  if (auto* route = DvOverlayStack::routeOf(this)) route->relayout();
}

void FlashcardForm::save() {
  if (!_feature || !_controller || _feature->busy() || _feature->needsReview()) return;
  const QString groupId = _target.groupId;
  auto repository = _feature->repository();
  FlashcardsFeatureController::Write write;
  if (_kind == Kind::deck) {
    const QString name = _title->text().trimmed();
    if (!name.isEmpty() && _canEdit(groupId)) {
      if (_target.deck) {
        write = [repository, deck = *_target.deck, name] { return repository->renameDeck(deck, name); };
      } else {
        write = [repository, groupId, name] { return repository->createDeck(groupId, name); };
      }
    }
  } else {
    const QString front = _front->text().trimmed();
    const QString back = _back->text().trimmed();
    const QString hint = _hint->text().trimmed();
    if (!front.isEmpty() && !back.isEmpty() && _canEdit(groupId)) {
      if (_target.card) {
        write = [repository, card = *_target.card, front, back, hint] {
          return repository->updateCard(card, front, back, hint);
        };
      } else {
        write = [repository, groupId, deckId = _target.deckId, front, back, hint] {
          return repository->createCard(groupId, deckId, front, back, hint);
        };
      }
    }
  }
  if (!write) {
    _message = _kind == Kind::deck ? kDeckMissing : kCardMissing;
    _sync();
    return;
  }
  QPointer<FlashcardForm> self(this);
  startCaught(
      [](QPointer<FlashcardForm> form, FlashcardsFeatureController::Write run,
         QString group) -> QCoro::Task<> {
        if (!form || !form->_feature) co_return;
        const bool ok = co_await form->_feature->perform(std::move(run), group);
        if (ok && form && !form->_closed && form->_close) {
          form->_closed = true;
          form->_close();
        }
      }(self, std::move(write), groupId),
      "flashcard form save");
}

QSize FlashcardForm::sizeHint() const {
  const DvDialog* shown = _shown();
  const int width = DvTokens::ipx(this, shown->dialogWidth());
  return {width, heightForWidth(width)};
}

int FlashcardForm::heightForWidth(int width) const { return _shown()->heightForWidth(width); }

void FlashcardForm::resizeEvent(QResizeEvent* event) { QWidget::resizeEvent(event); }

void showFlashcardForm(QWidget* context, FlashcardForm::Kind kind, DravelController& controller,
                       FlashcardsFeatureController& feature, std::function<bool(const QString&)> canEdit,
                       FlashcardFormTarget target) {
  DvRouteOptions options;
  DvRoute::push(
      context,
      [&](DvRoute* made) -> QWidget* {
        QPointer<DvRoute> held(made);
        return new FlashcardForm(kind, controller, feature, std::move(canEdit), std::move(target), [held] {
          if (held) held->dismiss();
        });
      },
      options);
}

}  // namespace dravel
