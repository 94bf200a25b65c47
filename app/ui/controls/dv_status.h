// Progress and status marks: spinner, progress bar, slider, the 20 x 20 row
// status slot with its detail, the autosave indicator and the subtask progress.
#pragma once

#include <QPointer>
#include <functional>
#include <vector>

#include "app/ui/autosave/autosave_status.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_palette.h"

namespace dravel {

class DvSpinner final : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kDefaultSize = 16;
  explicit DvSpinner(double size = kDefaultSize, QWidget* parent = nullptr);
  // An invalid colour takes the theme's accent.
  void setColor(const QColor& color);
  // What assistive technologies read.
  void setLabel(const QString& label);
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  double _size;
  QColor _color;
  DvTicker _ticker;
};

class DvProgressBar final : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kDefaultThickness = 4;
  explicit DvProgressBar(double value = 0, QWidget* parent = nullptr);
  // 0..1; values outside are clamped, a non-finite value counts as 0.
  void setValue(double value);
  [[nodiscard]] double value() const { return _value; }
  void setColor(const QColor& color);
  void setTrackColor(const QColor& color);
  void setThickness(double thickness);
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double _value;
  QColor _color, _track;
  double _thickness = kDefaultThickness;
};

// A horizontal slider over [min, max]; arrows and Home/End move it when focused.
class DvSlider final : public QWidget {
  Q_OBJECT

 public:
  using OnChanged = std::function<void(double)>;
  DvSlider(double value, OnChanged onChanged, double min = 0, double max = 1, QWidget* parent = nullptr);

  void setValue(double value);
  [[nodiscard]] double value() const { return _value; }
  // None disables it.
  void setOnChanged(OnChanged onChanged);
  // Called once when a drag ends.
  void setOnChangeEnd(OnChanged onChangeEnd) { _onChangeEnd = std::move(onChangeEnd); }
  // Keyboard step; a tenth of the range by default.
  void setStep(double step) { _step = step; }
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  [[nodiscard]] QRectF track() const;
  void moveTo(double x);
  void report(double value);
  double _value, _min, _max, _step;
  OnChanged _onChanged, _onChangeEnd;
  bool _dragging = false;
  bool _reportedInDrag = false;
  double _lastReported = 0;
  bool _focusVisible = false;
};

// One action offered beside a row's status message.
struct DvRowStatusAction {
  QString label;
  std::function<void()> onPressed;
};

// What the detail of a row status shows: its title ("Detalle" without a
// label), the message, the tone, and its buttons in order: "Cerrar" then the
// actions. Choosing an action closes the detail first, then runs it.
struct DvRowStatusDetail {
  struct Button {
    QString label;
    bool secondary = false;           // else ghost
    std::function<void()> onPressed;  // none for "Cerrar"
  };
  QString title;
  QString message;
  DvTone tone = DvTone::neutral;
  std::vector<Button> buttons;
};

// The 20 x 20 status slot beside a form row. With a message: an icon by tone
// whose tooltip is the message and whose tap opens the detail. Without one:
// a spinner once busy has lasted the arm delay, else nothing.
class DvRowStatus final : public DvPressable {
  Q_OBJECT

 public:
  using DetailPresenter = std::function<void(QWidget* anchor, const DvRowStatusDetail& detail)>;
  static constexpr int kArmDelayMs = 300;
  static constexpr double kSlot = 20;

  explicit DvRowStatus(QWidget* parent = nullptr);

  void setBusy(bool busy);
  // Empty for none.
  void setMessage(const QString& message);
  void setLabel(const QString& label);
  void setTone(DvTone tone);
  void setActions(std::vector<DvRowStatusAction> actions);
  void setArmDelay(int ms) { _armDelayMs = ms; }
  void setBusyLabel(const QString& label);

  // Shows this status's detail instead of the presenter for every status.
  void setOnDetail(DetailPresenter presenter) { _onDetail = std::move(presenter); }
  // How every row status shows its detail; none restores the kit dialog.
  static void setDetailPresenter(DetailPresenter presenter);

  [[nodiscard]] DvRowStatusDetail detail() const;
  [[nodiscard]] bool spinnerShown() const { return _armed && _busy && _message.isEmpty(); }
  [[nodiscard]] QString shownIcon() const;
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refresh();
  bool _busy = false;
  bool _armed = false;
  QString _message, _label, _busyLabel;
  DvTone _tone = DvTone::neutral;
  std::vector<DvRowStatusAction> _actions;
  int _armDelayMs = kArmDelayMs;
  ClockTimer _arm;
  DetailPresenter _onDetail;
  DvTicker _ticker;
};

// An autosaver's status as a row status: busy while saving (after the arm
// delay), the error text when given (without actions), else on an error the
// failure text with the actions; labelled "Sin guardar", warning tone.
class DvAutosaveIndicator final : public QWidget {
  Q_OBJECT

 public:
  explicit DvAutosaveIndicator(QWidget* parent = nullptr);

  void setStatus(AutosaveStatus status);
  [[nodiscard]] AutosaveStatus status() const { return _status; }
  // Shown on an error status; "Sin guardar" by default.
  void setFailureText(const QString& text);
  // Shown whenever given, without the actions.
  void setErrorText(const QString& text);
  void setActions(std::vector<DvRowStatusAction> actions);

  [[nodiscard]] DvRowStatus* rowStatus() const { return _row; }
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refresh();
  DvRowStatus* _row;
  AutosaveStatus _status = AutosaveStatus::idle;
  QString _failureText, _errorText;
  std::vector<DvRowStatusAction> _actions;
};

// The progress bar of a task's subtasks, announced as "Avance" with its
// rounded percentage. A new done count for the same id animates over 950 ms
// (at once under reduced motion); a new id jumps. Given an effect key and a
// taker of AI marks, a new done count also takes the key's mark and plays the
// AI pulse over the bar when it was a subtask-progress mark.
class DvSubtaskProgress final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kAnimationMs = 950;
  // Takes the mark waiting under `key`; true when it was a subtask-progress one.
  using MarkTaker = std::function<bool(const QString& key)>;

  explicit DvSubtaskProgress(QWidget* parent = nullptr);

  void setProgress(const QString& id, int done, int total);
  // An empty key or no taker: the bar never pulses.
  void setEffectMark(const QString& key, MarkTaker taker);
  [[nodiscard]] bool pulsing() const { return _pulse.running(); }
  void setColor(const QColor& color);
  void setTrackColor(const QColor& color);
  void setThickness(double thickness);

  // The done count and fraction shown now (mid-animation they run between the values).
  [[nodiscard]] int shownDone() const;
  [[nodiscard]] double shownFraction() const;
  [[nodiscard]] QString accessibleValue() const;
  [[nodiscard]] QSize sizeHint() const override;

 signals:
  // Owners that print the count next to the bar follow this.
  void shownChanged(int done, double fraction);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void takeMark();

  QString _id;
  bool _hasId = false;
  int _total = 0;
  DvAnimation _done;
  DvAnimation _fraction;
  QString _effectKey;
  MarkTaker _takeMark;
  DvAnimation _pulse;
  QColor _color, _track;
  double _thickness = DvProgressBar::kDefaultThickness;
};

}  // namespace dravel
