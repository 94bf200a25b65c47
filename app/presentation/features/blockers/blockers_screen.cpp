#include "app/presentation/features/blockers/blockers_screen.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/presentation/group_select_items.h"
#include "app/presentation/page_insets.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_flow_layout.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/controls/dv_reveal.h"
#include "app/ui/controls/dv_scroll_bar.h"
#include "app/ui/controls/dv_select.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_motion.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_menu_item.h"

namespace dravel {

namespace {

constexpr int kTopGapUnderChrome = 28;
constexpr int kTopGap = 24;
constexpr int kBottomGap = 80;
constexpr int kSideMargin = 20;
constexpr int kSectionGap = 12;
constexpr int kSelectWidth = 200;
constexpr int kHeadingIconTop = 5;
constexpr int kCardRadius = 12;
// The soft shadow's room around a card, deeper below.
constexpr int kShadowSide = 2;
constexpr int kShadowTop = 1;
constexpr int kShadowBottom = 3;
constexpr int kShadowAlpha = 14;
constexpr int kHeaderMinHeight = 44;
constexpr int kHeaderPadX = 16;
constexpr int kDotSize = 10;
constexpr int kHeaderChevron = 15;
constexpr int kTileIcon = 15;
constexpr int kTilePadX = 16;
constexpr int kTilePadY = 10;
constexpr int kTileGap = 10;
constexpr int kTurnMs = 220;
constexpr int kHoverMs = 150;
constexpr double kDividerAlpha = 0.55;
constexpr char kPlaceholder[] = "Seleccionar";
constexpr char kSearchHint[] = "Buscar tarea o motivo...";
constexpr char kEmptyText[] = "No hay tareas bloqueadas con estos filtros.";
constexpr char kTip[] = "ⓘ  Consejo: abre una tarea para revisar su bloqueo.";
constexpr char kTrash[] = "trash";
constexpr char kCompleted[] = "completed";

QString countOf(std::size_t n, const char* one, const char* many) {
  return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? one : many));
}

// The card's rounded outline in `widget`'s coordinates, so hover fills stay
// inside the card's corners.
// The card's face inside the room its soft shadow takes.
QRectF cardFace(const QWidget* card) {
  const double side = DvTokens::px(card, kShadowSide), top = DvTokens::px(card, kShadowTop),
               bottom = DvTokens::px(card, kShadowBottom);
  return QRectF(card->rect()).adjusted(side + 0.5, top + 0.5, -side - 0.5, -bottom - 0.5);
}

void clipToCard(QPainter& painter, const QWidget* widget, const QWidget* card) {
  const QPoint at = widget->mapTo(card, QPoint(0, 0));
  const double r = DvTokens::px(card, kCardRadius);
  QPainterPath path;
  path.addRoundedRect(cardFace(card).translated(-at), r, r);
  painter.setClipPath(path);
}

// A glyph of the icon font at a fixed size, in a colour of the palette.
class GlyphIcon final : public QWidget {
 public:
  GlyphIcon(DvIconRef icon, double size, std::function<QColor(const DravelPalette&)> color)
      : _icon(std::move(icon)), _size(size), _color(std::move(color)) {
    dvFollowEnvironment(this);
  }
  [[nodiscard]] QSize sizeHint() const override {
    const int side = DvTokens::ipx(this, _size);
    return {side, side};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = DvTokens::px(this, _size);
    dvPaintIcon(painter, QRectF(0, 0, side, side), _icon, side, _color(DravelPalette::of(this)));
  }

 private:
  DvIconRef _icon;
  double _size;
  std::function<QColor(const DravelPalette&)> _color;
};

// The header's hover fades in and out on its own, over the header's time.
class SectionHeader final : public DvPressable {
 public:
  std::optional<bool> expanded;
  [[nodiscard]] std::optional<bool> accessibleExpanded() const override { return expanded; }
};

}  // namespace

