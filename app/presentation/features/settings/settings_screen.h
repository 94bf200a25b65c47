// The settings dialog of a window: a header, the navigation over the
// sections of the catalogue, the selected section's panel scrolling beside
// it, and a footer that tells whether preferences are being saved or a
// save failed.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "app/presentation/features/settings/settings_catalogue.h"

class QScrollArea;
class QVBoxLayout;
class QHBoxLayout;

namespace dravel {

class DravelController;
class DvButton;
class DvIconButton;
class DvLabel;
class SettingsNavEntry;
class SyncScheduler;

class SettingsScreen final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kCompactBelow = 700;
  static constexpr int kMaxWidth = 1040;
  static constexpr int kHeightRoom = 64;
  static constexpr int kNavCompact = 80;
  static constexpr int kNavWide = 208;
  static inline const QString kSaving = QStringLiteral("Guardando preferencias…");
  static inline const QString kIdle = QStringLiteral("Las preferencias se aplican al cambiarlas.");

  // An initial section outside the catalogue opens the first one.
  SettingsScreen(DravelController& controller, bool demo, int initialSection,
                 SettingsDialogOptions options = {}, QWidget* parent = nullptr);
  ~SettingsScreen() override;

  void setOnClose(std::function<void()> close) { _close = std::move(close); }
  [[nodiscard]] int section() const { return _section; }
  void selectSection(int index);
  [[nodiscard]] bool compact() const { return _compact; }
  // The panel of the selected section.
  [[nodiscard]] QWidget* panel() const { return _panel; }
  [[nodiscard]] QString footerText() const;
  void syncNow();

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void _sync();
  void _showPanel();
  void _applyCompact();
  void _closeNow();

  DravelController& _controller;
  const bool _demo;
  const SettingsDialogOptions _options;
  int _section = 0;
  bool _compact = false;
  std::function<void()> _close;

  QWidget* _nav;
  QVBoxLayout* _navColumn;
  DvLabel* _overline;
  std::vector<SettingsNavEntry*> _entries;
  QScrollArea* _scroll;
  QWidget* _content;
  QVBoxLayout* _contentColumn;
  QWidget* _panel = nullptr;
  DvLabel* _status;
  DvButton* _done;
  DvIconButton* _closeButton;
  std::vector<QWidget*> _rules;
  QVBoxLayout* _outer;
  QHBoxLayout* _header;
  QHBoxLayout* _footer;
  SyncScheduler* _scheduler;
};

// Shows the dialog over `context`'s window; a click outside closes it.
QCoro::Task<> showSettingsDialog(QWidget* context, DravelController& controller, bool demo,
                                 int initialSection = 0, SettingsDialogOptions options = {});

}  // namespace dravel
