#include "app/presentation/features/quick_open/quick_open_panel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "app/presentation/features/quick_open/quick_open_list.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/local/recent_items.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_overlay.h"

namespace dravel {

namespace {

constexpr double kInputRow = 52;
constexpr double kFieldTextSize = 16;
constexpr double kPad = 12;
constexpr double kSearchIcon = 18;
constexpr double kVerticalAlignment = -0.7;
constexpr int kSideMargin = 16;
constexpr int kNarrowWidth = 640;

const QString kSearchHint = QStringLiteral("Buscar tareas, documentos y grupos…");
const QString kGroupHint = QStringLiteral("Buscar o crear grupo…");
const QString kColumnHint = QStringLiteral("Elegir columna…");
const QString kNoResults = QStringLiteral("Sin resultados");
const QString kNoGroups = QStringLiteral("No se encontraron grupos");

const QString kMainAll = QStringLiteral("all");
const QString kMainTasks = QStringLiteral("tasks");
const QString kMainGroups = QStringLiteral("groups");
const QString kMainDocuments = QStringLiteral("documents");

QString mainValue(QuickMain main) {
  switch (main) {
    case QuickMain::all:
      return kMainAll;
    case QuickMain::tasks:
      return kMainTasks;
    case QuickMain::groups:
      return kMainGroups;
    case QuickMain::documents:
      break;
  }
  return kMainDocuments;
}

DvIconRef kindIcon(QuickKind kind) {
  switch (kind) {
    case QuickKind::task:
      return DvIconRef("check-square");
    case QuickKind::document:
      return DvIconRef("file-text");
    case QuickKind::group:
      break;
  }
  return DvIconRef("folder");
}

// A thin line across the card.
class Divider final : public QWidget {
 public:
  using QWidget::QWidget;
  [[nodiscard]] QSize sizeHint() const override { return {1, 1}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), DravelPalette::of(this).border);
  }
};

}  // namespace

QuickOpenPanel::QuickOpenPanel(DravelController& controller, RecentItems& recent, const QString& initialText,
                               QuickOpenTargets targets, std::function<void()> close, QWidget* parent)
    : QWidget(parent),
      _controller(controller),
      _recent(recent),
      _targets(std::move(targets)),
      _close(std::move(close)),
      _scheduler(new SyncScheduler(this, [this] { _refresh(); })) {
  setObjectName(QStringLiteral("quick-open"));
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  _build();
  if (!initialText.isEmpty()) _setText(initialText);
  connect(&_controller, &DravelController::changed, _scheduler, &SyncScheduler::schedule);
  dvFollowWidth(this, [this] { _syncChrome(); });
  _refresh();
}

QuickOpenPanel::~QuickOpenPanel() = default;

