#include "app/presentation/features/workflow/workflow_view.h"

#include <QDateTime>
#include <QGraphicsEffect>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTimer>
#include <QHBoxLayout>
#include <algorithm>
#include <unordered_map>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/platform/diagnostics.h"
#include "app/presentation/common_views.h"
#include "app/presentation/features/workflow/workflow_rows.h"
#include "app/presentation/features/workflow/workflow_toolbar.h"
#include "app/presentation/features/workflow/zen_anchored_row.h"
#include "app/presentation/features/workflow/zen_subtasks.h"
#include "app/presentation/features/workflow/zen_subtasks_rules.h"
#include "app/ui/ai/dv_ai_signal.h"
#include "app/ui/ai/dv_ai_signal_views.h"
#include "app/ui/ai/dv_ai_text.h"
#include "app/ui/controls/dv_flow_layout.h"
#include "app/presentation/entity_open.h"
#include "app/presentation/features/workflow/workflow_drag.h"
#include "app/presentation/features/workflow/workflow_section_chevron.h"
#include "app/presentation/workspace/zen_chrome.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_lazy_column.h"
#include "app/ui/controls/dv_reveal.h"
#include "app/ui/controls/dv_scroll_bar.h"
#include "app/ui/controls/dv_surface.h"
#include "app/ui/controls/dv_zoom_dock.h"
#include "app/ui/drag/dv_drag_manager.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_dialog.h"
#include "app/ui/overlays/dv_overlay.h"
#include "app/ui/overlays/dv_toast.h"

namespace dravel {

namespace {

constexpr char kEmptyText[] = "No hay elementos en tu flujo de trabajo.";
constexpr QRgb kNoticeColor = 0xFFC98A1B;
constexpr int kHeaderNarrow = 44;
constexpr int kHeaderWide = 32;
constexpr int kBodyGap = 8;
constexpr int kInfoWidth = 420;
constexpr int kSelectionGap = 16;

QString sectionValue(WorkflowSection section) { return workflowSectionName(section); }

// Takes presses so they do not reach the header around it; lit while a dragged entry hovers it.
class TapSink final : public QWidget {
 public:
  using QWidget::QWidget;
  void setDragOver(bool over) {
    _dragOver = over;
    update();
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
  void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const DravelPalette& palette = DravelPalette::of(this);
    painter.setPen(QPen(_dragOver ? palette.accent : palette.border, 1));
    painter.setBrush(_dragOver ? palette.accentSoft() : palette.surface);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
  }

 private:
  bool _dragOver = false;
};

// The numbered timeline left of a wide card.
class Timeline final : public QWidget {
 public:
  Timeline(int index, WorkflowTimeline line) : _index(index), _line(line) { setFixedWidth(24); }
  [[nodiscard]] const WorkflowTimeline& line() const { return _line; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const DravelPalette& palette = DravelPalette::of(this);
    if (_line.line) {
      const double bottom = _line.lineLength ? _line.lineTop + *_line.lineLength : height();
      painter.fillRect(QRectF(11.5, _line.lineTop, 1, bottom - _line.lineTop), palette.border);
    }
    painter.setPen(QPen(palette.border, 1));
    painter.setBrush(palette.surface);
    painter.drawEllipse(QRectF(2.5, 12.5, 19, 19));
    painter.setPen(palette.textMuted);
    painter.setFont(DvText::caption(palette.textMuted, 500).fontFor(this));
    painter.drawText(QRectF(2, 12, 20, 20), Qt::AlignCenter, QString::number(_index + 1));
  }

 private:
  int _index;
  WorkflowTimeline _line;
};

// The card's face: the surface or, selected, the soft accent in an accent outline.
class CardSurface final : public DvPressable {
 public:
  explicit CardSurface(bool selected) : _selected(selected) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const DravelPalette& palette = DravelPalette::of(this);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -2);
    const bool dark = palette.bg.lightnessF() < 0.5;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, dark ? 60 : 14));
    painter.drawRoundedRect(box.translated(0, 1.5), 12, 12);
    painter.setPen(QPen(_selected ? palette.accent : palette.border, 1));
    QColor fill = _selected ? palette.accentSoft() : palette.surface;
    if (!_selected && state().hovered) fill = dvMix(palette.surface, palette.surfaceHover, 0.5);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 12, 12);
  }

 private:
  bool _selected;
};

// While the page scrolls, a card paints from the picture it had when the
// scrolling began, so a step moves pictures instead of painting every label
// again; once the page rests, cards paint themselves (and animate) again.
class RepaintBoundary final : public QGraphicsEffect {
 public:
  RepaintBoundary(std::shared_ptr<const bool> scrolling, QObject* parent)
      : QGraphicsEffect(parent), _scrolling(std::move(scrolling)) {}
  void drop() { _picture = QPixmap(); }

 protected:
  void draw(QPainter* painter) override {
    if (!*_scrolling) {
      _picture = QPixmap();
      drawSource(painter);
      return;
    }
    if (_picture.isNull()) _picture = sourcePixmap(Qt::LogicalCoordinates, &_offset, QGraphicsEffect::NoPad);
    painter->drawPixmap(_offset, _picture);
  }
  void sourceChanged(ChangeFlags) override { _picture = QPixmap(); }

 private:
  std::shared_ptr<const bool> _scrolling;
  QPixmap _picture;
  QPoint _offset;
};

}  // namespace

QDate workflowToday() {
  constexpr qint64 kAskEveryMs = 60'000;
  static qint64 asked = 0;
  static QDate day;
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  if (!day.isValid() || now - asked >= kAskEveryMs || now < asked) {
    day = QDate::currentDate();
    asked = now;
  }
  return day;
}

// One section: its block, header, count, hint and the lazy column of its cards.
struct WorkflowView::Section {
  QWidget* block = nullptr;
  WorkflowSectionHeader* header = nullptr;
  WorkflowSectionChevron* chevron = nullptr;
  DvLabel* count = nullptr;
  DvLabel* hint = nullptr;
  QWidget* pillSlot = nullptr;
  QWidget* pill = nullptr;
  DvLazyColumn* table = nullptr;
  // The table 8 below the header, folding with the section.
  QWidget* body = nullptr;
  DvReveal* fold = nullptr;
  std::vector<const WorkflowItem*>* entries = nullptr;
  // What the header's texts were set from; none before the first sync.
  struct Header {
    int count = 0;
    int total = 0;
    bool collapsed = false;
    bool emptyWatchPill = false;
    double width = 0;
    bool operator==(const Header&) const = default;
  };
  std::optional<Header> shown;
};

