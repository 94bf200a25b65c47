// The content editors the task detail and the document reader embed, handed
// to them by the application (which owns the web view), so that the screens
// build without the web engine and their tests can pass a stand-in.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace dravel {

class DravelController;
class DvRoute;

// What an embedding gives an editor; `id` is the task's or the document's.
struct ContentEditorFields {
  QString id;
  bool fullscreen = false;
  // Read-only rendering laid over the page while it is not ready (touch chrome only).
  QPointer<QWidget> cover;
  // A mention's target: type ("task", "document", "group", "sprint") and id.
  std::function<void(const QString& type, const QString& id)> onOpenReference;
  // Whether the editor holds changes not yet stored on the device.
  std::function<void(bool unpersisted)> onUnpersistedChanged;
};

struct ContentEditorFactory {
  using Make = std::function<QWidget*(DravelController& controller, const ContentEditorFields& fields,
                                      QWidget* parent)>;
  // The editor of a task's content, keyed "task-content-<id>".
  Make taskEditor;
  // The editor of a document's content, keyed "document-content-<id>".
  Make documentEditor;
  // The content gate: the issue codes of stored HTML, empty when the editor may open it.
  std::function<QStringList(const QString& html)> inspect;
  // Whether an embedding opens the full-screen page instead of an inline editor.
  std::function<bool(const QWidget* widget)> usesFullscreen;
  // The height of the screen `widget` is on, as the editors read it.
  std::function<double(const QWidget* widget)> screenHeight;
  // Runs `changed` whenever that height may have changed, for as long as `context` lives.
  std::function<void(QObject* context, std::function<void()> changed)> followScreen;
  // The box an inline editor sits in, `inlineHeight` high while no soft keyboard shows.
  std::function<QWidget*(double inlineHeight, QWidget* editor, QWidget* parent)> keyboardBox;
  // Pushes the full-screen editor page over `context`'s window; `build` makes
  // the editor inside `page` and gets the page's unpersisted-flag setter.
  std::function<DvRoute*(
      QWidget* context, const QString& title,
      std::function<QWidget*(QWidget* page, std::function<void(bool)> onUnpersisted)> build)>
      fullscreenRoute;

  [[nodiscard]] bool available() const {
    return static_cast<bool>(taskEditor) && static_cast<bool>(documentEditor);
  }
};

}  // namespace dravel
