#include "app/presentation/workspace/entity_tab_layer.h"

#include "app/presentation/workspace/workspace_tab_session.h"

namespace dravel {

EntityTabLayer::EntityTabLayer(DravelController& controller, WorkspaceTabSession& session,
                               const WorkspacePresenters& presenters, QWidget* parent)
    : QWidget(parent), _controller(controller), _session(session), _presenters(presenters) {
  setObjectName(QStringLiteral("entity-tab-layer"));
}

void EntityTabLayer::sync(bool shown) { setVisible(shown); }

QWidget* EntityTabLayer::entryFor(int uid) const {
  const auto it = _entries.find(uid);
  return it == _entries.end() ? nullptr : it->second;
}

}  // namespace dravel
