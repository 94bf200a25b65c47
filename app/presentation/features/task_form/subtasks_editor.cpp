#include "app/presentation/features/task_form/subtasks_editor.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <limits>

#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/ai/dv_ai_signal.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/drag/dv_drag_manager.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_text.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_menu.h"
#include "app/ui/overlays/dv_menu_item.h"
#include "app/ui/overlays/dv_overlay.h"
#include "app/ui/overlays/dv_toast.h"

namespace dravel {

namespace {

constexpr double kStatusRadius = 8;
constexpr double kGripSize = 15;
constexpr double kGlyphSize = 16;
constexpr double kProgressGlyphSize = 15;
constexpr double kFeedbackRadius = 8;
constexpr int kTitlePadding = 6;
const QString kPending = QStringLiteral("pending");
const QString kInProgress = QStringLiteral("in_progress");
const QString kCompleted = QStringLiteral("completed");
const QString kTrash = QStringLiteral("trash");
const QString kDeleted = QStringLiteral("Subtarea eliminada");
const QString kUndo = QStringLiteral("Deshacer");

QString actionLabel(const QString& status) {
  if (status == kInProgress) return QStringLiteral("Completar subtarea");
  if (status == kCompleted) return QStringLiteral("Marcar pendiente");
  return QStringLiteral("Iniciar subtarea");
}

int positionOf(const std::vector<Subtask>& list, const QString& id) {
  const auto it = std::find_if(list.begin(), list.end(), [&](const Subtask& s) { return s.id == id; });
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// A subtask's title: body text, faint and struck through once completed.
class SubtaskTitle final : public QWidget {
 public:
  SubtaskTitle() {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    dvFollowEnvironment(this);
  }
  void set(const QString& text, bool done) {
    if (text != _text) _measures = {};
    _text = text;
    _done = done;
    updateGeometry();
    update();
  }
  [[nodiscard]] QString text() const { return _text; }
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override {
    const QFont f = font();
    const int pad = DvTokens::ipx(this, kTitlePadding);
    // Layouts ask again and again while a long list settles; laying the
    // text out is what costs, so the last answers are kept: enough for the
    // widths a row asks in turn (its own, the room beside a signal pill, one
    // line for the minimum) not to push each other out.
    for (const Measure& m : _measures)
      if (m.width == width && m.pad == pad && m.font == f) return m.height;
    const QFontMetricsF metrics(f);
    const QRectF box = metrics.boundingRect(QRectF(0, 0, std::max(1, width), 10000), flags(), _text);
    const int height = static_cast<int>(std::ceil(box.height())) + 2 * pad;
    _measures[_nextMeasure] = {width, pad, f, height};
    _nextMeasure = (_nextMeasure + 1) % static_cast<int>(_measures.size());
    return height;
  }
  [[nodiscard]] QSize sizeHint() const override {
    // Before its first real width the title is measured at a usual one.
    const int w = width() >= DvTokens::ipx(this, 120) ? width() : DvTokens::ipx(this, 240);
    return {w, heightForWidth(w)};
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    // A new width may wrap the title to another number of lines.
    if (event->oldSize().width() != width()) {
      updateGeometry();
      // The signal wrapper around the title sizes itself from it.
      if (parentWidget()) parentWidget()->updateGeometry();
    }
  }
  [[nodiscard]] QSize minimumSizeHint() const override {
    // One line: the row's width decides the real height.
    return {DvTokens::ipx(this, 40), heightForWidth(std::numeric_limits<int>::max() / 4)};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const DravelPalette& palette = DravelPalette::of(this);
    QPainter painter(this);
    QFont f = font();
    f.setStrikeOut(_done);
    painter.setFont(f);
    painter.setPen(_done ? palette.textFaint : palette.text);
    const int pad = DvTokens::ipx(this, kTitlePadding);
    painter.drawText(rect().adjusted(0, pad, 0, -pad), flags(), _text);
  }
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::FontChange) updateGeometry();
    QWidget::changeEvent(event);
  }

