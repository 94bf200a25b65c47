#include "app/presentation/features/canvas/canvas_group_card.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "app/models/logic/group_menu_texts.h"
#include "app/presentation/display_values.h"
#include "app/presentation/features/canvas/canvas_group_actions.h"
#include "app/presentation/features/canvas/canvas_host.h"
#include "app/presentation/features/canvas/canvas_model.h"
#include "app/presentation/features/canvas/canvas_task_row.h"
#include "app/presentation/features/canvas/card_sections/canvas_group_documents.h"
#include "app/presentation/features/canvas/card_sections/group_last_note.h"
#include "app/presentation/features/groups/group_forms.h"
#include "app/presentation/features/task_drag/task_drag.h"
#include "app/presentation/view_support.h"
#include "app/presentation/workflow_link.h"
#include "app/presentation/workspace/workspace_view_fields.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/groups/group_document_tags_controller.h"
#include "app/ui/controls/dv_animated_list.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/drag/dv_drag_manager.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/overlays/dv_menu.h"
#include "app/ui/overlays/dv_overlay.h"
#include "app/ui/overlays/dv_toast.h"

namespace dravel {

namespace {

constexpr double kRadius = 12;
constexpr int kMarkSize = 24;
constexpr double kMarkRadius = 7;
constexpr double kMarkGlyph = 14;
constexpr int kHeaderButton = 24;
constexpr int kAction = 28;
constexpr double kActionGlyph = 15;
constexpr int kQuietHeight = 34;
constexpr double kQuietGlyph = 15;
constexpr int kQuietInset = 14;
constexpr int kProgressHeight = 4;
constexpr int kChipHeight = 28;
constexpr auto kRoadmapToast = "Roadmap está disponible en Dravel web";
constexpr auto kNoDocumentsCount = "—";

[[nodiscard]] QString groupTag(const QString& groupId) { return groupId; }

// A full-width quiet line: an icon and a label in the faint colour.
class QuietLine final : public DvPressable {
 public:
  explicit QuietLine(QWidget* parent = nullptr) : DvPressable(parent) {
    setFixedHeight(kQuietHeight);
    setFacePainter([this](QPainter& painter, const QRect& rect, const DvPressState& state) {
      const DravelPalette& palette = DravelPalette::of(this);
      if (state.hovered) painter.fillRect(rect, dvWithAlpha(palette.surfaceHover, hoverAmount()));
      painter.fillRect(QRect(0, 0, rect.width(), 1), palette.rowLine());
      const QColor color = dvWithAlpha(palette.textFaint, state.enabled && hasTapAction() ? 1 : 0.5);
      dvPaintIcon(painter, QRectF(kQuietInset, 0, kQuietGlyph, rect.height()), _icon, kQuietGlyph, color);
      const double x = kQuietInset + kQuietGlyph + 8;
      dvDrawText(painter, this, QRectF(x, 0, rect.width() - x - kQuietInset, rect.height()), _label,
                 DvText::small(color));
    });
  }
  void set(const QString& icon, const QString& label) {
    _icon = DvIconRef(icon);
    _label = label;
    setSemanticLabel(label);
    update();
  }
  [[nodiscard]] const QString& label() const { return _label; }

 private:
  DvIconRef _icon;
  QString _label;
};

// The square mark of the group in its colour.
class GroupMark final : public QWidget {
 public:
  explicit GroupMark(QWidget* parent) : QWidget(parent) { setFixedSize(kMarkSize, kMarkSize); }
  void setColor(const QColor& color) {
    _color = color;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    dvFillRounded(painter, rect(), kMarkRadius, dvWithAlpha(_color, 0.14));
    dvPaintIcon(painter, rect(), DvIconRef("layers"), kMarkGlyph, _color);
  }

 private:
  QColor _color;
};

// The group's progress in its colour over the hover surface.
class ProgressBar final : public QWidget {
 public:
  explicit ProgressBar(QWidget* parent) : QWidget(parent) {
    setFixedHeight(kProgressHeight);
    setAccessibleName(QStringLiteral("Avance del grupo"));
  }
  void set(double value, const QColor& color) {
    _value = value;
    _color = color;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    dvFillRounded(painter, rect(), 4, DravelPalette::of(this).surfaceHover);
    if (_value > 0)
      dvFillRounded(painter, QRectF(0, 0, width() * std::min(_value, 1.0), height()), 4, _color);
  }

