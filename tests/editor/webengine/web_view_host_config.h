// The host configuration the real web view tests open: one task's content
// in the light theme.
#pragma once

#include "app/editor/host/dravel_editor_host.h"

namespace dravel::test {

inline DravelEditorHostConfig sampleWebViewHostConfig() {
  DravelEditorHostConfig config;
  config.html = QStringLiteral("<p>hola</p>");
  config.revision = 3;
  config.resourceId = QStringLiteral("task-1");
  config.epoch = 1;
  config.themeName = QStringLiteral("light");
  return config;
}

}  // namespace dravel::test