WorkflowView::WorkflowView(WorkflowViewHost& host, QWidget* parent)
    : QWidget(parent),
      _host(host),
      _controller(host.controller()),
      _operations(std::make_unique<WorkflowOperations>(host, this)) {
  setObjectName(QStringLiteral("workspace-page-1"));
  setFocusPolicy(Qt::StrongFocus);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  _scroll = dvPageScrollArea(this, QStringLiteral("workflow-scroll"));
  outer->addWidget(_scroll);
  _rest.setSingleShot(true);
  _rest.setInterval(kRestMs);
  // The boundaries work only while the page scrolls: at rest a card paints
  // itself, so the effects inside it (a subtask list growing) paint too.
  const auto boundaries = [this](bool on) {
    for (QWidget* holder : _scroll->widget()->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^wf-"))))
      if (auto* boundary = dynamic_cast<RepaintBoundary*>(holder->graphicsEffect())) {
        if (!on) boundary->drop();
        boundary->setEnabled(on);
      }
  };
  connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, boundaries] {
    if (!*_scrolling) {
      *_scrolling = true;
      boundaries(true);
    }
    _rest.start();
  });
  connect(&_rest, &QTimer::timeout, this, [this, boundaries] {
    *_scrolling = false;
    boundaries(false);
    _scroll->viewport()->update();
  });

  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  _topSpace = new QWidget;
  _topSpace->setFixedHeight(0);
  layout->addWidget(_topSpace);

  auto* headerColumn = new QWidget;
  auto* headerLayout = new QVBoxLayout(headerColumn);
  headerLayout->setContentsMargins(0, 0, 0, 12);
  headerLayout->setSpacing(6);
  _header = new DvPageHeader(QStringLiteral("Flujo de Trabajo"));
  _header->setObjectName(QStringLiteral("workflow-page-header"));
  _header->setEyebrow(QStringLiteral("Orden de trabajo"));
  _header->setIcon(DvIconRef("workflow"));
  _clear = new DvButton(
      QStringLiteral("Limpiar flujo"),
      [self = QPointer<WorkflowView>(this)] {
        if (self) startCaught(self->_operations->confirmClearWorkflow(), "clear the workflow");
      },
      DvButtonVariant::secondary, DvButtonSize::sm);
  _clear->setIcon(DvIconRef("trash-2"));
  _clear->setObjectName(QStringLiteral("workflow-clear"));
  _header->setActions({_clear});
  auto* toolbar = new QWidget;
  toolbar->setObjectName(QStringLiteral("workflow-toolbar"));
  auto* toolbarLayout = new QHBoxLayout(toolbar);
  toolbarLayout->setContentsMargins(0, 0, 0, 0);
  toolbarLayout->setSpacing(8);
  _toolbar = new WorkflowToolbar(_controller, _host.workflowToolbarActions());
  toolbarLayout->addWidget(_toolbar, 1);
  _header->setBottom(toolbar);
  headerLayout->addWidget(_header);
  auto* notice = new DvLabel(QString::fromUtf8(kWorkflowDocumentsNotice), DvTextRole::small);
  notice->setColor(QColor::fromRgba(kNoticeColor));
  notice->setMaxLines(0);
  notice->setObjectName(QStringLiteral("workflow-documents-notice"));
  _notice = notice;
  headerLayout->addWidget(_notice);
  _chrome = new ZenChrome(false, true, QPointF(0, -0.1), headerColumn);
  _chrome->setObjectName(QStringLiteral("workflow-chrome"));
  layout->addWidget(_chrome);

  auto* review = new DvButton(QStringLiteral("Revisar cambio pendiente del flujo"), {}, DvButtonVariant::ghost,
                              DvButtonSize::sm);
  review->setObjectName(QStringLiteral("workflow-review"));
  _review = review;
  layout->addWidget(_review, 0, Qt::AlignLeft);

  _errorRow = new QWidget;
  _errorRow->setObjectName(QStringLiteral("workflow-error-row"));
  auto* errorLayout = new QHBoxLayout(_errorRow);
  errorLayout->setContentsMargins(0, 0, 0, 8);
  auto* errorText = new DvLabel({}, DvTextRole::small);
  errorText->setColor(QColor::fromRgba(kNoticeColor));
  errorText->setObjectName(QStringLiteral("workflow-error-text"));
  errorLayout->addWidget(errorText, 1);
  auto* retry = new DvButton(QStringLiteral("Reintentar"), [this] { startCaught(_controller.refresh(), "workflow retry"); },
                             DvButtonVariant::ghost, DvButtonSize::sm);
  errorLayout->addWidget(retry);
  layout->addWidget(_errorRow);

  auto* content = new QWidget;
  _contentLayout = new QVBoxLayout(content);
  _contentLayout->setContentsMargins(0, 0, 0, 0);
  _contentLayout->setSpacing(0);
  layout->addWidget(content);
  layout->addStretch(1);

  _page = new DvPageBody(column, kCardsMaxWidth);
  _scroll->setWidget(_page);
  // The scroll area fills what it holds; the page shows the screen's own background.
  _page->setAutoFillBackground(false);

  _selectionBar = new QWidget(this);
  _selectionBar->setObjectName(QStringLiteral("workflow-selection-bar"));
  _selectionBar->hide();
  _selectionBar->installEventFilter(this);

  connect(&_top, &DvAnimation::valueChanged, this,
          [this](double value) { _topSpace->setFixedHeight(DvTokens::ipx(this, value)); });
}

WorkflowView::~WorkflowView() = default;

bool WorkflowView::_enabled() const { return workflowEnabled(_controller); }

WorkflowEntryContext WorkflowView::_entryContext() { return {_host, *_operations, this}; }

WorkflowCellContext WorkflowView::_cells() const {
  return {_controller, DravelPalette::of(this), _host.windowWidth(), _host.today(), _host.notes()};
}

void WorkflowView::sync() {
  if (_syncing) return;
  _syncing = true;
  _made = 0;
  _read = 0;
  // Read once: asking the clock is dear beside a sync that changes one card.
  _today = _host.today();
  WorkflowBuildInput input;
  input.filter = _host.workflowFilter();
  input.selection = _host.workflowSelection();
  input.zen = _host.zen();
  input.zenPrefsLimit = _host.zenLimit();
  // The last build's lists are taken over: a change of one row replaces that row alone.
  _build = buildWorkflow(_controller, std::move(input), &_buildCache, std::move(_build));
  // The pruned state goes back to the screen without a notification of its own.
  _host.setWorkflowFilter(_build.filter);
  _host.workflowSelection() = _build.selection;

  const bool loadError = _controller.workflowError.has_value();
  const bool watchCollapsed = _controller.workflowCollapsedSections.contains(QLatin1String(kWorkflowSectionWatch));
  const WorkflowBody body = workflowBody(_build, loadError, _controller.workflowItems.empty(), watchCollapsed);
  _page->setMaxWidth(_controller.workflowLayout == QLatin1String("cards") ? kCardsMaxWidth : kListMaxWidth);
  // The top room is the animated space above; the bottom keeps clear of the floating buttons.
  _page->setInsets(0, static_cast<int>(_host.bottomReserve()));
  _top.animateTo(_host.zen() ? kZenTop : _host.topInset(), DvMotion::d(this, kTopMs), QEasingCurve::InOutQuad);
  _topSpace->setFixedHeight(DvTokens::ipx(this, _top.value()));
  _chrome->setChromeHidden(_host.zen());
  _toolbar->sync(_host.workflowToolbarState());
  _syncHeader();
  _syncNotices(body);
  _syncContent(body);
  _syncSelectionBar();
  _syncing = false;
}

void WorkflowView::_syncHeader() {
  _header->setSubtitle(workflowCountText(_build.count));
  _clear->setEnabled(_enabled());
  // Below 640 the button also names itself in a tooltip.
  const bool tip = _host.windowWidth() < kWideCard;
  if (tip != !_clear->toolTip().isEmpty()) {
    if (tip && !_clearTip) {
      workflowKitTooltip(_clear, QStringLiteral("Limpiar flujo"));
      _clearTip = true;
    }
    _clear->setToolTip(tip ? QStringLiteral("Limpiar flujo") : QString());
  }
  _notice->setVisible(_build.documentsHidden);
}

void WorkflowView::_syncNotices(const WorkflowBody& body) {
  bool reviewShown = false;
  for (const PendingOperation& op : _controller.uncertainActions())
    reviewShown = reviewShown || op.resourceId == QLatin1String("workflow");
  auto* review = static_cast<DvButton*>(_review);
  // Only while shown: each sync would otherwise repaint the button for nothing.
  if (reviewShown) review->setOnPressed(_host.reviewAction());
  review->setVisible(reviewShown);
  _errorRow->setVisible(body.errorRow);
  if (body.errorRow)
    _errorRow->findChild<DvLabel*>(QStringLiteral("workflow-error-text"))->setText(*_controller.workflowError);
}

