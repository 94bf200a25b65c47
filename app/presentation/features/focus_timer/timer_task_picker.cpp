#include "app/presentation/features/focus_timer/timer_task_picker.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include "app/ui/controls/dv_combo_row.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/overlays/dv_overlay.h"

namespace dravel {

namespace {

const QString kHint = QStringLiteral("Elige una tarea…");
constexpr int kListGap = 4;
constexpr int kRowTextSize = 13;

// The card the options stand on, above everything in the dialog.
class OptionsCard final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const DravelPalette& palette = DravelPalette::of(this);
    painter.setPen(QPen(palette.border, 1));
    painter.setBrush(palette.surface);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  }
};

}  // namespace

std::vector<TaskItem> timerTaskOptions(const std::vector<TaskItem>& candidates, const QString& query) {
  const QString needle = query.trimmed().toLower();
  std::vector<TaskItem> out;
  for (const TaskItem& task : candidates)
    if (needle.isEmpty() || task.title.toLower().contains(needle)) out.push_back(task);
  return out;
}

QString TimerTaskPicker::keyFor(const std::optional<TaskItem>& selected) {
  return kKeyPrefix + (selected ? selected->id : QString());
}

TimerTaskPicker::TimerTaskPicker(std::vector<TaskItem> candidates, std::optional<TaskItem> selected, bool enabled,
                                 std::function<void(const TaskItem&)> onChosen, QWidget* parent)
    : QWidget(parent), _candidates(std::move(candidates)), _onChosen(std::move(onChosen)) {
  setObjectName(keyFor(selected));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  _field = new DvTextField;
  _field->setObjectName(QStringLiteral("timer-task-field"));
  _field->setHint(kHint);
  _field->setSuffix(new DravelIcon(QStringLiteral("chevron-down"), 16));
  _field->setText(selected ? selected->title : QString());
  _field->setMinimumHeight(kFieldHeight);
  _field->setOnChanged([this](const QString&) {
    _refilter();
    _openList();
  });
  _field->setOnSubmitted([this](const QString&) {
    if (_list && _highlighted >= 0) _choose(_highlighted);
  });
  column->addWidget(_field);
  _field->lineEdit()->installEventFilter(this);
  setPickerEnabled(enabled);
}

TimerTaskPicker::~TimerTaskPicker() {
  if (_list) _list->deleteLater();
}

std::vector<DvComboRow*> TimerTaskPicker::rows() const { return _rows; }

void TimerTaskPicker::setPickerEnabled(bool enabled) {
  // Disabled, the field takes no focus at all.
  _field->setEnabled(enabled);
  if (!enabled) _closeList();
}

bool TimerTaskPicker::eventFilter(QObject* watched, QEvent* event) {
  if (watched != _field->lineEdit()) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      // A tap on an empty field lists every task.
      if (_field->text().isEmpty()) {
        _field->setText(QStringLiteral(" "));
        _refilter();
      }
      _openList();
      break;
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (!_list) break;
      if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) {
        const int count = static_cast<int>(_rows.size());
        if (count > 0) _highlight((_highlighted + (key->key() == Qt::Key_Down ? 1 : count - 1)) % count);
        return true;
      }
      if (key->key() == Qt::Key_Escape) {
        _closeList();
        return true;
      }
      break;
    }
    case QEvent::FocusOut:
      _closeList();
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void TimerTaskPicker::_refilter() {
  _options = timerTaskOptions(_candidates, _field->text());
  if (!_list) return;
  for (DvComboRow* row : _rows) row->deleteLater();
  _rows.clear();
  auto* content = _scroll->widget();
  auto* column = static_cast<QVBoxLayout*>(content->layout());
  for (std::size_t i = 0; i < _options.size(); ++i) {
    DvMenuItem item;
    item.id = _options[i].id;
    item.label = _options[i].title;
    const int index = static_cast<int>(i);
    auto* row = new DvComboRow(item, [this, index] { _choose(index); });
    row->setObjectName(QStringLiteral("timer-task-option-") + _options[i].id);
    // The field keeps the focus while a row is clicked.
    row->setTakesFocus(false);
    QFont font = row->font();
    font.setPixelSize(kRowTextSize);
    row->setFont(font);
    column->addWidget(row);
    _rows.push_back(row);
  }
  _highlighted = _rows.empty() ? -1 : 0;
  _highlight(_highlighted);
  _list->setVisible(!_rows.empty());
  _placeList();
}

void TimerTaskPicker::_openList() {
  if (!_field->isEnabled() || !_field->isVisible()) return;
  if (!_list) {
    QWidget* host = DvOverlayStack::routeOf(this);
    if (!host) host = window();
    auto* card = new OptionsCard(host);
    card->setObjectName(QStringLiteral("timer-task-options"));
    auto* outer = new QVBoxLayout(card);
    outer->setContentsMargins(4, 4, 4, 4);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _scroll = new DvBoundedScroll(content, kListMaxHeight - 8);
    outer->addWidget(_scroll);
    _list = card;
  }
  _refilter();
  _list->raise();
}

void TimerTaskPicker::_closeList() {
  if (!_list) return;
  _list->hide();
  _list->deleteLater();
  _list = nullptr;
  _scroll = nullptr;
  _rows.clear();
  _highlighted = -1;
}

void TimerTaskPicker::_placeList() {
  if (!_list) return;
  QWidget* host = _list->parentWidget();
  const QPoint topLeft = _field->mapTo(host, QPoint(0, _field->height() + kListGap));
  const int height = std::min(kListMaxHeight, _list->sizeHint().height());
  _list->setGeometry(topLeft.x(), topLeft.y(), _field->width(), height);
}

void TimerTaskPicker::_highlight(int index) {
  _highlighted = index;
  for (std::size_t i = 0; i < _rows.size(); ++i) _rows[i]->setHighlighted(static_cast<int>(i) == index);
  if (index >= 0 && index < static_cast<int>(_rows.size())) _scroll->ensureWidgetVisible(_rows[index]);
}

void TimerTaskPicker::_choose(int index) {
  if (index < 0 || index >= static_cast<int>(_options.size())) return;
  const TaskItem task = _options[index];
  _field->setText(task.title);
  _closeList();
  if (_onChosen) _onChosen(task);
}

}  // namespace dravel
