#include "app/presentation/features/settings/sync/sync_review_panel.h"

#include <QVBoxLayout>
#include <algorithm>

#include "app/data/queue/durable_queue.h"
#include "app/presentation/features/settings/settings_blocks.h"
#include "app/ui/controls/dv_lazy_column.h"
#include "app/presentation/features/settings/sync/sync_review_cards.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/tasks/task_schedule_controller.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_dialog.h"

namespace dravel {

namespace {

constexpr int kSectionGap = 14;
constexpr int kLogGap = 4;

QString kindKey(SyncCardKind kind) { return QString::number(static_cast<int>(kind)); }

QCoro::Task<> discardAfterConfirm(QWidget* context, DravelController& controller, QString operationId) {
  DvConfirmOptions options;
  options.destructive = true;
  auto asking =
      showDvConfirm(context, QStringLiteral("¿Descartar este cambio?"),
                    QStringLiteral("Se perderá solo este cambio y se usarán los datos del servidor."),
                    QStringLiteral("Descartar"), options);
  const bool confirmed = co_await std::move(asking);
  if (!confirmed) co_return;
  auto discarding = controller.discardDeniedOperation(operationId);
  co_await std::move(discarding);
}

DvLabel* wrapping(DvLabel* label) {
  label->setMaxLines(0);
  return label;
}

}  // namespace

SyncReviewPanel::SyncReviewPanel(DravelController& controller, ReviewFocusTime reviewFocusTime,
                                 QWidget* parent)
    : QWidget(parent),
      _controller(controller),
      _reviewFocusTime(std::move(reviewFocusTime)),
      _status(wrapping(new DvLabel(QString(), DvTextRole::body, DvColorRole::textMuted))),
      _link(wrapping(new DvLabel(QString(), DvTextRole::small, DvColorRole::textMuted))),
      _noActions(new SettingsBox({new DvLabel(QStringLiteral("No hay acciones por revisar."),
                                              DvTextRole::body, DvColorRole::textMuted)})),
      _actionCards(
          new DvLazyColumn([this](int i) { return buildCard(_actions[i], true); },
                             [this](QWidget* card, int i) { refreshCard(card, _actions[i], true); })),
      _savedHeading(new DvLabel(QStringLiteral("Cambios guardados en este dispositivo"))),
      _savedCards(new DvLazyColumn([this](int i) { return buildCard(_saved[i], false); },
                                     [this](QWidget* card, int i) { refreshCard(card, _saved[i], false); })),
      _logHeading(new DvLabel(QStringLiteral("Registro"))),
      _log(new QWidget),
      _error(wrapping(new DvLabel(QString(), DvTextRole::small, DvColorRole::danger))),
      _scheduler(new SyncScheduler(this, [this] { _sync(); })) {
  setObjectName(QStringLiteral("sync-review"));
  auto* title = new DvLabel(QStringLiteral("Sincronización"), DvTextRole::heading, DvColorRole::text);
  title->setObjectName(QStringLiteral("sync-title"));
  _status->setObjectName(QStringLiteral("sync-status"));
  _link->setObjectName(QStringLiteral("sync-ws-status"));
  _noActions->setObjectName(QStringLiteral("sync-no-actions"));
  _actionCards->setObjectName(QStringLiteral("sync-action-cards"));
  _savedHeading->setObjectName(QStringLiteral("sync-saved-heading"));
  _savedHeading->setWeight(QFont::DemiBold);
  _savedCards->setObjectName(QStringLiteral("sync-saved-cards"));
  _logHeading->setObjectName(QStringLiteral("sync-log-heading"));
  _logHeading->setWeight(QFont::DemiBold);
  _error->setObjectName(QStringLiteral("sync-error"));
  auto* logColumn = new QVBoxLayout(_log);
  logColumn->setContentsMargins(0, 0, 0, 0);
  for (int i = 0; i < kLogLines; ++i) {
    auto* line = wrapping(new DvLabel(QString(), DvTextRole::small, DvColorRole::textMuted));
    logColumn->addWidget(line);
    _logLines.push_back(line);
  }

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  for (QWidget* part : std::initializer_list<QWidget*>{title, _status, _link, _noActions, _actionCards,
                                                       _savedHeading, _savedCards, _logHeading, _log, _error})
    column->addWidget(part);
  const auto metrics = [this, column, logColumn] {
    column->setSpacing(DvTokens::ipx(this, kSectionGap));
    logColumn->setSpacing(DvTokens::ipx(this, kLogGap));
  };
  metrics();
  dvFollowEnvironment(this, metrics);
  connect(&_controller, &DravelController::changed, _scheduler, &SyncScheduler::schedule);
  _sync();
}

void SyncReviewPanel::syncNow() { _sync(); }

QWidget* SyncReviewPanel::cardFor(const QString& operationId) {
  for (const bool action : {true, false}) {
    const auto& ops = action ? _actions : _saved;
    const auto found = std::find_if(ops.begin(), ops.end(),
                                    [&](const PendingOperation& op) { return op.id == operationId; });
    if (found == ops.end()) continue;
    DvLazyColumn* cards = action ? _actionCards : _savedCards;
    return cards->ensureBuilt(found->id);
  }
  return nullptr;
}

void SyncReviewPanel::_sync() {
  _actions = _controller.uncertainActions();
  _saved.clear();
  // The queue's own rows, so that only the changes listed here are copied.
  if (_controller.queue) {
    for (const auto& op : *_controller.queue->operationList())
      if (op->kind != PendingKind::action) _saved.push_back(*op);
  }

  _status->setText(syncStatusLine(_controller, !_actions.empty()));
  _link->setText(syncLinkLabel(_controller));

  const auto itemsOf = [](const std::vector<PendingOperation>& ops, bool action) {
    std::vector<DvLazyColumn::Item> items;
    items.reserve(ops.size());
    for (const PendingOperation& op : ops) {
      // The card's kind is its group: an operation that changes kind gets a fresh card.
      const SyncCardKind kind = syncCardKind(op, action);
      items.push_back({op.id, kindKey(kind)});
    }
    return items;
  };
  _noActions->setVisible(_actions.empty());
  _actionCards->setVisible(!_actions.empty());
  _actionCards->setItems(itemsOf(_actions, true));
  _savedHeading->setVisible(!_saved.empty());
  _savedCards->setVisible(!_saved.empty());
  _savedCards->setItems(itemsOf(_saved, false));

  const std::vector<Json> log = _controller.retiredSyncChanges();
  _logHeading->setVisible(!log.empty());
  _log->setVisible(!log.empty());
  for (int i = 0; i < kLogLines; ++i) {
    DvLabel* line = _logLines[i];
    const int at = static_cast<int>(log.size()) - 1 - i;
    line->setVisible(at >= 0);
    if (at < 0) continue;
    const Json& entry = log[at];
    line->setText(retiredChangeLabel(entry));
    line->setObjectName(QStringLiteral("sync-log-") + json::stringIfString(entry, "at").value_or(QString()) +
                        QLatin1Char('-') + json::stringIfString(entry, "resourceId").value_or(QString()));
  }

  const bool failed = _controller.error && !_controller.error->isEmpty();
  _error->setVisible(failed);
  _error->setText(failed ? *_controller.error : QString());
}

QWidget* SyncReviewPanel::buildCard(const PendingOperation& op, bool action) {
  const SyncCardKind kind = syncCardKind(op, action);
  if (kind == SyncCardKind::schedule) {
    auto* card = new SyncScheduleReview(_controller, op);
    card->setObjectName(QStringLiteral("schedule-review-") + op.id);
    // Its decisions change the queue without the controller telling.
    connect(&card->schedule(), &TaskScheduleController::changed, _scheduler, &SyncScheduler::schedule);
    return card;
  }
  if (kind == SyncCardKind::conflict) {
    auto* card = new SyncConflictCard(_controller, op.id);
    card->setObjectName(op.id);
    return card;
  }
  const QString id = op.id;
  auto* card = new SyncCardView([this, id, action](SyncCardAction what) { act(id, action, what); });
  card->setObjectName(QStringLiteral("sync-card-") + op.id);
  card->setModel(syncCardModel(_controller, op, action));
  return card;
}

void SyncReviewPanel::refreshCard(QWidget* card, const PendingOperation& op, bool action) {
  if (auto* view = qobject_cast<SyncCardView*>(card)) {
    view->setModel(syncCardModel(_controller, op, action));
  } else if (auto* schedule = qobject_cast<SyncScheduleReview*>(card)) {
    schedule->setOperation(op);
  }
}

void SyncReviewPanel::act(const QString& operationId, bool action, SyncCardAction what) {
  const auto& ops = action ? _actions : _saved;
  const auto found =
      std::find_if(ops.begin(), ops.end(), [&](const PendingOperation& op) { return op.id == operationId; });
  if (found == ops.end()) return;
  switch (what) {
    case SyncCardAction::refresh:
      startCaught(_controller.refresh(), "sync review refresh");
      break;
    case SyncCardAction::resolve:
      startSettingsSave(_controller.resolveUncertainAction(operationId), "sync review confirmation");
      break;
    case SyncCardAction::reviewWorkflow:
      startSettingsSave(_controller.reviewWorkflowAction(), "sync review workflow check");
      break;
    case SyncCardAction::reviewFocusTime:
      if (_reviewFocusTime) _reviewFocusTime(this, syncFocusGroupId(*found));
      break;
    case SyncCardAction::retry:
      startSettingsSave(_controller.retryDeniedOperation(operationId), "sync review retry");
      break;
    case SyncCardAction::discard:
      startCaught(discardAfterConfirm(this, _controller, operationId), "sync review discard");
      break;
    default:
      break;
  }
}

}  // namespace dravel