void WorkflowView::_syncContent(const WorkflowBody& body) {
  QString key;
  switch (body.kind) {
    case WorkflowContentKind::error:
      key = QStringLiteral("error");
      break;
    case WorkflowContentKind::empty:
      key = QStringLiteral("empty");
      break;
    case WorkflowContentKind::table:
      key = QStringLiteral("table");
      break;
    case WorkflowContentKind::sections:
      key = QStringLiteral("sections");
      break;
  }
  // Cards and rows stand in different holders: a switch of the layout makes the tables again.
  if (body.kind == WorkflowContentKind::table || body.kind == WorkflowContentKind::sections)
    key += _listLayout() ? QStringLiteral(":list") : QStringLiteral(":cards");
  if (key != _contentKey) {
    _contentKey = key;
    // Out of the tree at once (a search by key must not find it), deleted once control is back.
    if (_contentState) {
      _contentState->hide();
      _contentState->setParent(nullptr);
      _contentState->deleteLater();
    }
    _contentState = nullptr;
    _watch.reset();
    _focus.reset();
    _tables.clear();
    _table = nullptr;
    _gap = nullptr;
    auto* state = new QWidget;
    auto* layout = new QVBoxLayout(state);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (body.kind == WorkflowContentKind::error) {
      layout->addWidget(new ErrorView(QStringLiteral("workflow-error"), _controller.workflowError,
                                      [this] { startCaught(_controller.refresh(), "workflow retry"); }));
    } else if (body.kind == WorkflowContentKind::empty) {
      auto* empty = new EmptyView(DvIconRef("workflow"), QString(), QString::fromUtf8(kEmptyText));
      empty->setObjectName(QStringLiteral("workflow-empty"));
      layout->addWidget(empty);
    } else if (body.kind == WorkflowContentKind::table) {
      _table = new DvLazyColumn([this](int i) { return _card(i, *_build.focus[i], _build.focus); },
                                [this](QWidget* card, int i) { static_cast<void>(card), static_cast<void>(i); });
      _table->setSpacing(0);
      _table->setIsUserDragging([this] { return _host.userDragging(); });
      layout->addWidget(_tableHolder(_table));
    } else {
      _watch = std::make_unique<Section>();
      _focus = std::make_unique<Section>();
      _watch->entries = &_build.watch;
      _focus->entries = &_build.focus;
      for (Section* s : {_watch.get(), _focus.get()}) {
        s->block = new QWidget;
        layout->addWidget(s->block);
        if (s == _watch.get()) {
          _gap = new QWidget;
          layout->addWidget(_gap);
        }
      }
    }
    _contentState = state;
    _contentLayout->addWidget(state);
  }
  if (body.kind == WorkflowContentKind::error) {
    if (auto* error = _contentState->findChild<ErrorView*>()) error->setMessage(_controller.workflowError);
  }
  if (body.kind == WorkflowContentKind::table) {
    _syncTable(_table, _build.focus);
  }
  if (body.kind == WorkflowContentKind::sections) {
    _syncSection(*_watch, WorkflowSection::watch, _build.watch, static_cast<int>(_build.watch.size()), false,
                 body.watchBlock);
    _gap->setFixedHeight(body.gap);
    _gap->setVisible(body.gap > 0);
    _syncSection(*_focus, WorkflowSection::focus, _build.focus, _build.focusTotal, body.emptyWatchPill,
                 body.focusBlock);
  }
}