QColor _sectionColor(const std::optional<QString>& color, const QColor& fallback) {
  QString text = color.value_or(QString());
  const qsizetype hash = text.indexOf(QLatin1Char('#'));
  if (hash >= 0) text.remove(hash, 1);
  bool ok = false;
  const qulonglong value = text.toULongLong(&ok, 16);
  if (!ok) return fallback;
  return QColor(static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>(value & 0xFF));
}

QString blockerSubtaskProgress(const std::vector<Subtask>& subtasks) {
  const auto done = std::count_if(subtasks.begin(), subtasks.end(),
                                  [](const Subtask& s) { return s.status == QLatin1String(kCompleted); });
  return QStringLiteral("%1/%2 subtareas").arg(done).arg(subtasks.size());
}

// ---- A task row ----

class BlockerTile final : public DvPressable {
 public:
  BlockerTile(QWidget* card, DravelController& controller, OpenFocus openFocus) : _card(card) {
    setCursorShape(Qt::PointingHandCursor);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(kTilePadX, kTilePadY, kTilePadX, kTilePadY);
    grid->setHorizontalSpacing(kTileGap);
    grid->setVerticalSpacing(2);
    grid->addWidget(new GlyphIcon(kBlockersGlyph, kTileIcon,
                                  [](const DravelPalette&) { return dvToneColor(DvTone::warning); }),
                    0, 0, Qt::AlignTop);
    _title = new DvLabel({}, DvTextRole::body);
    _title->setWeight(500);
    _title->setMaxLines(2);
    grid->addWidget(_title, 0, 1);
    grid->addWidget(
        new GlyphIcon("chevron-right", kTileIcon, [](const DravelPalette& p) { return p.textFaint; }), 0, 2,
        Qt::AlignVCenter);
    _sprint = new DvLabel({}, DvTextRole::caption, DvColorRole::textFaint);
    _reason = new DvLabel({}, DvTextRole::small, DvColorRole::textMuted);
    _progress = new DvLabel({}, DvTextRole::caption, DvColorRole::textFaint);
    int row = 1;
    for (DvLabel* line : {_sprint, _reason, _progress}) grid->addWidget(line, row++, 1);
    grid->setColumnStretch(1, 1);
    setFacePainter(
        [this](QPainter& p, const QRect& r, const DvPressState& state) { paintFace(p, r, state); });
    _menu = new TaskContextMenuRegion(this, controller, TaskItem{},
                                      TaskMenuRegionOptions{.onOpenFocus = openFocus});
  }

  void present(const TaskItem& task, const QString& sprintName, std::function<void()> onTap) {
    setObjectName(QStringLiteral("blocker-task-") + task.id);
    _title->setText(task.title);
    _sprint->setText(sprintName);
    _sprint->setVisible(!sprintName.isEmpty());
    const QString reason = task.blockingReason.value_or(QString());
    _reason->setText(reason);
    _reason->setVisible(!reason.isEmpty());
    const bool hasSubtasks = task.subtasks && !task.subtasks->empty();
    _progress->setText(hasSubtasks ? blockerSubtaskProgress(*task.subtasks) : QString());
    _progress->setVisible(hasSubtasks);
    setSemanticLabel(task.title);
    setOnTap(std::move(onTap));
    _menu->setTask(task);
  }

 private:
  void paintFace(QPainter& painter, const QRect& rect, const DvPressState& state) const {
    const DravelPalette& palette = DravelPalette::of(this);
    painter.save();
    clipToCard(painter, this, _card);
    if (hoverAmount() > 0) painter.fillRect(rect, dvWithAlpha(palette.surfaceHover, hoverAmount()));
    painter.restore();
    // Every row sits under a thin line.
    painter.fillRect(QRectF(0, 0, rect.width(), 1), dvBlend(palette.border, kDividerAlpha, palette.surface));
    dvPaintFocusRing(painter, this, QRectF(rect).adjusted(2, 2, -2, -2), 6, state.focused);
  }

  QWidget* _card;
  DvLabel* _title;
  DvLabel* _sprint;
  DvLabel* _reason;
  DvLabel* _progress;
  TaskContextMenuRegion* _menu;
};

// ---- A section ----

