#include "app/presentation/features/task_form/task_recurrence_picker.h"

#include <QDateTime>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "app/presentation/features/task_form/task_card.h"
#include "app/ui/controls/dv_combo_row.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/controls/dv_select.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_text.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {

constexpr int kMaxInterval = 365;
constexpr double kLineText = 13;
constexpr int kResetLineHeight = 48;
const QString kExplanation = QStringLiteral(
    "Cuenta desde que la completes. Se reabre la misma tarea; la siguiente fecha será su fecha límite. No "
    "modifica el contenido ni las checklists del editor.");

QString wordOf(const QString& unit) {
  if (unit == QLatin1String("week")) return QStringLiteral("semanas");
  if (unit == QLatin1String("month")) return QStringLiteral("meses");
  return QStringLiteral("días");
}

std::optional<int> intervalOf(const QString& text) {
  bool number = false;
  const int value = text.toInt(&number);
  if (!number || value < 1 || value > kMaxInterval) return std::nullopt;
  return value;
}

QString intervalText(const std::optional<RecurrenceRule>& rule) {
  return QString::number(rule ? rule->interval : 1);
}

}  // namespace

QString recurrenceDateText(const std::optional<QString>& text) {
  if (!text) return QStringLiteral("Fecha no disponible");
  QDateTime instant = QDateTime::fromString(*text, Qt::ISODateWithMs);
  if (!instant.isValid()) instant = QDateTime::fromString(*text, Qt::ISODate);
  if (!instant.isValid()) return QStringLiteral("Fecha no disponible");
  return instant.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

TaskRecurrencePicker::TaskRecurrencePicker(OnChanged onChanged, QWidget* parent)
    : QWidget(parent), _onChanged(std::move(onChanged)) {
  setObjectName(QStringLiteral("task-recurrence-picker"));
  dvFollowEnvironment(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* top = new QHBoxLayout;
  top->setSpacing(DvTokens::ipx(this, DvTokens::gapXs));
  _unit = new DvSelect;
  _unit->setCompact(true);
  _unit->setFullWidth(true);
  _unit->setPlaceholder(QStringLiteral("Seleccionar"));
  _unit->setItems({
      DvMenuItem{.id = QString(), .label = QStringLiteral("No se repite")},
      DvMenuItem{.id = QStringLiteral("day"), .label = QStringLiteral("Cada X días")},
      DvMenuItem{.id = QStringLiteral("week"), .label = QStringLiteral("Cada X semanas")},
      DvMenuItem{.id = QStringLiteral("month"), .label = QStringLiteral("Cada X meses")},
  });
  _unit->setOnChanged([this](const QString& unit) {
    if (!editable()) return;
    if (unit.isEmpty()) {
      report(std::nullopt);
      return;
    }
    const auto& rule = _state.recurrence;
    report(RecurrenceRule{rule ? rule->interval : 1, unit, rule ? rule->resetSubtasks : false});
  });
  _status = new DvRowStatus;
  _status->setLabel(QStringLiteral("Repetición"));
  _status->setTone(DvTone::warning);
  _status->setArmDelay(DvRowStatus::kArmDelayMs);
  top->addWidget(_unit, 1);
  top->addWidget(_status, 0, Qt::AlignVCenter);
  column->addLayout(top);

  _rule = new QWidget;
  auto* rule = new QVBoxLayout(_rule);
  rule->setContentsMargins(0, DvTokens::ipx(this, DvTokens::gapLg), 0, 0);
  rule->setSpacing(DvTokens::ipx(this, DvTokens::gapSm));
  auto* line = new QHBoxLayout;
  line->setSpacing(DvTokens::ipx(this, DvTokens::gapXs));
  _cada = new DvLabel(QStringLiteral("Cada"), DvTextRole::label, DvColorRole::text);
  _cada->setWeight(400);
  _interval = new DvTextField;
  _interval->setObjectName(QStringLiteral("recurrence-interval"));
  _interval->setInputLimits({.digitsOnly = true});
  _interval->setKeyboardType(Qt::ImhDigitsOnly);
  _interval->setAccessibleName(QStringLiteral("Intervalo de repetición"));
  _interval->setText(QStringLiteral("1"));
  _interval->setOnChanged([this](const QString& text) { intervalEdited(text); });
  _interval->editor()->installEventFilter(this);
  _word = new DvLabel(QString(), DvTextRole::label, DvColorRole::text);
  _word->setWeight(400);
  line->addWidget(_cada);
  line->addWidget(_interval);
  line->addWidget(_word);
  line->addStretch(1);
  rule->addLayout(line);

  auto* reset = new QWidget;
  reset->setMinimumHeight(DvTokens::ipx(this, kResetLineHeight));
  auto* resetRow = new QHBoxLayout(reset);
  resetRow->setContentsMargins(0, DvTokens::ipx(this, DvTokens::gapMd), 0, 0);
  auto* resetText = new DvLabel(QStringLiteral("Reiniciar también las subtareas"), DvTextRole::small);
  _reset = new DvSwitch(false, {});
  _reset->setObjectName(QStringLiteral("recurrence-reset"));
  _reset->setSemanticLabel(QStringLiteral("Reiniciar también las subtareas"));
  resetRow->addWidget(resetText, 1);
  resetRow->addWidget(_reset);
  rule->addWidget(reset);
  auto* explanation = new DvLabel(kExplanation, DvTextRole::small, DvColorRole::textMuted);
  explanation->setMaxLines(0);
  rule->addWidget(explanation);
  _next = new DvLabel(QString(), DvTextRole::small, DvColorRole::accent);
  _next->setObjectName(QStringLiteral("recurrence-next"));
  rule->addWidget(_next);
  column->addWidget(_rule);

  _historyLine = new DvPressable;
  auto* historyRow = new QHBoxLayout(_historyLine);
  const int ten = DvTokens::ipx(this, 10);
  historyRow->setContentsMargins(0, ten, 0, ten);
  _historyTitle = new DvLabel(QString(), DvTextRole::small, DvColorRole::textMuted);
  historyRow->addWidget(_historyTitle);
  _historyLine->setObjectName(QStringLiteral("recurrence-history-toggle"));
  static_cast<DvPressable*>(_historyLine)->setOnTap([this] { toggleHistory(); });
  column->addSpacing(DvTokens::ipx(this, DvTokens::gapMd));
  column->addWidget(_historyLine);
  _historyList = new QWidget;
  auto* list = new QVBoxLayout(_historyList);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(DvTokens::ipx(this, DvTokens::gapMd));
  _historyScroll = new TaskBodyScroll(_historyList, kHistoryMaxHeight);
  _historyScroll->setObjectName(QStringLiteral("recurrence-history"));
  column->addWidget(_historyScroll);
  sync();
}

void TaskRecurrencePicker::setState(TaskRecurrencePickerState state) {
  const auto before = _state.recurrence ? std::optional<int>(_state.recurrence->interval) : std::nullopt;
  const auto after = state.recurrence ? std::optional<int>(state.recurrence->interval) : std::nullopt;
  const bool historyChanged = state.history != _state.history;
  _state = std::move(state);
  // While the user types, the field is never overwritten.
  if (before != after && !_interval->hasFocusInside()) _interval->setText(intervalText(_state.recurrence));
  if (historyChanged) rebuildHistory();
  sync();
}

void TaskRecurrencePicker::sync() {
  const auto& rule = _state.recurrence;
  const QString unit = rule ? rule->unit : QString();
  _unit->setObjectName(QStringLiteral("recurrence-unit-") + (rule ? unit : QStringLiteral("off")));
  _unit->setValue(unit);
  _unit->setEnabledFlag(editable());
  _status->setBusy(_state.loading || _state.saving);
  _status->setBusyLabel(_state.loading ? QStringLiteral("Cargando recurrencia")
                                       : QStringLiteral("Guardando recurrencia"));
  _status->setMessage(_state.error.value_or(QString()));
  _status->setActions(_state.actions);

  _rule->setVisible(rule.has_value());
  _word->setText(wordOf(unit));
  _interval->setEnabled(editable());
  _reset->setValue(rule && rule->resetSubtasks);
  if (editable())
    _reset->setOnChanged([this](bool value) {
      if (!_state.recurrence) return;
      RecurrenceRule next = *_state.recurrence;
      next.resetSubtasks = value;
      report(next);
    });
  else
    _reset->setOnChanged({});
  _next->setVisible(_state.nextAt.has_value());
  _next->setText(QStringLiteral("Próxima apertura: ") + recurrenceDateText(_state.nextAt));

  const bool anyHistory = !_state.history.empty();
  _historyLine->setVisible(anyHistory);
  _historyTitle->setText(QStringLiteral("Últimos ciclos (") + QString::number(_state.history.size()) +
                         QLatin1Char(')'));
  _historyScroll->setVisible(anyHistory && _historyOpen);
  fitInterval();
}

void TaskRecurrencePicker::toggleHistory() {
  _historyOpen = !_historyOpen;
  sync();
}

void TaskRecurrencePicker::rebuildHistory() {
  auto* list = _historyList->layout();
  while (auto* item = list->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  // The last stored cycle first.
  for (auto it = _state.history.rbegin(); it != _state.history.rend(); ++it) {
    const Json& cycle = *it;
    auto* entry = new QWidget;
    auto* lines = new QVBoxLayout(entry);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    const auto line = [&](const QString& text) {
      auto* label = new DvLabel(text, DvTextRole::small, DvColorRole::textMuted);
      label->setMaxLines(0);
      lines->addWidget(label);
    };
    line(QStringLiteral("Reabierta: ") + recurrenceDateText(json::stringIfString(cycle, "reopenedAt")));
    if (const auto completedAt = json::stringIfString(cycle, "completedAt")) {
      QString author = QStringLiteral("Autor no registrado");
      if (const Json* completion = json::find(cycle, "completion"); completion && completion->is_object())
        if (const auto name = json::stringIfString(*completion, "name"); name && !name->isEmpty())
          author = *name;
      line(QStringLiteral("Completada: ") + recurrenceDateText(completedAt) + QStringLiteral(" · ") + author);
    }
    list->addWidget(entry);
  }
}

void TaskRecurrencePicker::fitInterval() {
  const DvTextStyle style = DvText::make(DravelPalette::of(this).text, 400, kLineText);
  const QFontMetricsF metrics(style.fontFor(this));
  const double words = metrics.horizontalAdvance(_cada->text()) + metrics.horizontalAdvance(_word->text());
  const int available = width();
  const double logical = available > 0 ? (available - words) / DvTokens::px(this, 1) - 8 : kMaxIntervalWidth;
  const double clamped = std::clamp(logical, double(kMinIntervalWidth), double(kMaxIntervalWidth));
  _interval->setFixedWidth(DvTokens::ipx(this, clamped));
}

void TaskRecurrencePicker::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitInterval();
}

void TaskRecurrencePicker::intervalEdited(const QString& text) {
  if (!_state.recurrence) return;
  const auto interval = intervalOf(text);
  if (!interval) return;
  RecurrenceRule next = *_state.recurrence;
  next.interval = *interval;
  report(next);
}

void TaskRecurrencePicker::restoreInvalidInterval() {
  if (!intervalOf(_interval->text())) _interval->setText(intervalText(_state.recurrence));
}

void TaskRecurrencePicker::report(std::optional<RecurrenceRule> rule) {
  if (_onChanged) _onChanged(std::move(rule));
}

bool TaskRecurrencePicker::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _interval->editor() && event->type() == QEvent::FocusOut) restoreInvalidInterval();
  return QWidget::eventFilter(watched, event);
}

}  // namespace dravel