 private:
  [[nodiscard]] QFont font() const { return DvText::body(QColor()).fontFor(this); }
  static int flags() { return Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap; }
  struct Measure {
    int width = -1;
    int pad = 0;
    QFont font;
    int height = 0;
  };
  QString _text;
  bool _done = false;
  mutable std::array<Measure, 4> _measures;
  mutable int _nextMeasure = 0;
};

}  // namespace

// ---- The rules ----

namespace subtasks {

std::vector<Subtask> visible(const TaskItem& task) {
  std::vector<std::pair<double, Subtask>> keyed;
  if (task.subtasks) {
    int position = 0;
    for (const Subtask& subtask : *task.subtasks) {
      const double key =
          subtask.order && subtask.order->is_number() ? subtask.order->get<double>() : double(position);
      ++position;
      if (subtask.status == kTrash) continue;
      keyed.emplace_back(key, subtask);
    }
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Subtask> out;
  out.reserve(keyed.size());
  for (auto& [key, subtask] : keyed) out.push_back(std::move(subtask));
  return out;
}

QString nextStatus(const QString& status) {
  if (status == kPending) return kInProgress;
  if (status == kInProgress) return kCompleted;
  return kPending;
}

Json listJson(const TaskItem& task, const std::vector<Subtask>& list, const std::optional<Json>& changed) {
  Json out = Json::array();
  for (std::size_t i = 0; i < list.size(); ++i) {
    Json row = list[i].toJson();
    row["order"] = static_cast<std::int64_t>(i);
    if (changed && json::stringIfString(*changed, "id") == list[i].id)
      for (const auto& [key, value] : changed->items()) row[key] = value;
    out.push_back(std::move(row));
  }
  if (task.subtasks)
    for (const Subtask& subtask : *task.subtasks)
      if (subtask.status == kTrash) out.push_back(subtask.toJson());
  return out;
}

QString newId(const RandomSource& random) {
  static const char digits[] = "0123456789abcdef";
  QString id;
  id.reserve(16);
  for (int i = 0; i < 16; ++i) {
    const QByteArray drawn = random(1);
    id += QLatin1Char(digits[static_cast<unsigned char>(drawn.isEmpty() ? 0 : drawn[0]) % 16]);
  }
  return id;
}

}  // namespace subtasks

// ---- One row ----

class SubtasksEditor::Row final : public QWidget {
 public:
  Row(SubtasksEditor& editor, const QString& id) : _editor(editor) {
    setObjectName(id);
    setFocusPolicy(Qt::ClickFocus);
    setAccessibleName(QStringLiteral("subtask-") + id);
    dvFollowEnvironment(this);
    auto* row = new QHBoxLayout(this);
    _line = row;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _grip = new DravelIcon(QStringLiteral("grip-vertical"), kGripSize);
    _grip->setToolTip(QStringLiteral("Arrastrar para reordenar"));
    _grip->setObjectName(QStringLiteral("subtask-grip-") + id);
    _grip->setFixedWidth(DvTokens::ipx(this, 20));
    new DvDragSource(_grip, [this](QPoint) -> std::optional<DvDragStart> {
      if (!_editor.editable() || _count < 2) return std::nullopt;
      DvDragStart start;
      start.payload = DvDragPayload{_editor.dragType(), objectName()};
      start.feedback =
          dvDragCard(this, subtask.title, width(), DravelPalette::of(this).border, kFeedbackRadius);
      start.anchor = DvFeedbackAnchor::grabOffset;
      return start;
    });
    _status = new DvPressable;
    _status->setObjectName(QStringLiteral("subtask-status-") + id);
    _status->setFacePainter(
        [this](QPainter& p, const QRect& r, const DvPressState& s) { paintStatus(p, r, s); });
    _status->setOnTap([this] {
      if (_editor.editable()) _editor.setStatus(subtask, subtasks::nextStatus(subtask.status));
    });
    const auto menu = [this] {
      if (_editor.editable()) startCaught(_editor.statusMenu(subtask), "subtask status menu");
    };
    _status->setOnLongPress(menu);
    _status->setOnSecondaryTap(menu);
    _title = new SubtaskTitle;
    _titleTap = new DvPressable;
    auto* tapRow = new QHBoxLayout(_titleTap);
    tapRow->setContentsMargins(0, 0, 0, 0);
    _signal = new DvAiSignalTitle(editor._task.id, id, QString(), _title, &editor._controller.taskSignals());
    tapRow->addWidget(_signal);
    _titleTap->setOnTap([this] {
      if (_editor.editable()) _editor.startEdit(subtask);
    });
    _trash = new DvIconButton(
        QStringLiteral("trash-2"), [this] { startCaught(_editor.remove(subtask), "subtask removal"); },
        QStringLiteral("Eliminar subtarea"));
    _trash->setObjectName(QStringLiteral("subtask-delete-") + id);
    row->addWidget(_grip, 0, Qt::AlignVCenter);
    row->addWidget(_status, 0, Qt::AlignVCenter);
    row->addSpacing(DvTokens::ipx(this, DvTokens::gapXs));
    // The inline editor takes the title's place in this line while it edits.
    row->addWidget(_titleTap, 1);
    row->addWidget(_trash, 0, Qt::AlignVCenter);
  }

