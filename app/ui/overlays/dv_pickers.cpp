// The dialogs built on DvDialog: confirmation, choice, time and date.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_combo_row.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_text.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_dialog.h"
#include "app/ui/overlays/dv_overlay.h"

namespace dravel {

namespace {

constexpr int kConfirmWidth = 420;
constexpr int kChoiceWidth = 340;
constexpr int kTimeWidth = 320;
constexpr int kDateWidth = 340;
constexpr int kChoiceListMax = 360;
const QString kCancel = QStringLiteral("Cancelar");
const QString kAccept = QStringLiteral("Aceptar");
const QString kDeleteIcon = QStringLiteral("trash-2");

DvLabel* bodyText(const QString& text) {
  auto* label = new DvLabel(text, DvTextRole::body, DvColorRole::textMuted);
  label->setMaxLines(0);
  return label;
}

DvButton* button(const QString& label, DvButton::Action onPressed, DvButtonVariant variant) {
  return new DvButton(label, std::move(onPressed), variant, DvButtonSize::md);
}

// Closes with the answer, or dismisses when there is none.
template <typename T>
std::function<void(std::optional<T>)> dvAnswer(DvCloser<T> closer) {
  return [closer](std::optional<T> value) {
    if (value) {
      closer.close(std::move(*value));
    } else {
      closer.dismiss();
    }
  };
}

// Shows the card `make` builds from an answer callback.
template <typename T, typename Make>
QCoro::Task<std::optional<T>> showCard(QWidget* context, Make make) {
  return showDvDialog<T>(
      context, [make = std::move(make)](DvCloser<T> closer) -> QWidget* { return make(dvAnswer(closer)); });
}

}  // namespace

DvDialog* dvConfirmCard(const QString& title, const QString& message, const QString& confirmLabel,
                        const DvConfirmOptions& options, std::function<void(bool)> answer) {
  auto* cancel = button(
      options.cancelLabel, [answer] { answer(false); }, DvButtonVariant::secondary);
  auto* confirm = button(
      confirmLabel, [answer] { answer(true); },
      options.destructive ? DvButtonVariant::danger : DvButtonVariant::primary);
  confirm->setObjectName(QStringLiteral("dv-confirm"));
  cancel->setObjectName(QStringLiteral("dv-cancel"));
  auto* dialog = new DvDialog(title, bodyText(message), {cancel, confirm});
  dialog->setTone(options.destructive ? DvTone::danger : DvTone::violet);
  dialog->setIcon(options.icon.isNull() && options.destructive ? DvIconRef(kDeleteIcon) : options.icon);
  dialog->setDialogWidth(kConfirmWidth);
  return dialog;
}

QCoro::Task<bool> showDvConfirm(QWidget* context, QString title, QString message, QString confirmLabel,
                                DvConfirmOptions options) {
  auto build = [&](DvCloser<bool> closer) -> QWidget* {
    return dvConfirmCard(title, message, confirmLabel, options, [closer](bool yes) { closer.close(yes); });
  };
  auto shown = showDvDialog<bool>(context, build);
  const std::optional<bool> answer = co_await std::move(shown);
  co_return answer.value_or(false);
}

DvDialog* dvRowStatusDetailCard(const DvRowStatusDetail& detail, std::function<void(std::size_t)> pressed) {
  std::vector<QWidget*> actions;
  for (std::size_t i = 0; i < detail.buttons.size(); ++i) {
    const auto& b = detail.buttons[i];
    actions.push_back(button(
        b.label, [pressed, i] { pressed(i); },
        b.secondary ? DvButtonVariant::secondary : DvButtonVariant::ghost));
  }
  auto* dialog = new DvDialog(detail.title, bodyText(detail.message), std::move(actions));
  dialog->setTone(detail.tone);
  return dialog;
}

void showDvRowStatusDetail(QWidget* anchor, const DvRowStatusDetail& detail) {
  DvRouteOptions options;
  DvRoute* route = DvRoute::push(
      anchor,
      [&detail](DvRoute* r) -> QWidget* {
        QPointer<DvRoute> self(r);
        return dvRowStatusDetailCard(detail, [self](std::size_t i) {
          if (self) self->close(std::any(QString::number(i)));
        });
      },
      options);
  if (!route) return;
  // The actions outlive the status that opened the dialog.
  std::vector<std::function<void()>> run;
  for (const auto& b : detail.buttons) run.push_back(b.onPressed);
  dvWhenClosed(route, route, [run](const std::optional<QString>& chosen) {
    if (!chosen) return;
    const auto i = static_cast<std::size_t>(chosen->toULongLong());
    if (i < run.size() && run[i]) run[i]();
  });
}

DvDialog* dvChoiceCard(const std::vector<DvMenuItem>& items, const QString& title,
                       std::function<void(std::optional<QString>)> answer) {
  auto* list = new QWidget;
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  for (const DvMenuItem& item : items) {
    if (item.kind != DvMenuKind::item) continue;
    const QString id = item.id;
    rows->addWidget(new DvComboRow(item, [answer, id] { answer(id); }));
  }
  auto* cancel = button(
      kCancel, [answer] { answer(std::nullopt); }, DvButtonVariant::secondary);
  auto* dialog = new DvDialog(title, new DvBoundedScroll(list, kChoiceListMax), {cancel});
  dialog->setTone(DvTone::violet);
  dialog->setDialogWidth(kChoiceWidth);
  return dialog;
}

QCoro::Task<std::optional<QString>> showDvChoiceDialog(QWidget* context, std::vector<DvMenuItem> items,
                                                       QString title) {
  return showCard<QString>(context, [items = std::move(items), title](auto answer) {
    return dvChoiceCard(items, title, std::move(answer));
  });
}

// ---- time ----

namespace {

// One two-digit part of a time with buttons to step it.
class TimePart final : public QWidget {
 public:
  TimePart(int value, int modulo, const QString& label) : _modulo(modulo) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DvTokens::ipx(this, DvTokens::gapXs));
    auto* up = new DvIconButton(
        QStringLiteral("chevron-up"), [this] { step(1); }, label + QStringLiteral(" +"));
    auto* down = new DvIconButton(
        QStringLiteral("chevron-down"), [this] { step(-1); }, label + QStringLiteral(" −"));
    field = new DvTextField;
    field->setInputLimits({.digitsOnly = true, .maxLength = 2});
    field->setText(pad(value));
    field->setAccessibleName(label);
    field->setTextStyle([](const QWidget* w) { return DvText::heading(DravelPalette::of(w).text); });
    column->addWidget(up, 0, Qt::AlignHCenter);
    column->addWidget(field);
    column->addWidget(down, 0, Qt::AlignHCenter);
    field->editor()->installEventFilter(this);
  }

