// The canvas's invitations: the button that counts the shares offered to
// the user and opens the dialog where each is accepted or declined.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "app/models/records/share.h"

class QScrollArea;
class QVBoxLayout;

namespace dravel {

class DravelController;
class DvIconButton;
class DvLabel;

class CanvasInvitationsButton final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kIconSize = 16;
  // How far the count's pill reaches beyond the button's top-right corner.
  static constexpr int kBadgeReach = 6;

  // `review` opens the review of pending changes from a failure's toast.
  CanvasInvitationsButton(DravelController& controller, std::function<void()> review,
                          QWidget* parent = nullptr);

  // Reads the pending invitations again; runs on every change of the controller.
  void sync();
  [[nodiscard]] int pendingCount() const { return _count; }
  [[nodiscard]] DvIconButton* button() const { return _button; }
  [[nodiscard]] QWidget* badge() const { return _badge; }
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  DravelController& _controller;
  std::function<void()> _review;
  DvIconButton* _button;
  QWidget* _badge;
  int _count = -1;
};

// The dialog's body: the pending invitations, following the controller.
class InvitationsList final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxHeight = 360;

  InvitationsList(DravelController& controller, std::function<void()> review, QWidget* parent = nullptr);
  void sync();

  [[nodiscard]] QSize sizeHint() const override;

 private:
  DravelController& _controller;
  std::function<void()> _review;
  QWidget* _content;
  QVBoxLayout* _column;
  QScrollArea* _scroll;
};

// "Invitaciones compartidas" over `context`'s window; completes when it closes.
QCoro::Task<> showInvitations(QWidget* context, DravelController& controller, std::function<void()> review);

// Answers one invitation and toasts the outcome while `context` lives; the dialog stays open.
QCoro::Task<> respondToInvitation(QPointer<QWidget> context, DravelController& controller,
                                  ShareInvitation invitation, bool accept, std::function<void()> review);

// "Grupo de Ana · Editor" and its like.
[[nodiscard]] QString invitationLine(const ShareInvitation& invitation);

}  // namespace dravel
