// The state of the native touch chrome as the page reports it (ready, the
// marks and blocks at the caret, the open slash or mention menu), and the
// senders of its tools and menu actions back to the page.
#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

#include "app/editor/bridge/editor_menu_data.h"
#include "app/editor/bridge/synthetic_editor_bridge.h"
#include "app/models/json/json.h"

namespace dravel {

class EditorChromeController final : public QObject {
  Q_OBJECT

 public:
  // Evaluates the page's command function with the host's session.
  using CommandSender = std::function<void(const QString& command)>;
  // Evaluates the page's menu function with an action object.
  using MenuSender = std::function<void(const Json& action)>;

  EditorChromeController(CommandSender command, MenuSender menu, QObject* parent = nullptr);

  void setReady(bool editable);
  void applyState(const EditorStateMessage& state);
  void applyMenu(const EditorMenuMessage& message);
  void filter(const QString& value) const;
  void pick(std::int64_t index) const;
  // A tool's name, sent as the page's command.
  void send(const QString& command) const;

  [[nodiscard]] const QSet<QString>& active() const { return _active; }
  [[nodiscard]] const QSet<QString>& disabled() const { return _disabled; }
  [[nodiscard]] int heading() const { return _heading; }
  [[nodiscard]] bool focused() const { return _focused; }
  [[nodiscard]] bool ready() const { return _ready; }
  [[nodiscard]] bool editable() const { return _editable; }
  [[nodiscard]] const std::optional<EditorMenuData>& menu() const { return _menu; }

 signals:
  void changed();

 private:
  CommandSender _command;
  MenuSender _menuSender;
  QSet<QString> _active;
  QSet<QString> _disabled;
  int _heading = 0;
  bool _focused = false;
  bool _ready = false;
  bool _editable = true;
  std::optional<EditorMenuData> _menu;
};

}  // namespace dravel
