// Where the editor runs: the platform, the screen and the soft keyboard's
// inset, as one value the build fills and tests set; and the two tests that
// choose the touch chrome and the full-screen page from it.
#pragma once

#include <QObject>
#include <QSizeF>
#include <functional>

class QWidget;

namespace dravel {

// `other`: a system the live editor has not been validated on.
enum class EditorPlatformKind { windows, linuxDesktop, macos, android, ios, other };

struct EditorPlatform {
  EditorPlatformKind kind = EditorPlatformKind::linuxDesktop;
  // The screen in logical pixels; empty: the widget's own screen is read.
  QSizeF screen;
  // The soft keyboard's height over the bottom edge (always 0 on desktops).
  double bottomInset = 0;
  // The system's bars at the top and bottom edges (0 on desktops).
  double topPadding = 0;
  double bottomPadding = 0;

  // What this build runs on: a desktop without a soft keyboard.
  [[nodiscard]] static EditorPlatform build();
  bool operator==(const EditorPlatform&) const = default;
};

// The current value and the notice when its metrics change (what a touch
// platform's screen reports as the keyboard moves).
class EditorPlatformSource final : public QObject {
  Q_OBJECT

 public:
  [[nodiscard]] static EditorPlatformSource& instance();
  [[nodiscard]] const EditorPlatform& value() const { return _value; }
  // Emits metricsChanged whenever the value differs.
  void setValue(const EditorPlatform& value);
  // Back to the build's value.
  void reset() { setValue(EditorPlatform::build()); }

 signals:
  void metricsChanged();

 private:
  EditorPlatformSource();
  EditorPlatform _value;
};

[[nodiscard]] inline const EditorPlatform& editorPlatform() {
  return EditorPlatformSource::instance().value();
}

// The systems where the content editors offer the live web-view editor.
[[nodiscard]] bool editorOffersLiveEditor();
// Android and iOS: the host drives the native touch chrome.
[[nodiscard]] bool editorUsesNativeChrome();
// The native chrome on a screen whose shortest side is under 600: the
// embeddings open the full-screen page instead of an inline editor.
[[nodiscard]] bool editorUsesFullscreen(const QWidget* widget);
// The screen `widget` is on, as the platform value gives it or else as Qt does.
[[nodiscard]] QSizeF editorScreenSize(const QWidget* widget);
// Runs `changed`, while `context` lives, whenever the platform value or the
// geometry of a screen changes.
void editorFollowScreen(QObject* context, std::function<void()> changed);

}  // namespace dravel