void QuickOpenPanel::_build() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  _crumbs = new QWidget(this);
  _crumbs->setObjectName(QStringLiteral("quick-open-crumbs"));
  auto* crumbRow = new QHBoxLayout(_crumbs);
  _crumbPath = new DvLabel(QString(), DvTextRole::small, DvColorRole::accent, _crumbs);
  _crumbPath->setObjectName(QStringLiteral("quick-open-crumb-path"));
  _crumbPath->setWeight(600);
  _crumbNames = new DvLabel(QString(), DvTextRole::small, DvColorRole::textMuted, _crumbs);
  _crumbNames->setObjectName(QStringLiteral("quick-open-crumb-names"));
  crumbRow->addWidget(_crumbPath);
  crumbRow->addWidget(_crumbNames, 1);
  column->addWidget(_crumbs);

  auto* input = new QWidget(this);
  input->setObjectName(QStringLiteral("quick-open-input"));
  auto* inputRow = new QHBoxLayout(input);
  auto* icon = new DravelIcon(QStringLiteral("search"), kSearchIcon, QColor(), input);
  inputRow->addWidget(icon);
  _field = new DvTextField(input);
  _field->setObjectName(QStringLiteral("quick-open-field"));
  _field->setBare(true);
  _field->setAutofocus(true);
  _field->setAccessibleName(QStringLiteral("Buscar"));
  _field->setTextStyle(
      [](const QWidget* w) { return DvText::make(DravelPalette::of(w).text, 400, kFieldTextSize); });
  _field->setOnChanged([this](const QString&) { _textEdited(); });
  _field->setOnSubmitted([this](const QString&) { _submit(); });
  // The field keeps the focus: finishing an edit does nothing.
  _field->setOnEditingComplete([] {});
  _field->editor()->installEventFilter(this);
  inputRow->addWidget(_field, 1);
  column->addWidget(input);

  _error = new DvLabel(QString(), DvTextRole::small, DvColorRole::danger, this);
  _error->setObjectName(QStringLiteral("quick-open-error"));
  _error->setMaxLines(0);
  column->addWidget(_error);
  column->addWidget(new Divider(this));

  _narrowCreate = new DvButton(
      QString(), [this] { _startCreate(); }, DvButtonVariant::soft, DvButtonSize::md, this);
  _narrowCreate->setObjectName(QStringLiteral("quick-open-create-button"));
  _narrowCreate->setIcon(DvIconRef("plus-circle"));
  _narrowCreate->setExpand(true);
  auto* narrowBox = new QWidget(this);
  auto* narrowRow = new QHBoxLayout(narrowBox);
  narrowRow->addWidget(_narrowCreate);
  narrowBox->setObjectName(QStringLiteral("quick-open-create-box"));
  column->addWidget(narrowBox);

  _tabs = new QWidget(this);
  _tabs->setObjectName(QStringLiteral("quick-open-tabs"));
  auto* tabsRow = new QHBoxLayout(_tabs);
  _segments = new DvSegmented(
      {{kMainAll, QStringLiteral("Todo"), DvIconRef("layers")},
       {kMainTasks, QStringLiteral("Tareas"), DvIconRef("check-square")},
       {kMainGroups, QStringLiteral("Grupos"), DvIconRef("folder")},
       {kMainDocuments, QStringLiteral("Documentos"), DvIconRef("file-text")}},
      kMainAll,
      [this](const QString& value) {
        if (value == kMainAll) _selectMain(QuickMain::all);
        if (value == kMainTasks) _selectMain(QuickMain::tasks);
        if (value == kMainGroups) _selectMain(QuickMain::groups);
        if (value == kMainDocuments) _selectMain(QuickMain::documents);
      },
      _tabs);
  _segments->setObjectName(QStringLiteral("quick-open-segments"));
  _pendingChip = new DvChip(
      QStringLiteral("Pendientes"), [this] { _setTab(QuickTab::pending); }, _tabs);
  _pendingChip->setObjectName(QStringLiteral("quick-open-chip-pending"));
  _completedChip = new DvChip(
      QStringLiteral("Completadas"), [this] { _setTab(QuickTab::completed); }, _tabs);
  _completedChip->setObjectName(QStringLiteral("quick-open-chip-completed"));
  for (QWidget* w : std::initializer_list<QWidget*>{_segments, _pendingChip, _completedChip})
    w->setFocusPolicy(Qt::NoFocus);
  tabsRow->addWidget(_segments);
  tabsRow->addWidget(_pendingChip);
  tabsRow->addWidget(_completedChip);
  tabsRow->addStretch(1);
  column->addWidget(_tabs);

  _list = new QuickOpenList(this);
  _list->setOnActivate([this](int index) {
    if (_step == QuickStep::search) {
      _activate(index);
    } else {
      _activateStep(index);
    }
  });
  column->addWidget(_list);
  column->addWidget(new Divider(this));
  _hints = new QuickOpenHints(this);
  column->addWidget(_hints);

  dvFollowEnvironment(this, [this, crumbRow, inputRow, narrowRow, tabsRow] {
    const int pad = DvTokens::ipx(this, kPad);
    crumbRow->setContentsMargins(pad + pad / 2, pad, pad + pad / 2, 0);
    crumbRow->setSpacing(DvTokens::ipx(this, DvTokens::gapMd));
    inputRow->setContentsMargins(pad + pad / 2, 0, pad + pad / 2, 0);
    inputRow->setSpacing(DvTokens::ipx(this, DvTokens::gapMd + 2));
    inputRow->parentWidget()->setFixedHeight(DvTokens::ipx(this, kInputRow));
    _error->setContentsMargins(pad + pad / 2, 0, pad + pad / 2, pad / 2);
    narrowRow->setContentsMargins(pad, pad, pad, 0);
    tabsRow->setContentsMargins(pad, pad, pad, pad / 2);
    tabsRow->setSpacing(DvTokens::ipx(this, DvTokens::gapSm));
  });
}

