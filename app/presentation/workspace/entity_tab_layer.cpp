#include "app/presentation/workspace/entity_tab_layer.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <set>

#include "app/presentation/workspace/tab_entities.h"
#include "app/presentation/workspace/workspace_tab_session.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/foundation/dv_palette.h"

namespace dravel {

namespace {

constexpr int kNoticeGap = 12;
constexpr int kPanelMargin = 24;

// A full-area panel on the surface colour.
class SurfacePanel final : public QWidget {
 public:
  explicit SurfacePanel(const QString& key) { setObjectName(key); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), DravelPalette::of(this).surface);
  }
};

[[nodiscard]] DvButton* closeButton(std::function<void()> close) {
  auto* button = new DvButton(QString::fromUtf8(EntityTabLayer::kCloseTab), std::move(close),
                              DvButtonVariant::ghost, DvButtonSize::md);
  button->setObjectName(QStringLiteral("entity-tab-close"));
  return button;
}

// In place of a task or document that is gone: why, and a way to close.
[[nodiscard]] QWidget* unavailableView(const QString& message, std::function<void()> close) {
  auto* panel = new SurfacePanel(QStringLiteral("entity-tab-unavailable"));
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(kPanelMargin, kPanelMargin, kPanelMargin, kPanelMargin);
  column->setSpacing(0);
  column->addStretch();
  auto* text = new DvLabel(message, DvTextRole::body, DvColorRole::textMuted);
  text->setObjectName(QStringLiteral("entity-tab-unavailable-message"));
  text->setAlignment(Qt::AlignCenter);
  text->setMaxLines(0);
  column->addWidget(text);
  column->addSpacing(kNoticeGap);
  column->addWidget(closeButton(std::move(close)), 0, Qt::AlignHCenter);
  column->addStretch();
  return panel;
}

// Until a view is provided for the entity: its title and a way to close.
[[nodiscard]] QWidget* plainView(const QString& title, DvLabel*& heading, std::function<void()> close) {
  auto* panel = new SurfacePanel(QStringLiteral("entity-tab-plain"));
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(kPanelMargin, kPanelMargin, kPanelMargin, kPanelMargin);
  column->setSpacing(0);
  auto* header = new QHBoxLayout;
  header->setSpacing(kNoticeGap);
  heading = new DvLabel(title, DvTextRole::heading);
  heading->setObjectName(QStringLiteral("entity-tab-title"));
  header->addWidget(heading, 1);
  header->addWidget(closeButton(std::move(close)));
  column->addLayout(header);
  column->addStretch();
  return panel;
}

}  // namespace

EntityTabLayer::EntityTabLayer(DravelController& controller, WorkspaceTabSession& session,
                               const WorkspacePresenters& presenters,
                               std::function<void(const TaskItem&)> openTask, QWidget* parent)
    : QWidget(parent),
      _controller(controller),
      _session(session),
      _presenters(presenters),
      _openTask(std::move(openTask)) {
  setObjectName(QStringLiteral("entity-tab-layer"));
}

void EntityTabLayer::sync(bool shown) {
  setVisible(shown);
  const auto& visited = _session.visitedEntityTabs();
  const int activeUid = _session.tabs().active().uid;
  std::set<int> live;
  for (const WorkspaceTab& tab : _session.tabs().tabs()) {
    if (!isEntityTab(tab) || !visited.contains(tab.uid)) continue;
    live.insert(tab.uid);
    Entry& entry = _entryFor(tab);
    _syncContent(entry, tab);
    // Hidden entries keep what they hold and cannot take the focus.
    entry.widget->setVisible(tab.uid == activeUid);
  }
  for (auto it = _entries.begin(); it != _entries.end();) {
    if (live.contains(it->first)) {
      ++it;
      continue;
    }
    _drop(it->second);
    it = _entries.erase(it);
  }
}

QWidget* EntityTabLayer::entryFor(int uid) const {
  const auto it = _entries.find(uid);
  return it == _entries.end() ? nullptr : it->second.widget;
}

void EntityTabLayer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  for (auto& [uid, entry] : _entries) entry.widget->setGeometry(rect());
}

EntityTabLayer::Entry& EntityTabLayer::_entryFor(const WorkspaceTab& tab) {
  Entry& entry = _entries[tab.uid];
  if (entry.widget) return entry;
  entry.widget = new QWidget(this);
  entry.widget->setObjectName(QStringLiteral("entity-tab-%1").arg(tab.uid));
  entry.widget->setGeometry(rect());
  auto* fill = new QVBoxLayout(entry.widget);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->setSpacing(0);
  return entry;
}

void EntityTabLayer::_syncContent(Entry& entry, const WorkspaceTab& tab) {
  const bool isTask = tab.kind == WorkspaceTabKind::task;
  const TaskItem* task = isTask ? _controller.tasks.byId(tab.id) : nullptr;
  const TaskDocument* document = isTask ? nullptr : _controller.documents.byId(_controller.resolveId(tab.id));
  const bool found = task || document;
  if (entry.content && entry.found == found) {
    if (entry.title) entry.title->setText(task ? task->title : document->title);
    return;
  }

  if (entry.content) {
    // The view that installed its check into the guard is going away.
    *_session.guardFor(tab.uid) = EntityTabGuard{};
    entry.content->hide();
    entry.content->deleteLater();
  }
  entry.title = nullptr;
  const EntityTabContext context = _contextFor(tab.uid);
  QWidget* content = nullptr;
  if (task && _presenters.taskTabView)
    content = _presenters.taskTabView(*task, context);
  else if (document && _presenters.documentTabView)
    content = _presenters.documentTabView(*document, context);
  else if (found)
    content = plainView(task ? task->title : document->title, entry.title, context.close);
  else
    content = unavailableView(QString::fromUtf8(isTask ? kTaskGone : kDocumentGone), context.close);
  entry.content = content;
  entry.found = found;
  entry.widget->layout()->addWidget(content);
}

EntityTabContext EntityTabLayer::_contextFor(int uid) {
  EntityTabContext context;
  context.guard = _session.guardFor(uid);
  WorkspaceTabSession* session = &_session;
  context.close = [session, uid] { session->closeTab(uid); };
  if (_session.tabsEnabled())
    context.openTaskTab = [session](const TaskItem& task) { session->openTaskTab(task); };
  context.openTask = _openTask;
  return context;
}

void EntityTabLayer::_drop(Entry& entry) {
  // Deferred: the close may have come from a button inside the entry.
  entry.widget->hide();
  entry.widget->deleteLater();
}

}  // namespace dravel