  void show(const Subtask& s, int count, bool editable, DvTextField* editor) {
    subtask = s;
    _count = count;
    const int side = DvTokens::hMd(this);
    _status->setFixedSize(side, side);
    setMinimumHeight(DvTokens::hRow(this));
    _status->setEnabled(editable);
    _status->setSemanticLabel(actionLabel(s.status));
    _status->setToolTip(actionLabel(s.status));
    _status->update();
    _trash->setEnabled(editable);
    _grip->setCursor(editable && count >= 2 ? Qt::OpenHandCursor : Qt::ArrowCursor);
    _title->set(s.title, s.status == kCompleted);
    _signal->updateGeometry();
    _titleTap->setEnabled(editable);
    if (editor) {
      if (editor->parentWidget() != this) {
        _line->insertWidget(_line->indexOf(_titleTap), editor, 1);
        editor->show();
        editor->setFocus(Qt::OtherFocusReason);
      }
      _titleTap->hide();
    } else {
      _titleTap->show();
    }
  }

  Subtask subtask;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
  }

  void keyPressEvent(QKeyEvent* event) override {
    const bool alt = event->modifiers() & Qt::AltModifier;
    if (alt && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
      // Held keys repeat the move.
      if (_editor.editable() && _count >= 2)
        startCaught(_editor.move(subtask, event->key() == Qt::Key_Up ? -1 : 1), "subtask move");
      event->accept();
      return;
    }
    QWidget::keyPressEvent(event);
  }

 private:
  void paintStatus(QPainter& painter, const QRect& rect, const DvPressState& state) const {
    const DravelPalette& palette = DravelPalette::of(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (state.hovered && _editor.editable()) {
      QPainterPath path;
      const double r = DvTokens::px(this, kStatusRadius);
      path.addRoundedRect(QRectF(rect), r, r);
      painter.fillPath(path, palette.surfaceHover);
    }
    const QRectF box(rect);
    if (subtask.status == kInProgress) {
      dvPaintIcon(painter, box, QStringLiteral("rotate-cw"), DvTokens::px(this, kProgressGlyphSize),
                  palette.accent);
      return;
    }
    const double d = DvTokens::px(this, kGlyphSize) - 2;
    const QRectF circle(box.center().x() - d / 2, box.center().y() - d / 2, d, d);
    if (subtask.status == kCompleted) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(palette.accent);
      painter.drawEllipse(circle);
      dvPaintIcon(painter, circle, QStringLiteral("check"), d * 0.7, palette.surface);
      return;
    }
    painter.setPen(QPen(palette.textFaint, DvTokens::px(this, 1.5)));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);
  }

  SubtasksEditor& _editor;
  int _count = 0;
  DravelIcon* _grip = nullptr;
  DvPressable* _status = nullptr;
  QHBoxLayout* _line = nullptr;
  DvPressable* _titleTap = nullptr;
  SubtaskTitle* _title = nullptr;
  DvAiSignalTitle* _signal = nullptr;
  DvIconButton* _trash = nullptr;
};

