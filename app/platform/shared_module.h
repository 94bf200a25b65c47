// A shared module loaded on first use: a library beside the application's
// own that carries a part the first frame never needs (its toolkit libraries
// cost their load time only when that part is used), reached through its one
// C entry point.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLibrary;

namespace dravel {

// The folder the runner loads the application library from ("data" beside
// the program), where the modules are installed with it.
[[nodiscard]] QString applicationModuleFolder();

class SharedModule final : public QObject {
  Q_OBJECT

 public:
  // `path` without the platform's suffix; `entryPoint` the exported C name.
  SharedModule(QString path, QByteArray entryPoint, QObject* parent = nullptr);
  ~SharedModule() override;

  // The entry point, loading the module the first time; null when the module
  // is missing or has no such entry, the reason logged once.
  [[nodiscard]] void* entry();
  [[nodiscard]] bool loaded() const { return _entry != nullptr; }
  // Why the load failed; empty while it has not been tried or succeeded.
  [[nodiscard]] const QString& error() const { return _error; }
  // Runs `then` once the module is loaded (now when it already is), unless
  // `context` is gone by then.
  void whenLoaded(QObject* context, std::function<void()> then);

  // The entry point as the function it is.
  template <typename Function>
  [[nodiscard]] Function* entryAs() {
    return reinterpret_cast<Function*>(entry());
  }

 signals:
  void moduleLoaded();

 private:
  QString _path;
  QByteArray _entryPoint;
  // Never unloaded: what it made may live until the process ends.
  std::unique_ptr<QLibrary> _library;
  void* _entry = nullptr;
  bool _tried = false;
  QString _error;
};

}  // namespace dravel
