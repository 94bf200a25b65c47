#include "app/presentation/features/workflow/workflow_group_filter_popup.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <map>

#include "app/presentation/features/workflow/zen_subtasks_rules.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_scroll_bar.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/overlays/dv_menu.h"
#include "app/ui/overlays/dv_overlay.h"
#include "app/ui/overlays/dv_overlay.h"

namespace dravel {

WorkflowGroupFilter workflowFilterWithMode(const WorkflowGroupFilter&, bool exclude) {
  return {{}, exclude, std::nullopt};
}

WorkflowGroupFilter workflowFilterWithGroup(const WorkflowGroupFilter& filter, const QString& groupId, bool marked) {
  WorkflowGroupFilter out = filter;
  if (marked) {
    out.groupIds.insert(groupId);
  } else {
    out.groupIds.remove(groupId);
  }
  out.sprintId.reset();
  return out;
}

WorkflowGroupFilter workflowFilterCleared(const WorkflowGroupFilter& filter) {
  return {{}, filter.exclude, std::nullopt};
}

namespace {

constexpr int kPad = 24;
constexpr int kNarrowMargin = 12;
constexpr int kContentWidth = 340;
constexpr int kContentHeight = 370;
constexpr double kRadius = 14;
constexpr int kGap = 12;
constexpr double kExplanationSize = 12;

class GroupFilterCard final : public QWidget {
 public:
  GroupFilterCard(DravelController& controller, WorkflowGroupFilterAccess access, std::function<void()> done)
      : _controller(controller), _access(std::move(access)) {
    setObjectName(QStringLiteral("workflow-group-filter"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPad, kPad - 4, kPad, kPad - 4);
    column->setSpacing(kGap);
    auto* title = new DvLabel(QStringLiteral("Filtro de grupos"), DvTextRole::heading);
    column->addWidget(title);

    auto* content = new QWidget;
    content->setFixedHeight(kContentHeight);
    content->setMaximumWidth(kContentWidth);
    auto* inner = new QVBoxLayout(content);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(10);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    _allow = new DvChip(QStringLiteral("Permitidos"), [this] { write(workflowFilterWithMode(current(), false)); });
    _allow->setObjectName(QStringLiteral("workflow-group-filter-allow"));
    _exclude = new DvChip(QStringLiteral("Excluidos"), [this] { write(workflowFilterWithMode(current(), true)); });
    _exclude->setObjectName(QStringLiteral("workflow-group-filter-exclude"));
    for (DvChip* chip : {_allow, _exclude}) {
      chip->setTone(DvTone::violet);
      chip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
      chips->addWidget(chip, 1);
    }
    inner->addLayout(chips);
    _explanation = new DvLabel(QString(), DvTextRole::small, DvColorRole::textMuted);
    _explanation->setObjectName(QStringLiteral("workflow-group-filter-explanation"));
    _explanation->setSize(kExplanationSize);
    _explanation->setMaxLines(0);
    inner->addWidget(_explanation);
    _search = new DvTextField;
    _search->setObjectName(QStringLiteral("workflow-group-filter-search"));
    _search->setLabel(QStringLiteral("Buscar proyecto"));
    _search->setPrefixIcon(QStringLiteral("search"));
    _search->setOnChanged([this](const QString& text) {
      // Lower-cased but not trimmed: a space is part of what is looked for.
      _query = text.toLower();
      sync();
    });
    inner->addWidget(_search);
    _scroll = new QScrollArea;
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setVerticalScrollBar(new DvScrollBar(Qt::Vertical));
    _scroll->viewport()->setAutoFillBackground(false);
    _list = new QWidget;
    _list->setObjectName(QStringLiteral("workflow-group-filter-list"));
    _list->setAutoFillBackground(false);
    auto* rows = new QVBoxLayout(_list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    rows->addStretch(1);
    _scroll->setWidget(_list);
    // The list shows the card's own fill (setWidget turns the fill on).
    _list->setAutoFillBackground(false);
    _scroll->setAutoFillBackground(false);
    inner->addWidget(_scroll, 1);
    column->addWidget(content);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* clear = new DvButton(QStringLiteral("Limpiar"), [this] { write(workflowFilterCleared(current())); },
                               DvButtonVariant::ghost);
    clear->setObjectName(QStringLiteral("workflow-group-filter-clear"));
    auto* ready = new DvButton(QStringLiteral("Listo"), std::move(done), DvButtonVariant::primary);
    ready->setObjectName(QStringLiteral("workflow-group-filter-done"));
    actions->addWidget(clear);
    actions->addWidget(ready);
    column->addLayout(actions);

    // The groups may change while the popup is open.
    connect(&_controller, &DravelController::changed, this, [this] { sync(); });
    sync();
  }

  [[nodiscard]] QSize sizeHint() const override { return {kWorkflowGroupFilterWidth, kWorkflowGroupFilterHeight}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const DravelPalette& palette = DravelPalette::of(this);
    dvFillRounded(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, palette.surfaceAlt,
                  palette.border);
  }

 private:
  [[nodiscard]] WorkflowGroupFilter current() const { return _access.read ? _access.read() : WorkflowGroupFilter{}; }

  void write(WorkflowGroupFilter filter) {
    QPointer<GroupFilterCard> self(this);
    if (_access.write) _access.write(std::move(filter));
    if (self) sync();
  }

  void sync() {
    const WorkflowGroupFilter filter = current();
    _allow->setSelected(!filter.exclude);
    _exclude->setSelected(filter.exclude);
    _explanation->setText(filter.exclude
                              ? QStringLiteral("Ocultar los grupos marcados y mostrar el resto.")
                              : QStringLiteral("Mostrar solo los grupos marcados. Sin selección se muestran todos."));
    auto* rows = static_cast<QVBoxLayout*>(_list->layout());
    std::map<QString, QPointer<DvCheckbox>> kept;
    int index = 0;
    for (const auto& group : _controller.groups) {
      if (!group.title.toLower().contains(_query)) continue;
      QPointer<DvCheckbox> box;
      if (auto found = _boxes.find(group.id); found != _boxes.end() && found->second) box = found->second;
      if (!box) {
        const QString id = group.id;
        box = new DvCheckbox(false, [this, id](bool marked) { write(workflowFilterWithGroup(current(), id, marked)); });
        box->setObjectName(QStringLiteral("workflow-group-filter-") + id);
        box->setTone(DvTone::violet);
      }
      box->setLabel(group.title);
      box->setValue(filter.groupIds.contains(group.id));
      rows->insertWidget(index++, box);
      kept[group.id] = box;
    }
    for (auto& [id, box] : _boxes) {
      if (box && !kept.contains(id)) delete box.data();
    }
    _boxes = std::move(kept);
  }

  DravelController& _controller;
  WorkflowGroupFilterAccess _access;
  QString _query;
  DvChip* _allow;
  DvChip* _exclude;
  DvLabel* _explanation;
  DvTextField* _search;
  QScrollArea* _scroll;
  QWidget* _list;
  std::map<QString, QPointer<DvCheckbox>> _boxes;
};

}  // namespace

QWidget* workflowGroupFilterCard(DravelController& controller, WorkflowGroupFilterAccess access,
                                 std::function<void()> done) {
  return new GroupFilterCard(controller, std::move(access), std::move(done));
}

QCoro::Task<> showWorkflowGroupFilter(QWidget* anchor, DravelController& controller,
                                      WorkflowGroupFilterAccess access) {
  if (!anchor || !anchor->window()) co_return;
  const QRect box = anchor->isVisible() ? dvBoxInWindow(anchor) : QRect();
  const QRectF anchorBox = box.isValid() ? QRectF(box) : QRectF();
  const QSize window = anchor->window()->size();
  DvRouteOptions options;
  const bool wide = workflowGroupFilterTopLeft(window.width(), window.height(), anchorBox).has_value();
  options.dimmed = !wide;
  options.place = [anchorBox](QSize size) {
    if (const auto topLeft = workflowGroupFilterTopLeft(size.width(), size.height(), anchorBox))
      return QRect(*topLeft, QSize(kWorkflowGroupFilterWidth, kWorkflowGroupFilterHeight));
    const QSize card(std::min(kWorkflowGroupFilterWidth, size.width() - 2 * kNarrowMargin),
                     std::min(kWorkflowGroupFilterHeight, size.height() - 2 * kNarrowMargin));
    // Narrow: centred, and never above the window's top.
    return QRect(QPoint(std::max(0, (size.width() - card.width()) / 2), std::max(0, (size.height() - card.height()) / 2)),
                 card);
  };
  DvRoute* route = DvRoute::push(
      anchor,
      [&controller, &access](DvRoute* r) {
        QPointer<DvRoute> owner(r);
        return workflowGroupFilterCard(controller, access, [owner] {
          if (owner) owner->dismiss();
        });
      },
      options);
  auto waiting = dvAwaitRoute<bool>(route);
  co_await std::move(waiting);
}

}  // namespace dravel
