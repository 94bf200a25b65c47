#include "app/presentation/features/calendar/calendar_screen.h"

#include <QDateTime>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/models/json/json_value.h"
#include "app/platform/clock.h"
#include "app/presentation/common_views.h"
#include "app/presentation/features/calendar/calendar_toolbar.h"
#include "app/presentation/features/calendar/calendar_views.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_scroll_bar.h"
#include "app/ui/controls/dv_surface.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_toast.h"

namespace dravel {

namespace {

constexpr int kPageWidth = 1280;
constexpr int kColumnGap = 12;
const QString kAll = QStringLiteral("all");

QString indexKey(const QString& owner, const QString& id) { return owner + QChar(u'\0') + id; }

// 0 narrow, 1 middle, 2 wide: the layouts the screen's width selects.
constexpr int kNarrowBelow = 640;
constexpr int kWideFrom = 1024;

int widthClass(int logical) { return logical < kNarrowBelow ? 0 : logical < kWideFrom ? 1 : 2; }

// The screen's own width in the window's logical pixels.
int logicalSpan(const QWidget* screen) {
  return static_cast<int>(std::floor(screen->width() / DvEnvironment::of(screen).scale() + 1e-9));
}

QCoro::Task<> savingGrouping(QPointer<CalendarScreen> screen, DravelController* controller, bool value,
                             std::function<void(bool)> done) {
  auto saving = controller->setCalendarGroupByAssignee(value);
  const bool saved = co_await std::move(saving);
  if (screen) done(saved);
}

// The first ten characters of `text` as one number when they read as a date
// key of a month's day (four, two and two digits between dashes, the month
// 1 to 12, the day 1 to 31), else -1: two such texts are equal exactly when
// their numbers are, and the days of a month follow each other. No real
// day's key reads otherwise.
int dateCode(QStringView text) {
  if (text.size() < 10 || text[4] != u'-' || text[7] != u'-') return -1;
  const auto digit = [text](qsizetype at) { return static_cast<unsigned>(text[at].unicode()) - u'0'; };
  const unsigned y0 = digit(0), y1 = digit(1), y2 = digit(2), y3 = digit(3);
  const unsigned m0 = digit(5), m1 = digit(6), d0 = digit(8), d1 = digit(9);
  if (y0 > 9 || y1 > 9 || y2 > 9 || y3 > 9 || m0 > 9 || m1 > 9 || d0 > 9 || d1 > 9) return -1;
  const unsigned month = m0 * 10 + m1;
  const unsigned day = d0 * 10 + d1;
  if (month < 1 || month > 12 || day < 1 || day > 31) return -1;
  const unsigned year = ((y0 * 10 + y1) * 10 + y2) * 10 + y3;
  return static_cast<int>((year * 12 + month - 1) * 32 + day);
}

// The same number for a day, as its date key would give it; -1 for a year
// that a date key does not write in four digits.
int dateCode(const QDate& day) {
  if (!day.isValid() || day.year() < 0 || day.year() > 9999) return -1;
  return (day.year() * 12 + day.month() - 1) * 32 + day.day();
}

// A six weeks' grid and a week far from it: past this span the week's days
// are found by a walk instead.
constexpr int kMaxBucketSpan = 4096;

}  // namespace

CalendarScreen::CalendarScreen(DravelController& controller, CalendarScreenOptions options, QWidget* parent)
    : QWidget(parent), _controller(controller), _options(std::move(options)) {
  setObjectName(QStringLiteral("calendar-screen"));
  _today = _clockDate();
  _todayKey = calendar::keyFor(_today);
  const QDate now = _today;
  _visibleMonth = QDate(now.year(), now.month(), 1);
  _selectedDay = now;
  if (_options.initialMode) {
    _mode = *_options.initialMode;
  } else {
    const auto configured = json::stringIfString(_controller.sharedConfig, "defaultCalendarViewMode");
    _mode = configured == QStringLiteral("agenda") ? QString::fromLatin1(calendar::kModeAgenda)
                                                   : QString::fromLatin1(calendar::kModeMonth);
  }

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  _scroll = dvPageScrollArea(this, QStringLiteral("calendar-scroll"));
  outer->addWidget(_scroll);

  auto* content = new QWidget;
  _column = new QVBoxLayout(content);
  _column->setContentsMargins(0, 0, 0, 0);
  if (!embedded()) {
    auto* header = new DvPageHeader(QStringLiteral("Calendario"));
    header->setObjectName(QStringLiteral("calendar-header"));
    header->setIcon("calendar");
    header->setEyebrow(QStringLiteral("Planificación"));
    header->setSubtitle(QStringLiteral("Organiza tus entregables y encuentra lo que viene."));
    _modeSegment =
        new DvSegmented({{QString::fromLatin1(calendar::kModeMonth), QStringLiteral("Mes"), {}},
                         {QString::fromLatin1(calendar::kModeWeek), QStringLiteral("Semana"), {}},
                         {QString::fromLatin1(calendar::kModeAgenda), QStringLiteral("Agenda"), {}}},
                        effectiveMode(), [this](const QString& mode) { setMode(mode); });
    _modeSegment->setObjectName(QStringLiteral("calendar-mode"));
    _ownerSegment = new DvSegmented({{QStringLiteral("mine"), QStringLiteral("Para mí"), {}},
                                     {QStringLiteral("all"), QStringLiteral("Todos"), {}}},
                                    QStringLiteral("mine"), [this](const QString& value) {
                                      setOnlyMine(value == QLatin1String("mine"));
                                    });
    _ownerSegment->setObjectName(QStringLiteral("calendar-owner"));
    header->setActions({_modeSegment, _ownerSegment});
    _toolbar = new calendar::CalendarToolbar(*this);
    _searchField = _toolbar->search();
    header->setBottom(_toolbar);
    _header = header;
    _column->addWidget(header);
  }
  _period = new calendar::PeriodRow(*this);
  _column->addWidget(_period);
  _noticeLabel = new DvLabel({}, DvTextRole::small, DvColorRole::text);
  _noticeLabel->setObjectName(QStringLiteral("calendar-notice"));
  _noticeLabel->setColor(QColor::fromRgba(calendar::kOverdueRed));
  _noticeLabel->setMaxLines(0);
  _column->addWidget(_noticeLabel);
  _truncated = new DvLabel(QStringLiteral("Se muestra una parte de las tareas disponibles."),
                           DvTextRole::small, DvColorRole::text);
  _truncated->setObjectName(QStringLiteral("calendar-truncated"));
  _truncated->setColor(QColor::fromRgba(calendar::kWarningAmber));
  _column->addWidget(_truncated);
  _error = new ErrorView(QStringLiteral("calendar-error"), std::nullopt,
                         [this] { startCaught(_controller.refresh(), "calendar retry"); });
  _column->addWidget(_error);
  _column->addStretch(1);
  if (embedded()) {
    _scroll->setWidget(content);
  } else {
    _scroll->setWidget(new DvPageBody(content, kPageWidth));
  }
  // setWidget turns the fill on: the page's background shows through.
  _scroll->widget()->setAutoFillBackground(false);
  sync();
  // Built at one scale, the views are built again at another: in the window the
  // screen lands in, or when the interface scale or density changes.
  dvFollowEnvironment(this, [this] { _applyScale(); });
}

void CalendarScreen::_applyScale() {
  _column->setSpacing(px(kColumnGap));
  _period->applyScale();
  _rebuild();
}

CalendarScreen::~CalendarScreen() = default;

QDate CalendarScreen::_clockDate() const {
  const Clock& clock = _options.clock ? *_options.clock : SystemClock::instance();
  return QDateTime::fromMSecsSinceEpoch(clock.nowMs()).date();
}

QString CalendarScreen::effectiveMode() const {
  if (embedded() && _options.focusFilters && _options.focusFilters->dateScope == FocusDateScope::undated)
    return QString::fromLatin1(calendar::kModeAgenda);
  return _mode;
}

void CalendarScreen::_bucket() const {
  _bucketed = true;
  _otherDays.clear();
  // The grid's six weeks, stretched to the selected day's week when it lies near.
  const std::vector<QDate> grid = calendar::monthDays(_visibleMonth);
  int first = dateCode(grid.front());
  int last = dateCode(grid.back());
  const std::vector<QDate> week = calendar::weekDays(_selectedDay);
  const int weekFirst = dateCode(week.front());
  const int weekLast = dateCode(week.back());
  if (first >= 0 && last >= 0 && weekFirst >= 0 && weekLast >= 0 &&
      std::max(last, weekLast) - std::min(first, weekFirst) < kMaxBucketSpan) {
    first = std::min(first, weekFirst);
    last = std::max(last, weekLast);
  }
  _firstCode = first;
  // The lists keep their room from one sync to the next.
  for (auto& items : _dayItems) items.clear();
  if (first < 0 || last < first) {
    _firstCode = -1;
    return;
  }
  _dayItems.resize(static_cast<std::size_t>(last - first + 1));
  for (const CalendarItem* item : _scoped) {
    if (!item->dueDate) continue;
    const unsigned at = static_cast<unsigned>(dateCode(*item->dueDate) - first);
    if (at < _dayItems.size()) _dayItems[at].push_back(item);
  }
}

const std::vector<const CalendarItem*>& CalendarScreen::itemsOn(const QString& dateKey) const {
  if (!_bucketed) _bucket();
  const int code = dateCode(dateKey);
  if (code >= 0 && _firstCode >= 0) {
    const unsigned at = static_cast<unsigned>(code - _firstCode);
    if (at < _dayItems.size()) return _dayItems[at];
  }
  auto found = _otherDays.find(dateKey);
  if (found == _otherDays.end()) {
    std::vector<const CalendarItem*> items;
    for (const CalendarItem* item : _scoped)
      if (item->dueDate && item->dueDate->size() >= 10 && QStringView(*item->dueDate).left(10) == dateKey)
        items.push_back(item);
    found = _otherDays.insert(dateKey, std::move(items));
  }
  return found.value();
}

const QHash<QString, FocusAssignee>& CalendarScreen::known() {
  if (!_known) _known = calendar::knownAssignees(_scoped);
  return *_known;
}

QString CalendarScreen::me() const { return _controller.user ? _controller.user->id : QString(); }

void CalendarScreen::_resetForSession() {
  const QString key = _controller.sessionKey();
  if (_sessionKey == key) return;
  _sessionKey = key;
  _collapsedGroups.clear();
  _notice.reset();
  _filters = calendar::CalendarFilters{};
  if (_searchField && !_searchField->text().isEmpty()) {
    // Cleared once this frame is drawn, while the screen shows the same session.
    QPointer<CalendarScreen> self(this);
    QTimer::singleShot(0, this, [self, key] {
      if (!self || !self->isVisible() || self->_controller.sessionKey() != key) return;
      if (self->_searchField) self->_searchField->setText(QString());
    });
  }
}

const TaskItem* CalendarScreen::taskOf(const CalendarItem& item) {
  if (!_taskIndexSource || !_taskIndexSource->sameAs(_controller.tasks)) {
    _taskIndex.clear();
    _taskIndex.reserve(static_cast<qsizetype>(_controller.tasks.size()));
    for (const TaskItem& task : _controller.tasks) _taskIndex.insert(task.id, &task);
    _taskIndexSource = _controller.tasks;
  }
  // Of two tasks with one key, the later wins: the multi-hash lists the latest first.
  for (auto it = _taskIndex.constFind(item.id); it != _taskIndex.constEnd() && it.key() == item.id; ++it)
    if ((*it)->userId == item.userId) return *it;
  return nullptr;
}

calendar::ItemVisual CalendarScreen::visualOf(const CalendarItem& item) {
  if (!_statusSource || !_statusSource->sameAs(_controller.statuses)) {
    _statuses.assign(_controller.statuses.begin(), _controller.statuses.end());
    _statusSource = _controller.statuses;
  }
  return calendar::visualOf(DravelPalette::of(this), _statuses, item, taskOf(item), todayKey());
}

std::optional<CalendarDrag> CalendarScreen::dragFor(const CalendarItem& item) const {
  if (!_controller.user) return std::nullopt;
  return CalendarDrag{item.id, item.userId, _controller.user->id, _sessionKey.value_or(QString())};
}

bool CalendarScreen::canSchedule(const CalendarDrag& drag) {
  if (!_options.scheduleDialog || !_controller.user) return false;
  if (drag.userId != _controller.user->id || drag.sessionKey != _controller.sessionKey()) return false;
  CalendarItem probe;
  probe.id = drag.taskId;
  probe.userId = drag.ownerId;
  const TaskItem* task = taskOf(probe);
  if (!task) return false;
  if (!_scopedIndex) {
    _scopedIndex.emplace();
    _scopedIndex->reserve(static_cast<qsizetype>(_scoped.size()));
    for (const CalendarItem* item : _scoped) _scopedIndex->insert(indexKey(item->userId, item->id), item);
  }
  const CalendarItem* item = _scopedIndex->value(indexKey(drag.ownerId, drag.taskId), nullptr);
  const bool listed = item && item->canEdit;
  // A task window's controller answers for its own task and rights.
  return listed && _controller.canEditTask(*task);
}

void CalendarScreen::schedule(const CalendarDrag& drag, std::optional<QString> day) {
  if (!canSchedule(drag)) return;
  if (_controller.offline) {
    DvToastOptions toast;
    toast.tone = DvTone::warning;
    DvToast::show(this, QStringLiteral("Conéctate a internet para programar tareas."), toast);
    return;
  }
  CalendarItem probe;
  probe.id = drag.taskId;
  probe.userId = drag.ownerId;
  const TaskItem* task = taskOf(probe);
  startCaught(_options.scheduleDialog(this, _controller, task->id, task->title, std::move(day)),
              "calendar schedule");
}

void CalendarScreen::openTask(const TaskItem& task) {
  if (_options.onOpenTask) _options.onOpenTask(task);
}

void CalendarScreen::sync() {
  _today = _clockDate();
  _todayKey = calendar::keyFor(_today);
  _selectedKey = calendar::keyFor(_selectedDay);
  if (!_generationStatuses || !_generationStatuses->sameAs(_controller.statuses) || !_generationGroups ||
      !_generationGroups->sameAs(_controller.groups)) {
    _generationStatuses = _controller.statuses;
    _generationGroups = _controller.groups;
    ++_statusGeneration;
  }
  _generation = _todayKey + _controller.sessionKey() + QString::number(_statusGeneration) +
                (DravelPalette::of(this).isDark ? u'd' : u'l');
  _resetForSession();
  // Ids the server replaced since they were picked.
  const auto resolved = [this](const QSet<QString>& ids) {
    QSet<QString> out;
    for (const QString& id : ids) out.insert(_controller.resolveId(id));
    return out;
  };
  _filters.groupFilter = resolved(_filters.groupFilter);
  _filters.assigneeFilter = resolved(_filters.assigneeFilter);
  _scopedIndex.reset();
  _itemsSource = _controller.calendarItems;
  if (embedded() && _options.focusFilters) {
    _embeddedItems = _controller.filterFocusCalendarItems(_options.focusGroupId, *_options.focusFilters);
    _scoped.clear();
    for (const CalendarItem& item : _embeddedItems) _scoped.push_back(&item);
  } else {
    _scoped = calendar::scopedItems(_itemsSource, me(), _filters, _mode, todayKey());
  }
  _bucketed = false;
  _known.reset();
  if (_modeSegment) _modeSegment->setValue(effectiveMode());
  if (_ownerSegment)
    _ownerSegment->setValue(_filters.onlyMine ? QStringLiteral("mine") : QStringLiteral("all"));
  if (_toolbar) _toolbar->sync();
  _period->sync();
  _noticeLabel->setVisible(_notice.has_value());
  _noticeLabel->setText(_notice.value_or(QString()));
  _truncated->setVisible(_controller.calendarTruncated);
  _error->setVisible(_controller.calendarError.has_value());
  if (_controller.calendarError) _error->setMessage(_controller.calendarError);
  _rebuild();
}

bool CalendarScreen::narrow() const { return logicalSpan(this) < kNarrowBelow; }
bool CalendarScreen::wide() const { return logicalSpan(this) >= kWideFrom; }
double CalendarScreen::scale() const { return DvEnvironment::of(this).scale(); }
int CalendarScreen::px(double logical) const { return DvTokens::ipx(this, logical); }

void CalendarScreen::_rebuild() {
  _lastWidthClass = widthClass(logicalSpan(this));
  if (_body && !_controller.calendarError && _body->fits(effectiveMode(), wide(), narrow(), scale())) {
    _body->sync();
    return;
  }
  if (_body) {
    _column->removeWidget(_body);
    _body->hide();
    _body->deleteLater();
  }
  if (_controller.calendarError) return;
  _body = new calendar::CalendarBody(*this);
  // Before the stretch at the end of the column.
  _column->insertWidget(_column->count() - 1, _body);
}

void CalendarScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (widthClass(logicalSpan(this)) == _lastWidthClass) return;
  _period->sync();
  _rebuild();
}