// ---- The editor ----

SubtasksEditor::SubtasksEditor(TaskItem task, DravelController& controller, QWidget* parent)
    : QWidget(parent), _task(std::move(task)), _controller(controller), _random(secureRandomSource()) {
  setObjectName(QStringLiteral("subtasks-editor"));
  dvFollowEnvironment(this);
  _sync = new SyncScheduler(this, [this] { sync(); });
  connect(&controller, &DravelController::changed, this, [this] { _sync->schedule(); });

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(DvTokens::ipx(this, DvTokens::gapSm));
  auto* header = new QHBoxLayout;
  header->setSpacing(DvTokens::ipx(this, DvTokens::gapMd));
  header->addWidget(new DvLabel(QStringLiteral("Sub-tareas"), DvTextRole::label));
  _count = new DvLabel(QString(), DvTextRole::small, DvColorRole::textFaint);
  _count->setObjectName(QStringLiteral("subtasks-count"));
  header->addWidget(_count);
  header->addStretch(1);
  column->addLayout(header);

  _notLoaded = new DvLabel(QStringLiteral("Actualiza para cargar subtareas."), DvTextRole::small,
                           DvColorRole::textMuted);
  column->addWidget(_notLoaded);

  _list = new QWidget;
  _list->setObjectName(QStringLiteral("subtasks-list"));
  auto* rows = new QVBoxLayout(_list);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  column->addWidget(_list);
  _dropLine = new QWidget(_list);
  _dropLine->setAutoFillBackground(false);
  _dropLine->hide();
  _drop = new DvDropTarget(_list, dragType(), {});
  _drop->setOnMove([this](const DvDragEvent& e) {
    const int index = dropIndexAt(e.local.y());
    const auto list = shown();
    int y = 0;
    if (index < static_cast<int>(list.size())) {
      if (auto it = _rows.find(list[index].id); it != _rows.end()) y = it->second->geometry().top();
    } else if (!list.empty()) {
      if (auto it = _rows.find(list.back().id); it != _rows.end()) y = it->second->geometry().bottom();
    }
    _dropLine->setGeometry(0, std::max(0, y - 1), _list->width(), 2);
    _dropLine->show();
    _dropLine->raise();
    _dropLine->update();
  });
  _drop->setOnLeave([this] { _dropLine->hide(); });
  _drop->setOnDrop([this](const DvDragEvent& e) {
    _dropLine->hide();
    const auto* id = e.payload.as<QString>();
    if (!id) return;
    const int from = positionOf(shown(), *id);
    int to = dropIndexAt(e.local.y());
    // The new place is counted in the list without the dragged row.
    if (from >= 0 && to > from) --to;
    startCaught(dropAt(from, to), "subtask drop");
  });
  _dropLine->installEventFilter(this);

  _addRow = new QWidget;
  auto* add = new QHBoxLayout(_addRow);
  add->setContentsMargins(0, 0, 0, 0);
  add->setSpacing(DvTokens::ipx(this, DvTokens::gapSm));
  _addField = new DvTextField;
  _addField->setObjectName(QStringLiteral("subtask-add-field"));
  _addField->setHint(QStringLiteral("Añadir subtarea"));
  _addField->setAccessibleName(QStringLiteral("Añadir subtarea"));
  _addField->setOnSubmitted([this](const QString&) { startCaught(this->add(), "subtask add"); });
  _addButton = new DvIconButton(
      QStringLiteral("plus"), [this] { startCaught(this->add(), "subtask add"); },
      QStringLiteral("Añadir subtarea"));
  _addButton->setObjectName(QStringLiteral("subtask-add"));
  add->addWidget(_addField, 1);
  add->addWidget(_addButton);
  column->addWidget(_addRow);

  _unconfirmed = new DvLabel(QStringLiteral("Actualiza para confirmar los datos antes de editar."),
                             DvTextRole::small, DvColorRole::warning);
  column->addWidget(_unconfirmed);
  column->addStretch(1);

  _editText = new DvTextField;
  _editText->setBare(true);
  _editText->hide();
  _editText->setOnSubmitted([this](const QString&) {
    if (!_editingId) return;
    if (auto it = _rows.find(*_editingId); it != _rows.end())
      startCaught(commitEdit(it->second->subtask), "subtask rename");
  });
  _editText->setOnTapOutside([this](QMouseEvent*) {
    if (!_editingId) return;
    if (auto it = _rows.find(*_editingId); it != _rows.end())
      startCaught(commitEdit(it->second->subtask), "subtask rename");
  });
  _editText->editor()->installEventFilter(this);
  sync();
}

