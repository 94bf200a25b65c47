#include "app/editor/chrome/editor_platform.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace dravel {

namespace {
constexpr double kFullscreenShortestSide = 600;
}

EditorPlatform EditorPlatform::build() {
  EditorPlatform value;
#if defined(Q_OS_WIN)
  value.kind = EditorPlatformKind::windows;
#elif defined(Q_OS_MACOS)
  value.kind = EditorPlatformKind::macos;
#else
  value.kind = EditorPlatformKind::linuxDesktop;
#endif
  return value;
}

EditorPlatformSource::EditorPlatformSource() : _value(EditorPlatform::build()) {}

EditorPlatformSource& EditorPlatformSource::instance() {
  static EditorPlatformSource source;
  return source;
}

void EditorPlatformSource::setValue(const EditorPlatform& value) {
  if (value == _value) return;
  _value = value;
  emit metricsChanged();
}

bool editorOffersLiveEditor() { return editorPlatform().kind != EditorPlatformKind::other; }

bool editorUsesNativeChrome() {
  const auto kind = editorPlatform().kind;
  return kind == EditorPlatformKind::android || kind == EditorPlatformKind::ios;
}

QSizeF editorScreenSize(const QWidget* widget) {
  const QSizeF given = editorPlatform().screen;
  if (!given.isEmpty()) return given;
  const QScreen* screen = widget ? widget->screen() : QGuiApplication::primaryScreen();
  return screen ? QSizeF(screen->size()) : QSizeF();
}

void editorFollowScreen(QObject* context, std::function<void()> changed) {
  QObject::connect(&EditorPlatformSource::instance(), &EditorPlatformSource::metricsChanged, context,
                   changed);
  auto followGeometry = [context, changed](QScreen* screen) {
    QObject::connect(screen, &QScreen::geometryChanged, context, changed);
  };
  for (QScreen* screen : QGuiApplication::screens()) followGeometry(screen);
  QObject::connect(qGuiApp, &QGuiApplication::screenAdded, context, followGeometry);
}

bool editorUsesFullscreen(const QWidget* widget) {
  if (!editorUsesNativeChrome()) return false;
  const QSizeF screen = editorScreenSize(widget);
  return std::min(screen.width(), screen.height()) < kFullscreenShortestSide;
}

}  // namespace dravel
