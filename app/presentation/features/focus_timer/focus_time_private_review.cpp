#include "app/presentation/features/focus_timer/focus_time_private_review.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include "app/models/records/shared_timer.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/focus_timer/focus_time_support.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_status.h"
#include "app/ui/overlays/dv_dialog.h"
#include "app/ui/overlays/dv_overlay.h"

namespace dravel {

namespace {

const QString kCloseLabel = QStringLiteral("Cerrar");
const QString kReturnLabel = QStringLiteral("Devolver tiempo a la sesión");
const QString kReviewLabel = QStringLiteral("Actualizar y revisar");
const QString kReturnedText = QStringLiteral("Tiempo devuelto a la sesión.");
const QString kAppliedText = QStringLiteral("El recibo confirma que el tiempo fue registrado.");
constexpr int kLineGap = 8;

DvLabel* line(const char* key, DvColorRole color = DvColorRole::text) {
  auto* label = new DvLabel(QString(), DvTextRole::body, color);
  label->setObjectName(QString::fromLatin1(key));
  label->setMaxLines(0);
  return label;
}

}  // namespace

QString focusReviewStatusText(const std::optional<QString>& status) {
  if (status == kFocusStatusUnsent) return QStringLiteral("El registro permanece en este dispositivo.");
  if (status == kFocusStatusMissing) return QStringLiteral("No se encontró un recibo para este registro.");
  if (status == kFocusStatusPrepared) return QStringLiteral("El registro está preparado y pendiente de confirmación.");
  if (status == kFocusStatusCancelled) return QStringLiteral("El registro fue cancelado.");
  return QStringLiteral("Revisión actualizada.");
}

FocusTimePrivateReviewCard::FocusTimePrivateReviewCard(DravelController& controller, QString focusGroupId,
                                                       std::function<void()> close, QWidget* parent)
    : QWidget(parent),
      _controller(&controller),
      _epoch(controller.sessionKey()),
      _review(new FocusTimePrivateReview(controller, std::move(focusGroupId), this)),
      _onClose(std::move(close)) {
  setObjectName(QStringLiteral("focus-time-private-review"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  _build();
  auto* scheduler = new SyncScheduler(this, [this] { sync(); });
  connect(_review, &FocusTimePrivateReview::changed, scheduler, &SyncScheduler::schedule);
  connect(&controller, &DravelController::changed, scheduler, &SyncScheduler::schedule);
  startCaught(_review->load(), "private focus review load");
  sync();
}

FocusTimePrivateReviewCard::~FocusTimePrivateReviewCard() { _review->dispose(); }

bool FocusTimePrivateReviewCard::locked() const { return !_unavailable && (_review->loading || _review->busy); }

QSize FocusTimePrivateReviewCard::sizeHint() const { return _dialog->sizeHint(); }

int FocusTimePrivateReviewCard::heightForWidth(int width) const { return _dialog->heightForWidth(width); }

void FocusTimePrivateReviewCard::_build() {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kLineGap);
  _duration = line("focus-review-duration");
  _duration->setWeight(600);
  column->addWidget(_duration);
  _progress = new DvSpinner;
  _progress->setObjectName(QStringLiteral("focus-review-progress"));
  _progress->setLabel(QStringLiteral("Revisando"));
  column->addWidget(_progress, 0, Qt::AlignLeft);
  _returnedLine = line("focus-review-returned");
  _returnedLine->setText(kReturnedText);
  column->addWidget(_returnedLine);
  _appliedLine = line("focus-review-applied");
  _appliedLine->setText(kAppliedText);
  column->addWidget(_appliedLine);
  _statusLine = line("focus-review-status", DvColorRole::textMuted);
  column->addWidget(_statusLine);
  _error = line("focus-review-error", DvColorRole::warning);
  column->addWidget(_error);
  _action = new DvButton(kReviewLabel, {}, DvButtonVariant::secondary);
  _action->setObjectName(QStringLiteral("focus-review-action"));
  column->addWidget(_action, 0, Qt::AlignLeft);
  _closeButton = new DvButton(kCloseLabel, {}, DvButtonVariant::ghost);
  _closeButton->setObjectName(QStringLiteral("focus-review-close"));
  _dialog = new DvDialog(kTitle, body, {_closeButton});
  _dialog->setTone(DvTone::violet);
  _dialog->setDialogWidth(kWidth);
  layout()->addWidget(_dialog);
}

void FocusTimePrivateReviewCard::_buildUnavailable() {
  _unavailable = true;
  _dialog->hide();
  _dialog->deleteLater();
  _duration = _returnedLine = _appliedLine = _statusLine = _error = nullptr;
  _progress = nullptr;
  _action = nullptr;
  _closeButton = new DvButton(kCloseLabel, [this] { _close(); }, DvButtonVariant::ghost);
  _closeButton->setObjectName(QStringLiteral("focus-review-close"));
  _dialog = new DvDialog(kUnavailableTitle, new QWidget, {_closeButton});
  _dialog->setTone(DvTone::violet);
  _dialog->setDialogWidth(kWidth);
  layout()->addWidget(_dialog);
  updateGeometry();
}

void FocusTimePrivateReviewCard::sync() {
  if (_unavailable) return;
  if (!_controller || !_controller->user || _controller->sessionKey() != _epoch) {
    _buildUnavailable();
    return;
  }
  const FocusTimePrivateReview& review = *_review;
  const auto duration = review.durationMs();
  _duration->setVisible(duration.has_value());
  if (duration) _duration->setText(QStringLiteral("Duración: ") + formatTimerClock(*duration));
  _progress->setVisible(review.loading);
  _returnedLine->setVisible(_returned);
  _appliedLine->setVisible(!_returned && review.reviewStatus == kFocusStatusApplied);
  const bool ready = review.reviewReady();
  _statusLine->setVisible(!_returned && ready);
  _statusLine->setText(focusReviewStatusText(review.reviewStatus));
  _error->setVisible(review.error.has_value());
  _error->setText(review.error.value_or(QString()));
  const bool offered = !review.loading && !review.busy && !_returned && review.operationId().has_value();
  _action->setVisible(offered);
  _action->setLabel(ready ? kReturnLabel : kReviewLabel);
  if (ready) {
    _action->setOnPressed([this] { startCaught(_runReturn(), "private focus review return"); });
  } else {
    _action->setOnPressed([this] { startCaught(_runReview(), "private focus review"); });
  }
  _closeButton->setOnPressed(locked() ? DvPressable::Action() : DvPressable::Action([this] { _close(); }));
  updateGeometry();
}

QCoro::Task<> FocusTimePrivateReviewCard::_runReview() {
  QPointer<FocusTimePrivateReviewCard> self(this);
  auto reviewing = _review->review();
  co_await std::move(reviewing);
  if (self) sync();
}

QCoro::Task<> FocusTimePrivateReviewCard::_runReturn() {
  QPointer<FocusTimePrivateReviewCard> self(this);
  auto returning = _review->returnWork();
  const bool done = co_await std::move(returning);
  if (!self) co_return;
  if (done) _returned = _review->reviewStatus == kFocusStatusCancelled;
  sync();
}

void FocusTimePrivateReviewCard::_close() {
  if (locked()) return;
  if (_onClose) _onClose();
}

void FocusTimePrivateReviewCard::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    _close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void FocusTimePrivateReviewCard::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (_popCheckAdded) return;
  if (DvRoute* route = DvOverlayStack::routeOf(this)) {
    _popCheckAdded = true;
    QPointer<FocusTimePrivateReviewCard> self(this);
    const auto handle = route->addPopCheck(DvPopCheck{[self] { return !self || !self->locked(); }, {}});
    Q_UNUSED(handle);
  }
}

QCoro::Task<> showFocusTimePrivateReview(QWidget* context, DravelController& controller, QString focusGroupId) {
  DvDialogOptions options;
  options.dismissible = false;
  auto shown = showDvDialog<bool>(
      context,
      [&controller, focusGroupId](DvCloser<bool> closer) -> QWidget* {
        return new FocusTimePrivateReviewCard(controller, focusGroupId, [closer] { closer.close(true); });
      },
      options);
  co_await std::move(shown);
}

}  // namespace dravel