SubtasksEditor::~SubtasksEditor() { *_alive = false; }

QString SubtasksEditor::dragType() const { return QStringLiteral("subtask:") + _task.id; }

void SubtasksEditor::setTask(TaskItem task) {
  _task = std::move(task);
  sync();
}

TaskItem SubtasksEditor::fresh() const {
  const QString id = _controller.resolveTaskId(_task.id);
  const auto* listed = _controller.tasks.find([&](const TaskItem& t) { return t.id == id; });
  return listed ? *listed : _task;
}

bool SubtasksEditor::canEdit() const { return _controller.canEditTask(_task); }

bool SubtasksEditor::editable() const {
  if (!canEdit() || !_task.subtasks) return false;
  const bool confirmed = std::all_of(_task.subtasks->begin(), _task.subtasks->end(),
                                     [](const Subtask& s) { return s.parentTaskId.has_value(); });
  return confirmed && !_controller.pendingTaskWrites.contains(_task.id) &&
         !_controller.uncertainTaskWrites.contains(_task.id);
}

std::vector<Subtask> SubtasksEditor::shown() const {
  auto list = subtasks::visible(_task);
  if (!_pendingOrder || _pendingOrder->size() != static_cast<qsizetype>(list.size())) return list;
  std::vector<Subtask> arranged;
  for (const QString& id : *_pendingOrder) {
    const int at = positionOf(list, id);
    if (at < 0) return list;
    arranged.push_back(list[at]);
  }
  return arranged;
}

QStringList SubtasksEditor::shownOrder() const {
  QStringList ids;
  for (const auto& s : shown()) ids << s.id;
  return ids;
}

int SubtasksEditor::dropIndexAt(int y) const {
  int index = 0;
  for (const auto& s : shown()) {
    const auto it = _rows.find(s.id);
    if (it == _rows.end() || y < it->second->geometry().center().y()) break;
    ++index;
  }
  return index;
}