void CalendarScreen::setMode(const QString& mode) {
  _mode = mode;
  if (_options.onModeChanged) _options.onModeChanged(mode);
  sync();
}

void CalendarScreen::setOnlyMine(bool onlyMine) {
  _filters.onlyMine = onlyMine;
  _filters.assigneeFilter.clear();
  sync();
}

void CalendarScreen::step(int direction) {
  const calendar::Period next =
      calendar::stepPeriod(effectiveMode(), {_visibleMonth, _selectedDay}, direction);
  _visibleMonth = next.visibleMonth;
  _selectedDay = next.selectedDay;
  sync();
}

void CalendarScreen::goToday() {
  const QDate now = _clockDate();
  _selectedDay = now;
  _visibleMonth = QDate(now.year(), now.month(), 1);
  sync();
}

void CalendarScreen::selectDay(const QDate& day, bool moveMonth) {
  _selectedDay = day;
  if (moveMonth) _visibleMonth = QDate(day.year(), day.month(), 1);
  sync();
}

void CalendarScreen::setSearch(const QString& search) {
  if (_filters.search == search) return;
  _filters.search = search;
  sync();
}

void CalendarScreen::setStatusFilter(const QString& status) {
  _filters.statusFilter = status;
  sync();
}

void CalendarScreen::setGroupFilter(QSet<QString> ids) {
  _filters.groupFilter = std::move(ids);
  sync();
}

