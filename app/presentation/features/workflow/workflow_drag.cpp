#include "app/presentation/features/workflow/workflow_drag.h"

#include <QPainter>
#include <QVBoxLayout>

#include "app/ui/drag/dv_drag_manager.h"
#include "app/ui/foundation/dv_motion.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {

// The accent outline over a row while an accepted ref hovers it.
class DropBorder final : public QWidget {
 public:
  explicit DropBorder(QWidget* row) : QWidget(row) {
    setObjectName(QStringLiteral("workflow-drop-border"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double half = WorkflowDrop::kBorder / 2;
    p.setPen(QPen(DravelPalette::of(this).accent, WorkflowDrop::kBorder));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), WorkflowDrop::kRadius,
                      WorkflowDrop::kRadius);
  }
};

// The header's button, announced as expanded or collapsed.
class HeaderButton final : public DvPressable {
 public:
  HeaderButton(WorkflowSectionHeader* header) : DvPressable(header), _header(header) {}
  [[nodiscard]] std::optional<bool> accessibleExpanded() const override { return !_header->collapsed(); }

 private:
  WorkflowSectionHeader* _header;
};

std::optional<WorkflowRef> refOf(const DvDragPayload& payload) {
  if (const WorkflowRef* ref = payload.as<WorkflowRef>()) return *ref;
  return std::nullopt;
}

}  // namespace

WorkflowDrag& WorkflowDrag::of(const QWidget* widget) {
  QWidget* window = widget->window();
  if (auto* found = window->findChild<WorkflowDrag*>(QString(), Qt::FindDirectChildrenOnly)) return *found;
  return *new WorkflowDrag(window);
}

void WorkflowDrag::setActive(bool active) {
  if (_active == active) return;
  _active = active;
  emit activeChanged();
}

WorkflowDragSource::WorkflowDragSource(QWidget* handle, WorkflowRef ref, QPixmap feedback,
                                       QWidget* childWhenDragging)
    : QObject(handle),
      _handle(handle),
      _ref(std::move(ref)),
      _feedback(std::move(feedback)),
      _standIn(childWhenDragging) {
  // The window's drag flag is found when a drag starts: a handle made before
  // it is in a window would make a flag of its own.
  if (_standIn) _standIn->hide();
  auto* source = new DvDragSource(handle, [this](QPoint) -> std::optional<DvDragStart> {
    return DvDragStart{DvDragPayload{QString::fromLatin1(kWorkflowPayload), _ref},
                       _makeFeedback ? _makeFeedback() : _feedback, DvFeedbackAnchor::grabOffset};
  });
  connect(source, &DvDragSource::started, this, [this] { setDragging(true); });
  connect(source, &DvDragSource::ended, this, [this] { setDragging(false); });
}

WorkflowDragSource::~WorkflowDragSource() {
  // The row left the list mid-drag: the window is no longer dragging it.
  if (_dragging && _state) _state->setActive(false);
}

void WorkflowDragSource::setDragging(bool dragging) {
  // The handle may have been made before it was put in its window.
  if (dragging && _handle) _state = &WorkflowDrag::of(_handle);
  _dragging = dragging;
  if (_state) _state->setActive(dragging);
  if (_standIn && _handle) {
    _standIn->setGeometry(_handle->geometry());
    _standIn->setVisible(dragging);
    if (dragging) _standIn->raise();
  }
}

bool workflowDropAfter(double localY, double rowHeight) { return localY >= rowHeight / 2; }

WorkflowDrop::WorkflowDrop(QWidget* row, bool enabled, OnDrop onDrop)
    : QObject(row), _row(row), _enabled(enabled), _onDrop(std::move(onDrop)) {
  auto* target = new DvDropTarget(row, QString::fromLatin1(kWorkflowPayload),
                                  [this](const DvDragPayload&) { return _enabled; });
  target->setOnEnter([this](const DvDragEvent&) {
    // Made at the first hover: a long list has many rows and few drops.
    if (!_border) _border = new DropBorder(_row);
    _border->setGeometry(_row->rect());
    _border->show();
    _border->raise();
  });
  target->setOnLeave([this] {
    if (_border) _border->hide();
  });
  target->setOnDrop([this](const DvDragEvent& event) {
    if (_border) _border->hide();
    const std::optional<WorkflowRef> ref = refOf(event.payload);
    if (!ref || !_row || _row->size().isEmpty() || !_onDrop) return;
    // Where the drag image's top-left corner was let go.
    QPoint corner = event.global;
    if (DvDragManager* drags = DvDragManager::of(_row); drags && drags->feedback())
      corner = drags->feedback()->mapToGlobal(QPoint(0, 0));
    _onDrop(*ref, workflowDropAfter(_row->mapFromGlobal(corner).y(), _row->height()));
  });
}

bool WorkflowDrop::highlighted() const { return _border && _border->isVisible(); }

WorkflowSectionHeader::WorkflowSectionHeader(bool collapsed, bool enabled, QString label,
                                             std::function<void()> onToggle,
                                             std::function<void(const WorkflowRef&)> onDrop, Face face,
                                             QWidget* parent)
    : QWidget(parent),
      _collapsed(collapsed),
      _enabled(enabled),
      _onToggle(std::move(onToggle)),
      _onDrop(std::move(onDrop)),
      _face(std::move(face)) {
  setObjectName(QStringLiteral("workflow-section-header"));
  _button = new HeaderButton(this);
  _button->setSemanticLabel(label);
  setAccessibleName(label);
  _button->setOnTap([this] {
    if (_onToggle) _onToggle();
  });
  _button->setFacePainter([this](QPainter& p, const QRect& box, const DvPressState& state) {
    if (_face) _face(p, box, state.hovered, state.focused, _dragOver);
  });
  auto* target = new DvDropTarget(this, QString::fromLatin1(kWorkflowPayload),
                                  [this](const DvDragPayload&) { return _enabled; });
  target->setOnEnter([this](const DvDragEvent&) {
    _dragOver = true;
    arm();
    _button->update();
  });
  target->setOnLeave([this] {
    _dragOver = false;
    _timer.cancel();
    _button->update();
  });
  target->setOnDrop([this](const DvDragEvent& event) {
    _dragOver = false;
    _timer.cancel();
    _button->update();
    if (const std::optional<WorkflowRef> ref = refOf(event.payload); ref && _onDrop) _onDrop(*ref);
  });
}

WorkflowSectionHeader::~WorkflowSectionHeader() { _timer.cancel(); }

void WorkflowSectionHeader::arm() {
  _timer.cancel();
  if (!_collapsed) return;
  _timer = DvMotion::clock().callAfter(kArmMs, [self = QPointer<WorkflowSectionHeader>(this)] {
    if (!self) return;
    self->_timer = ClockTimer();
    if (self->_collapsed && self->_onToggle) self->_onToggle();
  });
}

void WorkflowSectionHeader::setCollapsed(bool collapsed) {
  _collapsed = collapsed;
  if (!collapsed) _timer.cancel();
  _button->update();
}

QSize WorkflowSectionHeader::sizeHint() const { return {240, DvTokens::ipx(this, 36)}; }

void WorkflowSectionHeader::resizeEvent(QResizeEvent*) { _button->setGeometry(rect()); }

}  // namespace dravel
