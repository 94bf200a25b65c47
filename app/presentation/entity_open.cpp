#include "app/presentation/entity_open.h"

#include <QGuiApplication>

namespace dravel {

EntityOpenTarget entityOpenTarget(Qt::KeyboardModifiers keys, bool hasSelect) {
  if (!(keys & (Qt::ControlModifier | Qt::MetaModifier))) return EntityOpenTarget::Normal;
  const bool alt = keys.testFlag(Qt::AltModifier);
  const bool shift = keys.testFlag(Qt::ShiftModifier);
  if (hasSelect) {
    if (alt) return EntityOpenTarget::Window;
    return shift ? EntityOpenTarget::Tab : EntityOpenTarget::Select;
  }
  return shift ? EntityOpenTarget::Tab : EntityOpenTarget::Window;
}

EntityOpenTarget currentEntityOpenTarget(bool hasSelect) {
  return entityOpenTarget(QGuiApplication::queryKeyboardModifiers(), hasSelect);
}

void runEntityOpen(EntityOpenTarget target, const std::function<void()>& open,
                   const std::function<void()>& window, const std::function<void()>& tab,
                   const std::function<void()>& onSelect) {
  const std::function<void()>* chosen = &open;
  switch (target) {
    case EntityOpenTarget::Normal:
      break;
    case EntityOpenTarget::Tab:
      if (tab) chosen = &tab;
      break;
    case EntityOpenTarget::Window:
      if (window) chosen = &window;
      break;
    case EntityOpenTarget::Select:
      if (onSelect) chosen = &onSelect;
      break;
  }
  if (*chosen) (*chosen)();
}

void dispatchEntityOpen(const std::function<void()>& open, const std::function<void()>& window,
                        const std::function<void()>& tab, const std::function<void()>& onSelect) {
  runEntityOpen(currentEntityOpenTarget(static_cast<bool>(onSelect)), open, window, tab, onSelect);
}

QString entityShortcut(const QString& key, bool alt, bool shift) {
  QString text = QStringLiteral("Ctrl+");
  if (alt) text += QStringLiteral("Alt+");
  if (shift) text += QStringLiteral("Shift+");
  return text + key;
}

}  // namespace dravel
