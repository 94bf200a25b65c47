#include "app/platform/qt_app_lifecycle.h"

#include <QGuiApplication>

namespace dravel {

AppLifecycleState lifecycleStateOf(Qt::ApplicationState state) {
  switch (state) {
    case Qt::ApplicationActive:
      return AppLifecycleState::resumed;
    case Qt::ApplicationHidden:
      return AppLifecycleState::hidden;
    case Qt::ApplicationSuspended:
      return AppLifecycleState::paused;
    case Qt::ApplicationInactive:
      break;
  }
  return AppLifecycleState::inactive;
}

QMetaObject::Connection followApplicationState(QGuiApplication& app, AppLifecycleSource& source) {
  source.setState(lifecycleStateOf(QGuiApplication::applicationState()));
  return QObject::connect(
      &app, &QGuiApplication::applicationStateChanged, &source,
      [&source](Qt::ApplicationState state) { source.setState(lifecycleStateOf(state)); });
}

}  // namespace dravel
