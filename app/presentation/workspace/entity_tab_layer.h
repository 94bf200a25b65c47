// The task and document tabs shown as full-area views above the workspace
// views: one entry per tab shown at least once, only the active one
// visible, the others kept built and hidden so open editors and text in
// progress survive a switch (and a window narrowed below the tab width).
#pragma once

#include <QWidget>
#include <map>

#include "app/presentation/workspace/workspace_presenters.h"
#include "app/presentation/workspace/workspace_tabs.h"

namespace dravel {

class DravelController;
class DvLabel;
class WorkspaceTabSession;

class EntityTabLayer final : public QWidget {
  Q_OBJECT

 public:
  static constexpr auto kTaskGone = "Esta tarea ya no está disponible.";
  static constexpr auto kDocumentGone = "Este documento ya no está disponible.";
  static constexpr auto kCloseTab = "Cerrar pestaña";

  // `openTask` opens a task in its detail dialog: what a tab's view gets to
  // open the tasks it links.
  EntityTabLayer(DravelController& controller, WorkspaceTabSession& session,
                 const WorkspacePresenters& presenters, std::function<void(const TaskItem&)> openTask,
                 QWidget* parent = nullptr);

  // Reconciles the entries keyed "entity-tab-<uid>" with the visited task
  // and document tabs; `shown`: the active tab is an entity tab and the
  // window is wide enough for tabs. Hidden entries stay alive.
  void sync(bool shown);

  // The entry of a tab, if it was built.
  [[nodiscard]] QWidget* entryFor(int uid) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Entry {
    QWidget* widget = nullptr;
    // What the entry shows now; rebuilt only when the entity's presence
    // changes, so a view's own state survives every other sync.
    QWidget* content = nullptr;
    bool found = false;
    // The heading of the plain panel shown while no view is provided.
    DvLabel* title = nullptr;
  };

  Entry& _entryFor(const WorkspaceTab& tab);
  void _syncContent(Entry& entry, const WorkspaceTab& tab);
  [[nodiscard]] EntityTabContext _contextFor(int uid);
  void _drop(Entry& entry);

  DravelController& _controller;
  WorkspaceTabSession& _session;
  const WorkspacePresenters& _presenters;
  std::function<void(const TaskItem&)> _openTask;
  std::map<int, Entry> _entries;
};

}  // namespace dravel