 private:
  double _value = 0;
  QColor _color;
};

// "Compartido" with the share glyph in the accent, on a pill of the accent;
// read at paint time so a theme change needs no new sync.
class GroupBadge final : public QWidget {
 public:
  static constexpr double kGlyph = 12;
  static constexpr double kPadX = 6;
  static constexpr double kGap = 4;
  static constexpr double kHeight = 20;
  static constexpr double kRadius = 6;

  explicit GroupBadge(QWidget* parent = nullptr) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QString::fromLatin1(kText));
  }
  [[nodiscard]] QSize sizeHint() const override {
    const double s = DvEnvironment::of(this).scale();
    const double w =
        (kPadX * 2 + kGlyph + kGap) * s + dvTextWidth(this, QString::fromLatin1(kText), style(Qt::black));
    return {static_cast<int>(std::ceil(w)), static_cast<int>(std::lround(kHeight * s))};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const double s = DvEnvironment::of(this).scale();
    const QColor color = DravelPalette::of(this).accent;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    dvFillRounded(painter, rect(), kRadius * s, dvWithAlpha(color, 0.12));
    dvPaintIcon(painter, QRectF(kPadX * s, 0, kGlyph * s, height()), DvIconRef("users"), kGlyph * s, color);
    const double x = (kPadX + kGlyph + kGap) * s;
    dvDrawText(painter, this, QRectF(x, 0, width() - x - kPadX * s, height()), QString::fromLatin1(kText),
               style(color));
  }

 private:
  static constexpr auto kText = "Compartido";
  [[nodiscard]] static DvTextStyle style(const QColor& color) { return DvText::make(color, 500, 11); }
};

// A row of the card with its insets, as a layout: the card paints fewer widgets.
QHBoxLayout* section(QVBoxLayout* card, QMargins margins, int spacing = 0) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(margins);
  row->setSpacing(spacing);
  card->addLayout(row);
  return row;
}

DvLabel* caption(QWidget* parent = nullptr) {
  auto* label = new DvLabel(QString(), DvTextRole::caption, DvColorRole::textMuted, parent);
  return label;
}

}  // namespace

CanvasGroupCard::CanvasGroupCard(CanvasHost& host, QWidget* parent)
    : QWidget(parent), _host(host), _layout(new QVBoxLayout(this)) {
  _layout->setContentsMargins(0, 0, 0, 0);
  _layout->setSpacing(0);
  buildHeader();
  buildSections();
  auto* target =
      new DvDropTarget(this, QString::fromLatin1(kTaskPayload), [this](const DvDragPayload& payload) {
        const TaskItem* task = payload.as<TaskItem>();
        return task && _host.controller().canPlaceTask(*task, _group.id);
      });
  target->setOnEnter([this](const DvDragEvent&) {
    _taskHovers = true;
    update();
  });
  target->setOnLeave([this] {
    _taskHovers = false;
    update();
  });
  target->setOnDrop([this](const DvDragEvent& event) {
    _taskHovers = false;
    update();
    TaskDrag::of(this).clear();
    const TaskItem* task = event.payload.as<TaskItem>();
    if (!task || task->groupId == _group.id) return;
    startCaught(
        [](DravelController& controller, TaskItem task, QString groupId) -> QCoro::Task<> {
          co_await controller.placeTask(std::move(task), std::move(groupId), kPlaceAtEnd);
        }(_host.controller(), *task, _group.id),
        "move a dropped task to a group");
  });
}

