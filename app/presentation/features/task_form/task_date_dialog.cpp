#include "app/presentation/features/task_form/task_date_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "app/platform/clock.h"
#include "app/presentation/features/task_form/task_card.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_text.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_overlay.h"

namespace dravel {

namespace {

constexpr int kMaxWidth = 390;
constexpr int kWideFrom = 600;
constexpr int kCenteredMargin = 24;
constexpr double kRadius = 14;
constexpr int kPadding = 16;
constexpr QRgb kLightSelectedText = 0xFFFAFAF7;
const QString kTitle = QStringLiteral("Fecha límite");
const char* const kWeekdays[] = {"L", "M", "X", "J", "V", "S", "D"};

}  // namespace

int TaskMonthGrid::dayAt(int i) const {
  const int day = i + 1 - offset;
  return day >= 1 && day <= days ? day : 0;
}

TaskMonthGrid taskMonthGrid(QDate month) {
  const QDate first(month.year(), month.month(), 1);
  TaskMonthGrid grid;
  grid.offset = first.dayOfWeek() - 1;
  grid.days = first.addMonths(1).addDays(-1).day();
  grid.cells = (grid.offset + grid.days + 6) / 7 * 7;
  return grid;
}

QString taskCivilDate(QDate day) {
  return QStringLiteral("%1-%2-%3")
      .arg(day.year(), 4, 10, QLatin1Char('0'))
      .arg(day.month(), 2, 10, QLatin1Char('0'))
      .arg(day.day(), 2, 10, QLatin1Char('0'));
}

std::optional<QDate> taskDateWritten(const QString& text) {
  static const QRegularExpression start(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})"));
  const auto match = start.match(text);
  if (!match.hasMatch()) return std::nullopt;
  const QDate day(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
  if (!day.isValid()) return std::nullopt;
  // Anything after the day must still read as an ISO-8601 date-time.
  if (text.size() > 10 && !QDateTime::fromString(text, Qt::ISODateWithMs).isValid() &&
      !QDateTime::fromString(text, Qt::ISODate).isValid())
    return std::nullopt;
  return day;
}

QString taskMonthName(int month) {
  static const char* const names[] = {"Enero", "Febrero", "Marzo",      "Abril",   "Mayo",      "Junio",
                                      "Julio", "Agosto",  "Septiembre", "Octubre", "Noviembre", "Diciembre"};
  return month >= 1 && month <= 12 ? QString::fromUtf8(names[month - 1]) : QString();
}

QDate taskToday(const Clock& clock) {
  return QDateTime::fromMSecsSinceEpoch(clock.nowMs()).toLocalTime().date();
}

// The day cells of the shown month, painted as one widget.
class TaskDateDialog::Grid final : public QWidget {
 public:
  explicit Grid(TaskDateDialog& dialog) : _dialog(dialog) {
    setObjectName(QStringLiteral("task-date-grid"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    dvFollowEnvironment(this);
  }

  [[nodiscard]] TaskMonthGrid grid() const { return taskMonthGrid(_dialog._month); }
  [[nodiscard]] double cell(int width) const { return width / 7.0; }
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override {
    return static_cast<int>(cell(width) * grid().cells / 7);
  }
  [[nodiscard]] QSize sizeHint() const override {
    const int w = DvTokens::ipx(this, kMaxWidth - 2 * kPadding);
    return {w, heightForWidth(w)};
  }
  // The centre of cell `i`, for tests and for hit testing.
  [[nodiscard]] QPoint centreOf(int i) const {
    const double c = cell(width());
    return QPointF((i % 7 + 0.5) * c, (i / 7 + 0.5) * c).toPoint();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const DravelPalette& palette = DravelPalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const TaskMonthGrid g = grid();
    const double c = cell(width());
    const QString selected = taskCivilDate(_dialog._selected);
    for (int i = 0; i < g.cells; ++i) {
      const int day = g.dayAt(i);
      if (day == 0) continue;
      const QRectF box((i % 7) * c, (i / 7) * c, c, c);
      const QDate date(_dialog._month.year(), _dialog._month.month(), day);
      const bool highlighted = taskCivilDate(date) == selected;
      QColor ink = palette.text;
      if (highlighted) {
        QPainterPath path;
        const QRectF inner = box.adjusted(2, 2, -2, -2);
        path.addRoundedRect(inner, DvTokens::px(this, DvTokens::rMd), DvTokens::px(this, DvTokens::rMd));
        painter.fillPath(path, palette.text);
        ink = palette.isDark ? palette.bg : QColor::fromRgba(kLightSelectedText);
      }
      const DvTextStyle style = DvText::body(ink);
      painter.setFont(style.fontFor(this));
      painter.setPen(ink);
      painter.drawText(box, Qt::AlignCenter, QString::number(day));
    }
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    const double c = cell(width());
    const int col = static_cast<int>(event->position().x() / c);
    const int row = static_cast<int>(event->position().y() / c);
    if (col < 0 || col > 6 || row < 0) return;
    const int day = grid().dayAt(row * 7 + col);
    if (day == 0) return;
    _dialog._answer(taskCivilDate(QDate(_dialog._month.year(), _dialog._month.month(), day)));
  }

 private:
  TaskDateDialog& _dialog;
};

TaskDateDialog::TaskDateDialog(std::optional<QString> dueDate, Clock& clock,
                               std::function<void(std::optional<QString>)> answer, QWidget* parent)
    : QWidget(parent), _clock(clock), _answer(std::move(answer)) {
  setObjectName(QStringLiteral("task-date-dialog"));
  setFocusPolicy(Qt::StrongFocus);
  dvFollowEnvironment(this);
  _selected = taskDateWritten(dueDate.value_or(QString())).value_or(taskToday(clock));
  _month = QDate(_selected.year(), _selected.month(), 1);

  auto* column = new QVBoxLayout(this);
  const int pad = DvTokens::ipx(this, kPadding);
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(DvTokens::ipx(this, DvTokens::gapLg));

  auto* close = new DvIconButton(
      QStringLiteral("x"), [this] { _answer(std::nullopt); }, QStringLiteral("Cerrar"));
  close->setObjectName(QStringLiteral("task-date-close"));
  column->addWidget(taskDialogHeader(new DvLabel(kTitle, DvTextRole::title), close));
  column->addWidget(new TaskRule);

  auto* monthRow = new QHBoxLayout;
  auto* previous = new DvIconButton(
      QStringLiteral("chevron-left"), [this] { showMonth(_month.addMonths(-1)); },
      QStringLiteral("Mes anterior"));
  previous->setObjectName(QStringLiteral("task-date-previous"));
  auto* next = new DvIconButton(
      QStringLiteral("chevron-right"), [this] { showMonth(_month.addMonths(1)); },
      QStringLiteral("Mes siguiente"));
  next->setObjectName(QStringLiteral("task-date-next"));
  _title = new DvLabel(QString(), DvTextRole::label);
  _title->setObjectName(QStringLiteral("task-date-month"));
  _title->setAlignment(Qt::AlignCenter);
  monthRow->addWidget(previous);
  monthRow->addWidget(_title, 1);
  monthRow->addWidget(next);
  column->addLayout(monthRow);

  auto* weekdays = new QHBoxLayout;
  weekdays->setSpacing(0);
  for (const char* letter : kWeekdays) {
    auto* label = new DvLabel(QString::fromLatin1(letter), DvTextRole::small, DvColorRole::textMuted);
    label->setAlignment(Qt::AlignCenter);
    weekdays->addWidget(label, 1);
  }
  column->addLayout(weekdays);

  _grid = new Grid(*this);
  column->addWidget(_grid);

  auto* quick = new QHBoxLayout;
  quick->setSpacing(DvTokens::ipx(this, DvTokens::gapMd));
  const auto choice = [&](const char* label, const char* key, std::function<void()> run) {
    auto* b =
        new DvButton(QString::fromUtf8(label), std::move(run), DvButtonVariant::secondary, DvButtonSize::sm);
    b->setObjectName(QString::fromLatin1(key));
    b->setExpand(true);
    quick->addWidget(b, 1);
  };
  // Read at the tap, so a dialog left open over midnight answers the new day.
  choice("Hoy", "task-date-today", [this] { _answer(taskCivilDate(taskToday(_clock))); });
  choice("Mañana", "task-date-tomorrow", [this] { _answer(taskCivilDate(taskToday(_clock).addDays(1))); });
  choice("Sin fecha", "task-date-none", [this] { _answer(QString()); });
  column->addLayout(quick);
  showMonth(_month);
}

QSize TaskDateDialog::sizeHint() const {
  const int w = DvTokens::ipx(this, kMaxWidth);
  return {w, heightForWidth(w)};
}

int TaskDateDialog::heightForWidth(int width) const { return dvLayoutHeightForWidth(layout(), width); }

void TaskDateDialog::showMonth(QDate month) {
  _month = QDate(month.year(), month.month(), 1);
  _title->setText(taskMonthName(_month.month()) + QStringLiteral(" de ") + QString::number(_month.year()));
  _grid->updateGeometry();
  relayoutRouteSoon(this);
  _grid->update();
}

void TaskDateDialog::moveBy(int days) {
  _selected = _selected.addDays(days);
  showMonth(_selected);
}

void TaskDateDialog::keyPressEvent(QKeyEvent* event) {
  if (event->isAutoRepeat()) {
    // Held arrows move the day once.
    const int key = event->key();
    if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down) {
      event->accept();
      return;
    }
    QWidget::keyPressEvent(event);
    return;
  }
  switch (event->key()) {
    case Qt::Key_Left:
      moveBy(-1);
      break;
    case Qt::Key_Right:
      moveBy(1);
      break;
    case Qt::Key_Up:
      moveBy(-7);
      break;
    case Qt::Key_Down:
      moveBy(7);
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      _answer(taskCivilDate(_selected));
      break;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  event->accept();
}

void TaskDateDialog::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  setFocus(Qt::OtherFocusReason);
}

void TaskDateDialog::paintEvent(QPaintEvent*) { paintTaskCard(this, kRadius); }

QCoro::Task<std::optional<QString>> showTaskDatePicker(QWidget* context, std::optional<QString> dueDate,
                                                       Clock& clock) {
  const bool wide = DvEnvironment::of(context).logicalWidth() >= kWideFrom;
  DvRouteOptions options;
  options.placement = wide ? DvRoutePlacement::centered : DvRoutePlacement::bottom;
  options.margin = wide ? kCenteredMargin : 0;
  auto build = [dueDate, &clock](DvCloser<QString> closer) -> QWidget* {
    return new TaskDateDialog(dueDate, clock, [closer](std::optional<QString> value) {
      if (value)
        closer.close(*value);
      else
        closer.dismiss();
    });
  };
  auto shown = showDvRoute<QString>(context, build, options);
  co_return co_await std::move(shown);
}

}  // namespace dravel
