// Keys for a real web view's page, for tests that type into the editor: the
// keyboard focus reaches the page's renderer some time after the view's widget
// takes it, and keys sent before that are lost.
#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>

#include "app/editor/host/editor_web_view_backend.h"
#include "tests/support/test_support.h"

namespace dravel::test {

// Puts the focus in the editable part of `view`'s page (the body if it has
// none) and waits until the page itself reports having it; `window` is the
// view's top-level window. False when it did not within `patienceMs`.
inline bool focusEditablePage(QWidget* window, EditorWebView& view, int patienceMs) {
  QWidget* proxy = view.widget()->focusProxy();
  if (proxy == nullptr) return false;
  // Xvfb has no window manager to activate the window.
  QApplication::setActiveWindow(window);
  proxy->setFocus();
  if (!waitUntil([&] { return proxy->hasFocus(); }, patienceMs)) return false;
  const QString focused = QStringLiteral(
      "(function(){var e=document.querySelector('[contenteditable]')||document.body;"
      "if(document.activeElement!==e)e.focus();"
      "return document.hasFocus()&&document.activeElement===e;})()");
  return waitUntil(
      [&] {
        const EditorScriptResult result = await(view.evaluate(focused));
        return result.ok() && result.value == Json(true);
      },
      patienceMs);
}

}  // namespace dravel::test