void WorkflowView::_syncSection(Section& s, WorkflowSection which, const std::vector<const WorkflowItem*>& entries,
                                int total, bool emptyWatchPill, bool shown) {
  s.block->setVisible(shown);
  const QString value = sectionValue(which);
  s.block->setObjectName(QStringLiteral("workflow-section-") + value);
  if (!shown) return;
  const int count = static_cast<int>(entries.size());
  const bool collapsed = _controller.workflowCollapsedSections.contains(value);
  const bool empty = entries.empty();
  const auto label = [&] { return workflowSectionLabel(which, count, total); };
  if (!s.header) {
    auto* layout = new QVBoxLayout(s.block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const auto toggle = [this, value] {
      const bool now = _controller.workflowCollapsedSections.contains(value);
      _controller.setWorkflowSectionCollapsed(value, !now);
    };
    // A dropped entry goes to this section with its companions.
    const auto drop = [self = QPointer<WorkflowView>(this), value](const WorkflowRef& ref) {
      if (!self) return;
      startCaught(self->_operations->moveWorkflowToSection(
                      workflowDragRefs(ref, self->_host.workflowSelection(), self->_controller.workflowItems), value),
                  "move workflow entries to a section");
    };
    s.header = new WorkflowSectionHeader(
        collapsed, _enabled(), label(), toggle, drop,
        [](QPainter& p, const QRect& box, bool hovered, bool, bool dragOver) {
          p.setRenderHint(QPainter::Antialiasing);
          const DravelPalette& palette = DravelPalette::of(static_cast<QWidget*>(p.device()));
          QColor fill = Qt::transparent;
          if (hovered) fill = palette.surfaceHover;
          if (dragOver) fill = palette.accentSoft();
          p.setPen(dragOver ? QPen(palette.accent, 1) : Qt::NoPen);
          p.setBrush(fill);
          p.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        });
    auto* row = new QHBoxLayout(s.header->button());
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(8);
    s.chevron = new WorkflowSectionChevron(collapsed);
    s.chevron->setObjectName(QStringLiteral("workflow-section-chevron-") + value);
    row->addWidget(s.chevron);
    if (which == WorkflowSection::watch) row->addWidget(new DravelIcon(QStringLiteral("eye"), 16));
    auto* title = new DvLabel(workflowSectionTitle(which), DvTextRole::title);
    row->addWidget(title);
    s.count = new DvLabel({}, DvTextRole::caption, DvColorRole::textMuted);
    s.count->setObjectName(QStringLiteral("workflow-section-count-") + value);
    row->addWidget(s.count);
    s.hint = new DvLabel({}, DvTextRole::caption, DvColorRole::textFaint);
    row->addWidget(s.hint, 1);
    s.pillSlot = new QWidget;
    auto* pillLayout = new QHBoxLayout(s.pillSlot);
    pillLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(s.pillSlot);
    for (QWidget* w : {static_cast<QWidget*>(s.chevron), static_cast<QWidget*>(title),
                       static_cast<QWidget*>(s.count), static_cast<QWidget*>(s.hint)})
      w->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(s.header);
    auto** entriesOf = &s.entries;
    s.table = new DvLazyColumn([this, entriesOf](int i) { return _card(i, *(**entriesOf)[i], **entriesOf); },
                               [](QWidget*, int) {});
    s.table->setSpacing(0);
    s.table->setIsUserDragging([this] { return _host.userDragging(); });
    // The gap under the header folds with the table.
    s.body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(s.body);
    bodyLayout->setContentsMargins(0, kBodyGap, 0, 0);
    bodyLayout->addWidget(_tableHolder(s.table));
    s.fold = new DvReveal;
    s.fold->setObjectName(QStringLiteral("workflow-section-body-") + value);
    s.fold->setEasing(QEasingCurve::InOutCubic);
    s.fold->setFades(true);
    // Folding keeps the built cards; unfolding builds only those that come into view.
    s.fold->setKeepsChild(true);
    DvLazyColumn* table = s.table;
    connect(s.fold, &DvReveal::heightChanged, table, [table] { table->materialize(); }, Qt::QueuedConnection);
    layout->addWidget(s.fold);
    // The first build stands as it is, without a fold.
    s.fold->open(s.body, false);
    if (collapsed || empty) s.fold->close(false);
  }
  if (s.header->collapsed() != collapsed) s.header->setCollapsed(collapsed);
  s.chevron->setCollapsed(collapsed);
  s.header->setEnabled(_enabled());
  // The header's texts follow its counts, its fold and the width alone: a
  // change of an entry's row leaves them as they are.
  const Section::Header header{count, total, collapsed, emptyWatchPill, _host.windowWidth()};
  if (!(s.shown == header)) {
    s.shown = header;
    s.header->setObjectName(empty ? QStringLiteral("workflow-empty-") + value
                                  : QStringLiteral("workflow-section-header-") + value);
    const QString text = label();
    s.header->setAccessibleName(text);
    s.header->button()->setSemanticLabel(text);
    s.header->setMinimumHeight(_host.windowWidth() < kWideCard ? kHeaderNarrow : kHeaderWide);
    s.header->setMaximumHeight(s.header->minimumHeight());
    s.count->setText(workflowSectionCount(count, total));
    const QString hint = workflowSectionHint(which, empty, collapsed, _host.windowWidth());
    s.hint->setText(hint);
    const bool pill = hint.isEmpty() && emptyWatchPill;
    if (pill && !s.pill) {
      s.pill = _watchPill();
      s.pillSlot->layout()->addWidget(s.pill);
    } else if (!pill && s.pill) {
      s.pill->deleteLater();
      s.pill = nullptr;
    }
  }
  const bool open = !collapsed && !empty;
  if (open != s.fold->isOpen()) {
    if (open)
      s.fold->open(s.body);
    else
      s.fold->close();
  }
  _syncTable(s.table, entries);
}

namespace {

// What a task adds to the progress of a group or sprint entry.
WorkflowUnits unitsOf(const WorkflowItem& entry, const TaskItem& task) {
  const bool group = entry.workflowType == QLatin1String(kWorkflowTypeGroup);
  const std::optional<QString>& owner = group ? task.groupId : task.sprintId;
  if (owner != entry.id) return {};
  return {task.status == QLatin1String("completed") ? 1 : 0, 1};
}

}  // namespace

bool WorkflowView::CardInputs::sameButTitle(const CardInputs& o) const {
  if (!entry || !o.entry || !task || !o.task || (entry == o.entry && task == o.task)) return false;
  CardInputs same = *this;
  same.entry = o.entry;
  same.task = o.task;
  if (!(same == o)) return false;
  WorkflowItem renamed = *entry;
  renamed.title = o.entry->title;
  if (!(renamed == *o.entry)) return false;
  TaskItem retitled = *task;
  retitled.title = o.task->title;
  retitled.updatedAt = o.task->updatedAt;
  return retitled == *o.task;
}

void WorkflowView::_syncTable(DvLazyColumn* column, const std::vector<const WorkflowItem*>& entries) {
  Table& table = _tables[column];
  const bool list = _listLayout();
  const double width = _host.windowWidth();
  QString group = width >= kWideCard ? QStringLiteral("wide") : QStringLiteral("narrow");
  if (list) group = width >= kWorkflowRowWide ? QStringLiteral("row-wide") : QStringLiteral("row-narrow");
  if (table.surface) table.surface->sync(width, _controller.workflowHiddenColumns);
  // What every card of this sync shares, read once.
  TableShared now;
  CardInputs& shared = now.cards;
  shared.count = static_cast<int>(entries.size());
  shared.zen = _host.zen();
  shared.wide = _host.windowWidth() >= kWideCard;
  shared.enabled = _enabled();
  shared.background = DravelPalette::of(this).bg.rgba();
  shared.groups = &_controller.groups.rows();
  shared.documents = &_controller.documents.rows();
  shared.tags = &_controller.tags.rows();
  shared.notes = static_cast<bool>(_host.notes());
  shared.today = _today;
  shared.watch = _controller.workflowWatchSupported();
  shared.list = list;
  if (list) {
    shared.widthClass = (width >= kWideCard ? 1 : 0) + (width >= kWorkflowRowWide ? 1 : 0) +
                        (width >= kWorkflowRowCompact ? 1 : 0);
    shared.hiddenColumns = _controller.workflowHiddenColumns;
  }
  now.leaving = _host.workflowLeaving();
  now.guarded = _controller.guardedActionInFlight;
  now.subtasksOn = _host.zenSubtasksSwitchOn();
  now.flips = _host.zenSubtasksFlips();
  now.pending = _controller.pendingTaskWrites;
  now.uncertain = _controller.uncertainTaskWrites;
  now.selection = _build.selection;
  const bool anySelected = !now.selection.isEmpty();
  const RowList<TaskItem>& tasks = _controller.tasks;
  const bool tasksSame = tasks.sameAs(table.tasks);
  // The built cards, asked once: the others read their state as they are made.
  const std::vector<int> built = column->builtIndexes();
  // The entry's task: where it stood, else looked up by id.
  const auto taskOf = [&](Slot& cell, const WorkflowItem& entry) -> const TaskItem* {
    if (cell.taskPos >= 0 && static_cast<std::size_t>(cell.taskPos) < tasks.size()) {
      const TaskItem* at = &tasks[static_cast<std::size_t>(cell.taskPos)];
      if (at == cell.inputs.task || at->id == entry.id) return at;
    }
    const std::optional<std::size_t> pos = tasks.indexOf(entry.id);
    cell.taskPos = pos ? static_cast<qsizetype>(*pos) : -1;
    return pos ? &tasks[*pos] : nullptr;
  };
  // `known`: the same row and task list as when the cell was read; `units`: the progress already counted.
  const auto fill = [&](Slot& cell, std::size_t i, bool known, bool isBuilt,
                        const std::optional<WorkflowUnits>* units = nullptr) {
    ++_read;
    cell.readBuilt = isBuilt;
    const WorkflowItem& entry = *entries[i];
    CardInputs inputs = shared;
    inputs.entry = &entry;
    if (!cell.inputs.entry) {
      cell.isTask = entry.workflowType == QLatin1String(kWorkflowTypeTask);
      cell.counts = entry.workflowType == QLatin1String(kWorkflowTypeGroup) ||
                    entry.workflowType == QLatin1String(kWorkflowTypeSprint);
    }
    if (cell.isTask) inputs.task = known ? cell.inputs.task : taskOf(cell, entry);
    if (inputs.task) {
      // What the subtask list and the status control read beyond the task itself.
      const QString& id = inputs.task->id;
      // The subtask list's state is read for built cards only: a card built
      // later reads it as it is made, and a long flow is not asked about every
      // subtask list on each change.
      if (!isBuilt) {
        inputs.subtasksOpen = cell.inputs.subtasksOpen;
        inputs.subtasksEditable = cell.inputs.subtasksEditable;
      } else if (inputs.task->subtasks && !inputs.task->subtasks->empty()) {
        inputs.subtasksOpen = zenSubtasksOpen(now.subtasksOn, now.flips, id);
        inputs.subtasksEditable = _host.workflowSubtasksEditable(*inputs.task);
      }
      inputs.busy = now.guarded || (!now.pending.isEmpty() && now.pending.contains(id)) ||
                    (!now.uncertain.isEmpty() && now.uncertain.contains(id)) ||
                    (!now.leaving.isEmpty() && now.leaving.contains(QStringLiteral("task:") + id));
    }
    inputs.index = static_cast<int>(i);
    inputs.selected = anySelected && now.selection.contains(workflowRef(entry));
    if (cell.counts)
      inputs.units = units ? *units : known ? cell.inputs.units : workflowProgressUnits(_controller, entry, nullptr);
    return inputs;
  };
  // The cards to make again, those whose only change is their subtask list's
  // state, and those whose only change is their title.
  std::vector<int> changed;
  std::vector<int> subtasksOnly;
  std::vector<int> retitled;
  const auto compare = [&](int i, const CardInputs& inputs) {
    Slot& cell = table.cells[static_cast<std::size_t>(i)];
    if (inputs == cell.inputs) return;
    // How a card changed matters only to a built one: the others are made as they come into view.
    if (column->cardAt(i)) {
      if (inputs.sameButSubtasks(cell.inputs))
        subtasksOnly.push_back(i);
      else if (cell.inputs.sameButTitle(inputs))
        retitled.push_back(i);
      else
        changed.push_back(i);
    }
    cell.inputs = inputs;
  };
  // The usual sync: the same entries in the same places, where a row the
  // controller replaced is the same entry when it keeps its type and id.
  bool inPlace = entries.size() == table.entries.size();
  std::vector<int> replaced;
  if (inPlace) {
    // A build that took the last one's lists over names the places it replaced: no walk over the rest.
    const std::optional<std::vector<std::size_t>>* named = &entries == &_build.focus   ? &_build.focusReplaced
                                                           : &entries == &_build.watch ? &_build.watchReplaced
                                                                                       : nullptr;
    std::vector<std::size_t> places;
    if (named && *named && table.generation + 1 == _build.generation) {
      for (const std::size_t i : **named)
        if (table.entries[i] != entries[i]) places.push_back(i);
      std::sort(places.begin(), places.end());
      places.erase(std::unique(places.begin(), places.end()), places.end());
    } else {
      places = workflowReplacedPositions(table.entries, entries);
    }
    for (const std::size_t i : places) {
      const WorkflowItem* was = table.entries[i];
      inPlace = was->id == entries[i]->id && was->workflowType == entries[i]->workflowType;
      if (!inPlace) break;
      replaced.push_back(static_cast<int>(i));
    }
  }
  // Only the replaced rows and the changed tasks' entries are read again
  // while the cells' shared inputs, their order and the task list's length hold.
  const bool follow = inPlace && table.shared && *table.shared == now && tasks.size() == table.tasks.size();
  if (follow) {
    for (const int i : replaced) table.entries[static_cast<std::size_t>(i)] = entries[static_cast<std::size_t>(i)];
    std::vector<int> read = std::move(replaced);
    // A group's or sprint's progress moves by what its changed tasks added and took away.
    std::unordered_map<int, std::optional<WorkflowUnits>> counted;
    for (const std::size_t t : tasksSame ? std::vector<std::size_t>() : tasks.changedSince(table.tasks)) {
      const TaskItem& before = table.tasks[t];
      const TaskItem& after = tasks[t];
      for (const QString* id : {&before.id, &after.id}) {
        for (auto it = table.taskCells.constFind(*id); it != table.taskCells.cend() && it.key() == *id; ++it)
          read.push_back(*it);
        if (before.id == after.id) break;
      }
      for (const int c : table.countCells) {
        const WorkflowItem& entry = *entries[static_cast<std::size_t>(c)];
        const WorkflowUnits add = unitsOf(entry, after);
        const WorkflowUnits take = unitsOf(entry, before);
        if (add.total == take.total && add.done == take.done) continue;
        auto at = counted.find(c);
        if (at == counted.end()) at = counted.emplace(c, table.cells[static_cast<std::size_t>(c)].inputs.units).first;
        WorkflowUnits units = at->second.value_or(WorkflowUnits{});
        units.done += add.done - take.done;
        units.total += add.total - take.total;
        at->second = units.total > 0 ? std::optional<WorkflowUnits>(units) : std::nullopt;
        read.push_back(c);
      }
    }
    // An open subtask list's editing follows more than its task (rights,
    // writes in flight): built cards with an open list are read too, and
    // cards built since they were last read.
    for (const int b : built) {
      const Slot& cell = table.cells[static_cast<std::size_t>(b)];
      if (cell.inputs.subtasksOpen || !cell.readBuilt) read.push_back(b);
    }
    std::sort(read.begin(), read.end());
    read.erase(std::unique(read.begin(), read.end()), read.end());
    std::size_t nextBuilt = 0;
    for (const int i : read) {
      while (nextBuilt < built.size() && built[nextBuilt] < i) ++nextBuilt;
      Slot& cell = table.cells[static_cast<std::size_t>(i)];
      const auto units = counted.find(i);
      const bool sameRow = cell.inputs.entry == entries[static_cast<std::size_t>(i)];
      const bool sameTask = !cell.isTask || (cell.inputs.task && cell.taskPos >= 0 &&
                                             &tasks[static_cast<std::size_t>(cell.taskPos)] == cell.inputs.task);
      // The progress already counted holds for the same entry; moved only by the changes above.
      const std::optional<WorkflowUnits> kept = cell.inputs.units;
      compare(i, fill(cell, static_cast<std::size_t>(i), sameRow && sameTask,
                      nextBuilt < built.size() && built[nextBuilt] == i,
                      units != counted.end() ? &units->second : &kept));
    }
  } else if (inPlace) {
    std::size_t nextBuilt = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      while (nextBuilt < built.size() && built[nextBuilt] < static_cast<int>(i)) ++nextBuilt;
      Slot& cell = table.cells[i];
      compare(static_cast<int>(i), fill(cell, i, cell.inputs.entry == entries[i] && tasksSame,
                                        nextBuilt < built.size() && built[nextBuilt] == static_cast<int>(i)));
    }
  } else {
    Table next;
    next.surface = table.surface;
    next.cells.reserve(entries.size());
    bool keysMoved = entries.size() != table.cells.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      Slot slot;
      slot.inputs = fill(slot, i, false, true);
      // The same row at the same place keeps its key without making it again.
      const Slot* old =
          i < table.cells.size() && table.cells[i].inputs.entry == entries[i] ? &table.cells[i] : nullptr;
      slot.key = old ? old->key : workflowEntryKey(*entries[i]);
      if (!old) {
        const auto at = table.index.constFind(slot.key);
        if (at != table.index.cend()) old = &table.cells[static_cast<std::size_t>(*at)];
        keysMoved = keysMoved || !old || *at != static_cast<int>(i);
      }
      if (old && !(old->inputs == slot.inputs))
        (slot.inputs.sameButSubtasks(old->inputs) ? subtasksOnly : changed).push_back(static_cast<int>(i));
      next.cells.push_back(std::move(slot));
    }
    next.index.reserve(static_cast<qsizetype>(next.cells.size()));
    for (std::size_t i = 0; i < next.cells.size(); ++i) {
      const Slot& cell = next.cells[i];
      next.index.insert(cell.key, static_cast<int>(i));
      if (cell.isTask) next.taskCells.insert(entries[i]->id, static_cast<int>(i));
      if (cell.counts) next.countCells.push_back(static_cast<int>(i));
    }
    table = std::move(next);
    if (keysMoved) {
      std::vector<DvLazyColumn::Item> items;
      items.reserve(table.cells.size());
      for (const Slot& slot : table.cells) items.push_back({slot.key, group});
      column->setItems(std::move(items));
    }
  }
  if (!follow) table.entries = entries;
  table.generation = _build.generation;
  table.shared = std::move(now);
  table.flow = _controller.workflowItems;
  table.tasks = tasks;
  table.groups = _controller.groups;
  table.documents = _controller.documents;
  table.tags = _controller.tags;
  // A list that opens or closes animates in the card as it stands.
  for (const int i : subtasksOnly) {
    const Slot& cell = table.cells[static_cast<std::size_t>(i)];
    QWidget* holder = column->cardAt(i);
    if (holder && !_syncSubtasks(holder, *entries[static_cast<std::size_t>(i)], cell.inputs)) changed.push_back(i);
  }
  for (const int i : retitled)
    if (QWidget* holder = column->cardAt(i)) {
      const Slot& cell = table.cells[static_cast<std::size_t>(i)];
      workflowRetitle(holder, *entries[static_cast<std::size_t>(i)], cell.inputs.task);
    }
  // Changed cards are made again in their holders; those not built yet will be made as they are.
  for (const int i : changed)
    if (QWidget* holder = column->cardAt(i)) _fillCard(holder, i, *entries[static_cast<std::size_t>(i)], entries);
}