void SubtasksEditor::sync() {
  const auto list = shown();
  const bool loaded = _task.subtasks.has_value();
  const bool canEditNow = canEdit();
  const bool editableNow = editable();
  const bool confirmed = loaded && std::all_of(_task.subtasks->begin(), _task.subtasks->end(),
                                               [](const Subtask& s) { return s.parentTaskId.has_value(); });
  const auto done =
      std::count_if(list.begin(), list.end(), [](const Subtask& s) { return s.status == kCompleted; });
  _count->setVisible(!list.empty());
  _count->setText(QString::number(done) + QLatin1Char('/') + QString::number(list.size()));
  _notLoaded->setVisible(!loaded);
  _unconfirmed->setVisible(loaded && !confirmed);
  _addRow->setVisible(canEditNow);
  _addField->setEnabled(editableNow);
  _addButton->setEnabled(editableNow);

  if (_editingId && positionOf(list, *_editingId) < 0) _editingId.reset();
  if (!_editingId && _editText->parentWidget() != this) {
    _editText->hide();
    _editText->setParent(this);
    _editText->hide();
  }
  auto* rows = static_cast<QVBoxLayout*>(_list->layout());
  std::map<QString, Row*> kept;
  for (int i = 0; i < static_cast<int>(list.size()); ++i) {
    const Subtask& s = list[i];
    Row* row = nullptr;
    if (auto it = _rows.find(s.id); it != _rows.end()) {
      row = it->second;
      _rows.erase(it);
    } else {
      row = new Row(*this, s.id);
    }
    const bool editing = _editingId == s.id;
    if (editing) _editText->setObjectName(QStringLiteral("subtask-edit-") + s.id);
    row->show(s, static_cast<int>(list.size()), editableNow, editing ? _editText : nullptr);
    if (rows->indexOf(row) != i) {
      rows->removeWidget(row);
      rows->insertWidget(i, row);
    }
    kept[s.id] = row;
  }
  for (auto& [id, row] : _rows) {
    if (_editText->parentWidget() == row) _editText->setParent(this);
    row->deleteLater();
    rows->removeWidget(row);
  }
  _rows = std::move(kept);
  _list->setVisible(!list.empty());
}

QCoro::Task<bool> SubtasksEditor::save(TaskItem task, std::vector<Subtask> list,
                                       std::optional<Json> changed) {
  TaskPatch patch;
  patch.fields["subtasks"] = subtasks::listJson(task, list, changed);
  auto updating = _controller.updateTask(std::move(task), std::move(patch));
  co_return co_await std::move(updating);
}

QCoro::Task<> SubtasksEditor::add() {
  const QString title = _addField->text().trimmed();
  const TaskItem task = fresh();
  if (title.isEmpty() || !task.subtasks) co_return;
  const std::weak_ptr<bool> alive = _alive;
  Subtask made;
  made.id = subtasks::newId(_random);
  made.title = title;
  made.status = kPending;
  made.parentTaskId = task.id;
  auto list = subtasks::visible(task);
  made.order = static_cast<std::int64_t>(list.size());
  list.push_back(made);
  _addField->setText(QString());
  auto saving = save(task, std::move(list));
  const bool ok = co_await std::move(saving);
  if (alive.expired()) co_return;
  if (!ok) _addField->setText(title);
  if (auto* editor = _addField->editor()) editor->setFocus(Qt::OtherFocusReason);
}

void SubtasksEditor::startEdit(const Subtask& subtask) {
  _editText->setText(subtask.title);
  _editingId = subtask.id;
  sync();
}

void SubtasksEditor::cancelEdit() {
  _editingId.reset();
  sync();
}

QCoro::Task<> SubtasksEditor::commitEdit(Subtask subtask) {
  if (_editingId != subtask.id) co_return;
  const QString title = _editText->text().trimmed();
  _editingId.reset();
  sync();
  if (title.isEmpty() || title == subtask.title) co_return;
  Json changed = Json{{"id", json::toStd(subtask.id)}, {"title", json::toStd(title)}};
  const TaskItem task = fresh();
  auto saving = save(task, subtasks::visible(task), changed);
  static_cast<void>(co_await std::move(saving));
}

QCoro::Task<> SubtasksEditor::remove(Subtask subtask) {
  const TaskItem task = fresh();
  auto list = subtasks::visible(task);
  const int p = positionOf(list, subtask.id);
  if (p < 0) co_return;
  const Subtask removed = list[p];
  list.erase(list.begin() + p);
  const std::weak_ptr<bool> alive = _alive;
  auto saving = save(task, std::move(list));
  const bool ok = co_await std::move(saving);
  if (alive.expired() || !ok) co_return;
  QPointer<SubtasksEditor> self(this);
  DvToastOptions options;
  options.actionLabel = kUndo;
  options.onAction = [self, removed, p] {
    if (!self) return;
    const TaskItem now = self->fresh();
    auto list = subtasks::visible(now);
    // Back by other means already: nothing to undo.
    if (positionOf(list, removed.id) >= 0) return;
    const int at = std::clamp(p, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + at, removed);
    auto restore = [](QPointer<SubtasksEditor> editor, TaskItem task,
                      std::vector<Subtask> list) -> QCoro::Task<> {
      if (!editor) co_return;
      auto saving = editor->save(std::move(task), std::move(list));
      static_cast<void>(co_await std::move(saving));
    };
    startCaught(restore(self, now, std::move(list)), "subtask undo");
  };
  DvToast::show(this, kDeleted, std::move(options));
}

