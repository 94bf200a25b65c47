// The task and document tabs shown as full-area views above the workspace
// views: one entry per tab shown at least once, only the active one
// visible, the others kept built and hidden so open editors and text in
// progress survive a switch (and a window narrowed below the tab width).
#pragma once

#include <QWidget>
#include <map>

#include "app/presentation/workspace/workspace_presenters.h"

namespace dravel {

class DravelController;
class WorkspaceTabSession;

class EntityTabLayer final : public QWidget {
  Q_OBJECT

 public:
  static constexpr auto kTaskGone = "Esta tarea ya no está disponible.";
  static constexpr auto kDocumentGone = "Este documento ya no está disponible.";
  static constexpr auto kCloseTab = "Cerrar pestaña";

  EntityTabLayer(DravelController& controller, WorkspaceTabSession& session,
                 const WorkspacePresenters& presenters, QWidget* parent = nullptr);

  // Reconciles the entries keyed "entity-tab-<uid>" with the visited task
  // and document tabs; `shown`: the active tab is an entity tab and the
  // window is wide enough for tabs. Hidden entries stay alive.
  void sync(bool shown);

  // The entry of a tab, if it was built.
  [[nodiscard]] QWidget* entryFor(int uid) const;

 private:
  DravelController& _controller;
  WorkspaceTabSession& _session;
  const WorkspacePresenters& _presenters;
  std::map<int, QWidget*> _entries;
};

}  // namespace dravel
