// The Perfil section: who is signed in, the legal texts and, last, the
// account's danger zone.
#pragma once

#include <QWidget>

namespace dravel {

class DravelController;
class DvLabel;
class SyncScheduler;

class ProfileSettingsPanel final : public QWidget {
  Q_OBJECT

 public:
  ProfileSettingsPanel(DravelController& controller, bool demo, QWidget* parent = nullptr);
  void syncNow();

 private:
  void _sync();
  DravelController& _controller;
  const bool _demo;
  DvLabel* _name;
  DvLabel* _email;
  DvLabel* _session;
  SyncScheduler* _scheduler;
};

}  // namespace dravel
