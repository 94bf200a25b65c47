// The building blocks every settings section is made of, so that all of them
// look and reflow alike: the section heading, the titled card of rows, one
// row with its control, the plain section box, and the wrapping chip line.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <vector>

class QLayout;
class QVBoxLayout;

namespace dravel {

class DvLabel;
class DvFlowLayout;

// A title in the heading style over a muted subtitle, with room after it.
class SettingsHeading final : public QWidget {
  Q_OBJECT

 public:
  SettingsHeading(const QString& title, const QString& subtitle, QWidget* parent = nullptr);
  [[nodiscard]] DvLabel* title() const { return _title; }
  [[nodiscard]] DvLabel* subtitle() const { return _subtitle; }

 private:
  DvLabel* _title;
  DvLabel* _subtitle;
};

// The rounded surface with a border and a soft shadow (stronger in dark
// themes) that cards and section boxes are drawn on; it stacks its views.
class SettingsSurface : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPadding = 16;
  static constexpr int kSpacing = 10;

  explicit SettingsSurface(QWidget* parent = nullptr);
  // Appends a view below the others; the surface owns it.
  void add(QWidget* view);
  [[nodiscard]] QVBoxLayout* column() const { return _column; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void applyMetrics();
  QVBoxLayout* _column;
};

// The dialog's section box: its views stacked top to bottom, aligned left.
class SettingsBox final : public SettingsSurface {
  Q_OBJECT

 public:
  explicit SettingsBox(const std::vector<QWidget*>& views = {}, QWidget* parent = nullptr);
};

// A box's title in a large semibold style with an optional muted line under it.
[[nodiscard]] QWidget* settingsBoxTitle(const QString& title, const QString& description = {});

// A titled card of rows; each row after the first follows a thin divider.
class SettingsCard final : public SettingsSurface {
  Q_OBJECT

 public:
  SettingsCard(const QString& title, const QString& subtitle, const std::vector<QWidget*>& rows,
               QWidget* parent = nullptr);
  // Appends a row, with its divider when it is not the first.
  void addRow(QWidget* row);
  [[nodiscard]] int dividerCount() const { return _dividers; }
  [[nodiscard]] DvLabel* title() const { return _title; }
  [[nodiscard]] DvLabel* subtitle() const { return _subtitle; }

 private:
  DvLabel* _title;
  DvLabel* _subtitle = nullptr;
  int _rows = 0;
  int _dividers = 0;
};

// A thin line in a faded border colour between two rows of a card.
class SettingsDivider final : public QWidget {
  Q_OBJECT

 public:
  explicit SettingsDivider(QWidget* parent = nullptr);
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A name, an optional description and a control: on one line from 380
// logical pixels, the control under the text below that.
class SettingsRow final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kOneLineWidth = 380;

  SettingsRow(const QString& name, const QString& description, QWidget* control, QWidget* parent = nullptr);
  [[nodiscard]] QWidget* control() const { return _control; }
  [[nodiscard]] DvLabel* name() const { return _name; }
  // Whether the control sits beside the text at the row's present width.
  [[nodiscard]] bool oneLine() const;

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  struct Places {
    QRect name, description, control;
    int height = 0;
  };
  [[nodiscard]] bool oneLineAt(int width) const;
  [[nodiscard]] Places places(int width) const;
  void place();

  DvLabel* _name;
  DvLabel* _description = nullptr;
  QWidget* _control;
};

// Views left to right, wrapping onto new lines `gap` apart (chips, buttons).
class SettingsWrap final : public QWidget {
  Q_OBJECT

 public:
  explicit SettingsWrap(int gap = 8, QWidget* parent = nullptr);
  void add(QWidget* view);
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 private:
  DvFlowLayout* _layout;
};

// Starts a save whose result the view does not need: the controller keeps
// the outcome, and the views show it when it notifies.
void startSettingsSave(QCoro::Task<bool> save, const char* what);

// Takes every item out of `layout`, hiding and later deleting its widgets
// (a tap on one of them may be what asked for the rebuild).
void settingsClearLayout(QLayout* layout);

// The width a widget has now, in logical pixels of its window.
[[nodiscard]] double settingsLogicalWidth(const QWidget* widget, int width);

}  // namespace dravel
