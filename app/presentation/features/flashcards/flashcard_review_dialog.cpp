#include "app/presentation/features/flashcards/flashcard_review_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "app/presentation/features/flashcards/flashcard_tiles.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_scroll_bar.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_overlay.h"

namespace dravel {

namespace {

constexpr int kPadding = 24;
constexpr int kGap = 14;
constexpr int kFacePadding = 28;
constexpr double kFaceTextSize = 22;
const QColor kAgainColor(0xFFD0443A);
const QColor kHardColor(0xFFC98A1B);
const QColor kGoodColor(0xFF2F8F5B);

struct GradeFace {
  const char* label;
  const char* icon;
};
constexpr std::array<GradeFace, FlashcardReviewDialog::kGradeCount> kGradeFaces{{
    {"Otra vez", "rotate-cw"},
    {"Difícil", "alert-triangle"},
    {"Regular", "minus"},
    {"Bien", "check"},
    {"Fácil", "zap"},
}};

QColor gradeColor(int grade, const DravelPalette& palette) {
  switch (grade) {
    case 0:
      return kAgainColor;
    case 1:
      return kHardColor;
    case 2:
      return palette.textMuted;
    case 3:
      return kGoodColor;
    default:
      return palette.accent;
  }
}

DvLabel* line(const QString& text, DvTextRole role, DvColorRole color, const QString& key) {
  auto* label = new DvLabel(text, role, color);
  label->setMaxLines(0);
  label->setObjectName(key);
  return label;
}

}  // namespace

// The card itself: a tap turns it.
class FlashcardReviewDialog::Face final : public DvPressable {
 public:
  explicit Face(FlashcardReviewDialog* dialog) : DvPressable(dialog), _dialog(dialog) {
    setObjectName(QStringLiteral("flashcard-review-face"));
    setOnTap([this] { _dialog->setRevealed(!_dialog->revealed()); });
  }
  void setCard(const QString& text, bool revealed) {
    _text = text;
    _revealedFace = revealed;
    setSemanticLabel(text);
    update();
  }
  void setFaceHeight(int height) {
    if (minimumHeight() != height) setFixedHeight(height);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const DravelPalette& pal = DravelPalette::of(this);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = DvTokens::px(this, DvTokens::rLg);
    QColor fill = _revealedFace ? pal.surfaceAlt : pal.surface;
    fill = dvMix(fill, pal.surfaceHover, hoverAmount() * 0.5);
    dvFillRounded(p, box, radius, fill, pal.border);
    dvPaintFocusRing(p, this, box, radius, state().focused);
    const double pad = DvTokens::px(this, kFacePadding);
    const QRectF inner = box.adjusted(pad, pad, -pad, -pad);
    const DvTextStyle over = DvText::overline(_revealedFace ? kGoodColor : pal.accent, 600);
    const DvTextStyle body = DvText::make(pal.text, 600, kFaceTextSize);
    const DvTextStyle foot = DvText::small(pal.textMuted);
    const double overH = DvTokens::px(this, over.lineHeightPx(1.0)) + DvTokens::px(this, 12);
    const double footH = DvTokens::px(this, foot.lineHeightPx(1.0)) + DvTokens::px(this, 12);
    const QRectF textBox = inner.adjusted(0, overH, 0, -footH);
    dvDrawText(p, this, QRectF(inner.left(), inner.top(), inner.width(), overH),
               _revealedFace ? QStringLiteral("RESPUESTA") : QStringLiteral("PREGUNTA"), over,
               Qt::AlignHCenter | Qt::AlignTop);
    dvDrawText(p, this, textBox, _text, body, Qt::AlignCenter, true);
    dvDrawText(
        p, this, QRectF(inner.left(), inner.bottom() - footH, inner.width(), footH),
        _revealedFace ? QStringLiteral("Toca para volver") : QStringLiteral("Toca para ver la respuesta"),
        foot, Qt::AlignHCenter | Qt::AlignBottom);
  }

