#include "app/presentation/features/calendar/calendar_views.h"

#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHashFunctions>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/presentation/common_views.h"
#include "app/presentation/display_values.h"
#include "app/presentation/features/calendar/calendar_screen.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_flow_layout.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_lazy_column.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/drag/dv_drag_manager.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_text.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_tooltip.h"

namespace dravel::calendar {

namespace {

constexpr int kGap = 16;
constexpr int kPanelWidth = 320;
constexpr int kCompactRow = 450;
constexpr int kChipTooltipMs = 500;
constexpr int kShownChips = 3;
constexpr int kShownDots = 4;
const QString kCompleted = QStringLiteral("completed");

QVBoxLayout* column(QWidget* widget, int spacing = 0) {
  auto* layout = new QVBoxLayout(widget);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

QHBoxLayout* row(QWidget* widget, int spacing = 0) {
  auto* layout = new QHBoxLayout(widget);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

DvLabel* label(const QString& text, DvTextRole role, DvColorRole color, int maxLines = 1) {
  auto* out = new DvLabel(text, role, color);
  out->setMaxLines(maxLines);
  return out;
}

// A filled circle of one colour.
class Dot final : public QWidget {
 public:
  // `size` in logical pixels, drawn at `scale`.
  Dot(const QColor& color, double size, const QString& key, double scale = 1) : _color(color) {
    setObjectName(key);
    setSide(static_cast<int>(std::lround(size * scale)));
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  void setSide(int side) {
    if (width() != side || minimumWidth() != side) setFixedSize(side, side);
  }
  [[nodiscard]] QColor color() const { return _color; }
  void setColor(const QColor& color) {
    if (color == _color) return;
    _color = color;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_color);
    painter.drawEllipse(QRectF(rect()));
  }

 private:
  QColor _color;
};

// The day number; today's in a filled circle of inverted colours.
class DayNumber final : public QWidget {
 public:
  DayNumber(int day, bool today, DvColorRole color, double scale, const QString& key = {})
      : _text(QString::number(day)), _today(today), _color(color) {
    if (!key.isEmpty()) setObjectName(key);
    const int side = static_cast<int>(std::lround(kSide * scale));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(_text);
  }
  static constexpr double kSide = 24;
  [[nodiscard]] bool today() const { return _today; }
  void set(bool today, DvColorRole color) {
    if (today == _today && color == _color) return;
    _today = today;
    _color = color;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const DravelPalette& p = DravelPalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ink = dvColor(_color, p);
    if (_today) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(p.text);
      painter.drawEllipse(QRectF(rect()));
      ink = p.bg;
    }
    dvDrawText(painter, this, QRectF(rect()), _text, DvText::small(ink, 600), Qt::AlignCenter);
  }

 private:
  QString _text;
  bool _today;
  DvColorRole _color;
};

// A circle with initials in the accent colour on its soft fill.
class Initials final : public QWidget {
 public:
  // `size` in logical pixels, drawn at `scale`.
  Initials(const QString& of, double size, double scale, const QString& accessible = {})
      : _text(initialsOf(of)), _size(size) {
    const int side = static_cast<int>(std::lround(size * scale));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (!accessible.isEmpty()) setAccessibleName(accessible);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const DravelPalette& p = DravelPalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(p.accentSoft());
    painter.drawEllipse(QRectF(rect()));
    DvTextStyle style = DvText::caption(p.accent, 600);
    style.size = _size * 0.42;
    dvDrawText(painter, this, QRectF(rect()), _text, style, Qt::AlignCenter);
  }

 private:
  QString _text;
  double _size;
};

// An icon in a colour of its own, with the kit's tooltip when it has one.
class Glyph final : public QWidget {
 public:
  // `size` in logical pixels, drawn at `scale`.
  Glyph(const DvIconRef& icon, const QColor& color, double scale, double size = 16,
        const QString& tooltip = {})
      : _icon(icon), _color(color), _size(size * scale), _tooltip(tooltip) {
    const int side = static_cast<int>(std::lround((size + 8) * scale));
    setFixedSize(side, side);
    if (tooltip.isEmpty()) setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  [[nodiscard]] QString tooltipText() const { return _tooltip; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    dvPaintIcon(painter, QRectF(rect()), _icon, _size,
                _color.isValid() ? _color : DravelPalette::of(this).iconColor());
  }
  void enterEvent(QEnterEvent*) override {
    if (!_tooltip.isEmpty()) DvTooltip::showFor(this, _tooltip);
  }
  void leaveEvent(QEvent*) override { DvTooltip::hideFor(this); }

 private:
  DvIconRef _icon;
  QColor _color;
  double _size;
  QString _tooltip;
};

// A horizontal rule in the row-line colour.
class Rule final : public QWidget {
 public:
  Rule() { setFixedHeight(1); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), DravelPalette::of(this).rowLine());
  }
};

// The accent frame of a hovered drop target, over its child.
class Ring final : public QWidget {
 public:
  explicit Ring(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(DravelPalette::of(this).accent, DvTokens::px(this, 2)));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), DvTokens::rMd, DvTokens::rMd);
  }
};

