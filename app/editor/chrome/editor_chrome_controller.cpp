#include "app/editor/chrome/editor_chrome_controller.h"

namespace dravel {

EditorChromeController::EditorChromeController(CommandSender command, MenuSender menu, QObject* parent)
    : QObject(parent), _command(std::move(command)), _menuSender(std::move(menu)) {}

void EditorChromeController::setReady(bool editable) {
  _ready = true;
  _editable = editable;
  emit changed();
}

void EditorChromeController::applyState(const EditorStateMessage& state) {
  _active = QSet<QString>(state.active.begin(), state.active.end());
  _disabled = QSet<QString>(state.disabled.begin(), state.disabled.end());
  _heading = state.heading;
  _focused = state.focused;
  emit changed();
}

void EditorChromeController::applyMenu(const EditorMenuMessage& message) {
  _menu = message.menu;
  emit changed();
}

void EditorChromeController::filter(const QString& value) const {
  if (_menuSender) _menuSender(Json{{"action", "filter"}, {"value", value.toStdString()}});
}

void EditorChromeController::pick(std::int64_t index) const {
  if (_menuSender) _menuSender(Json{{"action", "pick"}, {"index", index}});
}

void EditorChromeController::send(const QString& command) const {
  if (_command) _command(command);
}

}  // namespace dravel