QWidget* WorkflowView::_watchPill() {
  auto* pill = new TapSink;
  pill->setObjectName(QStringLiteral("workflow-empty-watch"));
  pill->setAccessibleName(QStringLiteral("En el radar, 0 elementos"));
  workflowKitTooltip(pill, QStringLiteral("Arrastra aquí lo que quieras vigilar"));
  auto* layout = new QHBoxLayout(pill);
  layout->setContentsMargins(10, 0, 10, 0);
  layout->setSpacing(6);
  layout->addWidget(new DravelIcon(QStringLiteral("eye"), 14));
  layout->addWidget(new DvLabel(QStringLiteral("En el radar"), DvTextRole::caption, DvColorRole::textMuted));
  layout->addWidget(new DvLabel(QStringLiteral("0"), DvTextRole::caption, DvColorRole::textFaint));
  pill->setFixedHeight(28);
  const QPointer<WorkflowView> self(this);
  auto* target = new DvDropTarget(pill, QString::fromLatin1(kWorkflowPayload),
                                  [self](const DvDragPayload&) { return self && self->_enabled(); });
  target->setOnEnter([pill](const DvDragEvent&) { pill->setDragOver(true); });
  target->setOnLeave([pill] { pill->setDragOver(false); });
  target->setOnDrop([self, pill](const DvDragEvent& event) {
    pill->setDragOver(false);
    const WorkflowRef* ref = event.payload.as<WorkflowRef>();
    if (!self || !ref) return;
    startCaught(self->_operations->moveWorkflowToSection(
                    workflowDragRefs(*ref, self->_host.workflowSelection(), self->_controller.workflowItems),
                    QString::fromLatin1(kWorkflowSectionWatch)),
                "move workflow entries to the radar");
  });
  return pill;
}

