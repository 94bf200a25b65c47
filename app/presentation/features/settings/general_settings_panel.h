// The General section: a line on the session and its synchronisation, the
// theme, the interface and text scale, the first view, the pace card, the
// first calendar view, this device's workflow layout and, where the program
// updates itself, automatic updates. It shows stored values only.
#pragma once

#include <QString>
#include <QWidget>

namespace dravel {

class ChoiceChips;
class DravelController;
class DvLabel;
class PaceSettingsCard;
class ScaleRow;
class SyncScheduler;
class ThemeTiles;
class UiScale;
class WindowsAutoUpdateCard;
class WindowsSelfUpdater;

// "Sesión activa · Sincronizando preferencias…" and the like.
[[nodiscard]] QString connectionSummary(const DravelController& controller, bool demo);

class GeneralSettingsPanel final : public QWidget {
  Q_OBJECT

 public:
  // Without an updater given, the process's current one (if any).
  GeneralSettingsPanel(DravelController& controller, bool demo, QWidget* parent = nullptr);
  GeneralSettingsPanel(DravelController& controller, bool demo, UiScale& scale, WindowsSelfUpdater* updater,
                       QWidget* parent = nullptr);
  void syncNow();

 private:
  void _sync();

  DravelController& _controller;
  const bool _demo;
  UiScale& _scale;
  DvLabel* _summary;
  ThemeTiles* _themes;
  ScaleRow* _interface;
  ScaleRow* _text;
  ChoiceChips* _firstView;
  ChoiceChips* _calendarView;
  ChoiceChips* _workflowLayout;
  PaceSettingsCard* _pace;
  WindowsAutoUpdateCard* _update = nullptr;
  SyncScheduler* _scheduler;
};

}  // namespace dravel