void CanvasGroupCard::buildHeader() {
  _header = new QWidget(this);
  auto* row = new QHBoxLayout(_header);
  row->setContentsMargins(14, 12, 8, 8);
  row->setSpacing(0);
  _mark = new GroupMark(_header);
  row->addWidget(_mark);
  row->addSpacing(9);
  _titleText = new DvLabel(QString(), DvTextRole::title);
  _titleText->setAttribute(Qt::WA_TransparentForMouseEvents);
  _title = new DvPressable(_header);
  auto* titleBox = new QHBoxLayout(_title);
  titleBox->setContentsMargins(0, 0, 0, 0);
  titleBox->addWidget(_titleText);
  row->addWidget(_title, 1);
  row->addSpacing(6);
  _counter = caption(_header);
  row->addWidget(_counter);
  row->addSpacing(2);
  _relative = new DvMenuButton([this](QWidget* parent, DvMenuButton::Open open) {
    _relativeFace =
        new DvIconButton(DvIconRef("plus"), std::move(open), QStringLiteral("Crear grupo hijo"), parent);
    _relativeFace->setBoxSize(kHeaderButton);
    _relativeFace->setTone(DvTone::neutral);
    return _relativeFace;
  });
  _relative->setParent(_header);
  _relative->setItems(
      {DvMenuItem{.id = QString::fromLatin1(kRelativeRight), .label = QStringLiteral("Crear a la derecha")},
       DvMenuItem{.id = QString::fromLatin1(kRelativeBelow), .label = QStringLiteral("Crear debajo")}});
  _relative->setOnSelected([this](const QString& side) {
    startCaught(createRelativeGroup(_host, _group, side), "create a group beside another");
  });
  row->addWidget(_relative);
  _menu = new DvMenuButton([this](QWidget* parent, DvMenuButton::Open open) {
    auto* face = new DvIconButton(
        DvIconRef("more-vertical"),
        [this, open] {
          _menu->setItems(groupMenuItems());
          open();
        },
        QStringLiteral("Acciones del grupo"), parent);
    face->setBoxSize(kHeaderButton);
    face->setTone(DvTone::neutral);
    return face;
  });
  _menu->setParent(_header);
  _menu->setOnSelected([this](const QString& id) { runGroupMenu(id); });
  row->addWidget(_menu);
  _layout->addWidget(_header);
}

void CanvasGroupCard::buildSections() {
  QHBoxLayout* sharedRow = section(_layout, {14, 0, 14, 8}, 8);
  _sharedBadge = new GroupBadge;
  sharedRow->addWidget(_sharedBadge);
  _shared = caption();
  sharedRow->addWidget(_shared, 1);
  _descriptionText = new DvLabel(QString(), DvTextRole::small, DvColorRole::text);
  _descriptionText->setMaxLines(0);
  _descriptionText->setAttribute(Qt::WA_TransparentForMouseEvents);
  _description = new DvPressable;
  auto* descriptionBox = new QVBoxLayout(_description);
  descriptionBox->setContentsMargins(0, 0, 0, 0);
  descriptionBox->addWidget(_descriptionText);
  _descriptionRow = section(_layout, {14, 0, 14, 8});
  _descriptionRow->addWidget(_description);

  QHBoxLayout* dueRow = section(_layout, {14, 0, 14, 8}, 6);
  _due = new DravelIcon(QStringLiteral("calendar"), 13);
  dueRow->addWidget(_due);
  _dueText = caption();
  dueRow->addWidget(_dueText, 1);
  _lastNoteSlot = new QVBoxLayout;
  _lastNoteSlot->setContentsMargins(0, 0, 0, 0);
  _layout->addLayout(_lastNoteSlot);

  _counts = caption();
  _counts->setMaxLines(2);
  section(_layout, {14, 0, 14, 10})->addWidget(_counts);

  QHBoxLayout* progressRow = section(_layout, {14, 0, 14, 10}, 10);
  _progress = new ProgressBar(nullptr);
  progressRow->addWidget(_progress, 1, Qt::AlignVCenter);
  _percent = caption();
  progressRow->addWidget(_percent);

  _actions = new QWidget;
  _actions->setProperty("rowLine", true);
  auto* actionRow = new QHBoxLayout(_actions);
  actionRow->setContentsMargins(8, 4, 6, 4);
  actionRow->setSpacing(2);
  const auto action = [&](const char* glyph, const QString& label) {
    auto* button = new DvIconButton(DvIconRef(glyph), nullptr, label);
    button->setBoxSize(kAction);
    button->setIconSize(kActionGlyph);
    button->setTone(DvTone::neutral);
    actionRow->addWidget(button);
    return button;
  };
  _focus = action("target", QStringLiteral("Ir a Focus"));
  _flow = action("workflow", QStringLiteral("Flujo"));
  _share = action("users", QStringLiteral("Compartir"));
  _roadmap = action("git-branch", QStringLiteral("Roadmap"));
  actionRow->addStretch(1);
  _documents = new DvPressable;
  _documents->setFixedHeight(kChipHeight);
  actionRow->addWidget(_documents);
  _layout->addWidget(_actions);

  _rows = new DvAnimatedColumn;
  _rows->setIsUserDragging([this] { return _host.userDragging(); });
  _layout->addWidget(_rows);
  _more = new QuietLine;
  _layout->addWidget(_more);
  _addTask = new QuietLine;
  static_cast<QuietLine*>(_addTask)->set(QStringLiteral("plus"), QStringLiteral("Agregar tarea"));
  _layout->addWidget(_addTask);
}