  [[nodiscard]] std::optional<int> value() const {
    bool ok = false;
    const int v = field->text().toInt(&ok);
    if (!ok || v < 0 || v >= _modulo) return std::nullopt;
    return v;
  }

  void step(int delta) {
    const int v = value().value_or(0);
    field->setText(pad(((v + delta) % _modulo + _modulo) % _modulo));
    field->setError({});
  }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      step(key == Qt::Key_Up ? 1 : -1);
      return true;
    }
    return false;
  }

  static QString pad(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

  DvTextField* field = nullptr;

 private:
  int _modulo;
};

}  // namespace

DvDialog* dvTimePickerCard(QTime initial, const QString& title,
                           std::function<void(std::optional<QTime>)> answer) {
  const QTime start = initial.isValid() ? initial : QTime(0, 0);
  auto* body = new QWidget;
  auto* row = new QHBoxLayout(body);
  row->setContentsMargins(0, 0, 0, 0);
  auto* hour = new TimePart(start.hour(), 24, QStringLiteral("Hora"));
  auto* minute = new TimePart(start.minute(), 60, QStringLiteral("Minutos"));
  auto* colon = new DvLabel(QStringLiteral(":"), DvTextRole::heading, DvColorRole::textMuted);
  row->addStretch(1);
  row->addWidget(hour);
  row->addWidget(colon, 0, Qt::AlignVCenter);
  row->addWidget(minute);
  row->addStretch(1);
  const auto accept = [answer, hour, minute] {
    const auto h = hour->value();
    const auto m = minute->value();
    hour->field->setError(h ? QString() : QStringLiteral("0 a 23"));
    minute->field->setError(m ? QString() : QStringLiteral("0 a 59"));
    if (h && m) answer(QTime(*h, *m));
  };
  hour->field->setOnSubmitted([accept](const QString&) { accept(); });
  minute->field->setOnSubmitted([accept](const QString&) { accept(); });
  auto* cancel = button(
      kCancel, [answer] { answer(std::nullopt); }, DvButtonVariant::secondary);
  auto* ok = button(kAccept, accept, DvButtonVariant::primary);
  ok->setObjectName(QStringLiteral("dv-confirm"));
  auto* dialog = new DvDialog(title, body, {cancel, ok});
  dialog->setIcon(QStringLiteral("clock"));
  dialog->setTone(DvTone::violet);
  dialog->setDialogWidth(kTimeWidth);
  return dialog;
}