// A month chip: dot and title on the item's tint; its tooltip waits 500 ms
// and stays out of the accessible tree. It places its parts itself: a new
// title is one line in the chip's own width, and no layout above it has
// to be asked again.
class MonthChip final : public QWidget {
 public:
  MonthChip() {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    _dot = new Dot(QColor(), kDot, QString(), DvEnvironment::of(this).scale());
    _dot->setParent(this);
    _title = label({}, DvTextRole::caption, DvColorRole::text);
    _title->setParent(this);
    _timer.setSingleShot(true);
    _timer.setInterval(kChipTooltipMs);
    QObject::connect(&_timer, &QTimer::timeout, this, [this] { DvTooltip::showFor(this, _tooltip); });
    place();
  }
  void set(const CalendarItem& item, const ItemVisual& visual) {
    _visual = visual;
    setObjectName(QStringLiteral("calendar-month-chip-") + item.id);
    _dot->setObjectName(QStringLiteral("calendar-month-dot-") + item.id);
    _dot->setColor(visual.visual.color);
    _tooltip = item.title + QStringLiteral(" · ") + visual.visual.label;
    const bool done = item.status == kCompleted;
    _title->setText(item.title);
    _title->setColorRole(done ? DvColorRole::textMuted : DvColorRole::text);
    _title->setStrike(done ? DravelPalette::of(this).textMuted : QColor());
    update();
  }
  [[nodiscard]] QString tooltipText() const { return _tooltip; }
  [[nodiscard]] QSize sizeHint() const override {
    return {px(kPadX + kDot + kGapX + kPadX) + _title->sizeHint().width(), chipHeight()};
  }
  [[nodiscard]] QSize minimumSizeHint() const override {
    return {px(kPadX + kDot + kGapX + kPadX) + _title->minimumSizeHint().width(), chipHeight()};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    dvFillRounded(painter, QRectF(rect()), DvTokens::rSm,
                  tint(_visual.visual.color, DravelPalette::of(this)));
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    place();
  }
  bool event(QEvent* event) override {
    // A new title, or the title re-measured for a new scale, asks only its
    // parent, this chip, to place it again.
    if (event->type() == QEvent::LayoutRequest) place();
    return QWidget::event(event);
  }
  void enterEvent(QEnterEvent*) override { _timer.start(); }
  void leaveEvent(QEvent*) override {
    _timer.stop();
    DvTooltip::hideFor(this);
  }

 private:
  static constexpr int kPadX = 6;
  static constexpr int kPadY = 3;
  static constexpr int kDot = 6;
  static constexpr int kGapX = 6;

  // The title's one line, as the label measures it, without shaping its text.
  [[nodiscard]] int lineHeight() const {
    const DvEnvironment& env = DvEnvironment::of(this);
    return static_cast<int>(
        std::ceil(dvTextStyle(DvTextRole::caption, QColor()).lineHeightPx(env.scale() * env.textScale())));
  }
  [[nodiscard]] int px(double logical) const { return DvTokens::ipx(this, logical); }
  [[nodiscard]] int chipHeight() const { return std::max(px(kDot), lineHeight()) + 2 * px(kPadY); }
  void place() {
    const int lineHeight = this->lineHeight();
    const int h = chipHeight();
    if (minimumHeight() != h || maximumHeight() != h) setFixedHeight(h);
    const int dot = px(kDot);
    _dot->setSide(dot);
    _dot->setGeometry(px(kPadX), (height() - dot) / 2, dot, dot);
    const int x = px(kPadX + kDot + kGapX);
    _title->setGeometry(x, (height() - lineHeight) / 2, std::max(0, width() - x - px(kPadX)), lineHeight);
  }

  ItemVisual _visual;
  Dot* _dot;
  DvLabel* _title;
  QString _tooltip;
  QTimer _timer;
};

// A pressable day: its face filled when selected.
class DayCell final : public DvPressable {
 public:
  DayCell(bool selected, bool framed) : _selected(selected) {
    setCursorShape(Qt::PointingHandCursor);
    setFacePainter([this, framed](QPainter& painter, const QRect& box, const DvPressState& state) {
      const DravelPalette& p = DravelPalette::of(this);
      painter.setRenderHint(QPainter::Antialiasing);
      QColor fill = _selected ? p.surfaceAlt : state.hovered ? dvWithAlpha(p.surfaceHover, 0.6) : QColor();
      const QColor border = _selected && framed ? p.borderStrong() : QColor();
      dvFillRounded(painter, QRectF(box).adjusted(1, 1, -1, -1), DvTokens::rMd, fill, border);
    });
  }
  [[nodiscard]] bool accessibleSelected() const override { return _selected; }
  void setSelected(bool selected) {
    if (selected == _selected) return;
    _selected = selected;
    update();
  }

 private:
  bool _selected;
};

