// The body of one signal, the detail and task-signals dialogs, the signals
// section and the opening of a signal's source.
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "app/platform/diagnostics.h"
#include "app/state/signals/task_signals_controller.h"
#include "app/ui/ai/dv_ai_signal.h"
#include "app/ui/ai/dv_ai_signal_views.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_flow_layout.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_dialog.h"
#include "app/ui/overlays/dv_link.h"
#include "app/ui/overlays/dv_overlay.h"

namespace dravel {

namespace {

const auto kAiGlyph = QStringLiteral("sparkles");
const auto kSubtaskGlyph = QStringLiteral("list-checks");
const auto kOpenGlyph = QStringLiteral("external-link");
const auto kDetailTitle = QStringLiteral("Aviso de IA");
const auto kSignalsTitle = QStringLiteral("Avisos de IA");
const auto kCopied = QStringLiteral("Enlace copiado");
const QColor kWarningAmber(0xC9, 0x8A, 0x1B);
constexpr int kDetailWidth = 420;
constexpr double kGlyph = 14;
constexpr double kRowIndent = 22;
constexpr double kRowRadius = 8;

QString keyOf(const TaskSignal& signal) { return signal.subtaskId.value_or(QStringLiteral("task")); }

DvAiSignalPill* plainPill(const TaskSignal& signal) {
  DvAiSignalPillOptions options;
  options.signal = signal;
  auto* pill = new DvAiSignalPill(std::move(options));
  pill->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  return pill;
}

using PaletteColor = std::function<QColor(const DravelPalette&)>;

QWidget* glyphRow(const QString& glyph, PaletteColor color, QWidget* text) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  auto* icon = new DravelIcon(glyph, kGlyph);
  dvAiFollowPalette(icon, [icon, color](const DravelPalette& palette) { icon->setColor(color(palette)); });
  layout->addWidget(icon, 0, Qt::AlignTop);
  layout->addWidget(text, 1);
  return row;
}

// A layout's height at `width`, for cards that wrap.
int layoutHeight(const QWidget* widget, int width) { return dvLayoutHeightForWidth(widget->layout(), width); }

}  // namespace

void dvAiFollowPalette(QWidget* widget, std::function<void(const DravelPalette&)> apply) {
  dvFollowEnvironment(widget, [widget, apply = std::move(apply)] { apply(DravelPalette::of(widget)); });
}

namespace {

class Divider final : public QWidget {
 public:
  Divider() {
    setObjectName(QStringLiteral("ai-signal-divider"));
    setFixedHeight(1);
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), DravelPalette::of(this).border); }
};

}  // namespace

QWidget* dvAiDivider() { return new Divider; }

void dvAiRowFace(DvPressable* row, double radius) {
  QPointer<DvPressable> self(row);
  row->setFacePainter([self, radius](QPainter& painter, const QRect& box, const DvPressState& state) {
    if (!self) return;
    const double r = DvTokens::px(self, radius);
    if (state.hovered) {
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(Qt::NoPen);
      painter.setBrush(DravelPalette::of(self).surfaceHover);
      painter.drawRoundedRect(QRectF(box), r, r);
    }
    dvPaintFocusRing(painter, self, QRectF(box), r, state.focused);
  });
}

void dvEmptyLayout(QLayout* layout, int keep) {
  while (layout->count() > keep) {
    QLayoutItem* item = layout->takeAt(0);
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->setParent(nullptr);
      widget->deleteLater();
    } else if (QLayout* inner = item->layout()) {
      dvEmptyLayout(inner);
    }
    delete item;
  }
}

QCoro::Task<> dvAiOpenSource(QWidget* context, QString url) {
  co_await dvOpenOrCopyLink(context, std::move(url), kCopied);
}

// ---- one signal's body

