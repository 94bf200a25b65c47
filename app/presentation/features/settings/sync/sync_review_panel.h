// Section 7 of the settings dialog, "Sincronización": how synchronisation
// stands, the actions whose outcome needs the user's review, the changes
// saved on this device and the log of withdrawn changes. It decides nothing:
// each button calls a controller operation and the section follows the
// controller's notifications.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "app/data/queue/pending_operation.h"
#include "app/presentation/features/settings/sync/sync_review_texts.h"

namespace dravel {

class DravelController;
class DvLabel;
class SettingsBox;
class DvLazyColumn;
class SyncScheduler;

class SyncReviewPanel final : public QWidget {
  Q_OBJECT

 public:
  // Opens the private review of focus time of a focus group over a context.
  using ReviewFocusTime = std::function<void(QWidget* context, const QString& focusGroupId)>;

  static constexpr int kLogLines = 8;

  SyncReviewPanel(DravelController& controller, ReviewFocusTime reviewFocusTime, QWidget* parent = nullptr);

  void syncNow();
  [[nodiscard]] DvLazyColumn* actionCards() const { return _actionCards; }
  [[nodiscard]] DvLazyColumn* savedCards() const { return _savedCards; }
  // The card of an uncertain action or saved change, built now when it was not.
  [[nodiscard]] QWidget* cardFor(const QString& operationId);

 private:
  void _sync();
  QWidget* buildCard(const PendingOperation& operation, bool action);
  void refreshCard(QWidget* card, const PendingOperation& operation, bool action);
  void act(const QString& operationId, bool action, SyncCardAction what);

  DravelController& _controller;
  ReviewFocusTime _reviewFocusTime;
  std::vector<PendingOperation> _actions;
  std::vector<PendingOperation> _saved;
  DvLabel* _status;
  DvLabel* _link;
  SettingsBox* _noActions;
  DvLazyColumn* _actionCards;
  DvLabel* _savedHeading;
  DvLazyColumn* _savedCards;
  DvLabel* _logHeading;
  QWidget* _log;
  std::vector<DvLabel*> _logLines;
  DvLabel* _error;
  SyncScheduler* _scheduler;
};

}  // namespace dravel