 private:
  FlashcardReviewDialog* _dialog;
  QString _text;
  bool _revealedFace = false;
};

// One grade: icon and label in its colour, outlined in it.
class FlashcardReviewDialog::GradeButton final : public DvPressable {
 public:
  GradeButton(int grade, FlashcardReviewDialog* dialog) : DvPressable(dialog), _grade(grade) {
    setObjectName(QStringLiteral("flashcard-review-grade-%1").arg(grade));
    setSemanticLabel(QString::fromUtf8(kGradeFaces[static_cast<std::size_t>(grade)].label));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  [[nodiscard]] QSize sizeHint() const override { return {DvTokens::ipx(this, 90), DvTokens::ipx(this, 64)}; }
  [[nodiscard]] QSize minimumSizeHint() const override {
    return {DvTokens::ipx(this, 40), DvTokens::ipx(this, 64)};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const DravelPalette& pal = DravelPalette::of(this);
    const DvPressState st = state();
    if (!st.enabled) p.setOpacity(DvTokens::disabledOpacity);
    const QColor color = gradeColor(_grade, pal);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double radius = DvTokens::px(this, DvTokens::rMd);
    const double fillAlpha = (st.pressed ? 0.22 : 0.0) + hoverAmount() * 0.12;
    dvFillRounded(p, box, radius, dvWithAlpha(color, fillAlpha), color, 1.5);
    dvPaintFocusRing(p, this, box, radius, st.focused);
    const GradeFace& face = kGradeFaces[static_cast<std::size_t>(_grade)];
    const double icon = DvTokens::px(this, 16);
    const QRectF iconBox(box.center().x() - icon / 2, box.top() + DvTokens::px(this, 12), icon, icon);
    dvPaintIcon(p, iconBox, DvIconRef(face.icon), icon, color);
    dvDrawText(p, this,
               QRectF(box.left() + 4, iconBox.bottom() + DvTokens::px(this, 4), box.width() - 8,
                      box.bottom() - iconBox.bottom() - DvTokens::px(this, 8)),
               QString::fromUtf8(face.label), DvText::label(color, 600), Qt::AlignHCenter | Qt::AlignVCenter);
  }

 private:
  int _grade;
};

FlashcardReviewDialog::FlashcardReviewDialog(DravelController& controller, std::vector<FlashcardItem> cards,
                                             std::function<void()> close, QWidget* parent)
    : QWidget(parent), _controller(&controller), _queue(std::move(cards)), _closeRoute(std::move(close)) {
  setObjectName(QStringLiteral("flashcard-review"));
  setFocusPolicy(Qt::StrongFocus);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  _scroll = new QScrollArea(this);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setWidgetResizable(true);
  _scroll->viewport()->setAutoFillBackground(false);
  _scroll->setFocusPolicy(Qt::NoFocus);
  _scroll->setVerticalScrollBar(new DvScrollBar(Qt::Vertical));
  outer->addWidget(_scroll);
  _content = new QWidget;
  _content->setAutoFillBackground(false);
  auto* column = new QVBoxLayout(_content);
  column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  column->setSpacing(0);
  _scroll->setWidget(_content);
  _content->setAutoFillBackground(false);

  // The session: header, face, hint, grades and the lines under them.
  _session = new QWidget(_content);
  auto* rows = new QVBoxLayout(_session);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(kGap);
  auto* headerRow = new QHBoxLayout;
  headerRow->setSpacing(8);
  headerRow->addWidget(new DravelIcon(QStringLiteral("history"), 16));
  _header = line({}, DvTextRole::label, DvColorRole::textMuted, QStringLiteral("flashcard-review-header"));
  _header->setMaxLines(1);
  headerRow->addWidget(_header, 1);
  auto* closeButton = new DvIconButton(
      DvIconRef("x"), [this] { _close(); }, QStringLiteral("Cerrar repaso"));
  closeButton->setObjectName(QStringLiteral("flashcard-review-close"));
  headerRow->addWidget(closeButton);
  rows->addLayout(headerRow);
  _face = new Face(this);
  rows->addWidget(_face);
  _hintButton = new DvButton(
      QStringLiteral("Mostrar pista"),
      [this] {
        _hintShown = !_hintShown;
        _sync();
      },
      DvButtonVariant::ghost, DvButtonSize::sm);
  _hintButton->setIcon(DvIconRef("lightbulb"));
  _hintButton->setObjectName(QStringLiteral("flashcard-review-hint-button"));
  rows->addWidget(_hintButton, 0, Qt::AlignHCenter);
  _hint = line({}, DvTextRole::body, DvColorRole::textMuted, QStringLiteral("flashcard-review-hint"));
  _hint->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  rows->addWidget(_hint);
  _hint->installEventFilter(this);
  _grading = new QWidget(_session);
  auto* gradingRows = new QVBoxLayout(_grading);
  gradingRows->setContentsMargins(0, 0, 0, 0);
  gradingRows->setSpacing(10);
  auto* question = line(QStringLiteral("¿Qué tanto recordaste?"), DvTextRole::label, DvColorRole::textMuted,
                        QStringLiteral("flashcard-review-question"));
  question->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  gradingRows->addWidget(question);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  for (int g = 0; g < kGradeCount; ++g) {
    auto* button = new GradeButton(g, this);
    _grades[static_cast<std::size_t>(g)] = button;
    buttons->addWidget(button, 1);
  }
  gradingRows->addLayout(buttons);
  rows->addWidget(_grading);
  _saving = line(QStringLiteral("Guardando respuesta…"), DvTextRole::small, DvColorRole::textMuted,
                 QStringLiteral("flashcard-review-saving"));
  _saving->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  rows->addWidget(_saving);
  _error = line({}, DvTextRole::small, DvColorRole::text, QStringLiteral("flashcard-review-error"));
  _error->setColor(kAgainColor);
  _error->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  rows->addWidget(_error);
  _held = line(QStringLiteral("Revisa las acciones pendientes antes de continuar."), DvTextRole::small,
               DvColorRole::textMuted, QStringLiteral("flashcard-review-held"));
  _held->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  rows->addWidget(_held);
  _blocked = new QWidget(_session);
  auto* blockedRows = new QVBoxLayout(_blocked);
  blockedRows->setContentsMargins(0, 0, 0, 0);
  blockedRows->setSpacing(8);
  auto* blockedLine = line(QStringLiteral("Actualiza y revisa el progreso antes de volver a responder."),
                           DvTextRole::small, DvColorRole::text, QStringLiteral("flashcard-review-blocked"));
  blockedLine->setColor(kHardColor);
  blockedLine->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  blockedRows->addWidget(blockedLine);
  _blockedRefresh =
      new DvButton(QStringLiteral("Actualizar y revisar"), {}, DvButtonVariant::ghost, DvButtonSize::sm);
  _blockedRefresh->setObjectName(QStringLiteral("flashcard-review-refresh"));
  blockedRows->addWidget(_blockedRefresh, 0, Qt::AlignHCenter);
  rows->addWidget(_blocked);
  column->addWidget(_session);

  // The end of the session.
  _done = new QWidget(_content);
  auto* doneRows = new QVBoxLayout(_done);
  doneRows->setContentsMargins(0, 12, 0, 0);
  doneRows->setSpacing(10);
  auto* doneIcon = new DravelIcon(QStringLiteral("check-circle"), 44);
  doneIcon->setObjectName(QStringLiteral("flashcard-review-done-icon"));
  doneRows->addWidget(doneIcon, 0, Qt::AlignHCenter);
  auto* over = line(QStringLiteral("SESIÓN COMPLETADA"), DvTextRole::overline, DvColorRole::accent,
                    QStringLiteral("flashcard-review-done-overline"));
  over->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  doneRows->addWidget(over);
  auto* heading = line(QStringLiteral("¡Repaso terminado!"), DvTextRole::heading, DvColorRole::text,
                       QStringLiteral("flashcard-review-done-title"));
  heading->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  doneRows->addWidget(heading);
  auto* note = line(QStringLiteral("Guardaste tu progreso. Las próximas tarjetas aparecerán cuando llegue su "
                                   "momento de repaso."),
                    DvTextRole::body, DvColorRole::textMuted, QStringLiteral("flashcard-review-done-note"));
  note->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  doneRows->addWidget(note);
  _doneCount = line({}, DvTextRole::title, DvColorRole::text, QStringLiteral("flashcard-review-done-count"));
  _doneCount->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  doneRows->addWidget(_doneCount);
  auto* back = new DvButton(QStringLiteral("Volver a mis tarjetas"), [this] { _close(); });
  back->setObjectName(QStringLiteral("flashcard-review-back"));
  doneRows->addSpacing(6);
  doneRows->addWidget(back, 0, Qt::AlignHCenter);
  column->addWidget(_done);

  // The card went away meanwhile.
  _gone = new QWidget(_content);
  auto* goneRows = new QVBoxLayout(_gone);
  goneRows->setContentsMargins(0, 24, 0, 12);
  goneRows->setSpacing(12);
  auto* goneLine = line(QStringLiteral("Esta tarjeta ya no está disponible."), DvTextRole::body,
                        DvColorRole::text, QStringLiteral("flashcard-review-gone"));
  goneLine->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  goneRows->addWidget(goneLine);
  auto* goneClose = new DvButton(
      QStringLiteral("Cerrar repaso"), [this] { _close(); }, DvButtonVariant::ghost);
  goneClose->setObjectName(QStringLiteral("flashcard-review-gone-close"));
  goneRows->addWidget(goneClose, 0, Qt::AlignHCenter);
  column->addWidget(_gone);
  column->addStretch(1);

  for (int g = 0; g < kGradeCount; ++g) {
    _grades[static_cast<std::size_t>(g)]->setOnTap(
        [this, g] { startCaught(grade(g), "flashcard review grade"); });
  }
  _blockedRefresh->setOnPressed([this] { startCaught(_refreshBlocked(), "flashcard review refresh"); });
  auto* scheduler = new SyncScheduler(this, [this] { _sync(); });
  connect(&controller, &DravelController::changed, scheduler, &SyncScheduler::schedule);
  dvFollowEnvironment(this);
  _sync();
}

const FlashcardItem* FlashcardReviewDialog::current() const {
  if (_queue.empty() || !_controller) return nullptr;
  const QString& id = _queue.front().id;
  const auto& hidden = _controller->hiddenDeckIds;
  return _controller->cards.find(
      [&](const FlashcardItem& card) { return card.id == id && !hidden.contains(card.deckId); });
}

bool FlashcardReviewDialog::gradingAllowed() const {
  const FlashcardItem* card = current();
  if (!card || !_controller) return false;
  const bool saving = _controller->guardedResourcesInFlight.contains(card->id);
  const bool blocked = _controller->pendingReviewCardIds.contains(card->id);
  const bool heldByOthers = !_controller->uncertainActions().empty() && !blocked;
  return !saving && !blocked && !heldByOthers;
}

void FlashcardReviewDialog::setRevealed(bool revealed) {
  _revealed = revealed;
  _sync();
}

QCoro::Task<> FlashcardReviewDialog::grade(int value) {
  const FlashcardItem* found = current();
  if (_queue.empty() || !found || !_controller) co_return;
  QPointer<FlashcardReviewDialog> self(this);
  const FlashcardItem card = *found;
  const bool saved = co_await _controller->reviewFlashcard(card, value);
  if (!self || _closed || !saved) {
    if (self) _sync();
    co_return;
  }
  _queue.erase(_queue.begin());
  if (value == 0) {
    const FlashcardItem* fresh =
        _controller ? _controller->cards.find([&](const FlashcardItem& c) { return c.id == card.id; })
                    : nullptr;
    _queue.push_back(fresh ? *fresh : card);
  }
  ++_answered;
  _revealed = false;
  _hintShown = false;
  if (_queue.empty()) _finished = true;
  _sync();
}

QCoro::Task<> FlashcardReviewDialog::_refreshBlocked() {
  if (!_controller) co_return;
  QPointer<FlashcardReviewDialog> self(this);
  QPointer<DravelController> main = _controller;
  co_await main->refresh();
  if (!self || _closed || !main) co_return;
  const FlashcardItem* card = current();
  const bool stillBlocked = card && main->pendingReviewCardIds.contains(card->id);
  if (!main->reviewRefreshDone && stillBlocked) {
    _sync();
    co_return;
  }
  _close();
}

void FlashcardReviewDialog::_close() {
  if (_closed) return;
  _closed = true;
  if (_closeRoute) _closeRoute();
}

void FlashcardReviewDialog::_sync() {
  const FlashcardItem* card = _finished ? nullptr : current();
  _done->setVisible(_finished);
  _gone->setVisible(!_finished && !card);
  _session->setVisible(card != nullptr);
  if (_finished) {
    _doneCount->setText(QStringLiteral("%1 %2").arg(_answered).arg(
        _answered == 1 ? QStringLiteral("respuesta registrada") : QStringLiteral("respuestas registradas")));
    if (auto* icon = _done->findChild<DravelIcon*>()) icon->setColor(DravelPalette::of(this).accent);
  }
  if (card && _controller) {
    const auto count = static_cast<int>(_queue.size());
    _header->setText(QStringLiteral("Repaso · %1 %2 restantes")
                         .arg(count)
                         .arg(count == 1 ? QStringLiteral("tarjeta") : QStringLiteral("tarjetas")));
    const QWidget* top = window();
    _face->setFaceHeight(top && top->height() >= kTallWindow ? kTallFace : kShortFace);
    _face->setCard(_revealed ? card->back : card->front, _revealed);
    const bool hasHint = card->hint && !card->hint->isEmpty();
    _hintButton->setVisible(!_revealed && hasHint && !_hintShown);
    _hint->setVisible(!_revealed && hasHint && _hintShown);
    if (hasHint) _hint->setText(*card->hint);
    _grading->setVisible(_revealed);
    const bool allowed = gradingAllowed();
    for (auto* button : _grades) button->setEnabled(allowed);
    const bool saving = _controller->guardedResourcesInFlight.contains(card->id);
    const bool blocked = _controller->pendingReviewCardIds.contains(card->id);
    const bool held = !_controller->uncertainActions().empty() && !blocked;
    _saving->setVisible(saving);
    _error->setVisible(_controller->flashcardsError.has_value() && !saving);
    _error->setText(_controller->flashcardsError.value_or(QString()));
    _held->setVisible(held);
    _blocked->setVisible(blocked);
    _blockedRefresh->setEnabled(!_controller->refreshing);
  }
  updateGeometry();
  if (auto* route = DvOverlayStack::routeOf(this)) route->relayout();
}

bool FlashcardReviewDialog::eventFilter(QObject* watched, QEvent* event) {
  // The shown hint hides again when tapped.
  if (watched == _hint && event->type() == QEvent::MouseButtonRelease) {
    _hintShown = false;
    _sync();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void FlashcardReviewDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    _close();
    return;
  }
  const QString typed = event->text();
  if (typed.size() == 1 && typed[0] >= u'1' && typed[0] <= u'5') {
    // A digit grades only a turned card that may be graded; it goes nowhere else.
    if (_revealed && gradingAllowed()) startCaught(grade(typed[0].unicode() - u'1'), "flashcard review key");
    return;
  }
  event->ignore();
}

QSize FlashcardReviewDialog::sizeHint() const {
  const int width = DvTokens::ipx(this, kMaxWidth);
  return {width, heightForWidth(width)};
}

int FlashcardReviewDialog::heightForWidth(int width) const {
  return dvLayoutHeightForWidth(_content->layout(), width);
}

void FlashcardReviewDialog::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const QWidget* top = window();
  _face->setFaceHeight(top && top->height() >= kTallWindow ? kTallFace : kShortFace);
}

void FlashcardReviewDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const DravelPalette& pal = DravelPalette::of(this);
  dvFillRounded(p, QRectF(rect()), DvTokens::px(this, DvTokens::rLg), pal.surface, pal.border);
}

void showFlashcardReview(QWidget* context, DravelController& controller, std::vector<FlashcardItem> cards) {
  QPointer<DravelController> main(&controller);
  DvRouteOptions options;
  DvRoute* route = DvRoute::push(
      context,
      [&](DvRoute* made) -> QWidget* {
        QPointer<DvRoute> held(made);
        auto* dialog = new FlashcardReviewDialog(*main, std::move(cards), [held] {
          if (held) held->dismiss();
        });
        return dialog;
      },
      options);
  if (route && route->card()) route->card()->setFocus(Qt::OtherFocusReason);
}

}  // namespace dravel
