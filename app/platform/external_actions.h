// The inbox of actions the operating system hands over (create a task,
// search), checked and cleaned as they arrive, repeats dropped.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <deque>
#include <optional>

#include "app/models/json/json.h"
#include "app/platform/native_method_channel.h"

namespace dravel {

inline constexpr auto kExternalChannelName = "com.corvath.dravel/external";

struct ExternalAction {
  QString kind;  // "create_task" or "search"
  std::optional<QString> text;
  bool trusted = false;

  bool operator==(const ExternalAction&) const = default;
};

// The action a handed-over map describes, or none when it is not one: `id`
// 1 to 128 characters, `kind` "create_task" or "search"; `text` with control
// characters turned into spaces, trimmed and cut to 500 characters (none when
// empty); `trusted` only when it is true.
struct ReceivedExternalAction {
  QString id;
  ExternalAction action;
};
[[nodiscard]] std::optional<ReceivedExternalAction> readExternalAction(const Json& map);

class ExternalActions final : public QObject {
  Q_OBJECT

 public:
  static constexpr int kRememberedIds = 64;

  using QObject::QObject;

  // Queues the action `map` describes unless it is malformed or its id is
  // one of the last 64 accepted; notifies once per accepted action.
  void receive(const Json& map);
  // Fetches the actions waiting at start ("takeInitial"); a channel without
  // a native side has none.
  QCoro::Task<> takeInitial(NativeMethodChannel& channel);

  [[nodiscard]] std::optional<ExternalAction> take();
  // Back at the head, without notifying.
  void requeue(ExternalAction action);
  [[nodiscard]] bool hasPending() const { return !_pending.empty(); }

 signals:
  void changed();

 private:
  std::deque<ExternalAction> _pending;
  std::deque<QString> _recentIds;
};

}  // namespace dravel
