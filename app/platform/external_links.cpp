#include "app/platform/external_links.h"

#include <QUrl>

namespace dravel {

namespace {

constexpr auto kOpenUrl = "openUrl";

std::shared_ptr<NativeMethodChannel>& linksChannel() {
  static std::shared_ptr<NativeMethodChannel> channel =
      std::make_shared<AbsentNativeChannel>(QString::fromUtf8(kLinksChannelName));
  return channel;
}

}  // namespace

bool ExternalLinks::isOpenable(const QString& url) {
  const QUrl parsed(url, QUrl::StrictMode);
  if (!parsed.isValid()) return false;
  const QString scheme = parsed.scheme();
  return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !parsed.host().isEmpty();
}

QCoro::Task<bool> ExternalLinks::open(QString url) {
  const QString trimmed = url.trimmed();
  if (!isOpenable(trimmed)) co_return false;
  // Held for the call: the channel may be replaced meanwhile.
  const std::shared_ptr<NativeMethodChannel> channel = linksChannel();
  try {
    auto asking = channel->invoke(QString::fromUtf8(kOpenUrl), Json(trimmed.toStdString()));
    const Json answer = co_await std::move(asking);
    co_return answer.is_boolean() && answer.get<bool>();
  } catch (const MissingNativeSideError&) {
    co_return false;
  } catch (const NativeChannelError&) {
    co_return false;
  }
}

void ExternalLinks::setChannel(std::shared_ptr<NativeMethodChannel> channel) {
  linksChannel() = channel ? std::move(channel)
                           : std::make_shared<AbsentNativeChannel>(QString::fromUtf8(kLinksChannelName));
}

}  // namespace dravel
