// The controls of the General section: the theme tiles, the scale rows,
// the choice chips, the pace card and the automatic-update card. Each shows
// what its owner holds and reports the user's choice; none keeps a value.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "app/models/json/json.h"
#include "app/presentation/features/settings/settings_blocks.h"

namespace dravel {

class DravelController;
class DvChip;
class DvIconButton;
class DvLabel;
class DvSegmented;
class DvSwitch;
class SyncScheduler;
class WindowsSelfUpdater;

struct SettingsChoice {
  QString value;
  QString label;
};

// The six themes, in their order.
[[nodiscard]] const std::vector<SettingsChoice>& settingsThemes();

// One tile per theme with a preview in that theme's own colours.
class ThemeTiles final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTwoColumns = 190;
  static constexpr int kThreeColumns = 500;
  static constexpr int kGap = 10;

  explicit ThemeTiles(std::function<void(const QString&)> onPick, QWidget* parent = nullptr);
  void setSelected(const QString& theme);
  // The columns at a width of `logical` pixels.
  [[nodiscard]] static int columnsFor(double logical);
  [[nodiscard]] int columns() const;

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place();
  std::vector<class ThemeTile*> _tiles;
};

// A title, the current factor's label, and the choices: a segmented control
// from 420 logical pixels with at most six choices, else wrapping chips.
class ScaleRow final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSegmentedWidth = 420;
  static constexpr int kMaxSegments = 6;

  ScaleRow(const QString& title, std::function<void(double)> onPick, QWidget* parent = nullptr);
  void setChoices(const std::vector<double>& choices, double current);
  [[nodiscard]] bool segmented() const;
  [[nodiscard]] DvSegmented* segments() const { return _segments; }
  [[nodiscard]] const std::vector<DvChip*>& chips() const { return _chips; }
  [[nodiscard]] QString valueText() const;

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  [[nodiscard]] bool segmentedAt(int width) const;
  void place();
  void rebuild();

  std::function<void(double)> _onPick;
  std::vector<double> _choices;
  double _current = 1.0;
  DvLabel* _title;
  DvLabel* _value;
  DvSegmented* _segments = nullptr;
  SettingsWrap* _chipsHolder = nullptr;
  std::vector<DvChip*> _chips;
};

// One chip per choice; the one equal to the selection is selected, none when
// there is no selection.
class ChoiceChips final : public QWidget {
  Q_OBJECT

 public:
  ChoiceChips(const QString& keyPrefix, std::vector<SettingsChoice> choices,
              std::function<void(const QString&)> onPick, QWidget* parent = nullptr);
  void setSelected(const std::optional<QString>& value);
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 private:
  SettingsWrap* _wrap;
  std::vector<std::pair<QString, DvChip*>> _chips;
};

// "A tu ritmo": the urgency lead time and the personal-memory switch.
class PaceSettingsCard final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDefaultDays = 7;
  static constexpr int kMinDays = 1;
  static constexpr int kMaxDays = 30;

  explicit PaceSettingsCard(DravelController& controller, QWidget* parent = nullptr);
  // The shown lead time: a stored integer clamped to 1..30, else 7.
  [[nodiscard]] static int urgencyDays(const Json& config);
  void sync();

 private:
  void send(int days);
  DravelController& _controller;
  DvIconButton* _less;
  DvIconButton* _more;
  DvLabel* _days;
  DvSwitch* _memory;
};

// "Actualizaciones": the automatic-update switch of the process's updater.
class WindowsAutoUpdateCard final : public QWidget {
  Q_OBJECT

 public:
  explicit WindowsAutoUpdateCard(WindowsSelfUpdater& updater, QWidget* parent = nullptr);
  void sync();

 private:
  QPointer<WindowsSelfUpdater> _updater;
  DvSwitch* _switch;
};

}  // namespace dravel
