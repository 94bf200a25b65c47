// The panel of the AI-signals button: its header with the counts, and the
// signals grouped by the assistant that left them.
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "app/presentation/features/ai_signals/ai_signals_fab.h"
#include "app/state/signals/task_signals_controller.h"
#include "app/ui/ai/dv_ai_signal.h"
#include "app/ui/ai/dv_ai_signal_views.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/controls/dv_scroll_bar.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_overlay.h"

namespace dravel {

namespace {

constexpr int kThreadHeaderFrom = 4;
constexpr double kRadius = 14;

std::optional<QString> taskLineOf(const TaskSignal& signal, const AiSignalsFab::Sources& sources) {
  const std::optional<QString> title =
      sources.taskTitleById ? sources.taskTitleById(signal.taskId) : std::nullopt;
  std::optional<QString> subtask;
  if (signal.subtaskId) subtask = dvAiSignalSubtaskTitle(signal, sources.subtaskTitleById);
  if (!title) return subtask;
  if (!subtask) return title;
  return *title + QStringLiteral(" › ") + *subtask;
}

class PanelItem final : public DvPressable {
 public:
  PanelItem(const TaskSignal& signal, std::optional<QString> taskLine, std::optional<QString> sourceLabel,
            std::optional<QString> relativeTime, std::function<void()> onTap) {
    setObjectName(QStringLiteral("ai-fab-item-") + signal.id);
    setOnTap(std::move(onTap));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(DvTokens::ipx(this, 10), DvTokens::ipx(this, 8), DvTokens::ipx(this, 10),
                               DvTokens::ipx(this, 8));
    column->setSpacing(DvTokens::ipx(this, 4));
    auto* first = new QHBoxLayout;
    first->setSpacing(DvTokens::ipx(this, 8));
    DvAiSignalPillOptions options;
    options.signal = signal;
    auto* pill = new DvAiSignalPill(std::move(options));
    pill->setAttribute(Qt::WA_TransparentForMouseEvents);
    pill->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    first->addWidget(pill);
    auto* line = new DvLabel(taskLine.value_or(QString()), DvTextRole::label);
    line->setMaxLines(1);
    line->setObjectName(QStringLiteral("ai-fab-item-task"));
    first->addWidget(line, 1);
    column->addLayout(first);
    QStringList spoken{dravel::label(signal.kind)};
    if (taskLine) spoken << *taskLine;
    const QString message = signal.message.trimmed();
    if (!message.isEmpty()) {
      auto* text = new DvLabel(message, DvTextRole::body);
      text->setMaxLines(0);
      text->setObjectName(QStringLiteral("ai-fab-item-message"));
      column->addWidget(text);
      spoken << message;
    }
    QStringList meta;
    if (sourceLabel) meta << *sourceLabel;
    if (relativeTime) meta << *relativeTime;
    if (!meta.isEmpty()) {
      auto* metaLine =
          new DvLabel(meta.join(QStringLiteral(" · ")), DvTextRole::small, DvColorRole::textFaint);
      metaLine->setMaxLines(1);
      metaLine->setObjectName(QStringLiteral("ai-fab-item-meta"));
      column->addWidget(metaLine);
      spoken << meta.join(QStringLiteral(" · "));
    }
    setSemanticLabel(spoken.join(QStringLiteral(". ")));
    dvAiRowFace(this, 10);
  }
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override {
    return dvLayoutHeightForWidth(layout(), width);
  }
};

}  // namespace

AiSignalsPanel::AiSignalsPanel(TaskSignalsController& controller, AiSignalsFab::Sources sources, Clock& now,
                               bool sheet, DvRoute* route, QWidget* parent)
    : QWidget(parent),
      _controller(&controller),
      _sources(std::move(sources)),
      _now(now),
      _sheet(sheet),
      _route(route) {
  setObjectName(QStringLiteral("ai-fab-panel"));
  auto* column = new QVBoxLayout(this);
  const int pad = DvTokens::ipx(this, 14);
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(DvTokens::ipx(this, 10));
  auto* header = new QHBoxLayout;
  header->setSpacing(DvTokens::ipx(this, 8));
  auto* glyph = new DravelIcon(QStringLiteral("sparkles"), 16);
  dvAiFollowPalette(glyph, [glyph](const DravelPalette& palette) { glyph->setColor(palette.accent); });
  header->addWidget(glyph);
  header->addWidget(new DvLabel(QStringLiteral("Avisos de IA"), DvTextRole::title), 1);
  _chips = new AiSignalsGroupChips(QStringLiteral("ai-fab-panel-"));
  _chips->setObjectName(QStringLiteral("ai-fab-panel-counts"));
  header->addWidget(_chips);
  QPointer<DvRoute> closing(route);
  auto* close = new DvIconButton(
      DvIconRef("x"),
      [closing] {
        if (closing) closing->dismiss();
      },
      QStringLiteral("Cerrar"));
  close->setObjectName(QStringLiteral("ai-fab-panel-close"));
  header->addWidget(close);
  column->addLayout(header);
  _list = new QWidget;
  auto* list = new QVBoxLayout(_list);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(DvTokens::ipx(this, 2));
  list->addStretch();
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBar(new DvScrollBar(Qt::Vertical));
  scroll->setWidget(_list);
  scroll->viewport()->setAutoFillBackground(false);
  _list->setAutoFillBackground(false);
  column->addWidget(scroll, 1);
  connect(&controller, &TaskSignalsController::changed, this, [this] { rebuild(); });
  rebuild();
}

void AiSignalsPanel::rebuild() {
  if (!_controller) return;
  const std::vector<TaskSignal> visible = aiSignalsVisible(*_controller, _sources.taskTitleById);
  if (visible.empty() && !_closing) {
    _closing = true;
    QPointer<DvRoute> route(_route);
    QTimer::singleShot(0, this, [route] {
      if (route && !route->closed()) route->dismiss();
    });
  }
  _chips->setGroups(splitSignals(visible), true);
  const std::int64_t now = _now.nowMs();
  auto* list = static_cast<QVBoxLayout*>(_list->layout());
  dvEmptyLayout(list, 1);
  int at = 0;
  bool first = true;
  for (const auto& [label, items] : aiSignalsByThread(visible)) {
    if (!first) list->insertWidget(at++, dvAiDivider());
    first = false;
    const bool headed = items.size() >= kThreadHeaderFrom;
    if (headed) {
      auto* head = new QWidget;
      head->setObjectName(QStringLiteral("ai-fab-group-") + label);
      auto* row = new QHBoxLayout(head);
      row->setContentsMargins(DvTokens::ipx(this, 10), DvTokens::ipx(this, 6), DvTokens::ipx(this, 10), 0);
      auto* notes = new DravelIcon(QStringLiteral("message-square"), 14);
      dvAiFollowPalette(notes, [notes](const DravelPalette& palette) { notes->setColor(palette.textMuted); });
      row->addWidget(notes);
      auto* name = new DvLabel(label, DvTextRole::label, DvColorRole::textMuted);
      name->setMaxLines(1);
      row->addWidget(name, 1);
      auto* count = new DvLabel(QString::number(items.size()), DvTextRole::caption, DvColorRole::textMuted);
      count->setObjectName(QStringLiteral("ai-fab-group-count"));
      row->addWidget(count);
      list->insertWidget(at++, head);
    }
    for (const TaskSignal& signal : items) {
      QPointer<AiSignalsPanel> self(this);
      auto* item = new PanelItem(
          signal, taskLineOf(signal, _sources), headed ? std::nullopt : std::optional<QString>(label),
          aiSignalRelativeTime(signal, now), [self, signal] {
            if (!self || !self->_controller) return;
            std::optional<QString> subtitle;
            if (signal.subtaskId) subtitle = dvAiSignalSubtaskTitle(signal, self->_sources.subtaskTitleById);
            const std::optional<QString> title =
                self->_sources.taskTitleById ? self->_sources.taskTitleById(signal.taskId) : std::nullopt;
            auto open = self->_sources.openTask;
            const QString taskId = signal.taskId;
            showDvAiSignalDetail(self, signal, *self->_controller, subtitle, title, [open, taskId] {
              if (open) open(taskId);
            });
          });
      list->insertWidget(at++, item);
    }
  }
  // A sheet's layout asks this panel's own layout, which holds a scroll area:
  // the panel keeps its height itself there.
  if (_sheet) {
    QWidget* top = window();
    setFixedHeight(heightForWidth(top && top != this ? top->width() : DvTokens::ipx(this, kWidth)));
  }
  updateGeometry();
  if (_route)
    QTimer::singleShot(0, _route, [route = _route] {
      if (route) route->relayout();
    });
}

int AiSignalsPanel::heightForWidth(int width) const {
  const int inner = dvLayoutHeightForWidth(_list->layout(), width - DvTokens::ipx(this, 28));
  QWidget* window = this->window();
  const int screen = window ? window->height() : 800;
  const int most = std::max(DvTokens::ipx(this, 200),
                            static_cast<int>((screen - DvTokens::ipx(this, 12)) * (_sheet ? 0.85 : 1.0)));
  return std::min(most, inner + DvTokens::ipx(this, 28 + 10 + 32));
}

QSize AiSignalsPanel::sizeHint() const {
  const int width = DvTokens::ipx(this, kWidth);
  return {width, heightForWidth(width)};
}

void AiSignalsPanel::paintEvent(QPaintEvent*) {
  if (_sheet) return;  // the sheet paints its own surface
  const DravelPalette& palette = DravelPalette::of(this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const double radius = DvTokens::px(this, kRadius);
  painter.setPen(QPen(palette.border, 1));
  painter.setBrush(palette.surface);
  painter.drawRoundedRect(box, radius, radius);
}

}  // namespace dravel