void CanvasGroupCard::sync(const TaskGroup& group) {
  _group = group;
  setObjectName(QStringLiteral("canvas-card-") + group.id);
  DravelController& controller = _host.controller();
  const CanvasScreenState& state = _host.canvasState();
  WorkspaceViewFields& fields = _host.fields();
  const CanvasMaps& maps = state.maps;
  const auto tasksIt = maps.tasksByGroup.find(group.id);
  const RowList<TaskItem> tasks = tasksIt != maps.tasksByGroup.end() ? tasksIt->second : RowList<TaskItem>{};
  const auto docsIt = maps.documentsByGroup.find(group.id);
  const int documentCount =
      docsIt != maps.documentsByGroup.end() ? static_cast<int>(docsIt->second.size()) : 0;
  const CanvasCounts counts = canvasCountsOf(tasks);
  const CanvasGroupProgress progress = canvasGroupProgressOf(group.id, tasks);
  const bool canOpenForm = canOpenGroupForm(controller, _host.demo(), group);
  const QColor color = parseColor(group.color);
  const bool editing = fields.editingGroupId == group.id;
  const bool editingDescription = editing && state.editingGroupDescription;
  const bool dirty = fields.inlineFormDirty;

  // Header.
  static_cast<GroupMark*>(_mark)->setColor(color);
  _titleText->setText(group.title);
  _title->setOnTap(canOpenForm ? DvPressable::Action([this] { editGroup(_host, _group, false); })
                               : DvPressable::Action());
  _title->setObjectName(QStringLiteral("canvas-group-title-") + group.id);
  QWidget* titleForm = editing && !editingDescription
                           ? (_titleForm ? _titleForm.data() : inlineGroupForm(_host, group, false))
                           : nullptr;
  if (titleForm != _titleForm) {
    if (_titleForm) _titleForm->deleteLater();
    _titleForm = titleForm;
    if (titleForm) static_cast<QHBoxLayout*>(_header->layout())->insertWidget(3, titleForm, 1);
  }
  _title->setVisible(!_titleForm);
  _counter->setText(QStringLiteral("%1/%2").arg(counts.completed).arg(counts.total));
  _counter->setVisible(counts.total > 0);
  if (!_stateControl) {
    _stateControl = _host.groupStateControl(group);
    if (_stateControl) static_cast<QHBoxLayout*>(_header->layout())->insertWidget(6, _stateControl);
  }
  const bool relativeShown = !group.archived.value_or(false) && controller.canEditGroup(group.id);
  _relative->setVisible(relativeShown);
  _relative->setObjectName(QStringLiteral("canvas-create-relative-") + group.id);
  const bool relativeOpen = groupCreationOpen(_host) && !state.relativeGroupBusy && !dirty;
  if (_relativeFace) {
    _relativeFace->setOnPressed(relativeOpen ? DvPressable::Action([this] { _relative->open(); })
                                             : DvPressable::Action());
  }
  _menu->setObjectName(QStringLiteral("canvas-group-menu-") + group.id);

  // Shared line, description, due date.
  _sharedBadge->setVisible(group.sharedWithMe);
  _sharedBadge->setObjectName(QStringLiteral("canvas-shared-badge-") + group.id);
  _shared->setObjectName(QStringLiteral("canvas-shared-owner-") + group.id);
  _shared->setText(QStringLiteral("Grupo de: ") + _ownerLabel(group.owner));
  _shared->setVisible(group.sharedWithMe);
  const QString description = group.description.value_or(QString());
  QWidget* descriptionForm =
      editingDescription ? (_descriptionForm ? _descriptionForm.data() : inlineGroupForm(_host, group, true))
                         : nullptr;
  if (descriptionForm != _descriptionForm) {
    if (_descriptionForm) _descriptionForm->deleteLater();
    _descriptionForm = descriptionForm;
    if (descriptionForm)
      static_cast<QHBoxLayout*>(_description->parentWidget()->layout())->addWidget(descriptionForm);
  }
  _description->setVisible(!_descriptionForm && (!description.isEmpty() || canOpenForm));
  _descriptionText->setText(description.isEmpty() ? QStringLiteral("+ Descripción") : description);
  _descriptionText->setColorRole(description.isEmpty() ? DvColorRole::textFaint : DvColorRole::text);
  _description->setObjectName(QStringLiteral("canvas-group-description-") + group.id);
  _description->setOnTap(canOpenForm ? DvPressable::Action([this] { editGroup(_host, _group, true); })
                                     : DvPressable::Action());
  const std::optional<QString> due = _dayLabel(group.dueDate);
  _due->setVisible(due.has_value());
  _dueText->setVisible(due.has_value());
  _dueText->setText(due.value_or(QString()));
  if (!_lastNote || _lastNote->groupId() != group.id) {
    if (_lastNote) _lastNote->deleteLater();
    _lastNote = new GroupLastNote(controller, group.id);
    _lastNoteSlot->addWidget(_lastNote);
  }

  // Counts and progress.
  _counts->setText(canvasCountsText(counts));
  _progress->setVisible(progress.total > 0);
  _percent->setVisible(progress.total > 0);
  _progressValue = progress.percent / 100.0;
  _progress->setAccessibleDescription(QStringLiteral("%1%").arg(progress.percent));
  static_cast<ProgressBar*>(_progress)->set(_progressValue, color);
  _percent->setText(QStringLiteral("%1%").arg(progress.percent));

  // Actions.
  const QString groupId = group.id;
  _focus->setOnPressed([this, groupId] { _host.openGroupFocus(groupId); });
  const WorkflowRef ref{QStringLiteral("group"), groupId};
  const bool inWorkflow = maps.workflowGroupIds.contains(groupId);
  const bool canToggle = workflowToggleAction(controller, ref).has_value();
  _flow->setTooltip(inWorkflow ? QStringLiteral("En flujo") : QStringLiteral("Flujo"));
  _flow->setTone(inWorkflow ? DvTone::violet : DvTone::neutral);
  _flow->setOnPressed(canToggle ? DvPressable::Action([this, ref] {
    startCaught(toggleWorkflowLink(this, _host.controller(), ref), "toggle a group on the workflow list");
  })
                                : DvPressable::Action());
  const GroupMenuServices services = _host.groupMenuServices();
  _share->setOnPressed(services.showShare ? DvPressable::Action([this] {
    showGroupShare(this, _host.groupMenuServices(), _group);
  })
                                          : DvPressable::Action());
  _roadmap->setOnPressed([this] { DvToast::show(this, QString::fromUtf8(kRoadmapToast)); });
  const bool documentsShown =
      fields.groupDocumentsOpened.contains(groupId) && !fields.groupDocumentsHidden.contains(groupId);
  const QString documentsValue =
      controller.documentsError ? QString::fromUtf8(kNoDocumentsCount) : QString::number(documentCount);
  _documents->setObjectName(QStringLiteral("canvas-documents-") + groupId);
  _documents->setSemanticLabel(QStringLiteral("Documentos, ") + (controller.documentsError
                                                                     ? QStringLiteral("cantidad desconocida")
                                                                     : documentsValue));
  const QString chipText = QStringLiteral("Documentos  ") + documentsValue;
  _documents->setAccessibleDescription(chipText);
  _documents->setFacePainter(
      [this, chipText, documentsShown](QPainter& painter, const QRect& rect, const DvPressState& pressState) {
        const DravelPalette& palette = DravelPalette::of(this);
        QColor fill = documentsShown ? palette.surfaceAlt
                                     : dvWithAlpha(palette.surfaceHover, _documents->hoverAmount());
        dvFillRounded(painter, QRectF(rect), 8, fill);
        dvPaintFocusRing(painter, this, QRectF(rect), 8, pressState.focused);
        const QColor glyph = documentsShown ? palette.text : palette.textFaint;
        dvPaintIcon(painter, QRectF(8, 0, 14, rect.height()), DvIconRef("file-text"), 14, glyph);
        dvDrawText(painter, this, QRectF(28, 0, rect.width() - 34, rect.height()), chipText,
                   DvText::caption(documentsShown ? palette.text : palette.textMuted, 500));
      });
  _documents->setFixedWidth(
      36 + static_cast<int>(std::ceil(dvTextWidth(this, chipText, DvText::caption(QColor(), 500)))));
  _documents->setOnTap([this, groupId] {
    WorkspaceViewFields& f = _host.fields();
    if (f.groupDocumentsOpened.contains(groupId) && !f.groupDocumentsHidden.contains(groupId)) {
      f.groupDocumentsHidden.insert(groupId);
    } else {
      startCaught(_host.controller().groupDocumentTags().load(groupId), "reload a group's document tags");
      f.groupDocumentsOpened.insert(groupId);
      f.groupDocumentsHidden.remove(groupId);
    }
    _host.rebuild();
  });

  if (documentsShown && !_documentsSection) {
    // Made when first opened: most cards never open theirs.
    _documentsSection = new QWidget;
    auto* documentsBox = new QVBoxLayout(_documentsSection);
    documentsBox->setContentsMargins(10, 10, 10, 10);
    _layout->insertWidget(_layout->indexOf(_actions) + 1, _documentsSection);
  }
  if (_documentsSection) _documentsSection->setVisible(documentsShown);
  if (documentsShown) {
    if (!_documentsPanel) {
      _documentsPanel = new CanvasGroupDocuments(_host);
      _documentsSection->layout()->addWidget(_documentsPanel);
    }
    _documentsPanel->sync(
        group, docsIt != maps.documentsByGroup.end() ? docsIt->second : std::vector<TaskDocument>{});
  }

  // Rows, more or less, add task.
  const bool expanded = fields.expandedGroups.contains(groupId);
  // Copies of the rows shown only, not of the group's every task.
  const std::size_t shownCount = expanded ? tasks.size() : std::min<std::size_t>(tasks.size(), kShownRows);
  std::vector<TaskItem> shown;
  shown.reserve(shownCount);
  for (std::size_t i = 0; i < shownCount; ++i) shown.push_back(tasks[i]);
  syncRows(shown);
  auto* more = static_cast<QuietLine*>(_more);
  more->setVisible(counts.total > kShownRows);
  more->setObjectName(QStringLiteral("canvas-more-") + groupId);
  more->set(expanded ? QStringLiteral("chevron-up") : QStringLiteral("chevron-down"),
            expanded ? QStringLiteral("Ver menos") : QStringLiteral("Ver las %1 tareas").arg(counts.total));
  more->setOnTap([this, groupId] {
    QSet<QString>& open = _host.fields().expandedGroups;
    if (!open.remove(groupId)) open.insert(groupId);
    _host.rebuild();
  });
  _addTask->setObjectName(QStringLiteral("canvas-add-task-") + groupId);
  _addTask->setOnTap(controller.canCreateTaskIn(groupId)
                         ? DvPressable::Action([this, groupId] { _host.createTaskIn(groupId); })
                         : DvPressable::Action());
  updateGeometry();
  update();
}