QCoro::Task<> SubtasksEditor::move(Subtask subtask, int delta) {
  const TaskItem task = fresh();
  auto list = subtasks::visible(task);
  const int p = positionOf(list, subtask.id);
  if (p < 0 || p + delta < 0 || p + delta >= static_cast<int>(list.size())) co_return;
  const Subtask moved = list[p];
  list.erase(list.begin() + p);
  list.insert(list.begin() + p + delta, moved);
  auto reordering = reorderTo(task, std::move(list));
  co_await std::move(reordering);
}

QCoro::Task<> SubtasksEditor::dropAt(int from, int to) {
  const TaskItem task = fresh();
  auto list = subtasks::visible(task);
  if (from == to || from < 0 || from >= static_cast<int>(list.size())) co_return;
  const Subtask moved = list[from];
  list.erase(list.begin() + from);
  list.insert(list.begin() + std::clamp(to, 0, static_cast<int>(list.size())), moved);
  auto reordering = reorderTo(task, std::move(list));
  co_await std::move(reordering);
}

QCoro::Task<> SubtasksEditor::reorderTo(TaskItem task, std::vector<Subtask> list) {
  QStringList ids;
  for (const auto& s : list) ids << s.id;
  _pendingOrder = ids;
  sync();
  const std::weak_ptr<bool> alive = _alive;
  auto saving = save(std::move(task), std::move(list));
  static_cast<void>(co_await std::move(saving));
  if (alive.expired()) co_return;
  _pendingOrder.reset();
  sync();
}

void SubtasksEditor::setStatus(const Subtask& subtask, const QString& status) {
  auto setting = [](DravelController& controller, TaskItem task, Subtask subtask,
                    QString status) -> QCoro::Task<> {
    auto updating = controller.updateSubtaskStatus(std::move(task), std::move(subtask), std::move(status));
    static_cast<void>(co_await std::move(updating));
  };
  startCaught(setting(_controller, fresh(), subtask, status), "subtask status");
}

QCoro::Task<> SubtasksEditor::statusMenu(Subtask subtask) {
  auto it = _rows.find(subtask.id);
  QWidget* anchor = it != _rows.end()
                        ? it->second->findChild<DvPressable*>(QStringLiteral("subtask-status-") + subtask.id)
                        : static_cast<QWidget*>(this);
  std::vector<DvMenuItem> items = {
      DvMenuItem{.id = kPending, .label = QStringLiteral("Pendiente")},
      DvMenuItem{.id = kInProgress, .label = QStringLiteral("En progreso")},
      DvMenuItem{.id = kCompleted, .label = QStringLiteral("Completada")},
  };
  DvMenuOptions options;
  options.selected = subtask.status;
  const std::weak_ptr<bool> alive = _alive;
  auto showing = showDvMenu(anchor ? anchor : this, std::move(items), options);
  const auto chosen = co_await std::move(showing);
  if (alive.expired() || !chosen || *chosen == subtask.status) co_return;
  setStatus(subtask, *chosen);
}

bool SubtasksEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _editText->editor() && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    cancelEdit();
    return true;
  }
  if (watched == _dropLine && event->type() == QEvent::Paint) {
    QPainter painter(_dropLine);
    painter.fillRect(_dropLine->rect(), DravelPalette::of(this).accent);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace dravel
