// Opening web links in the system browser through the native links channel.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>

#include "app/platform/native_method_channel.h"

namespace dravel {

inline constexpr auto kLinksChannelName = "com.corvath.dravel/links";

class ExternalLinks {
 public:
  // Whether `url` (already trimmed) is one the browser may be asked to open:
  // http or https with a non-empty host.
  [[nodiscard]] static bool isOpenable(const QString& url);
  // False at once for a URL that is not openable; otherwise the native
  // side's answer (none counts as false). A missing native side or its
  // error gives false; other errors pass on.
  [[nodiscard]] static QCoro::Task<bool> open(QString url);
  // The channel open() asks; a channel without a native side until set.
  static void setChannel(std::shared_ptr<NativeMethodChannel> channel);
};

// The links channel's native side on a desktop without one of its own:
// "openUrl" hands the URL to the desktop's browser.
class DesktopLinksChannel final : public NativeMethodChannel {
 public:
  [[nodiscard]] QString name() const override { return QString::fromUtf8(kLinksChannelName); }
  [[nodiscard]] QCoro::Task<Json> invoke(QString method, Json arguments) override;
};

}  // namespace dravel
