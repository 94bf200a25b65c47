#include "app/platform/external_actions.h"

#include <algorithm>

namespace dravel {

namespace {

constexpr qsizetype kMaxIdLength = 128;
constexpr qsizetype kMaxTextLength = 500;

std::optional<QString> cleanText(const Json& map) {
  const auto given = json::stringIfString(map, "text");
  if (!given) return std::nullopt;
  QString text = *given;
  for (QChar& c : text) {
    if (c.category() == QChar::Other_Control) c = u' ';
  }
  text = text.trimmed();
  if (text.size() > kMaxTextLength) {
    // Never half of a surrogate pair at the cut.
    qsizetype cut = kMaxTextLength;
    if (text[cut - 1].isHighSurrogate()) --cut;
    text.truncate(cut);
  }
  if (text.isEmpty()) return std::nullopt;
  return text;
}

}  // namespace

std::optional<ReceivedExternalAction> readExternalAction(const Json& map) {
  if (!map.is_object()) return std::nullopt;
  const auto id = json::stringIfString(map, "id");
  if (!id || id->isEmpty() || id->size() > kMaxIdLength) return std::nullopt;
  const auto kind = json::stringIfString(map, "kind");
  if (kind != QLatin1String("create_task") && kind != QLatin1String("search")) return std::nullopt;
  return ReceivedExternalAction{*id, ExternalAction{*kind, cleanText(map), json::onlyTrue(map, "trusted")}};
}

void ExternalActions::receive(const Json& map) {
  auto received = readExternalAction(map);
  if (!received) return;
  if (std::find(_recentIds.begin(), _recentIds.end(), received->id) != _recentIds.end()) return;
  _recentIds.push_back(received->id);
  if (_recentIds.size() > static_cast<std::size_t>(kRememberedIds)) _recentIds.pop_front();
  _pending.push_back(std::move(received->action));
  emit changed();
}

QCoro::Task<> ExternalActions::takeInitial(NativeMethodChannel& channel) {
  Json waiting;
  try {
    auto asking = channel.invoke(QStringLiteral("takeInitial"), Json::object());
    waiting = co_await std::move(asking);
  } catch (const MissingNativeSideError&) {
    co_return;
  } catch (const NativeChannelError&) {
    co_return;
  }
  if (!waiting.is_array()) co_return;
  for (const Json& map : waiting) receive(map);
}

std::optional<ExternalAction> ExternalActions::take() {
  if (_pending.empty()) return std::nullopt;
  ExternalAction first = std::move(_pending.front());
  _pending.pop_front();
  return first;
}

void ExternalActions::requeue(ExternalAction action) { _pending.push_front(std::move(action)); }

}  // namespace dravel