void CalendarScreen::setAssigneeFilter(QSet<QString> ids) {
  const QString others = QString::fromLatin1(calendar::kOtherAssignees);
  if (ids.contains(others) && !_filters.assigneeFilter.contains(others)) _filters.onlyMine = false;
  _filters.assigneeFilter = std::move(ids);
  sync();
}

void CalendarScreen::clearFilters() {
  if (_searchField) _searchField->setText(QString());
  _filters.search.clear();
  _filters.groupFilter.clear();
  _filters.assigneeFilter.clear();
  _filters.statusFilter = kAll;
  sync();
}

void CalendarScreen::setAgendaRange(const QString& range) {
  _agendaRange = range;
  sync();
}

void CalendarScreen::toggleGroup(const QString& collapseKey) {
  ++_layoutGeneration;
  if (_collapsedGroups.contains(collapseKey))
    _collapsedGroups.remove(collapseKey);
  else
    _collapsedGroups.insert(collapseKey);
  sync();
}

void CalendarScreen::setGrouping(bool byAssignee) {
  const QString key = _controller.sessionKey();
  startCaught(
      savingGrouping(QPointer<CalendarScreen>(this), &_controller, byAssignee,
                     [this, key](bool saved) {
                       // Nobody sees an answer that reaches a screen gone or hidden.
                       if (!isVisible() || _controller.sessionKey() != key) return;
                       if (saved)
                         _notice.reset();
                       else
                         _notice = _controller.error.value_or(QStringLiteral("No se pudo guardar la vista."));
                       sync();
                     }),
      "calendar grouping");
  // The switch moves once the preference is saved.
  _period->sync();
}

}  // namespace dravel
