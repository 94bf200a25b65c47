// The "Fecha límite" dialog: a Monday-first month grid with the quick choices
// "Hoy", "Mañana" and "Sin fecha". It only chooses; the caller saves.
#pragma once

#include <QCoro/QCoroTask>
#include <QDate>
#include <QWidget>
#include <functional>
#include <optional>

namespace dravel {

class Clock;
class DvLabel;

// The month grid of `month`'s first day: leading blanks (Monday = 0), days,
// and cells in whole weeks.
struct TaskMonthGrid {
  int offset = 0;
  int days = 0;
  int cells = 0;
  // The day of cell `i`, 0 for a blank.
  [[nodiscard]] int dayAt(int i) const;
};
[[nodiscard]] TaskMonthGrid taskMonthGrid(QDate month);

// The year padded to four digits, "-", the month and the day padded to two.
[[nodiscard]] QString taskCivilDate(QDate day);
// The day a date text starts from: the calendar day written at its start
// (a date-time with an offset keeps its own day), else none.
[[nodiscard]] std::optional<QDate> taskDateWritten(const QString& text);
// "Enero" … "Diciembre".
[[nodiscard]] QString taskMonthName(int month);
// The local calendar day of the clock's present instant.
[[nodiscard]] QDate taskToday(const Clock& clock);

class TaskDateDialog final : public QWidget {
  Q_OBJECT

 public:
  // `answer` gets none for "Cerrar", "" for "Sin fecha", else a date text.
  TaskDateDialog(std::optional<QString> dueDate, Clock& clock,
                 std::function<void(std::optional<QString>)> answer, QWidget* parent = nullptr);

  [[nodiscard]] QDate selected() const { return _selected; }
  [[nodiscard]] QDate shownMonth() const { return _month; }
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  class Grid;
  void showMonth(QDate month);
  void moveBy(int days);

  Clock& _clock;
  std::function<void(std::optional<QString>)> _answer;
  QDate _selected;
  QDate _month;
  DvLabel* _title = nullptr;
  Grid* _grid = nullptr;
};

// Opens the dialog over `context`'s window; at the bottom edge below 600.
QCoro::Task<std::optional<QString>> showTaskDatePicker(QWidget* context, std::optional<QString> dueDate,
                                                       Clock& clock);

}  // namespace dravel