class BlockerSectionCard final : public QWidget {
 public:
  using TileFor = std::function<void(BlockerTile*, const TaskItem&)>;

  BlockerSectionCard(const QString& id, DravelController& controller, OpenFocus openFocus)
      : _controller(controller), _openFocus(std::move(openFocus)), _turn(0), _hover(0) {
    setObjectName(QStringLiteral("blocker-section-") + id);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    dvFollowEnvironment(this, [this, column] {
      const int side = DvTokens::ipx(this, kShadowSide) + 1;
      column->setContentsMargins(side, DvTokens::ipx(this, kShadowTop) + 1, side,
                                 DvTokens::ipx(this, kShadowBottom) + 1);
    });
    _header = new SectionHeader;
    _header->setObjectName(QStringLiteral("blocker-section-header-") + id);
    _header->setMinimumHeight(kHeaderMinHeight);
    _header->setFacePainter(
        [this](QPainter& p, const QRect& r, const DvPressState& s) { paintHeader(p, r, s); });
    column->addWidget(_header);
    _reveal = new DvReveal;
    column->addWidget(_reveal);
    connect(&_turn, &DvAnimation::valueChanged, _header, [this] { _header->update(); });
    connect(&_hover, &DvAnimation::valueChanged, _header, [this] { _header->update(); });
    _header->installEventFilter(this);
  }

  // `animate` off for the first build: everything stands where it ends.
  void present(const BlockerSection& section, bool searching, bool collapsed,
               std::function<void(bool)> onCollapse, const TileFor& tileFor, bool animate) {
    _section = section;
    _searching = searching;
    const bool expanded = searching || !collapsed;
    _header->expanded = searching ? std::nullopt : std::optional<bool>(expanded);
    _header->setOnTap(searching ? DvPressable::Action()
                                : [onCollapse, collapsed] { onCollapse(!collapsed); });
    _header->setEnabled(!searching);
    _header->setSemanticLabel(section.title + QStringLiteral(", ") +
                              countOf(section.tasks.size(), "tarea", "tareas"));
    const int turn = animate ? DvMotion::d(this, kTurnMs) : 0;
    _turn.animateTo(expanded ? 1 : 0, turn);
    if (expanded) {
      QWidget* body = _reveal->child();
      const bool fresh = !body || !_reveal->isOpen();
      if (fresh) body = new QWidget;
      fillBody(body, tileFor);
      if (fresh) _reveal->open(body, animate);
    } else {
      if (animate) {
        _reveal->close();
      } else if (_reveal->isOpen()) {
        _reveal->close();
      }
    }
    _header->update();
  }

  [[nodiscard]] bool bodyBuilt() const { return _reveal->child() != nullptr; }