// One row of the panel or the agenda.
class ItemRow final : public QWidget {
 public:
  ItemRow(CalendarScreen& screen, const CalendarItem& item, bool agenda, std::optional<FocusAssignee> person)
      : _agenda(agenda), _compactBelow(screen.px(kCompactRow)), _stripe(screen.px(3)) {
    const double scale = screen.scale();
    const TaskItem* task = screen.taskOf(item);
    const std::optional<CalendarDrag> drag = screen.dragFor(item);
    const bool schedulable = drag && screen.canSchedule(*drag);
    const QString state = calendarState(item, screen.todayKey());
    const ItemVisual visual = screen.visualOf(item);
    const bool done = item.status == kCompleted;
    const DravelPalette& p = DravelPalette::of(&screen);
    _color = visual.visual.color;
    setObjectName(QStringLiteral("calendar-row-") + item.id + QLatin1Char('-') + state);
    if (!person && !item.assignees.empty()) person = item.assignees.front();
    const QString personLabel = person ? (person->name.isEmpty() ? person->email : person->name) : QString();
    const TaskGroup* group =
        item.groupId
            ? screen.controller().groups.find([&](const TaskGroup& g) { return g.id == *item.groupId; })
            : nullptr;

    auto* line = row(this, screen.px(8));
    line->setContentsMargins(screen.px(10), screen.px(6), screen.px(8), screen.px(6));
    if (schedulable) {
      auto* handle = new DvIconButton(
          "grip", [] {}, QStringLiteral("Arrastrar ") + item.title);
      handle->setObjectName(QStringLiteral("calendar-drag-") + item.id);
      const CalendarDrag payload = *drag;
      const QString title = item.title;
      const QColor border = _color;
      new DvDragSource(handle, [this, payload, title, border](QPoint) -> std::optional<DvDragStart> {
        DvDragStart start;
        start.payload = {QString::fromLatin1(kCalendarDragType), payload};
        const auto px = [this](double logical) { return DvTokens::ipx(this, logical); };
        const int w = width() > 0 ? std::clamp(width(), px(120), px(360)) : px(240);
        start.feedback = dvDragCard(this, title, w, border, DvTokens::rMd);
        start.anchor = DvFeedbackAnchor::grabOffset;
        return start;
      });
      line->addWidget(handle);
    }
    const bool customOverdue = visual.overdue && visual.visual.customStatus.has_value();
    auto* icon = new Glyph(DvIconRef(visual.visual.icon), _color, scale, 16,
                           visual.visual.label + (customOverdue ? QStringLiteral(" · Vencida") : QString()));
    icon->setObjectName(QStringLiteral("calendar-status-icon-") + item.id);
    icon->setAccessibleName(visual.visual.label + (customOverdue ? QStringLiteral(", vencida") : QString()));
    line->addWidget(icon);

    _text = new DvPressable;
    _text->setObjectName(QStringLiteral("calendar-row-text-") + item.id);
    if (task) {
      const TaskItem opened = *task;
      _text->setOnTap([&screen, opened] { screen.openTask(opened); });
    }
    _title = label(item.title, DvTextRole::label, done ? DvColorRole::textMuted : DvColorRole::text, 2);
    if (done) _title->setStrike(p.textMuted);
    QStringList meta;
    if (item.dueTime && !item.dueTime->isEmpty()) meta << *item.dueTime;
    meta << (group ? group->title : QStringLiteral("Sin grupo"));
    if (!personLabel.isEmpty()) meta << personLabel;
    _metaWide = meta.join(QStringLiteral(" · "));
    if (visual.visual.customStatus) meta.prepend(visual.visual.label);
    _metaCompact = meta.join(QStringLiteral(" · "));
    _meta = label(_metaWide, DvTextRole::caption, DvColorRole::textFaint);
    _meta->setObjectName(QStringLiteral("calendar-row-meta-") + item.id);
    _textLayout = new QBoxLayout(QBoxLayout::LeftToRight, _text);
    _textLayout->setContentsMargins(0, 0, 0, 0);
    _textLayout->setSpacing(screen.px(8));
    // At its own height, centred against the row's icons when it is one line.
    _textLayout->addWidget(_title, 3, Qt::AlignVCenter);
    _textLayout->addWidget(_meta, 2);
    line->addWidget(_text, 1);

    if (customOverdue) {
      auto* mark =
          new Glyph("alert-circle", QColor::fromRgba(kOverdueRed), scale, 16, QStringLiteral("Vencida"));
      mark->setObjectName(QStringLiteral("calendar-overdue-") + item.id);
      mark->setAccessibleName(QStringLiteral("Vencida"));
      line->addWidget(mark);
    }
    if (agenda) {
      const QColor readable =
          readableStatusColor(_color, dvBlend(tint(_color, p), tint(_color, p).alphaF(), p.surface), p.text);
      _chip = new QWidget;
      _chip->setObjectName(QStringLiteral("calendar-status-chip-") + item.id);
      auto* chipLine = row(_chip, screen.px(6));
      chipLine->setContentsMargins(screen.px(8), screen.px(2), screen.px(8), screen.px(2));
      chipLine->addWidget(new Dot(_color, 6, QString(), scale));
      auto* chipText = label(visual.visual.label, DvTextRole::caption, DvColorRole::text);
      chipText->setColor(readable);
      chipLine->addWidget(chipText);
      _chip->installEventFilter(this);
      line->addWidget(_chip);
    }
    if (!personLabel.isEmpty()) line->addWidget(new Initials(personLabel, 22, scale, personLabel));
    if (schedulable) {
      const CalendarDrag payload = *drag;
      auto* button = new DvIconButton(
          "clock", [&screen, payload] { screen.schedule(payload); },
          QStringLiteral("Programar ") + item.title);
      button->setObjectName(QStringLiteral("calendar-schedule-") + item.id);
      line->addWidget(button);
    }
    applyWidth(_compactBelow);
  }

  [[nodiscard]] bool compact() const { return _compact; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    dvFillRounded(painter, box, DvTokens::rMd, tint(_color, DravelPalette::of(this)));
    QPainterPath clip;
    clip.addRoundedRect(box, DvTokens::rMd, DvTokens::rMd);
    painter.setClipPath(clip);
    painter.fillRect(QRectF(0, 0, _stripe, height()), _color);
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    applyWidth(width());
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == _chip && event->type() == QEvent::Paint) {
      QPainter painter(_chip);
      painter.setRenderHint(QPainter::Antialiasing);
      const QRectF box = QRectF(_chip->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
      dvFillRounded(painter, box, box.height() / 2, tint(_color, DravelPalette::of(this)), _color);
    }
    return false;
  }

