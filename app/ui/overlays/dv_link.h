// Opening a web link from a screen: the browser when the links service opens
// it, else the link goes on the clipboard and a toast says so.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace dravel {

// `copiedMessage` is the toast shown over `context`'s window after a copy;
// the window's overlay and palette are taken before waiting, so the toast
// shows also when `context` is gone by then.
QCoro::Task<> dvOpenOrCopyLink(QWidget* context, QString url, QString copiedMessage);

}  // namespace dravel