QCoro::Task<std::optional<QTime>> showDvTimePicker(QWidget* context, QTime initial, QString title) {
  return showCard<QTime>(
      context, [initial, title](auto answer) { return dvTimePickerCard(initial, title, std::move(answer)); });
}

// ---- date ----

namespace {

// A month of days, Monday first; a tap or Enter picks the day.
class MonthGrid final : public QWidget {
 public:
  MonthGrid(QDate selected, std::function<void(QDate)> pick, DvDateLimits limits = {})
      : _selected(clamped(selected, limits)),
        _month(_selected.year(), _selected.month(), 1),
        _pick(std::move(pick)),
        _limits(limits) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    dvFollowEnvironment(this);
  }

  std::function<void()> onMonthChanged;

  [[nodiscard]] QDate month() const { return _month; }
  void shiftMonth(int delta) {
    const QDate next = _month.addMonths(delta);
    // A month wholly outside the limits is not shown.
    if ((_limits.first.isValid() && next.addMonths(1).addDays(-1) < _limits.first) ||
        (_limits.last.isValid() && next > _limits.last))
      return;
    _month = next;
    update();
    if (onMonthChanged) onMonthChanged();
  }

  [[nodiscard]] QSize sizeHint() const override {
    const int cell = DvTokens::ipx(this, kCell);
    return QSize(cell * 7, cell * 7);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const DravelPalette& pal = DravelPalette::of(this);
    const double cw = width() / 7.0;
    const double ch = height() / 7.0;
    static const QStringList kDays = {"L", "M", "X", "J", "V", "S", "D"};
    for (int c = 0; c < 7; ++c) {
      dvDrawText(p, this, QRectF(c * cw, 0, cw, ch), kDays[c], DvText::caption(pal.textFaint, 600),
                 Qt::AlignCenter);
    }
    const QDate today = QDate::currentDate();
    for (int i = 0; i < 42; ++i) {
      const QDate day = dayAt(i);
      const QRectF box(i % 7 * cw, (i / 7 + 1) * ch, cw, ch);
      const QRectF disc = box.adjusted(2, 2, -2, -2);
      const double r = DvTokens::px(this, DvTokens::rSm);
      const bool inMonth = day.month() == _month.month();
      QColor text = inMonth && _limits.contains(day) ? pal.text : pal.textFaint;
      if (day == _selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(pal.accent);
        p.drawRoundedRect(disc, r, r);
        text = dvOnColor(pal.accent);
      } else if (i == _hover) {
        p.setPen(Qt::NoPen);
        p.setBrush(pal.surfaceHover);
        p.drawRoundedRect(disc, r, r);
      }
      if (day == today && day != _selected) {
        p.setPen(QPen(pal.accent, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(disc, r, r);
      }
      dvDrawText(p, this, box, QString::number(day.day()), DvText::small(text), Qt::AlignCenter);
    }
    if (hasFocus()) dvPaintFocusRing(p, this, QRectF(rect()), DvTokens::px(this, DvTokens::rSm), true);
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    _hover = indexAt(event->position());
    update();
  }
  void leaveEvent(QEvent*) override {
    _hover = -1;
    update();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    const int i = indexAt(event->position());
    if (i >= 0 && _pick && _limits.contains(dayAt(i))) _pick(dayAt(i));
  }
  void keyPressEvent(QKeyEvent* event) override {
    int delta = 0;
    switch (event->key()) {
      case Qt::Key_Left:
        delta = -1;
        break;
      case Qt::Key_Right:
        delta = 1;
        break;
      case Qt::Key_Up:
        delta = -7;
        break;
      case Qt::Key_Down:
        delta = 7;
        break;
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Space:
        if (_pick) _pick(_selected);
        return;
      default:
        QWidget::keyPressEvent(event);
        return;
    }
    if (!_limits.contains(_selected.addDays(delta))) return;
    _selected = _selected.addDays(delta);
    if (_selected.month() != _month.month() || _selected.year() != _month.year()) {
      _month = QDate(_selected.year(), _selected.month(), 1);
      if (onMonthChanged) onMonthChanged();
    }
    update();
  }

 private:
  static constexpr double kCell = 40;

  [[nodiscard]] static QDate clamped(QDate day, const DvDateLimits& limits) {
    if (limits.first.isValid() && day < limits.first) return limits.first;
    if (limits.last.isValid() && day > limits.last) return limits.last;
    return day;
  }

  [[nodiscard]] QDate dayAt(int index) const {
    const int lead = _month.dayOfWeek() - 1;  // Monday is 1
    return _month.addDays(index - lead);
  }
  [[nodiscard]] int indexAt(QPointF pos) const {
    const int c = static_cast<int>(pos.x() / (width() / 7.0));
    const int r = static_cast<int>(pos.y() / (height() / 7.0)) - 1;
    if (c < 0 || c > 6 || r < 0 || r > 5) return -1;
    return r * 7 + c;
  }

  QDate _selected;
  QDate _month;
  std::function<void(QDate)> _pick;
  DvDateLimits _limits;
  int _hover = -1;
};

QString monthTitle(QDate month) {
  QString name = QLocale(QLocale::Spanish).standaloneMonthName(month.month());
  if (!name.isEmpty()) name[0] = name[0].toUpper();
  return name + u' ' + QString::number(month.year());
}

}  // namespace

DvDialog* dvDatePickerCard(QDate initial, const QString& title,
                           std::function<void(std::optional<QDate>)> answer, DvDateLimits limits) {
  const QDate start = initial.isValid() ? initial : QDate::currentDate();
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  auto* grid = new MonthGrid(start, [answer](QDate d) { answer(d); }, limits);
  auto* header = new QHBoxLayout;
  auto* label = new DvLabel(monthTitle(grid->month()), DvTextRole::label, DvColorRole::text);
  label->setWeight(600);
  auto* prev = new DvIconButton(
      QStringLiteral("chevron-left"), [grid] { grid->shiftMonth(-1); }, QStringLiteral("Mes anterior"));
  auto* next = new DvIconButton(
      QStringLiteral("chevron-right"), [grid] { grid->shiftMonth(1); }, QStringLiteral("Mes siguiente"));
  grid->onMonthChanged = [grid, label] { label->setText(monthTitle(grid->month())); };
  header->addWidget(prev);
  header->addWidget(label, 1);
  header->addWidget(next);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  column->addLayout(header);
  column->addWidget(grid);
  auto* cancel = button(
      kCancel, [answer] { answer(std::nullopt); }, DvButtonVariant::secondary);
  auto* dialog = new DvDialog(title, body, {cancel});
  dialog->setIcon(QStringLiteral("calendar"));
  dialog->setTone(DvTone::violet);
  dialog->setDialogWidth(kDateWidth);
  return dialog;
}

QCoro::Task<std::optional<QDate>> showDvDatePicker(QWidget* context, QDate initial, QString title,
                                                   DvDateLimits limits) {
  return showCard<QDate>(context, [initial, title, limits](auto answer) {
    return dvDatePickerCard(initial, title, std::move(answer), limits);
  });
}

}  // namespace dravel
