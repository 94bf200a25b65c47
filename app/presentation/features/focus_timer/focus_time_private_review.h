// The dialog of the private review of a focus group's booking of focus
// time, opened by the sync review: the booked duration, what became of the
// booking, and the return of its time to the group's focus session.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "app/state/focus_timer/focus_time_private_review.h"

namespace dravel {

class DvButton;
class DvDialog;
class DvLabel;
class DvSpinner;

// Completes when the dialog closes.
QCoro::Task<> showFocusTimePrivateReview(QWidget* context, DravelController& controller, QString focusGroupId);

// The dialog's card: owns its review, rebuilt whenever the review or the
// main controller notifies.
class FocusTimePrivateReviewCard final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 420;
  static inline const QString kTitle = QStringLiteral("Revisar tiempo de enfoque");
  static inline const QString kUnavailableTitle = QStringLiteral("Sesión no disponible");

  FocusTimePrivateReviewCard(DravelController& controller, QString focusGroupId, std::function<void()> close,
                             QWidget* parent = nullptr);
  ~FocusTimePrivateReviewCard() override;

  [[nodiscard]] FocusTimePrivateReview& review() const { return *_review; }
  [[nodiscard]] DvDialog* dialog() const { return _dialog; }
  [[nodiscard]] bool returned() const { return _returned; }
  // A review or a return runs: the dialog may not be closed.
  [[nodiscard]] bool locked() const;

  void sync();

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void _build();
  void _buildUnavailable();
  void _close();
  QCoro::Task<> _runReview();
  QCoro::Task<> _runReturn();

  QPointer<DravelController> _controller;
  const QString _epoch;
  FocusTimePrivateReview* _review;
  std::function<void()> _onClose;
  bool _returned = false;
  bool _unavailable = false;
  bool _popCheckAdded = false;
  DvDialog* _dialog = nullptr;
  DvLabel* _duration = nullptr;
  DvSpinner* _progress = nullptr;
  DvLabel* _returnedLine = nullptr;
  DvLabel* _appliedLine = nullptr;
  DvLabel* _statusLine = nullptr;
  DvLabel* _error = nullptr;
  DvButton* _action = nullptr;
  DvButton* _closeButton = nullptr;
};

// The line a review status reads as.
[[nodiscard]] QString focusReviewStatusText(const std::optional<QString>& status);

}  // namespace dravel
