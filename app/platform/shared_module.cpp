#include "app/platform/shared_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLibrary>

#include "app/platform/diagnostics.h"

namespace dravel {

QString applicationModuleFolder() {
  return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data"));
}

SharedModule::SharedModule(QString path, QByteArray entryPoint, QObject* parent)
    : QObject(parent), _path(std::move(path)), _entryPoint(std::move(entryPoint)) {}

SharedModule::~SharedModule() = default;

void* SharedModule::entry() {
  if (_tried) return _entry;
  _tried = true;
  QElapsedTimer loading;
  loading.start();
  _library = std::make_unique<QLibrary>(_path);
  // Resolved at once: a module that cannot bind fails here, not mid-call.
  _library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
  if (!_library->load()) {
    _error = _library->errorString();
  } else if (QFunctionPointer function = _library->resolve(_entryPoint.constData())) {
    _entry = reinterpret_cast<void*>(function);
  } else {
    _error = _library->errorString();
  }
  if (_entry == nullptr) {
    syncDiag(QStringLiteral("module %1 not loaded: %2").arg(_path, _error));
    return nullptr;
  }
  // What the load costs, now that it runs after the start.
  perf(QStringLiteral("module %1 loaded in %2ms")
           .arg(QFileInfo(_path).fileName())
           .arg(static_cast<double>(loading.nsecsElapsed()) / 1e6, 0, 'f', 1));
  emit moduleLoaded();
  return _entry;
}

void SharedModule::whenLoaded(QObject* context, std::function<void()> then) {
  if (loaded()) {
    then();
    return;
  }
  connect(this, &SharedModule::moduleLoaded, context, std::move(then), Qt::SingleShotConnection);
}

}  // namespace dravel