void CanvasGroupCard::syncRows(const std::vector<TaskItem>& tasks) {
  std::vector<DvKeyedChild> children;
  std::map<QString, QPointer<CanvasTaskRow>> kept;
  for (const TaskItem& task : tasks) {
    const QString key = QStringLiteral("canvas-row-") + task.id;
    CanvasTaskRow* row = nullptr;
    if (auto found = _rowWidgets.find(task.id); found != _rowWidgets.end() && found->second)
      row = found->second;
    if (!row) {
      row = new CanvasTaskRow(
          _host.controller(), _group.id, [this](const TaskItem& t) { _host.tapTask(t); },
          [this](const TaskItem& t) { return _host.taskMenu(t); });
      // A row that moves to another card glides there.
      DvReorderKey::set(row, key);
    }
    row->setTask(task);
    kept[task.id] = row;
    children.push_back({key, row});
  }
  _rowWidgets = std::move(kept);
  _rows->setChildren(std::move(children));
  _rows->setVisible(!tasks.empty());
}

std::vector<DvMenuItem> CanvasGroupCard::groupMenuItems() const {
  DravelController& controller = _host.controller();
  const bool inWorkflow = _host.canvasState().maps.workflowGroupIds.contains(_group.id);
  const bool canOpenForm = canOpenGroupForm(controller, _host.demo(), _group);
  std::vector<DvMenuItem> items;
  items.push_back({.id = QStringLiteral("focus"), .label = QStringLiteral("Modo FOCUS")});
  if (workflowToggleAction(controller, WorkflowRef{QStringLiteral("group"), _group.id})) {
    items.push_back({.id = QStringLiteral("flow"),
                     .label = inWorkflow ? QStringLiteral("Quitar grupo del flujo")
                                         : QStringLiteral("Agregar grupo al flujo")});
  }
  DvMenuItem notes{.id = QStringLiteral("notes"), .label = QStringLiteral("Notas")};
  notes.enabled = static_cast<bool>(_host.notes());
  items.push_back(std::move(notes));
  for (DvMenuItem& item : groupExtraItems(controller, _group, _host.groupMenuServices()))
    items.push_back(std::move(item));
  if (canOpenForm) {
    items.push_back(DvMenuItem::divider());
    items.push_back({.id = QStringLiteral("title"), .label = QStringLiteral("Editar título")});
    items.push_back({.id = QStringLiteral("description"), .label = QStringLiteral("Editar descripción")});
  }
  if (canEditGroupMetadata(controller, _host.demo(), _group)) {
    items.push_back({.id = QStringLiteral("color"), .label = QStringLiteral("Color")});
  }
  if (canDeleteGroup(_host, _group)) {
    DvMenuItem remove{.id = QStringLiteral("delete"), .label = QStringLiteral("Eliminar grupo")};
    remove.tone = DvTone::danger;
    items.push_back(std::move(remove));
  }
  return items;
}