QWidget* WorkflowView::_card(int index, const WorkflowItem& entry, const std::vector<const WorkflowItem*>& entries) {
  auto* holder = new QWidget;
  holder->setObjectName(workflowEntryKey(entry));
  auto* layout = new QVBoxLayout(holder);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Enabled and aimed at its entry by each fill; a row carries its own drop target.
  if (!_listLayout()) new WorkflowDrop(holder, false, {});
  _fillCard(holder, index, entry, entries);
  auto* boundary = new RepaintBoundary(_scrolling, holder);
  boundary->setEnabled(*_scrolling);
  holder->setGraphicsEffect(boundary);
  return holder;
}

void WorkflowView::_fillCard(QWidget* holder, int index, const WorkflowItem& entryRef,
                             const std::vector<const WorkflowItem*>& entries) {
  auto* layout = static_cast<QVBoxLayout*>(holder->layout());
  // A row hands its subtask list and chevron to the row replacing it.
  QPointer<ZenSubtasks> keptList;
  QPointer<ZenSubtasksChevron> keptChevron;
  if (_listLayout()) {
    keptList = holder->findChild<ZenSubtasks*>();
    keptChevron = holder->findChild<ZenSubtasksChevron*>();
    // Held by the holder meanwhile: in the window, they keep reading its motion settings.
    for (QWidget* kept : {static_cast<QWidget*>(keptList.data()), static_cast<QWidget*>(keptChevron.data())})
      if (kept) {
        kept->hide();
        kept->setParent(holder);
      }
  }
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* old = item->widget()) {
      // Out of the tree at once; deleted once control is back (it may be handling its own tap).
      old->hide();
      old->setParent(nullptr);
      old->deleteLater();
    }
    delete item;
  }
  ++_made;
  if (_listLayout()) {
    _fillRow(holder, index, entryRef, entries, keptList, keptChevron);
    return;
  }
  const WorkflowItem entry = entryRef;
  const TaskItem* task =
      entry.workflowType == QLatin1String(kWorkflowTypeTask) ? _controller.tasks.byId(entry.id) : nullptr;
  const bool wide = _host.windowWidth() >= kWideCard;
  const bool zen = _host.zen();
  const int count = static_cast<int>(entries.size());
  auto* card = new QWidget;
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  QWidget* surface = _cardSurface(index, entry, task, entries, wide);
  if (wide) {
    const WorkflowTimeline line = workflowTimeline(index, count, zen);
    auto* timeline = new Timeline(index, line);
    timeline->setObjectName(QStringLiteral("workflow-timeline-") + QString::number(index));
    timeline->setProperty("lineShown", line.line);
    timeline->setProperty("lineTop", line.lineTop);
    timeline->setProperty("lineLength", line.lineLength ? *line.lineLength : -1);
    row->addWidget(timeline);
    row->addSpacing(8);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, line.gapBelow);
    column->addWidget(surface);
    row->addLayout(column, 1);
  } else {
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, zen ? 16 : 12);
    column->addWidget(surface);
    row->addLayout(column, 1);
  }
  if (auto* drop = holder->findChild<WorkflowDrop*>(QString(), Qt::FindDirectChildrenOnly)) {
    drop->setEnabled(_enabled());
    drop->setOnDrop([self = QPointer<WorkflowView>(this), target = workflowRef(entry)](const WorkflowRef& ref,
                                                                                      bool after) {
      if (self) startCaught(self->_operations->moveWorkflow(ref, target, after), "workflow move");
    });
  }
  _placeContent(holder, _operations->leave(entry, card));
}

bool WorkflowView::_syncSubtasks(QWidget* holder, const WorkflowItem& entry, const CardInputs& inputs) {
  auto* list = holder->findChild<ZenSubtasks*>(QStringLiteral("zen-subtasks-host-") + entry.id);
  auto* chevron = holder->findChild<ZenSubtasksChevron*>();
  if (!list || !chevron) return false;
  list->setOpen(inputs.subtasksOpen);
  list->setEditable(inputs.subtasksEditable);
  chevron->setOpen(inputs.subtasksOpen);
  return true;
}

bool WorkflowView::_listLayout() const { return _controller.workflowLayout != QLatin1String("cards"); }

QWidget* WorkflowView::_tableHolder(DvLazyColumn* column) {
  if (!_listLayout()) return column;
  auto* surface = new WorkflowListSurface(column);
  _tables[column].surface = surface;
  return surface;
}

void WorkflowView::_fillRow(QWidget* holder, int index, const WorkflowItem& entryRef,
                            const std::vector<const WorkflowItem*>& entries, ZenSubtasks* keptList,
                            ZenSubtasksChevron* keptChevron) {
  const WorkflowItem entry = entryRef;
  const TaskItem* task =
      entry.workflowType == QLatin1String(kWorkflowTypeTask) ? _controller.tasks.byId(entry.id) : nullptr;
  const WorkflowEntryContext controls = _entryContext();
  const WorkflowCellContext cells = _cells();
  WorkflowRowContext c{controls, cells};
  c.selected = _build.selection.contains(workflowRef(entry));
  c.enabled = _enabled();
  c.hiddenColumns = _controller.workflowHiddenColumns;
  c.keptList = keptList;
  c.keptChevron = keptChevron;
  c.onTap = [self = QPointer<WorkflowView>(this), entry] {
    if (!self) return;
    const TaskItem* now = entry.workflowType == QLatin1String(kWorkflowTypeTask)
                              ? self->_controller.tasks.byId(entry.id)
                              : nullptr;
    self->activate(entry, now);
  };
  QWidget* row = workflowRow(c, index, entry, task, entries);
  _placeContent(holder, _operations->leave(entry, row));
}

