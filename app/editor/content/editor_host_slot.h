// How a content editor makes its live editor host: a factory the application
// fills with the web-view host and tests with a scripted stand-in.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "app/editor/host/dravel_editor_host.h"

namespace dravel {

// One made host: its widget, a new configuration for it (same resource and
// epoch) and its release before the widget is deleted.
struct EditorHostHandle {
  QPointer<QWidget> widget;
  std::function<void(DravelEditorHostConfig config)> configure;
  std::function<void()> dispose;
};

using EditorHostFactory = std::function<EditorHostHandle(DravelEditorHostConfig config, QWidget* parent)>;

// Hosts on the web view `services` give.
[[nodiscard]] EditorHostFactory dravelEditorHostFactory(DravelEditorHostServices services);

}  // namespace dravel