 protected:
  void paintEvent(QPaintEvent*) override {
    const DravelPalette& palette = DravelPalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double r = DvTokens::px(this, kCardRadius);
    const QRectF box = cardFace(this);
    // Rings of falling strength, a little lower than the card.
    const double drop = DvTokens::px(this, 1);
    for (int ring = 3; ring >= 1; --ring) {
      const double grow = DvTokens::px(this, ring * 0.7);
      dvFillRounded(painter, box.adjusted(-grow, -grow + drop, grow, grow + drop), r + grow,
                    QColor(0, 0, 0, kShadowAlpha / ring));
    }
    dvFillRounded(painter, box, r, palette.surface, palette.border);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == _header && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
      const bool in = event->type() == QEvent::Enter && _header->interactive();
      _hover.animateTo(in ? 1 : 0, DvMotion::d(this, kHoverMs));
    }
    return false;
  }

 private:
  void fillBody(QWidget* body, const TileFor& tileFor) {
    auto* rows = qobject_cast<QVBoxLayout*>(body->layout());
    if (!rows) {
      rows = new QVBoxLayout(body);
      rows->setContentsMargins(0, 0, 0, 0);
      rows->setSpacing(0);
    }
    std::vector<BlockerTile*> tiles;
    for (int i = 0; i < rows->count(); ++i)
      if (auto* tile = dynamic_cast<BlockerTile*>(rows->itemAt(i)->widget())) tiles.push_back(tile);
    while (tiles.size() > _section.tasks.size()) {
      BlockerTile* extra = tiles.back();
      tiles.pop_back();
      rows->removeWidget(extra);
      extra->hide();
      extra->setParent(nullptr);
      extra->deleteLater();
    }
    while (tiles.size() < _section.tasks.size()) {
      auto* tile = new BlockerTile(this, _controller, _openFocus);
      rows->addWidget(tile);
      tiles.push_back(tile);
    }
    for (std::size_t i = 0; i < tiles.size(); ++i) tileFor(tiles[i], _section.tasks[i]);
  }

  void paintHeader(QPainter& painter, const QRect& rect, const DvPressState& state) {
    const DravelPalette& palette = DravelPalette::of(_header);
    const double s = DvEnvironment::of(_header).scale();
    painter.setRenderHint(QPainter::Antialiasing);
    if (_hover.value() > 0) {
      painter.save();
      clipToCard(painter, _header, this);
      painter.fillRect(rect, dvWithAlpha(palette.surfaceHover, _hover.value()));
      painter.restore();
    }
    const QRectF r(rect);
    double x = kHeaderPadX * s;
    const double dot = kDotSize * s;
    const QColor dotColor =
        _section.group ? _sectionColor(_section.group->color, palette.textFaint) : palette.textFaint;
    painter.setPen(Qt::NoPen);
    painter.setBrush(dotColor);
    painter.drawEllipse(QRectF(x, r.center().y() - dot / 2, dot, dot));
    x += dot + DvTokens::gapMd * s;
    double right = r.width() - kHeaderPadX * s;
    if (!_searching) {
      const double chevron = kHeaderChevron * s;
      painter.save();
      painter.translate(right - chevron / 2, r.center().y());
      painter.rotate(180 * _turn.value());
      dvPaintIcon(painter, QRectF(-chevron / 2, -chevron / 2, chevron, chevron), DvIconRef("chevron-down"),
                  chevron, palette.textMuted);
      painter.restore();
      right -= chevron + DvTokens::gapMd * s;
    }
    const QString count = QString::number(_section.tasks.size());
    const auto countStyle = DvText::small(palette.textFaint);
    const double countWidth = dvTextWidth(_header, count, countStyle) + 1;
    dvDrawText(painter, _header, QRectF(right - countWidth, 0, countWidth, r.height()), count, countStyle,
               Qt::AlignRight | Qt::AlignVCenter);
    right -= countWidth + DvTokens::gapMd * s;
    dvDrawText(painter, _header, QRectF(x, 0, std::max(0.0, right - x), r.height()), _section.title,
               DvText::body(palette.text, 600));
    dvPaintFocusRing(painter, _header, r.adjusted(2, 2, -2, -2), kCardRadius - 2, state.focused);
  }

  DravelController& _controller;
  OpenFocus _openFocus;
  BlockerSection _section;
  bool _searching = false;
  SectionHeader* _header;
  DvReveal* _reveal;
  DvAnimation _turn;
  DvAnimation _hover;
};

// ---- The view ----

BlockersScreen::BlockersScreen(DravelController& controller, std::function<void(const TaskItem&)> clickTask,
                               OpenFocus openFocus, QWidget* parent)
    : QWidget(parent),
      _controller(controller),
      _clickTask(std::move(clickTask)),
      _openFocus(std::move(openFocus)) {
  setObjectName(QStringLiteral("blockers-screen"));
  _build();
  _scheduler = new SyncScheduler(this, [this] { _sync(); });
  connect(&controller, &DravelController::changed, this, [this] { _scheduler->schedule(); });
  dvFollowEnvironment(this, [this] { _scheduler->schedule(); });
  _sync();
}

