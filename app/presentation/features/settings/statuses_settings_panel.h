// The Estados section: the signed-in user's custom statuses of one base
// category at a time, created, renamed, recoloured, reordered and deleted
// through the controller, which checks every change and reports refusals
// in the dialog's footer. The section keeps only its form's input.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <map>
#include <optional>
#include <vector>

#include "app/models/records/task_group.h"

class QVBoxLayout;
class QHBoxLayout;

namespace dravel {

class DravelController;
class DravelIcon;
class DvButton;
class DvIconButton;
class DvLabel;
class DvReorderList;
class DvReveal;
class DvTextField;
class SettingsCard;
class StatusAppearancePicker;
class SyncScheduler;
struct StatusAppearanceChange;

// The rounded square that shows a status's icon on its colour.
class StatusPreview final : public QWidget {
  Q_OBJECT

 public:
  StatusPreview(double side, double iconSize, QWidget* parent = nullptr);
  void setAppearance(const QColor& color, const QString& icon);
  [[nodiscard]] QColor color() const { return _color; }
  [[nodiscard]] QString icon() const { return _icon; }
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double _side, _iconSize;
  QColor _color;
  QString _icon;
};

// One status of the list: its grip or fixed icon, preview, name and actions,
// and its appearance picker under it while open.
class StatusRow final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kOneLineWidth = 420;

  struct Actions {
    std::function<void()> togglePicker;
    std::function<void()> remove;
    std::function<void(const QString&)> rename;
    std::function<void(const StatusAppearanceChange&)> appearance;
    std::function<void(int step)> move;
  };

  StatusRow(const CustomStatus& status, Actions actions, QWidget* parent = nullptr);

  // The row's status at `index` of `count` listed ones; the name field
  // takes the stored name only while it does not have the focus.
  void refresh(const CustomStatus& status, int index, int count, bool pickerOpen);
  [[nodiscard]] const CustomStatus& status() const { return _status; }
  [[nodiscard]] bool isDefaultRow() const { return _isDefault; }
  // The grip that drags the row; null for a default status.
  [[nodiscard]] QWidget* grip() const { return _grip; }
  [[nodiscard]] StatusAppearancePicker* picker() const;
  // The actions stand on a second line under the rest.
  [[nodiscard]] bool stacked() const { return _stacked; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void commit();
  void placeActions();

  CustomStatus _status;
  Actions _actions;
  bool _isDefault;
  bool _stacked = false;
  QWidget* _grip = nullptr;
  StatusPreview* _preview;
  DvTextField* _name = nullptr;
  DvLabel* _fixedName = nullptr;
  QWidget* _actionsBox;
  DvIconButton* _appearance;
  DvIconButton* _up;
  DvIconButton* _down;
  DvIconButton* _delete = nullptr;
  QHBoxLayout* _line;
  QHBoxLayout* _second;
  DvReveal* _reveal;
};

class StatusesSettingsPanel final : public QWidget {
  Q_OBJECT

 public:
  struct Category {
    QString value;
    QString label;
    QString color;
  };
  static inline const QString kNewPicker = QStringLiteral("new");
  static inline const QString kDefaultIcon = QStringLiteral("circle");

  explicit StatusesSettingsPanel(DravelController& controller, QWidget* parent = nullptr);
  ~StatusesSettingsPanel() override;

  [[nodiscard]] static const std::vector<Category>& categories();
  // The statuses of `category` by `order`, then by name in code-unit order.
  [[nodiscard]] static std::vector<CustomStatus> inCategory(const std::vector<CustomStatus>& statuses,
                                                            const QString& category);
  // `ids` with the one at `from` taken out and put in at `to`.
  [[nodiscard]] static QStringList moved(QStringList ids, int from, int to);

  [[nodiscard]] QString category() const { return _category; }
  [[nodiscard]] std::optional<QString> openPicker() const { return _openPicker; }
  [[nodiscard]] QString newColor() const { return _newColor; }
  [[nodiscard]] QString newIcon() const { return _newIcon; }
  [[nodiscard]] bool busy() const { return _busy; }
  [[nodiscard]] DvReorderList* list() const { return _list; }
  void selectCategory(const QString& category);
  void syncNow();

 private:
  void _sync();
  void _syncSegments(const std::vector<CustomStatus>& own);
  void _syncRows(const std::vector<CustomStatus>& listed);
  void _syncForm();
  void _togglePicker(const QString& key);
  void _move(int index, int step);
  void _reorder(const QStringList& ids);
  QCoro::Task<> _create();
  QCoro::Task<> _delete(CustomStatus status);
  [[nodiscard]] std::vector<CustomStatus> _listed() const;
  [[nodiscard]] const Category& _current() const;

  DravelController& _controller;
  QString _category;
  std::optional<QString> _openPicker;
  QString _newColor;
  QString _newIcon;
  bool _busy = false;

  QHBoxLayout* _segmentLine;
  QWidget* _segments = nullptr;
  QString _segmentKey;
  SettingsCard* _listCard;
  DvReorderList* _list;
  DvLabel* _empty;
  SettingsCard* _formCard;
  StatusPreview* _newPreview;
  DvTextField* _newName;
  DvButton* _iconButton;
  DvButton* _add;
  DvReveal* _formReveal;
  std::map<QString, QPointer<StatusRow>> _rows;
  SyncScheduler* _scheduler;
};

}  // namespace dravel