DvAiSignalBody::DvAiSignalBody(TaskSignalsController& controller, const TaskSignal& signal,
                               std::optional<QString> subtitle, bool showPill, QWidget* parent)
    : QWidget(parent) {
  const PaletteColor muted = [](const DravelPalette& palette) { return palette.textMuted; };
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(DvTokens::ipx(this, 8));
  if (showPill) column->addWidget(plainPill(signal), 0, Qt::AlignLeft);
  if (subtitle) {
    auto* label = new DvLabel(*subtitle, DvTextRole::label);
    label->setMaxLines(2);
    label->setObjectName(QStringLiteral("ai-signal-subtitle"));
    column->addWidget(glyphRow(kSubtaskGlyph, muted, label));
  }
  const QString message = signal.message.trimmed();
  if (!message.isEmpty()) {
    auto* text = new QLabel(message);
    text->setObjectName(QStringLiteral("ai-signal-message"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    dvAiFollowPalette(text, [text](const DravelPalette& palette) {
      text->setFont(DvText::body(palette.text).fontFor(text));
      QPalette colours = text->palette();
      colours.setColor(QPalette::WindowText, palette.text);
      colours.setColor(QPalette::Highlight, palette.accentSoft());
      colours.setColor(QPalette::HighlightedText, palette.text);
      text->setPalette(colours);
    });
    column->addWidget(text);
  }
  const QString source = signal.sourceLabel.trimmed();
  if (!source.isEmpty()) {
    auto* label = new DvLabel(source, DvTextRole::small, DvColorRole::textMuted);
    label->setMaxLines(2);
    label->setObjectName(QStringLiteral("ai-signal-source"));
    column->addWidget(glyphRow(kAiGlyph, muted, label));
  }
  if (const auto error = controller.dismissError(signal.taskId, signal.subtaskId)) {
    auto* label = new DvLabel(*error, DvTextRole::small, DvColorRole::textMuted);
    label->setObjectName(QStringLiteral("ai-signal-error"));
    column->addWidget(glyphRow(
        DvSignalIcons::warning().name, [](const DravelPalette&) { return kWarningAmber; }, label));
  }
}

int DvAiSignalBody::heightForWidth(int width) const { return layoutHeight(this, width); }

// ---- the detail

DvAiSignalDetail::DvAiSignalDetail(TaskSignalsController& controller, const TaskSignal& signal,
                                   std::optional<QString> title, std::optional<QString> subtitle,
                                   std::function<void()> onDismissed, std::function<void()> openTask,
                                   DvRoute* route, QWidget* parent)
    : QWidget(parent) {
  QPointer<DvRoute> closing(route);
  QPointer<TaskSignalsController> guard(&controller);
  std::vector<QWidget*> actions;
  auto* dismiss = new DvButton(
      QStringLiteral("Descartar"),
      [closing, guard, signal, onDismissed] {
        if (closing) closing->dismiss();
        if (guard) dvAiSignalDismissThen(*guard, signal, onDismissed);
      },
      DvButtonVariant::ghost);
  dismiss->setObjectName(QStringLiteral("ai-signal-dismiss"));
  actions.push_back(dismiss);
  if (signal.sourceUrl) {
    auto* open = new DvButton(
        QStringLiteral("Abrir"),
        [this, url = *signal.sourceUrl] {
          startCaught(dvAiOpenSource(this, url), "open an AI signal's source");
        },
        DvButtonVariant::secondary);
    open->setObjectName(QStringLiteral("ai-signal-open"));
    actions.push_back(open);
  }
  if (openTask) {
    auto* go = new DvButton(
        QStringLiteral("Ir a la tarea"),
        [closing, openTask] {
          if (closing) closing->dismiss();
          openTask();
        },
        DvButtonVariant::secondary);
    go->setObjectName(QStringLiteral("ai-signal-go-task"));
    actions.push_back(go);
  }
  auto* close = new DvButton(QStringLiteral("Cerrar"), [closing] {
    if (closing) closing->dismiss();
  });
  close->setObjectName(QStringLiteral("ai-signal-close"));
  actions.push_back(close);
  const std::optional<QString> shownSubtitle = signal.subtaskId ? subtitle : std::nullopt;
  auto* dialog =
      new DvDialog(title.value_or(kDetailTitle), new DvAiSignalBody(controller, signal, shownSubtitle, true),
                   std::move(actions));
  dialog->setIcon(DvIconRef(kAiGlyph));
  dialog->setTone(DvTone::violet);
  dialog->setDialogWidth(kDetailWidth);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(dialog);
  setObjectName(QStringLiteral("ai-signal-detail"));
}

int DvAiSignalDetail::heightForWidth(int width) const { return layoutHeight(this, width); }

QSize DvAiSignalDetail::sizeHint() const { return layout()->sizeHint(); }

DvRoute* showDvAiSignalDetail(QWidget* context, const TaskSignal& signal, TaskSignalsController& controller,
                              std::optional<QString> subtitle, std::optional<QString> title,
                              std::function<void()> onOpenTask) {
  auto failed = dvDismissFailedToast(context);
  return DvRoute::push(
      context,
      [&](DvRoute* route) -> QWidget* {
        return new DvAiSignalDetail(controller, signal, title, subtitle, failed, onOpenTask, route);
      },
      DvRouteOptions{});
}

// ---- the task's signals

DvAiTaskSignalsDialog::DvAiTaskSignalsDialog(TaskSignalsController& controller, QString taskId,
                                             std::set<TaskSignalKind> kinds, std::optional<QString> title,
                                             std::function<QString(const TaskSignal&)> subtitleOf,
                                             std::function<void()> onDismissFailed, DvRoute* route,
                                             QWidget* parent)
    : QWidget(parent),
      _controller(&controller),
      _taskId(std::move(taskId)),
      _kinds(std::move(kinds)),
      _subtitleOf(std::move(subtitleOf)),
      _onDismissFailed(std::move(onDismissFailed)),
      _route(route) {
  setObjectName(QStringLiteral("ai-task-signals"));
  _entries = new QWidget;
  auto* entries = new QVBoxLayout(_entries);
  entries->setContentsMargins(0, 0, 0, 0);
  entries->setSpacing(DvTokens::ipx(this, 12));
  QPointer<DvRoute> closing(route);
  auto* close = new DvButton(QStringLiteral("Cerrar"), [closing] {
    if (closing) closing->dismiss();
  });
  close->setObjectName(QStringLiteral("ai-signals-close"));
  auto* dialog = new DvDialog(title.value_or(kSignalsTitle), _entries, {close});
  dialog->setIcon(DvIconRef(kAiGlyph));
  dialog->setTone(DvTone::violet);
  dialog->setDialogWidth(kWidth);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(dialog);
  connect(&controller, &TaskSignalsController::changed, this, [this] { rebuild(); });
  rebuild();
}

void DvAiTaskSignalsDialog::rebuild() {
  QLayout* entries = _entries->layout();
  dvEmptyLayout(entries);
  std::vector<TaskSignal> shown;
  if (_controller) {
    for (const TaskSignal& signal : _controller->signalsForTask(_taskId)) {
      if (_kinds.count(signal.kind)) shown.push_back(signal);
    }
  }
  if (shown.empty()) {
    if (!_closing) {
      _closing = true;
      QPointer<DvRoute> route(_route);
      // After the frame, so the last dismissal is painted first.
      QTimer::singleShot(0, this, [route] {
        if (route && !route->closed()) route->dismiss();
      });
    }
    return;
  }
  bool first = true;
  for (const TaskSignal& signal : shown) {
    if (!first) entries->addWidget(dvAiDivider());
    first = false;
    const QString key = keyOf(signal);
    auto* entry = new QWidget;
    entry->setObjectName(QStringLiteral("ai-signal-entry-") + key);
    auto* column = new QVBoxLayout(entry);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DvTokens::ipx(this, 8));
    auto* head = new QHBoxLayout;
    head->setSpacing(DvTokens::ipx(this, 8));
    head->addWidget(plainPill(signal), 0);
    head->addWidget(new DvLabel(signal.subtaskId ? QStringLiteral("Subtarea") : QStringLiteral("Tarea"),
                                DvTextRole::small, DvColorRole::textFaint),
                    1);
    column->addLayout(head);
    std::optional<QString> subtitle;
    if (signal.subtaskId && _subtitleOf) subtitle = _subtitleOf(signal);
    column->addWidget(new DvAiSignalBody(*_controller, signal, subtitle, false));
    auto* buttons = new QWidget;
    auto* flow = new DvFlowLayout(buttons, DvTokens::ipx(this, 8));
    if (signal.sourceUrl) {
      auto* open = new DvButton(
          QStringLiteral("Abrir"),
          [this, url = *signal.sourceUrl] {
            startCaught(dvAiOpenSource(this, url), "open an AI signal's source");
          },
          DvButtonVariant::secondary, DvButtonSize::sm);
      open->setIcon(DvIconRef(kOpenGlyph));
      open->setObjectName(QStringLiteral("ai-signal-open-") + key);
      flow->addWidget(open);
    }
    QPointer<TaskSignalsController> guard(_controller);
    auto* dismiss = new DvButton(
        QStringLiteral("Descartar"),
        [guard, signal, failed = _onDismissFailed] {
          if (guard) dvAiSignalDismissThen(*guard, signal, failed);
        },
        DvButtonVariant::ghost, DvButtonSize::sm);
    dismiss->setObjectName(QStringLiteral("ai-signal-dismiss-") + key);
    flow->addWidget(dismiss);
    column->addWidget(buttons);
    entries->addWidget(entry);
  }
  updateGeometry();
  if (_route)
    QTimer::singleShot(0, _route, [route = _route] {
      if (route) route->relayout();
    });
}

int DvAiTaskSignalsDialog::heightForWidth(int width) const { return layoutHeight(this, width); }

QSize DvAiTaskSignalsDialog::sizeHint() const { return layout()->sizeHint(); }

DvRoute* showDvAiTaskSignals(QWidget* context, std::set<TaskSignalKind> kinds,
                             TaskSignalsController& controller,
                             std::function<QString(const TaskSignal&)> subtitleOf, QString taskId,
                             std::optional<QString> title) {
  auto failed = dvDismissFailedToast(context);
  return DvRoute::push(
      context,
      [&](DvRoute* route) -> QWidget* {
        return new DvAiTaskSignalsDialog(controller, taskId, kinds, title, subtitleOf, failed, route);
      },
      DvRouteOptions{});
}

// ---- the section

namespace {

// The section's header: glyph, title, count and chevron.
class SectionHeader final : public DvPressable {
 public:
  SectionHeader(int count, bool open) {
    setObjectName(QStringLiteral("ai-signals-header"));
    setSemanticLabel(QStringLiteral("Avisos de IA, %1").arg(count));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(DvTokens::ipx(this, 6), DvTokens::ipx(this, 6), DvTokens::ipx(this, 6),
                            DvTokens::ipx(this, 6));
    row->setSpacing(DvTokens::ipx(this, 8));
    auto* glyph = new DravelIcon(kAiGlyph, kGlyph);
    dvAiFollowPalette(glyph, [glyph](const DravelPalette& palette) { glyph->setColor(palette.accent); });
    row->addWidget(glyph);
    auto* title = new DvLabel(kSignalsTitle, DvTextRole::label);
    title->setMaxLines(1);
    row->addWidget(title, 1);
    auto* badge = new DvLabel(QString::number(count), DvTextRole::caption, DvColorRole::textMuted);
    badge->setObjectName(QStringLiteral("ai-signals-count"));
    row->addWidget(badge);
    _badge = badge;
    auto* chevron =
        new DravelIcon(open ? QStringLiteral("chevron-up") : QStringLiteral("chevron-down"), kGlyph);
    dvAiFollowPalette(chevron,
                      [chevron](const DravelPalette& palette) { chevron->setColor(palette.textMuted); });
    row->addWidget(chevron);
    dvAiRowFace(this, kRowRadius);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    DvPressable::paintEvent(event);
    if (!_badge) return;
    // The badge's rounded fill behind its number.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF fill =
        QRectF(_badge->geometry()).adjusted(-DvTokens::px(this, 6), -1, DvTokens::px(this, 6), 1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(DravelPalette::of(this).surfaceAlt);
    painter.drawRoundedRect(fill, fill.height() / 2, fill.height() / 2);
  }

 private:
  QPointer<QWidget> _badge;
};

// One signal of the section: icon, title and the kind's short label.
class SectionRow final : public DvPressable {
 public:
  SectionRow(const TaskSignal& signal, const QString& title, std::function<void()> onTap) {
    const DvSignalStyle style = DvSignalStyle::of(DravelPalette::of(this), signal.kind);
    setSemanticLabel(title + QStringLiteral(". ") + dravel::label(signal.kind));
    setOnTap(std::move(onTap));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(DvTokens::ipx(this, kRowIndent), DvTokens::ipx(this, 5), DvTokens::ipx(this, 6),
                            DvTokens::ipx(this, 5));
    row->setSpacing(DvTokens::ipx(this, 8));
    auto* icon = new DvAiSignalIcon(style, kGlyph);
    row->addWidget(icon);
    auto* name = new DvLabel(title, DvTextRole::small);
    name->setMaxLines(1);
    name->setObjectName(QStringLiteral("ai-signal-row-title"));
    row->addWidget(name, 1);
    auto* kind = new DvLabel(style.shortLabel, DvTextRole::caption);
    kind->setColor(style.color);
    kind->setMaxLines(1);
    if (style.emphasis) kind->setWeight(600);
    row->addWidget(kind);
    dvAiFollowPalette(this, [icon, kind, signalKind = signal.kind](const DravelPalette& palette) {
      const DvSignalStyle now = DvSignalStyle::of(palette, signalKind);
      icon->setStyle(now);
      kind->setColor(now.color);
    });
    dvAiRowFace(this, kRowRadius);
  }
};

}  // namespace

DvAiSignalsSection::DvAiSignalsSection(TaskSignalsController& controller, DvTaskTitleLookup taskTitleById,
                                       DvSubtaskTitleLookup subtaskTitleById,
                                       std::function<void(const QString&)> openTask, bool, QWidget* parent)
    : QWidget(parent),
      _controller(&controller),
      _taskTitleById(std::move(taskTitleById)),
      _subtaskTitleById(std::move(subtaskTitleById)),
      _openTask(std::move(openTask)) {
  setObjectName(QStringLiteral("ai-signals-section"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(DvTokens::ipx(this, 2));
  connect(&controller, &TaskSignalsController::changed, this, [this] { rebuild(); });
  rebuild();
}

void DvAiSignalsSection::setOpen(bool open) {
  if (_open == open) return;
  _open = open;
  rebuild();
}

void DvAiSignalsSection::rebuild() {
  QLayout* column = layout();
  dvEmptyLayout(column);
  struct Entry {
    TaskSignal signal;
    QString title;
  };
  std::vector<Entry> entries;
  if (_controller) {
    for (const TaskSignal& signal : _controller->signalList()) {
      const std::optional<QString> task = _taskTitleById ? _taskTitleById(signal.taskId) : std::nullopt;
      if (!task) continue;
      QString title = *task;
      if (signal.subtaskId)
        title += QStringLiteral(" › ") + dvAiSignalSubtaskTitle(signal, _subtaskTitleById);
      entries.push_back({signal, title});
    }
  }
  _count = static_cast<int>(entries.size());
  if (entries.empty()) {
    updateGeometry();
    return;
  }
  auto* header = new SectionHeader(_count, _open);
  header->setOnTap([this] {
    // Rebuilding deletes the header; after its own tap has returned.
    QTimer::singleShot(0, this, [this] { setOpen(!_open); });
  });
  column->addWidget(header);
  if (_open) {
    for (const Entry& entry : entries) {
      const QString taskId = entry.signal.taskId;
      auto* row = new SectionRow(entry.signal, entry.title, [this, taskId] {
        if (_openTask) _openTask(taskId);
      });
      row->setObjectName(
          QStringLiteral("ai-signal-row-") + taskId +
          (entry.signal.subtaskId ? QStringLiteral("-") + *entry.signal.subtaskId : QString()));
      column->addWidget(row);
    }
  }
  updateGeometry();
}

QSize DvAiSignalsSection::sizeHint() const { return _count == 0 ? QSize(0, 0) : layout()->sizeHint(); }

QSize DvAiSignalsSection::minimumSizeHint() const {
  return _count == 0 ? QSize(0, 0) : layout()->minimumSize();
}

}  // namespace dravel
