// The desktop's browser through Qt Gui, kept out of the Core-only platform library.
#include <QDesktopServices>
#include <QUrl>

#include "app/platform/external_links.h"

namespace dravel {

QCoro::Task<Json> DesktopLinksChannel::invoke(QString method, Json arguments) {
  if (method != QLatin1String("openUrl") || !arguments.is_string()) {
    throw NativeChannelError(QStringLiteral("unimplemented"), method);
  }
  co_return Json(QDesktopServices::openUrl(QUrl(QString::fromStdString(arguments.get<std::string>()))));
}

}  // namespace dravel
