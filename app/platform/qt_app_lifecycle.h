// Feeds a lifecycle source from Qt's application state. Kept apart from
// app_lifecycle.h so the platform layer works without a QGuiApplication.
#pragma once

#include <QMetaObject>
#include <Qt>

#include "app/platform/app_lifecycle.h"

class QGuiApplication;

namespace dravel {

[[nodiscard]] AppLifecycleState lifecycleStateOf(Qt::ApplicationState state);

// Sets `source` to the application's present state and follows every later
// change; the connection ends with either object.
QMetaObject::Connection followApplicationState(QGuiApplication& app,
                                               AppLifecycleSource& source = AppLifecycleSource::instance());

}  // namespace dravel