QString QuickOpenPanel::query() const { return _field->text(); }

bool QuickOpenPanel::enterCreates() const {
  return _step == QuickStep::search && !_navigated && _enterCreates;
}

void QuickOpenPanel::_refresh() {
  if (_step == QuickStep::search) {
    std::vector<std::pair<QString, QString>> recent;
    for (const RecentItem& item : _recent.items()) recent.emplace_back(item.kind, item.id);
    const QuickSources sources{_controller.tasks, _controller.groups, _controller.documents,
                               _controller.tags,  std::move(recent),  &_taskStamps.of(_controller.tasks)};
    _items = quickOpenItems(sources, query(), _tab);
    _entries = quickOpenEntries(_items, _tab, query());
    _enterCreates = quickEnterCreates(_items, query(), false, _tab);
    _options.clear();
    const int total = quickOpenTotal(_items, query());
    if (_selected >= total) _selected = std::max(0, total - 1);
    _list->setEmptyText(kNoResults);
    _list->setRows(
        static_cast<int>(_entries.size()), kSearchRow, [this](int position) { return _searchRow(position); },
        _selected);
  } else {
    _items = {};
    _entries.clear();
    _options = _step == QuickStep::group
                   ? quickGroupOptions(_controller.groups, query(), _controller.canCreateGroup())
                   : quickColumnOptions(_controller.groups, _controller.columns, query());
    const int count = static_cast<int>(_options.size());
    if (_selected >= count) _selected = std::max(0, count - 1);
    _list->setEmptyText(_step == QuickStep::group ? kNoGroups : kNoResults);
    _list->setRows(
        count, kStepRow, [this](int position) { return _stepRow(position); }, _selected);
  }
  _syncChrome();
}

QuickListRow QuickOpenPanel::_searchRow(int position) const {
  QuickListRow row;
  if (position < 0 || position >= static_cast<int>(_entries.size())) return row;
  const QuickEntry& entry = _entries[static_cast<std::size_t>(position)];
  if (entry.header) {
    row.heading = true;
    row.title = *entry.header;
    return row;
  }
  row.index = entry.index;
  const int count = _items.size();
  if (entry.index < count) {
    const QuickItem item = _items.at(entry.index);
    row.title = item.title;
    row.subtitle = item.subtitle.value_or(QString());
    row.icon = kindIcon(item.kind);
    return row;
  }
  row.accent = true;
  const bool task = entry.index == count;
  row.title = task ? quickCreateTaskLabel(query()) : quickCreateDocumentLabel(query());
  row.icon = DvIconRef(task ? "plus-circle" : "file-plus");
  return row;
}

QuickListRow QuickOpenPanel::_stepRow(int position) const {
  QuickListRow row;
  if (position < 0 || position >= static_cast<int>(_options.size())) return row;
  const QuickStepOption& option = _options[static_cast<std::size_t>(position)];
  row.index = position;
  row.title = option.label;
  row.subtitle = option.subtitle.value_or(QString());
  row.icon = DvIconRef(option.icon);
  row.iconColor = option.color;
  row.accent = option.id == kQuickNewGroup;
  return row;
}