 private:
  void applyWidth(int width) {
    const bool compact = width < _compactBelow;
    if (compact == _compact && _applied) return;
    _applied = true;
    _compact = compact;
    _title->setMaxLines(compact ? 4 : 2);
    _meta->setText(compact ? _metaCompact : _metaWide);
    _meta->setAlignment(compact ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
    _textLayout->setDirection(compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    _textLayout->setStretch(0, compact ? 0 : 3);
    _textLayout->setStretch(1, compact ? 0 : 2);
    if (_chip) _chip->setVisible(_agenda && !compact);
  }

  bool _agenda;
  // Below this many pixels the row stacks its texts.
  int _compactBelow;
  int _stripe;
  bool _compact = false;
  bool _applied = false;
  QColor _color;
  DvPressable* _text;
  QBoxLayout* _textLayout;
  DvLabel* _title;
  DvLabel* _meta;
  QString _metaWide;
  QString _metaCompact;
  QWidget* _chip = nullptr;
};

// The pressable band of an assignee group.
class GroupHeader final : public DvPressable {
 public:
  GroupHeader(CalendarScreen& screen, const QString& dateKey, const AssigneeGroup& group, bool open,
              const std::vector<int>& counts) {
    setObjectName(QStringLiteral("calendar-assignee-") + dateKey + QLatin1Char('-') + group.key);
    const QString collapse = collapseKey(screen.me(), screen.focusGroupId(), dateKey, group.key);
    setOnTap([&screen, collapse] { screen.toggleGroup(collapse); });
    setSemanticLabel(groupHeaderLabel(open, group.name, counts));
    _open = open;
    const DravelPalette& p = DravelPalette::of(&screen);
    const double scale = screen.scale();
    auto* line = row(this, screen.px(8));
    const int pad = screen.px(6);
    line->setContentsMargins(pad, pad, pad, pad);
    if (group.key.isEmpty()) {
      line->addWidget(new Glyph("user-x", QColor(), scale));
    } else {
      line->addWidget(new Initials(group.name, 24, scale));
    }
    auto* names = new QWidget;
    auto* stack = column(names, screen.px(1));
    QString name = group.name;
    auto* title = label(name, DvTextRole::label, DvColorRole::text);
    auto* nameLine = new QWidget;
    auto* nameRow = row(nameLine, 0);
    nameRow->addWidget(title);
    if (group.key == screen.me() && group.name != QStringLiteral("Tú")) {
      auto* you = label(QStringLiteral("  Tú"), DvTextRole::label, DvColorRole::accent);
      nameRow->addWidget(you);
    }
    nameRow->addStretch(1);
    stack->addWidget(nameLine);
    if (group.assignee && !group.assignee->email.isEmpty())
      stack->addWidget(label(group.assignee->email, DvTextRole::caption, DvColorRole::textFaint));
    line->addWidget(names, 1);
    const QStringList& states = summaryStates();
    for (int i = 0; i < states.size(); ++i) {
      if (counts[static_cast<std::size_t>(i)] <= 0) continue;
      const QColor color = stateColor(states[i], p);
      line->addWidget(new Dot(color, 7, QString(), scale));
      auto* count =
          label(QString::number(counts[static_cast<std::size_t>(i)]), DvTextRole::caption, DvColorRole::text);
      count->setColor(color);
      line->addWidget(count);
    }
    line->addWidget(new Glyph(open ? "chevron-down" : "chevron-right", QColor(), scale));
    for (auto* child : findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  [[nodiscard]] std::optional<bool> expanded() const { return _open; }

 private:
  bool _open = true;
};

// What a row's look depends on. Rows kept by the controller's lists are the
// same objects, and the screen holds the previous lists while it syncs, so a
// new row never takes an old one's address: the addresses tell a change. The
// board's items are copies made anew, so there the fields tell it.
std::size_t itemSeed(CalendarScreen& screen, const CalendarItem& item, std::size_t seed) {
  const TaskItem* task = screen.taskOf(item);
  if (!screen.embedded()) return qHashMulti(seed, quintptr(&item), quintptr(task));
  seed = qHashMulti(seed, item.id, item.title, item.status, item.dueDate.value_or(QString()),
                    item.dueTime.value_or(QString()), item.groupId.value_or(QString()), quintptr(task),
                    item.canEdit);
  seed = qHashMulti(seed, item.customStatusId.value_or(QString()));
  for (const QString& id : item.assigneeUserIds) seed = qHashMulti(seed, id);
  return seed;
}

// One line of a date's rows: an assignee group's header or a row.
struct RowEntry {
  QString key;
  const CalendarItem* item = nullptr;
  std::optional<FocusAssignee> person;
  std::optional<AssigneeGroup> group;
  bool open = true;
  std::vector<int> counts;
};

// What a row shows, so that a row whose item did not change keeps its
// widget: the fields its visual and texts come from (the status catalogue and
// today are the screen's generation).
QString rowSignature(CalendarScreen& screen, const CalendarItem& item) {
  return screen.generation() + QString::number(itemSeed(screen, item, 0), 36);
}

// The lines of one date, flat or by assignee.
std::vector<RowEntry> rowEntries(CalendarScreen& screen, const QString& dateKey,
                                 const std::vector<const CalendarItem*>& items) {
  std::vector<RowEntry> entries;
  if (!screen.controller().calendarGroupByAssignee) {
    for (const CalendarItem* item : items)
      entries.push_back({QStringLiteral("row:") + rowSignature(screen, *item), item});
    return entries;
  }
  const QString today = screen.todayKey();
  const QStringList& states = summaryStates();
  for (const AssigneeGroup& group : assigneeGroups(items, screen.me(), screen.known())) {
    const QString collapse = collapseKey(screen.me(), screen.focusGroupId(), dateKey, group.key);
    const bool open = !screen.folded(collapse);
    std::vector<int> counts(4, 0);
    for (const CalendarItem* item : group.items)
      ++counts[static_cast<std::size_t>(states.indexOf(calendarState(*item, today)))];
    QStringList countText;
    for (int c : counts) countText << QString::number(c);
    RowEntry head{QStringLiteral("head:") + group.key + QChar(1) + group.name + QChar(1) +
                      (open ? u'1' : u'0') + QChar(1) + countText.join(QLatin1Char(',')),
                  nullptr};
    head.group = group;
    head.open = open;
    head.counts = counts;
    entries.push_back(std::move(head));
    if (!open) continue;
    for (const CalendarItem* item : group.items) {
      RowEntry row{QStringLiteral("row:") + group.key + QChar(1) + rowSignature(screen, *item), item};
      row.person = group.assignee;
      entries.push_back(std::move(row));
    }
  }
  return entries;
}

// The rows of one date, built only when they come into view.
class DateRows final : public QWidget {
 public:
  DateRows(CalendarScreen& screen, QString dateKey, bool agenda)
      : _screen(screen), _dateKey(std::move(dateKey)), _agenda(agenda) {
    auto* stack = column(this);
    _column = new DvLazyColumn(
        [this](int index) -> QWidget* {
          const RowEntry& entry = _entries[static_cast<std::size_t>(index)];
          if (entry.group) return new GroupHeader(_screen, _dateKey, *entry.group, entry.open, entry.counts);
          return new ItemRow(_screen, *entry.item, _agenda, entry.person);
        },
        [](QWidget*, int) {});
    _column->setSpacing(screen.px(6));
    stack->addWidget(_column);
  }
  void setItems(const std::vector<const CalendarItem*>& items) {
    _entries = rowEntries(_screen, _dateKey, items);
    std::vector<DvLazyColumn::Item> keys;
    keys.reserve(_entries.size());
    for (const RowEntry& entry : _entries)
      keys.push_back({entry.key, entry.group ? QStringLiteral("head") : QStringLiteral("row")});
    _column->setItems(std::move(keys));
  }
  [[nodiscard]] DvLazyColumn* lazy() const { return _column; }

 private:
  CalendarScreen& _screen;
  QString _dateKey;
  bool _agenda;
  std::vector<RowEntry> _entries;
  DvLazyColumn* _column;
};

// One cell of the month grid. Its parts are made once and then follow the
// day's items: a change of one task touches a few labels, never the widgets.
class MonthCell final : public QWidget {
 public:
  MonthCell(CalendarScreen& screen, const QDate& day, bool narrow)
      : _screen(screen), _day(day), _key(keyFor(day)), _narrow(narrow) {
    column(this)->addWidget(_cell = new DayCell(false, false));
    _cell->setObjectName(QStringLiteral("calendar-month-day-") + _key);
    _cell->setFixedHeight(screen.px(narrow ? kNarrowHeight : kHeight));
    const QDate tapped = _day;
    _cell->setOnTap([&screen, tapped] { screen.selectDay(tapped, false); });
    const double scale = screen.scale();
    auto* stack = column(_cell, screen.px(4));
    const int pad = screen.px(6);
    stack->setContentsMargins(pad, pad, pad, pad);
    _number = new DayNumber(_day.day(), false, DvColorRole::textMuted, scale,
                            QStringLiteral("calendar-month-number-") + _key);
    stack->addWidget(_number, 0, narrow ? Qt::AlignHCenter : Qt::AlignLeft);
    if (!narrow) {
      for (int i = 0; i < kShownChips; ++i) {
        auto* chip = new MonthChip;
        chip->hide();
        _chips.push_back(chip);
        stack->addWidget(chip);
      }
      _more = new QWidget;
      _more->setObjectName(QStringLiteral("calendar-month-more-") + _key);
      auto* line = row(_more, screen.px(3));
      for (int i = 0; i < kShownDots; ++i) {
        auto* dot = new Dot(QColor(), 6, QString(), scale);
        _dots.push_back(dot);
        line->addWidget(dot);
      }
      _moreText = label({}, DvTextRole::caption, DvColorRole::textFaint);
      _moreText->setObjectName(QStringLiteral("calendar-month-more-text-") + _key);
      line->addWidget(_moreText, 1);
      _more->hide();
      stack->addWidget(_more);
      stack->addStretch(1);
    } else {
      stack->addStretch(1);
      _more = new QWidget;
      _more->setObjectName(QStringLiteral("calendar-month-dots-") + _key);
      auto* line = row(_more, screen.px(2));
      line->addStretch(1);
      for (int i = 0; i < kShownChips; ++i) {
        auto* dot = new Dot(QColor(), 5, QString(), scale);
        _dots.push_back(dot);
        line->addWidget(dot);
      }
      _moreText = label({}, DvTextRole::caption, DvColorRole::textFaint);
      _moreText->setObjectName(QStringLiteral("calendar-month-more-text-") + _key);
      line->addWidget(_moreText);
      line->addStretch(1);
      _more->hide();
      stack->addWidget(_more);
    }
    // Chips keep the pointer for their tooltip; a press on one still reaches the cell.
    _more->setAttribute(Qt::WA_TransparentForMouseEvents);
  }

  void sync() {
    const std::vector<const CalendarItem*>& items = _screen.itemsOn(_key);
    const bool selected = _key == _screen.selectedKey();
    const bool today = _key == _screen.todayKey();
    const bool inMonth = _day.month() == _screen.visibleMonth().month();
    // The first seven items are all a cell can show; the count tells the rest.
    const std::size_t shown = std::min<std::size_t>(items.size(), kShownChips + kShownDots);
    std::size_t seed = qHashMulti(0, _screen.generation(), items.size(), selected, today, inMonth);
    for (std::size_t i = 0; i < shown; ++i) seed = itemSeed(_screen, *items[i], seed);
    if (_built && seed == _signature) return;
    _built = true;
    _signature = seed;
    _cell->setSelected(selected);
    _number->set(today, inMonth ? DvColorRole::textMuted : DvColorRole::textFaint);
    const int count = static_cast<int>(items.size());
    std::vector<ItemVisual> visuals;
    for (std::size_t i = 0; i < shown; ++i) visuals.push_back(_screen.visualOf(*items[i]));
    if (!_narrow) {
      for (int i = 0; i < kShownChips; ++i) {
        MonthChip* chip = _chips[static_cast<std::size_t>(i)];
        chip->setVisible(i < count);
        if (i < count) chip->set(*items[static_cast<std::size_t>(i)], visuals[static_cast<std::size_t>(i)]);
      }
      _more->setVisible(count > kShownChips);
      for (int i = 0; i < kShownDots; ++i) {
        Dot* dot = _dots[static_cast<std::size_t>(i)];
        const int at = kShownChips + i;
        dot->setVisible(at < count);
        if (at < count) {
          dot->setColor(visuals[static_cast<std::size_t>(at)].visual.color);
          dot->setObjectName(QStringLiteral("calendar-month-more-dot-") +
                             items[static_cast<std::size_t>(at)]->id);
        }
      }
      _moreText->setText(QStringLiteral("+%1 más").arg(count - kShownChips));
    } else {
      _more->setVisible(count > 0);
      QStringList spoken;
      for (int i = 0; i < count; ++i) {
        const CalendarItem& item = *items[static_cast<std::size_t>(i)];
        const QString status = i < static_cast<int>(visuals.size())
                                   ? visuals[static_cast<std::size_t>(i)].visual.label
                                   : _screen.visualOf(item).visual.label;
        spoken << item.title + QStringLiteral(": ") + status;
      }
      for (int i = 0; i < kShownChips; ++i) {
        Dot* dot = _dots[static_cast<std::size_t>(i)];
        dot->setVisible(i < count);
        if (i < count) {
          dot->setColor(visuals[static_cast<std::size_t>(i)].visual.color);
          dot->setObjectName(QStringLiteral("calendar-month-dot-") + items[static_cast<std::size_t>(i)]->id);
        }
      }
      _moreText->setVisible(count > kShownChips);
      _moreText->setText(QStringLiteral("+%1").arg(count - kShownChips));
      _more->setAccessibleName(spoken.join(QStringLiteral(", ")));
    }
  }

 private:
  static constexpr int kHeight = 120;
  static constexpr int kNarrowHeight = 58;

  CalendarScreen& _screen;
  QDate _day;
  QString _key;
  bool _narrow;
  std::size_t _signature = 0;
  bool _built = false;
  DayCell* _cell;
  DayNumber* _number;
  std::vector<MonthChip*> _chips;
  std::vector<Dot*> _dots;
  QWidget* _more;
  DvLabel* _moreText;
};

// The six weeks of one month; the cells stay and follow the items.
class MonthGrid final : public QWidget {
 public:
  MonthGrid(CalendarScreen& screen) : _month(screen.visibleMonth()), _narrow(screen.narrow()) {
    setObjectName(QStringLiteral("calendar-month-grid"));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(screen.px(2));
    static const QStringList heads = {QStringLiteral("LUN"), QStringLiteral("MAR"), QStringLiteral("MIÉ"),
                                      QStringLiteral("JUE"), QStringLiteral("VIE"), QStringLiteral("SÁB"),
                                      QStringLiteral("DOM")};
    for (int c = 0; c < 7; ++c) {
      auto* head = label(heads[c], DvTextRole::overline, DvColorRole::textFaint);
      if (_narrow)
        head->setAlignment(Qt::AlignCenter);
      else
        head->setContentsMargins(screen.px(8), 0, screen.px(8), 0);
      layout->addWidget(head, 0, c);
      layout->setColumnStretch(c, 1);
    }
    const std::vector<QDate> days = monthDays(_month);
    for (int i = 0; i < 42; ++i) {
      auto* cell = new MonthCell(screen, days[static_cast<std::size_t>(i)], _narrow);
      _cells.push_back(cell);
      layout->addWidget(
          new DateTarget(screen, QStringLiteral("month"), keyFor(days[static_cast<std::size_t>(i)]), cell),
          1 + i / 7, i % 7);
    }
    sync();
  }
  [[nodiscard]] bool shows(const QDate& month, bool narrow) const {
    return month == _month && narrow == _narrow;
  }
  void sync() {
    for (MonthCell* cell : _cells) cell->sync();
  }

 private:
  QDate _month;
  bool _narrow;
  std::vector<MonthCell*> _cells;
};

QWidget* weekStrip(CalendarScreen& screen) {
  auto* strip = new QWidget;
  strip->setObjectName(QStringLiteral("calendar-week-strip"));
  auto* line = row(strip, screen.px(4));
  const bool narrow = screen.narrow();
  const double scale = screen.scale();
  for (const QDate& day : weekDays(screen.selectedDay())) {
    const QString key = keyFor(day);
    const bool today = key == screen.todayKey();
    const std::vector<const CalendarItem*>& items = screen.itemsOn(key);
    std::vector<ItemVisual> visuals;
    for (const CalendarItem* item : items) visuals.push_back(screen.visualOf(*item));
    const std::vector<WeekSummaryEntry> summary = weekSummary(items, visuals, key, screen.todayKey());
    auto* cell = new DayCell(key == screen.selectedKey(), true);
    cell->setObjectName(QStringLiteral("calendar-week-day-") + key);
    cell->setFixedHeight(screen.px(narrow ? 100 : 116));
    cell->setSemanticLabel(weekDayLabel(day, static_cast<int>(items.size()), summary, today));
    cell->setOnTap([&screen, day] { screen.selectDay(day, true); });
    auto* stack = column(cell, screen.px(4));
    stack->setContentsMargins(screen.px(4), screen.px(8), screen.px(4), screen.px(8));
    auto* abbreviation =
        label(weekdayShort(day.dayOfWeek()).toUpper(), DvTextRole::overline, DvColorRole::textFaint);
    abbreviation->setAlignment(Qt::AlignCenter);
    stack->addWidget(abbreviation);
    stack->addWidget(new DayNumber(day.day(), today, DvColorRole::text, scale,
                                   QStringLiteral("calendar-week-date-") + key),
                     0, Qt::AlignHCenter);
    if (!summary.empty()) {
      auto* pills = new QWidget;
      auto* pillLine = row(pills, screen.px(3));
      pillLine->addStretch(1);
      for (const WeekSummaryEntry& entry : summary) {
        pillLine->addWidget(new Dot(entry.color, 6,
                                    QStringLiteral("calendar-week-dot-") + key + QLatin1Char('-') + entry.key,
                                    scale));
        pillLine->addWidget(label(QString::number(entry.count), DvTextRole::caption, DvColorRole::textMuted));
      }
      pillLine->addStretch(1);
      stack->addWidget(pills);
    }
    stack->addStretch(1);
    const int count = static_cast<int>(items.size());
    auto* total =
        label(QString::number(count) + (count == 1 ? QStringLiteral(" tarea") : QStringLiteral(" tareas")),
              DvTextRole::caption, DvColorRole::textFaint);
    total->setAlignment(Qt::AlignCenter);
    stack->addWidget(total);
    for (auto* child : cell->findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(new DateTarget(screen, QStringLiteral("week"), key, cell), 1);
  }
  return strip;
}

// The selected day's panel; its rows follow the items without being made again.
class DayPanel final : public QWidget {
 public:
  DayPanel(CalendarScreen& screen, bool weekMode) : _screen(screen), _day(screen.selectedDay()) {
    setObjectName(QStringLiteral("calendar-day-panel"));
    auto* stack = column(this, screen.px(6));
    const QString key = keyFor(_day);
    stack->addWidget(label(QStringLiteral("AGENDA DEL DÍA"), DvTextRole::overline, DvColorRole::textFaint));
    _title = label({}, DvTextRole::title, DvColorRole::text);
    _title->setObjectName(QStringLiteral("calendar-day-title"));
    stack->addWidget(_title);
    _count = label({}, DvTextRole::small, DvColorRole::textMuted);
    _count->setObjectName(QStringLiteral("calendar-day-count"));
    stack->addWidget(_count);
    stack->addWidget(new Rule);
    _rows = new DateRows(screen, key, false);
    stack->addWidget(_rows);
    if (weekMode) {
      _empty = new EmptyView("calendar", QStringLiteral("No hay tareas para este día."));
    } else {
      auto* none =
          label(QStringLiteral("No hay tareas para este día."), DvTextRole::body, DvColorRole::textMuted, 0);
      none->setAlignment(Qt::AlignCenter);
      _empty = none;
    }
    _empty->setObjectName(QStringLiteral("calendar-day-empty"));
    stack->addWidget(_empty);
    stack->addStretch(1);
    sync();
  }
  [[nodiscard]] QDate day() const { return _day; }
  void sync() {
    const QString key = keyFor(_day);
    const std::vector<const CalendarItem*>& items = _screen.itemsOn(key);
    // The same rows, tasks and look as last time: nothing to do.
    std::size_t seed = qHashMulti(0, _screen.generation(), _screen.layoutGeneration(),
                                  _screen.controller().calendarGroupByAssignee, items.size());
    for (const CalendarItem* item : items) seed = itemSeed(_screen, *item, seed);
    if (_synced && seed == _seed) return;
    _synced = true;
    _seed = seed;
    _title->setText((key == _screen.todayKey() ? QStringLiteral("HOY · ") : QString()) +
                    weekdayName(_day.dayOfWeek()) + QStringLiteral(", ") + QString::number(_day.day()) +
                    QStringLiteral(" de ") + monthName(_day.month()));
    _count->setText(QString::number(items.size()) + QStringLiteral(" tareas programadas"));
    _rows->setVisible(!items.empty());
    _empty->setVisible(items.empty());
    _rows->setItems(items);
  }

 private:
  CalendarScreen& _screen;
  QDate _day;
  DvLabel* _title;
  DvLabel* _count;
  DateRows* _rows;
  QWidget* _empty;
  std::size_t _seed = 0;
  bool _synced = false;
};

QWidget* agenda(CalendarScreen& screen) {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("calendar-agenda"));
  auto* stack = column(page, screen.px(8));
  const std::vector<const CalendarItem*> items =
      agendaItems(screen.scoped(), screen.agendaRange(), screen.embedded(), screen.today());
  auto* header = new QWidget;
  auto* flow = new DvFlowLayout(header, screen.px(10));
  auto* titles = new QWidget;
  auto* titleStack = column(titles, screen.px(2));
  titleStack->addWidget(
      label(QStringLiteral("VISTA DE LISTA"), DvTextRole::overline, DvColorRole::textFaint));
  titleStack->addWidget(label(QStringLiteral("Agenda de tareas"), DvTextRole::title, DvColorRole::text));
  auto* count = label(QString::number(items.size()) + QStringLiteral(" tareas en esta selección"),
                      DvTextRole::small, DvColorRole::textMuted);
  count->setObjectName(QStringLiteral("calendar-agenda-count"));
  titleStack->addWidget(count);
  flow->addWidget(titles);
  if (!screen.embedded()) {
    auto* chips = new QWidget;
    auto* chipLine = row(chips, screen.px(6));
    for (const auto& [value, text] :
         {std::pair{"week", "Esta semana"}, std::pair{"all", "Todas"}, std::pair{"undated", "Sin fecha"}}) {
      const QString range = QString::fromLatin1(value);
      auto* chip = new DvChip(QString::fromUtf8(text), [&screen, range] { screen.setAgendaRange(range); });
      chip->setObjectName(QStringLiteral("calendar-range-") + range);
      chip->setTone(DvTone::violet);
      chip->setSelected(screen.agendaRange() == range);
      chipLine->addWidget(chip);
    }
    flow->addWidget(chips);
  }
  stack->addWidget(header);
  if (items.empty()) {
    stack->addWidget(new EmptyView("calendar", QStringLiteral("No hay tareas para esta selección.")));
    return page;
  }
  // The items are sorted by date key: each section is one run of them.
  std::size_t at = 0;
  for (const QString& key : agendaSections(items)) {
    std::vector<const CalendarItem*> ofKey;
    while (at < items.size() && dateOf(items[at]->dueDate).value_or(QString()) == key)
      ofKey.push_back(items[at++]);
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("calendar-agenda-day-") +
                           (key.isEmpty() ? QStringLiteral("undated") : key));
    auto* sectionStack = column(section, screen.px(6));
    sectionStack->addWidget(new Rule);
    sectionStack->addWidget(
        label(key.isEmpty() ? QStringLiteral("Sin fecha de vencimiento") : dateLabel(key, true),
              DvTextRole::overline, DvColorRole::textMuted));
    sectionStack->addWidget(new Rule);
    auto* rows = new DateRows(screen, key, true);
    rows->setItems(ofKey);
    sectionStack->addWidget(rows);
    stack->addWidget(key.isEmpty() ? section
                                   : new DateTarget(screen, QStringLiteral("agenda"), key, section));
  }
  return page;
}
}  // namespace

DateTarget::DateTarget(CalendarScreen& screen, const QString& kind, const QString& dateKey, QWidget* child,
                       QWidget* parent)
    : QWidget(parent), _child(child), _ring(new Ring(this)) {
  setObjectName(QStringLiteral("calendar-drop-") + kind + QLatin1Char('-') + dateKey);
  column(this)->addWidget(child);
  _ring->hide();
  auto* target =
      new DvDropTarget(this, QString::fromLatin1(kCalendarDragType), [&screen](const DvDragPayload& payload) {
        const CalendarDrag* drag = payload.as<CalendarDrag>();
        return drag && screen.canSchedule(*drag);
      });
  target->setOnEnter([this](const DvDragEvent&) {
    _highlighted = true;
    _ring->show();
    _ring->raise();
  });
  target->setOnLeave([this] {
    _highlighted = false;
    _ring->hide();
  });
  target->setOnDrop([this, &screen, dateKey](const DvDragEvent& event) {
    _highlighted = false;
    _ring->hide();
    if (const CalendarDrag* drag = event.payload.as<CalendarDrag>()) {
      const CalendarDrag dropped = *drag;
      // After the drop has finished: the dialog may rebuild this target.
      QTimer::singleShot(0, &screen, [&screen, dropped, dateKey] { screen.schedule(dropped, dateKey); });
    }
  });
}

void DateTarget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _ring->setGeometry(rect());
}

PeriodRow::PeriodRow(CalendarScreen& screen, QWidget* parent) : QWidget(parent), _screen(screen) {
  setObjectName(QStringLiteral("calendar-period"));
  _flow = new DvFlowLayout(this, 10);
  auto* flow = _flow;
  auto* navigation = new QWidget;
  auto* line = row(navigation, 6);
  _navigation = line;
  _previous = new DvIconButton(
      "chevron-left", [this] { _screen.step(-1); }, QString());
  _previous->setObjectName(QStringLiteral("calendar-previous"));
  _previous->setTone(DvTone::neutral);
  _title = label({}, DvTextRole::title, DvColorRole::text, 2);
  _title->setObjectName(QStringLiteral("calendar-period-title"));
  _title->setAlignment(Qt::AlignCenter);
  _next = new DvIconButton(
      "chevron-right", [this] { _screen.step(1); }, QString());
  _next->setObjectName(QStringLiteral("calendar-next"));
  _next->setTone(DvTone::neutral);
  auto* today = new DvButton(
      QStringLiteral("Hoy"), [this] { _screen.goToday(); }, DvButtonVariant::secondary, DvButtonSize::sm);
  today->setObjectName(QStringLiteral("calendar-today"));
  line->addWidget(_previous);
  // At its own height: its lines are drawn from its top.
  line->addWidget(_title, 0, Qt::AlignVCenter);
  line->addWidget(_next);
  line->addWidget(today);
  flow->addWidget(navigation);
  auto* segments = new QWidget;
  auto* right = row(segments, 8);
  _mode = new DvSegmented({{QString::fromLatin1(kModeMonth), QStringLiteral("Mes"), {}},
                           {QString::fromLatin1(kModeWeek), QStringLiteral("Semana"), {}},
                           {QString::fromLatin1(kModeAgenda), QStringLiteral("Agenda"), {}}},
                          screen.effectiveMode(), [this](const QString& mode) { _screen.setMode(mode); });
  _mode->setObjectName(QStringLiteral("calendar-mode-embedded"));
  _mode->setVisible(screen.embedded());
  right->addWidget(_mode);
  _segments = right;
  flow->addWidget(segments);
  applyScale();
  sync();
}

void PeriodRow::applyScale() {
  _flow->setGap(_screen.px(10));
  _navigation->setSpacing(_screen.px(6));
  _segments->setSpacing(_screen.px(8));
}

void PeriodRow::buildGrouping(bool icons) {
  const auto icon = [icons](const char* name) { return icons ? DvIconRef(name) : DvIconRef(); };
  auto* grouping = new DvSegmented(
      {{QStringLiteral("mixed"), QStringLiteral("Todas juntas"), icon("layers")},
       {QStringLiteral("assignee"), QStringLiteral("Por responsable"), icon("users")}},
      QStringLiteral("mixed"),
      [this](const QString& value) { _screen.setGrouping(value == QLatin1String("assignee")); });
  grouping->setObjectName(QStringLiteral("calendar-grouping"));
  if (_grouping) {
    _segments->replaceWidget(_grouping, grouping);
    _grouping->hide();
    _grouping->deleteLater();
  } else {
    _segments->addWidget(grouping);
  }
  _grouping = grouping;
  _groupingIcons = icons;
}

void PeriodRow::sync() {
  const QString mode = _screen.effectiveMode();
  const bool month = mode == QLatin1String(kModeMonth);
  _title->setText(periodTitle(mode, _screen.visibleMonth(), _screen.selectedDay()));
  _previous->setTooltip(month ? QStringLiteral("Mes anterior") : QStringLiteral("Semana anterior"));
  _next->setTooltip(month ? QStringLiteral("Mes siguiente") : QStringLiteral("Semana siguiente"));
  _mode->setValue(mode);
  // A narrow screen drops the icons; the segment is built anew only when that changes.
  if (!_grouping || _groupingIcons == _screen.narrow()) buildGrouping(!_screen.narrow());
  _grouping->setValue(_screen.controller().calendarGroupByAssignee ? QStringLiteral("assignee")
                                                                   : QStringLiteral("mixed"));
}

CalendarBody::CalendarBody(CalendarScreen& screen, QWidget* parent)
    : QWidget(parent),
      _screen(screen),
      _mode(screen.effectiveMode()),
      _wide(screen.wide()),
      _narrow(screen.narrow()),
      _scale(screen.scale()) {
  setObjectName(QStringLiteral("calendar-body"));
  if (_wide)
    _layout = row(this, screen.px(kGap));
  else
    _layout = column(this, screen.px(kGap));
  sync();
}

bool CalendarBody::fits(const QString& mode, bool wide, bool narrow, double scale) const {
  return mode == _mode && wide == _wide && narrow == _narrow && scale == _scale;
}

void CalendarBody::replace(QPointer<QWidget>& slot, QWidget* made, int stretch) {
  if (slot) {
    _layout->removeWidget(slot);
    slot->hide();
    slot->deleteLater();
  }
  slot = made;
  if (!made) return;
  _layout->addWidget(made, stretch, _wide ? Qt::AlignTop : Qt::Alignment());
}

void CalendarBody::sync() {
  if (_mode == QLatin1String(kModeAgenda)) {
    replace(_view, agenda(_screen), 1);
    return;
  }
  const bool week = _mode == QLatin1String(kModeWeek);
  if (week) {
    replace(_view, weekStrip(_screen), 1);
  } else if (auto* grid = dynamic_cast<MonthGrid*>(_view.data());
             grid && grid->shows(_screen.visibleMonth(), _narrow)) {
    grid->sync();
  } else {
    replace(_view, new MonthGrid(_screen), 1);
  }
  auto* target = qobject_cast<DateTarget*>(_panel.data());
  auto* panel = target ? dynamic_cast<DayPanel*>(target->child()) : nullptr;
  if (panel && panel->day() == _screen.selectedDay() && !week == _panelMonth) {
    panel->sync();
  } else {
    auto* made = new DateTarget(_screen, QStringLiteral("panel"), keyFor(_screen.selectedDay()),
                                new DayPanel(_screen, week));
    if (_wide) made->setFixedWidth(_screen.px(kPanelWidth));
    _panelMonth = !week;
    // Kept after the view, whatever was replaced first.
    replace(_panel, made, 0);
  }
  if (_view && _panel && _layout->indexOf(_view) > _layout->indexOf(_panel)) {
    _layout->removeWidget(_view);
    _layout->insertWidget(0, _view, 1, _wide ? Qt::AlignTop : Qt::Alignment());
  }
}

}  // namespace dravel::calendar