void CanvasGroupCard::runGroupMenu(const QString& id) {
  if (_host.fields().inlineFormDirty) return;
  if (id == QLatin1String("focus")) {
    _host.openGroupFocus(_group.id);
  } else if (id == QLatin1String("flow")) {
    startCaught(toggleWorkflowLink(this, _host.controller(), WorkflowRef{QStringLiteral("group"), _group.id}),
                "toggle a group on the workflow list");
  } else if (id == QLatin1String("notes")) {
    if (auto notes = _host.notes()) notes(this, QStringLiteral("group"), _group.id);
  } else if (id == QLatin1String("title")) {
    editGroup(_host, _group, false);
  } else if (id == QLatin1String("description")) {
    editGroup(_host, _group, true);
  } else if (id == QLatin1String("color")) {
    _host.chooseGroupColor(_group);
  } else if (id == QLatin1String("delete")) {
    _host.deleteGroup(_group);
  } else {
    startCaught(dravel::runGroupMenu(this, _host.controller(), _host.groupMenuServices(), id, _group),
                "run a group menu action");
  }
}

int CanvasGroupCard::heightForWidth(int width) const { return _layout->totalHeightForWidth(width); }

QSize CanvasGroupCard::sizeHint() const { return {320, heightForWidth(320)}; }

bool CanvasGroupCard::event(QEvent* event) {
  if (event->type() == QEvent::LayoutRequest) updateGeometry();
  return QWidget::event(event);
}

void CanvasGroupCard::resizeEvent(QResizeEvent* event) { QWidget::resizeEvent(event); }

void CanvasGroupCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const DravelPalette& palette = DravelPalette::of(this);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  dvFillRounded(painter, box, kRadius, palette.surface, _taskHovers ? palette.accent : palette.border);
  // The hairlines above the action row and the quiet lines.
  for (QWidget* child : {_actions, _documentsSection}) {
    if (child && child->isVisible())
      painter.fillRect(QRect(1, child->y(), width() - 2, 1), palette.rowLine());
  }
}

}  // namespace dravel