void WorkflowView::_placeContent(QWidget* holder, QWidget* content) {
  holder->layout()->addWidget(content);
  // Shown now, not on the layout's later turn: measured meanwhile as hidden, the
  // holder would fold to nothing and move every card below it twice.
  content->show();
}

QWidget* WorkflowView::_cardSurface(int index, const WorkflowItem& entry, const TaskItem* task,
                                    const std::vector<const WorkflowItem*>& entries, bool wide) {
  const WorkflowCellContext c = _cells();
  const WorkflowEntryContext controls = _entryContext();
  const bool zen = _host.zen();
  const bool selected = _build.selection.contains(workflowRef(entry));
  auto* surface = new CardSurface(selected);
  surface->setObjectName(QStringLiteral("workflow-card-") + entry.workflowType + QLatin1Char(':') + entry.id);
  surface->setProperty("selected", selected);
  const WorkflowItem copy = entry;
  const QPointer<WorkflowView> self(this);
  surface->setOnTap([self, copy] {
    if (!self) return;
    const TaskItem* now = copy.workflowType == QLatin1String(kWorkflowTypeTask)
                              ? self->_controller.tasks.byId(copy.id)
                              : nullptr;
    self->activate(copy, now);
  });
  surface->setOnLongPress([self, copy, surface] {
    if (!self) return;
    const TaskItem* now = copy.workflowType == QLatin1String(kWorkflowTypeTask)
                              ? self->_controller.tasks.byId(copy.id)
                              : nullptr;
    workflowLongPress(self->_entryContext(), copy, now, surface);
  });
  auto* column = new QVBoxLayout(surface);
  if (zen)
    column->setContentsMargins(16, 16, 10, 16);
  else
    column->setContentsMargins(14, 12, 8, 12);
  column->setSpacing(0);

  auto* header = new QHBoxLayout;
  header->setSpacing(0);
  header->setAlignment(Qt::AlignTop);
  auto* glyphBox = new QVBoxLayout;
  glyphBox->setContentsMargins(0, 2, 0, 0);
  glyphBox->addWidget(workflowTypeGlyph(c, entry, task));
  glyphBox->addStretch(1);
  header->addLayout(glyphBox);
  // The subtask chevron sits on the title's first line, below the type's name.
  const std::vector<QWidget*> gap =
      _host.zenTitleGap(entry, task, zenLineHeight(this, DvText::title(c.palette.text)),
                        zenLineHeight(this, DvText::overline(c.palette.textFaint)) + 3, nullptr);
  for (QWidget* part : gap) header->addWidget(part, 0, Qt::AlignTop);
  if (gap.empty()) header->addSpacing(29);

  auto* titleColumn = new QVBoxLayout;
  titleColumn->setContentsMargins(0, 1, 0, 0);
  titleColumn->setSpacing(2);
  auto* typeRow = new QHBoxLayout;
  typeRow->setSpacing(0);
  auto* typeName = new DvLabel(workflowTypeName(entry.workflowType).toUpper(), DvTextRole::overline,
                               DvColorRole::textFaint);
  typeRow->addWidget(typeName);
  const bool isTask = entry.workflowType == QLatin1String(kWorkflowTypeTask);
  if (zen && isTask && !zenVisibleSubtaskRefs(task).empty()) {
    typeRow->addSpacing(10);
    if (QWidget* dense = workflowProgress(c, entry, task, 28, true)) typeRow->addWidget(dense);
  }
  typeRow->addStretch(1);
  titleColumn->addLayout(typeRow);
  auto* titleText = new DvAiText(entry.title, DvText::title(c.palette.text), 3);
  titleText->setObjectName(QStringLiteral("workflow-title-") + entry.id);
  auto* title = new DvAiSignalTitle(isTask ? std::optional<QString>(entry.id) : std::nullopt, std::nullopt,
                                    entry.title, titleText);
  titleColumn->addWidget(title);
  header->addLayout(titleColumn, 1);
  auto* actions = new QWidget;
  actions->setObjectName(QStringLiteral("workflow-actions-") + entry.id);
  auto* actionsLayout = new QHBoxLayout(actions);
  actionsLayout->setContentsMargins(8, 0, 0, 0);
  actionsLayout->setSpacing(2);
  actionsLayout->addWidget(workflowHandle(controls, index, entry, entries,
                                          {.height = 28, .showNumber = !wide, .vertical = false,
                                           .width = wide ? 28.0 : 40.0}));
  if (QWidget* status = _operations->entryStatus(entry, actions)) actionsLayout->addWidget(status);
  if (wide) {
    actionsLayout->addWidget(workflowNotesButton(c, entry));
    actionsLayout->addWidget(workflowMenu(controls, entry, entries, index));
  } else {
    actionsLayout->addWidget(workflowMobileMenu(controls, entry, entries, index));
  }
  actionsLayout->addWidget(workflowRemoveButton(controls, entry));
  header->addWidget(actions, 0, Qt::AlignTop);
  column->addLayout(header);
  if (QWidget* subtasks = _host.zenSubtasks(entry, task, 38, nullptr)) column->addWidget(subtasks);

  if (!zen) {
    column->addSpacing(10);
    column->addWidget(_cardBody(entry, task));
  }
  QWidget* menu = workflowTaskMenu(controls, entry, task, new ZenTapSlopHost(surface));
  return workflowAiHost(controls, entry, menu, QPointF(-1, 1), 12);
}

QWidget* WorkflowView::_cardBody(const WorkflowItem& entry, const TaskItem* task) {
  const WorkflowCellContext c = _cells();
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("workflow-card-body-") + entry.id);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  const QString& type = entry.workflowType;
  const bool document = type == QLatin1String(kWorkflowTypeDocument);
  const bool isTask = type == QLatin1String(kWorkflowTypeTask);
  if (document) {
    auto* preview = new DvLabel(workflowDocumentPreview(_controller, entry.id), DvTextRole::small,
                                DvColorRole::textMuted);
    preview->setMaxLines(2);
    preview->setObjectName(QStringLiteral("workflow-document-preview-") + entry.id);
    column->addWidget(preview);
    column->addSpacing(8);
  }
  auto* chips = new QWidget;
  auto* flow = new DvFlowLayout(chips, 6);
  flow->setContentsMargins(0, 0, 0, 0);
  if (isTask || type == QLatin1String(kWorkflowTypeSprint))
    if (QWidget* groups = workflowGroup(c, entry)) flow->addWidget(groups);
  flow->addWidget(workflowUrgencyChip(c, workflowCardUrgency(_controller, entry, task)));
  if (isTask && task && task->dueDate)
    if (QWidget* due = workflowDeadlinePill(c, task->dueDate)) flow->addWidget(due);
  if (document)
    if (QWidget* tags = workflowTags(c, entry, task)) flow->addWidget(tags);
  column->addWidget(chips);
  if (const std::optional<QString> description = workflowCardDescription(_controller, entry, task)) {
    column->addSpacing(8);
    auto* text = new DvLabel(*description, DvTextRole::small, DvColorRole::textMuted);
    text->setMaxLines(2);
    text->setObjectName(QStringLiteral("workflow-description-") + entry.id);
    column->addWidget(text);
  }
  if (!document)
    if (QWidget* note = workflowNotesPreview(c, entry)) column->addWidget(note);
  const bool progress = type == QLatin1String(kWorkflowTypeGroup) || type == QLatin1String(kWorkflowTypeSprint) ||
                        (isTask && task && task->subtasks && !task->subtasks->empty());
  if (progress) {
    column->addSpacing(10);
    QWidget* bar = workflowProgress(c, entry, task, std::nullopt);
    if (bar)
      column->addWidget(bar);
    else
      column->addWidget(new QWidget);
  }
  if (isTask) {
    auto* pill = new DvAiSignalTaskPill(entry.id, progress ? 6 : 10);
    pill->setObjectName(QStringLiteral("workflow-ai-signal-") + entry.id);
    column->addWidget(pill);
  }
  return body;
}