void QuickOpenPanel::_syncChrome() {
  const bool search = _step == QuickStep::search;
  const QString trimmed = query().trimmed();
  _crumbs->setVisible(!search);
  if (_step == QuickStep::group) {
    _crumbPath->setText(QStringLiteral("Nueva tarea › Grupo"));
    _crumbNames->setText(QStringLiteral("«") + _pendingTitle + QStringLiteral("»"));
  } else if (_step == QuickStep::column) {
    _crumbPath->setText(QStringLiteral("Nueva tarea › Grupo › Columna"));
    _crumbNames->setText(QStringLiteral("«") + _pendingTitle + QStringLiteral("» · «") + _pendingGroupName +
                         QStringLiteral("»"));
  }
  _field->setHint(search ? kSearchHint : (_step == QuickStep::group ? kGroupHint : kColumnHint));
  _error->setText(_createError);
  _error->setVisible(!_createError.isEmpty());
  const bool narrow = DvEnvironment::of(this).logicalWidth() < kNarrowWidth;
  _narrowCreate->parentWidget()->setVisible(search && narrow && !trimmed.isEmpty());
  _narrowCreate->setLabel(QStringLiteral("Crear tarea «") + trimmed + QStringLiteral("»"));
  _tabs->setVisible(search);
  const QuickMain main = quickMainOf(_tab);
  _segments->setValue(mainValue(main));
  _pendingChip->setVisible(main == QuickMain::tasks);
  _completedChip->setVisible(main == QuickMain::tasks);
  _pendingChip->setSelected(_tab == QuickTab::pending);
  _completedChip->setSelected(_tab == QuickTab::completed);
  const QString nav = QStringLiteral("↑ ↓");
  if (search) {
    _hints->setHints(
        {{nav, QStringLiteral("navegar")},
         {QStringLiteral("Tab"), QStringLiteral("cambiar pestaña")},
         {QStringLiteral("Enter"), enterCreates() ? QStringLiteral("crear tarea") : QStringLiteral("abrir")},
         {QStringLiteral("Esc"), QStringLiteral("cerrar")}});
  } else {
    _hints->setHints(
        {{nav, QStringLiteral("navegar")},
         {QStringLiteral("Enter"),
          _step == QuickStep::group ? QStringLiteral("elegir") : QStringLiteral("crear grupo y tarea")},
         {QStringLiteral("Esc"), QStringLiteral("volver")}});
  }
  _list->setSelected(_selected);
  updateGeometry();
}

void QuickOpenPanel::_textEdited() {
  _selected = 0;
  _navigated = false;
  _createError.clear();
  _list->setScrollOffset(0);
  _refresh();
}

void QuickOpenPanel::_setText(const QString& text) {
  _field->setText(text);
  if (QLineEdit* line = _field->lineEdit()) line->setCursorPosition(static_cast<int>(text.size()));
}

void QuickOpenPanel::_focusField() {
  if (QWidget* editor = _field->editor()) editor->setFocus(Qt::OtherFocusReason);
}

void QuickOpenPanel::_move(int delta) {
  const int total =
      _step == QuickStep::search ? quickOpenTotal(_items, query()) : static_cast<int>(_options.size());
  if (total == 0) return;
  _selected = std::clamp(_selected + delta, 0, total - 1);
  int position = _selected;
  if (_step == QuickStep::search) {
    for (std::size_t p = 0; p < _entries.size(); ++p) {
      if (!_entries[p].header && _entries[p].index == _selected) {
        position = static_cast<int>(p);
        break;
      }
    }
  }
  _list->setSelected(_selected);
  _list->scrollToRow(position);
  _syncChrome();
}

void QuickOpenPanel::_setTab(QuickTab tab) {
  _tab = tab;
  _selected = 0;
  _list->setScrollOffset(0);
  _refresh();
}

void QuickOpenPanel::_selectMain(QuickMain main) {
  switch (main) {
    case QuickMain::all:
      return _setTab(QuickTab::all);
    case QuickMain::tasks:
      return _setTab(_tab == QuickTab::completed ? QuickTab::completed : QuickTab::pending);
    case QuickMain::groups:
      return _setTab(QuickTab::groups);
    case QuickMain::documents:
      return _setTab(QuickTab::documents);
  }
}

bool QuickOpenPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _field->editor() && event->type() == QEvent::KeyPress)
    return onKey(static_cast<QKeyEvent*>(event));
  return QWidget::eventFilter(watched, event);
}

