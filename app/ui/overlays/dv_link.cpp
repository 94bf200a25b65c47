#include "app/ui/overlays/dv_link.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

#include "app/platform/external_links.h"
#include "app/ui/overlays/dv_overlay.h"
#include "app/ui/overlays/dv_toast.h"

namespace dravel {

QCoro::Task<> dvOpenOrCopyLink(QWidget* context, QString url, QString copiedMessage) {
  QPointer<QWidget> guard(context);
  QPointer<DvOverlayStack> overlay(DvOverlayStack::of(context));
  const DravelPalette palette = DravelPalette::of(context);
  auto opening = ExternalLinks::open(url);
  const bool opened = co_await std::move(opening);
  if (opened) co_return;
  QGuiApplication::clipboard()->setText(url);
  if (!guard && !overlay) co_return;
  DvToastOptions options;
  options.overlay = overlay.data();
  options.palette = palette;
  DvToast::show(guard ? guard.data() : overlay->window(), copiedMessage, options);
}

}  // namespace dravel