void WorkflowView::_syncSelectionBar() {
  const QSet<WorkflowRef>& selection = _host.workflowSelection();
  if (selection.isEmpty()) {
    _selectionBar->hide();
    return;
  }
  delete _selectionBar->layout();
  for (QWidget* child : _selectionBar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->deleteLater();
  auto* surface = new DvSurface(nullptr, 0, _selectionBar);
  auto* inner = new QWidget;
  auto* row = new QHBoxLayout(inner);
  row->setContentsMargins(14, 8, 8, 8);
  row->setSpacing(10);
  auto* count = new DvLabel(QStringLiteral("%1 seleccionados").arg(selection.size()), DvTextRole::label);
  count->setObjectName(QStringLiteral("workflow-selection-count"));
  // Where the bar is short the hint gives way; the count and the buttons keep their width.
  count->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  row->addWidget(count);
  if (_host.windowWidth() >= kSelectionHintWidth) {
    auto* hint = new DvLabel(QStringLiteral("Arrastra el asa para moverlos juntos"), DvTextRole::small,
                             DvColorRole::textMuted);
    hint->setObjectName(QStringLiteral("workflow-selection-hint"));
    hint->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    row->addWidget(hint, 1);
  } else {
    row->addStretch(1);
  }
  auto* remove = new DvButton(
      QStringLiteral("Quitar"),
      [self = QPointer<WorkflowView>(this)] {
        if (!self) return;
        const QSet<WorkflowRef>& selected = self->_host.workflowSelection();
        std::vector<WorkflowRef> refs(selected.begin(), selected.end());
        startCaught(self->_operations->removeWorkflow(std::move(refs)), "remove selected workflow entries");
      },
      DvButtonVariant::danger, DvButtonSize::sm);
  remove->setObjectName(QStringLiteral("workflow-selection-remove"));
  remove->setEnabled(_enabled());
  row->addWidget(remove);
  auto* cancel = new DvButton(
      QStringLiteral("Cancelar"),
      [self = QPointer<WorkflowView>(this)] {
        if (!self) return;
        self->_host.workflowSelection().clear();
        self->_host.rebuild();
      },
      DvButtonVariant::ghost, DvButtonSize::sm);
  cancel->setObjectName(QStringLiteral("workflow-selection-cancel"));
  row->addWidget(cancel);
  surface->setChild(inner);
  auto* layout = new QHBoxLayout(_selectionBar);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(surface);
  _selectionBar->show();
  _selectionBar->raise();
  _placeSelectionBar();
}

void WorkflowView::resizeEvent(QResizeEvent*) { _placeSelectionBar(); }

bool WorkflowView::eventFilter(QObject* watched, QEvent* event) {
  // The bar's texts measure once they are polished: place it again then.
  if (watched == _selectionBar && event->type() == QEvent::LayoutRequest) _placeSelectionBar();
  return QWidget::eventFilter(watched, event);
}

void WorkflowView::_placeSelectionBar() {
  if (!_selectionBar->isVisible()) return;
  const int reserve = static_cast<int>(UiZoomDock::reserve(this));
  const int available = std::max(0, width() - 2 * reserve);
  const QSize hint = _selectionBar->sizeHint();
  const int w = std::min(available, std::max(hint.width(), 0));
  const int bottom = DvTokens::ipx(this, _host.navInset() + kSelectionGap);
  _selectionBar->setGeometry((width() - w) / 2, height() - bottom - hint.height(), w, hint.height());
}

void WorkflowView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  setFocus(Qt::OtherFocusReason);
}

void WorkflowView::mousePressEvent(QMouseEvent* event) {
  // In zen the back action leaves zen instead of the view.
  if (event->button() == Qt::BackButton && _host.zen()) {
    _host.exitZen();
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void WorkflowView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Back && _host.zen()) {
    _host.exitZen();
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Escape && !_host.zen() && !_host.workflowSelection().isEmpty()) {
    _host.workflowSelection().clear();
    _host.rebuild();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void WorkflowView::toggleSelection(const WorkflowItem& entry) {
  QSet<WorkflowRef>& selection = _host.workflowSelection();
  const WorkflowRef ref = workflowRef(entry);
  if (selection.contains(ref))
    selection.remove(ref);
  else
    selection.insert(ref);
  _host.rebuild();
}

void WorkflowView::activate(const WorkflowItem& entry, const TaskItem* task) {
  const QPointer<WorkflowView> self(this);
  const auto onSelect = [self, entry] {
    if (self) self->toggleSelection(entry);
  };
  if (task) {
    _host.clickTask(*task, onSelect);
    return;
  }
  if (currentEntityOpenTarget(true) == EntityOpenTarget::Select) {
    onSelect();
    return;
  }
  _openEntity(entry);
}

void WorkflowView::_openEntity(const WorkflowItem& entry) {
  const WorkflowOpen target = workflowOpenTarget(_controller, entry, _host.windowWidth());
  switch (target.kind) {
    case WorkflowOpenKind::focusSprint:
      _host.openFocus(target.groupId, target.sprintId, true);
      return;
    case WorkflowOpenKind::focusGroup:
      _host.openFocus(target.groupId, std::nullopt, true);
      return;
    case WorkflowOpenKind::documentTab:
      if (const TaskDocument* document = _controller.documents.byId(entry.id)) _host.openDocumentTab(*document);
      return;
    case WorkflowOpenKind::documentReader:
      if (const TaskDocument* document = _controller.documents.byId(entry.id)) _host.showDocumentReader(*document);
      return;
    case WorkflowOpenKind::unavailable:
      DvToast::show(this, workflowUnavailableText(target.unavailableLabel), {.tone = DvTone::warning});
      return;
    case WorkflowOpenKind::info:
      startCaught(openEntry(entry), "workflow entry");
      return;
  }
}

QCoro::Task<> WorkflowView::openEntry(WorkflowItem entry) {
  DravelController* controller = &_controller;
  const QString type = entry.workflowType;
  const QString id = entry.id;
  const auto builder = [controller, type, id](DvCloser<bool> closer) -> QWidget* {
    auto* body = new QWidget;
    auto* lines = new QVBoxLayout(body);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(4);
    auto* dialog = new DvDialog(QString(), body,
                                {new DvButton(QStringLiteral("Cerrar"), [closer]() mutable { closer.close(true); },
                                              DvButtonVariant::ghost)});
    dialog->setObjectName(QStringLiteral("workflow-info-dialog"));
    dialog->setTone(DvTone::violet);
    dialog->setDialogWidth(kInfoWidth);
    // Rebuilt on every notification: an entry that left the flow reads as unavailable.
    const auto fill = [controller, type, id, body, lines, dialog] {
      const std::optional<WorkflowItem> now =
          controller->user ? controller->workflowEntry(type, id) : std::optional<WorkflowItem>();
      const WorkflowInfo info = workflowInfo(now);
      while (QLayoutItem* item = lines->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
      }
      for (const QString& line : info.lines) {
        auto* label = new DvLabel(line, DvTextRole::body, DvColorRole::textMuted);
        label->setMaxLines(0);
        lines->addWidget(label);
      }
      dialog->setTitle(info.title);
      body->updateGeometry();
    };
    fill();
    QObject::connect(controller, &DravelController::changed, dialog, fill);
    return dialog;
  };
  auto showing = showDvDialog<bool>(this, builder);
  co_await std::move(showing);
}

}  // namespace dravel
