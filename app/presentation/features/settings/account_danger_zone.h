// The last box of the profile settings: deleting the account.
#pragma once

#include <QWidget>

namespace dravel {

class DravelController;
class DvButton;
class DvLabel;
class SyncScheduler;

class AccountDangerZone final : public QWidget {
  Q_OBJECT

 public:
  AccountDangerZone(DravelController& controller, bool demo, QWidget* parent = nullptr);

  // Outside demo mode, with the server's account calls and a signed-in user.
  [[nodiscard]] bool enabledNow() const;

 private:
  void _sync();
  DravelController& _controller;
  const bool _demo;
  DvLabel* _line;
  DvButton* _button;
  SyncScheduler* _scheduler;
};

}  // namespace dravel