void QuickOpenPanel::keyPressEvent(QKeyEvent* event) {
  if (onKey(event)) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool QuickOpenPanel::onKey(QKeyEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  if (_step != QuickStep::search) return _onStepKey(event);
  const int key = event->key();
  const bool ours = key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_Tab ||
                    key == Qt::Key_Backtab || key == Qt::Key_Return || key == Qt::Key_Enter ||
                    key == Qt::Key_Escape;
  if (!ours) return false;
  _refresh();
  switch (key) {
    case Qt::Key_Down:
    case Qt::Key_Up:
      _navigated = true;
      _move(event->key() == Qt::Key_Down ? 1 : -1);
      return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
      const bool back = event->key() == Qt::Key_Backtab || event->modifiers().testFlag(Qt::ShiftModifier);
      _setTab(quickNextTab(_tab, back ? -1 : 1));
      return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!event->isAutoRepeat() && quickOpenTotal(_items, query()) > 0) {
        if (enterCreates()) {
          _startCreate();
        } else {
          _activate(_selected);
        }
      }
      return true;
    case Qt::Key_Escape:
      if (_close) _close();
      return true;
    default:
      return false;
  }
}

void QuickOpenPanel::_submit() {
  if (_step == QuickStep::search) {
    _refresh();
    if (quickOpenTotal(_items, query()) > 0) {
      if (enterCreates()) {
        _startCreate();
      } else {
        _activate(_selected);
      }
    }
  } else {
    _refresh();
    if (!_options.empty()) _activateStep(_selected);
  }
  _focusField();
}

void QuickOpenPanel::_activate(int index) {
  const int count = _items.size();
  if (index >= 0 && index < count) {
    const QuickItem item = _items.at(index);
    // The item is looked up again after the panel is gone; one that left the lists opens nothing.
    DravelController& controller = _controller;
    const QuickOpenTargets targets = _targets;
    if (_close) _close();
    switch (item.kind) {
      case QuickKind::task:
        if (const TaskItem* task = controller.tasks.byId(item.id); task && targets.onTask)
          targets.onTask(*task);
        break;
      case QuickKind::document: {
        const TaskDocument* document =
            controller.documents.find([&](const TaskDocument& d) { return d.id == item.id; });
        if (document && targets.onDocument) targets.onDocument(*document);
        break;
      }
      case QuickKind::group:
        if (targets.onFocus) targets.onFocus(item.id);
        break;
    }
    return;
  }
  const QString trimmed = query().trimmed();
  if (trimmed.isEmpty()) return;
  if (index == count) {
    _startCreate();
  } else if (index == count + 1) {
    DravelController& controller = _controller;
    const auto onDocument = _targets.onDocument;
    if (_close) _close();
    startCaught(_createDocumentAndOpen(controller, trimmed, onDocument), "document from quick open");
  }
}

QCoro::Task<> QuickOpenPanel::_createDocumentAndOpen(DravelController& controller, QString title,
                                                     std::function<void(const TaskDocument&)> onDocument) {
  auto creating = controller.createBlankDocument(std::move(title));
  const std::optional<TaskDocument> created = co_await std::move(creating);
  // A refused create opens nothing; the controller's error says why.
  if (created && onDocument) onDocument(*created);
}

QSize QuickOpenPanel::sizeHint() const {
  const int w = DvTokens::ipx(this, kMaxWidth);
  return {w, heightForWidth(w)};
}

int QuickOpenPanel::heightForWidth(int width) const { return dvLayoutHeightForWidth(layout(), width); }

void QuickOpenPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const DravelPalette& pal = DravelPalette::of(this);
  dvFillRounded(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), DvTokens::px(this, DvTokens::rXl),
                pal.surface, pal.border);
}

QCoro::Task<> showQuickOpen(QWidget* context, DravelController& controller, RecentItems& recent,
                            QString initialText, QuickOpenTargets targets) {
  DvDialogOptions options;
  options.verticalAlignment = kVerticalAlignment;
  options.margin = DvTokens::ipx(context, kSideMargin);
  auto build = [&](DvCloser<bool> closer) -> QWidget* {
    return new QuickOpenPanel(controller, recent, initialText, std::move(targets),
                              [closer] { closer.dismiss(); });
  };
  auto showing = showDvDialog<bool>(context, build, std::move(options));
  co_await std::move(showing);
}

}  // namespace dravel