void BlockersScreen::_build() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  _scroll = dvPageScrollArea(this, QStringLiteral("blockers-scroll"));
  outer->addWidget(_scroll);
  _content = new QWidget;
  _content->setMaximumWidth(kMaxWidth);
  auto* column = new QVBoxLayout(_content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kSectionGap);

  auto* heading = new QHBoxLayout;
  heading->setSpacing(10);
  // On the title's line, not at the top of the two lines.
  auto* iconBox = new QVBoxLayout;
  iconBox->setContentsMargins(0, kHeadingIconTop, 0, 0);
  iconBox->addWidget(new GlyphIcon(kBlockersGlyph, 18, [](const DravelPalette& p) { return p.textMuted; }));
  iconBox->addStretch(1);
  heading->addLayout(iconBox);

  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  auto* title = new DvLabel(QStringLiteral("Bloqueos"), DvTextRole::heading);
  title->setSize(20);
  title->setObjectName(QStringLiteral("blockers-title"));
  titles->addWidget(title);
  _count = new DvLabel({}, DvTextRole::small, DvColorRole::textFaint);
  _count->setObjectName(QStringLiteral("blockers-count"));
  titles->addWidget(_count);
  heading->addLayout(titles, 1);
  column->addLayout(heading);

  _searchField = new DvTextField;
  _searchField->setObjectName(QStringLiteral("blockers-search"));
  _searchField->setHint(QString::fromUtf8(kSearchHint));
  _searchField->setPrefixIcon(QStringLiteral("search"));
  _searchField->setOnChanged([this](const QString& text) { setSearch(text); });
  column->addWidget(_searchField);

  auto* filters = new QWidget;
  auto* flow = new DvFlowLayout(filters, 8);
  flow->setContentsMargins(0, 0, 0, 0);
  _groupSelect = new DvSelect;
  _groupSelect->setObjectName(QStringLiteral("blockers-group"));
  _sprintSelect = new DvSelect;
  _sprintSelect->setObjectName(QStringLiteral("blockers-sprint"));
  for (DvSelect* select : {_groupSelect, _sprintSelect}) {
    select->setPlaceholder(QString::fromUtf8(kPlaceholder));
    select->setFixedWidth(kSelectWidth);
    flow->addWidget(select);
  }
  _groupSelect->setOnChanged([this](const QString& id) {
    setGroupFilter(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
  });
  _sprintSelect->setOnChanged([this](const QString& id) {
    setSprintFilter(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
  });
  column->addWidget(filters);

  _empty = new DvLabel(QString::fromUtf8(kEmptyText), DvTextRole::body, DvColorRole::textMuted);
  _empty->setObjectName(QStringLiteral("blockers-empty"));
  column->addWidget(_empty);
  _cards = new QVBoxLayout;
  _cards->setSpacing(kSectionGap);
  column->addLayout(_cards);
  auto* tip = new DvLabel(QString::fromUtf8(kTip), DvTextRole::small, DvColorRole::textFaint);
  tip->setObjectName(QStringLiteral("blockers-tip"));
  column->addWidget(tip);
  column->addStretch(1);

  auto* page = new QWidget;
  auto* centred = new QHBoxLayout(page);
  centred->addWidget(_content);
  _scroll->setWidget(page);
  // The scroll area fills what it holds; the view paints its own page.
  page->setAutoFillBackground(false);
  _applyInsets();
}

void BlockersScreen::setSearch(const QString& search) {
  if (search == _search) return;
  _search = search;
  _sync();
}

void BlockersScreen::setGroupFilter(const std::optional<QString>& groupId) {
  _groupFilter = groupId;
  _sprintFilter.reset();
  _sync();
}

void BlockersScreen::setSprintFilter(const std::optional<QString>& sprintId) {
  _sprintFilter = sprintId;
  _sync();
}

void BlockersScreen::_resolveFilters() {
  // An id the server replaced is followed; one that names nothing any more
  // is dropped, or the list would stay empty under a select with no choice.
  if (_groupFilter) {
    const QString id = _controller.resolveId(*_groupFilter);
    _groupFilter = _controller.groups.byId(id) ? std::optional<QString>(id) : std::nullopt;
  }
  if (_sprintFilter) {
    const QString id = _controller.resolveId(*_sprintFilter);
    _sprintFilter = _controller.sprints.byId(id) ? std::optional<QString>(id) : std::nullopt;
  }
}

void BlockersScreen::_sync() {
  _resolveFilters();
  const QString needle = _search.toLower();
  std::vector<TaskItem> shown;
  for (const TaskItem& task : _controller.tasks) {
    if (!task.isBlocked || task.status == QLatin1String(kTrash)) continue;
    if (_groupFilter && task.groupId != _groupFilter) continue;
    if (_sprintFilter && task.sprintId != _sprintFilter) continue;
    const QString haystack =
        (task.title + QLatin1Char(' ') + task.blockingReason.value_or(QString())).toLower();
    if (!haystack.contains(needle)) continue;
    shown.push_back(task);
  }
  _count->setText(countOf(shown.size(), "tarea bloqueada", "tareas bloqueadas"));
  _empty->setVisible(shown.empty());
  _sections =
      groupBlockers(shown, _controller.groups.values(), blockerTaskOrderFrom(_controller.sharedConfig));
  _syncSelects();
  _syncCards(!_search.trimmed().isEmpty());
}

void BlockersScreen::_syncSelects() {
  _groupSelect->setItems(groupSelectItems(_controller));
  _groupSelect->setValue(_groupFilter.value_or(QString()));

  std::vector<DvMenuItem> sprints;
  DvMenuItem allSprints;
  allSprints.label = QStringLiteral("Todos los sprints");
  sprints.push_back(allSprints);
  for (const Sprint& sprint : _controller.sprints) {
    if (_groupFilter && sprint.groupId != *_groupFilter) continue;
    DvMenuItem item;
    item.id = sprint.id;
    item.label = sprint.name;
    sprints.push_back(std::move(item));
  }
  _sprintSelect->setItems(std::move(sprints));
  _sprintSelect->setValue(_sprintFilter.value_or(QString()));
}

void BlockersScreen::_syncCards(bool searching) {
  QHash<QString, QPointer<BlockerSectionCard>> kept;
  const QPointer<BlockersScreen> self(this);
  const BlockerSectionCard::TileFor tileFor = [this, self](BlockerTile* tile, const TaskItem& task) {
    QString sprintName;
    if (task.sprintId)
      if (const Sprint* sprint = _controller.sprints.byId(*task.sprintId)) sprintName = sprint->name;
    tile->present(task, sprintName, [self, task] {
      if (self && self->_clickTask) self->_clickTask(task);
    });
  };
  int index = 0;
  for (const BlockerSection& section : _sections) {
    QPointer<BlockerSectionCard> card = _cardsById.take(section.id);
    const bool fresh = !card;
    if (fresh) card = new BlockerSectionCard(section.id, _controller, _openFocus);
    const QString id = section.id;
    card->present(
        section, searching, _controller.blockerCollapsedSections.contains(id),
        [self, id](bool collapsed) {
          if (self) self->_controller.setBlockerSectionCollapsed(id, collapsed);
        },
        tileFor, !fresh);
    if (_cards->indexOf(card) != index) {
      _cards->removeWidget(card);
      _cards->insertWidget(index, card);
    }
    card->show();
    kept.insert(section.id, card);
    ++index;
  }
  for (const QPointer<BlockerSectionCard>& gone : _cardsById)
    if (gone) {
      // Out of the tree at once, so its keys are gone with it.
      _cards->removeWidget(gone);
      gone->hide();
      gone->setParent(nullptr);
      gone->deleteLater();
    }
  _cardsById = std::move(kept);
}

void BlockersScreen::_applyInsets() {
  const int top = DvTopInset::of(this);
  const int bottom = DvTopInset::bottomOf(this);
  if (auto* page = _scroll->widget())
    page->layout()->setContentsMargins(kSideMargin, top > 0 ? top + kTopGapUnderChrome : kTopGap, kSideMargin,
                                       kBottomGap + bottom);
}

bool BlockersScreen::event(QEvent* event) {
  followPageInsets(this, event, _insetSource, [this] { _applyInsets(); });
  return QWidget::event(event);
}

void BlockersScreen::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), DravelPalette::of(this).bg);
}

}  // namespace dravel
