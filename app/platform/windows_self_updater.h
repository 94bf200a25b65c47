// The self-update of a program installed directly on Windows: the device's
// automatic-update switch (windows_update.json) and the process's one
// updater. Only a direct Windows installation with update sources has one;
// everywhere else, this platform included, updates are unavailable and
// there is none.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <memory>

namespace dravel {

inline constexpr auto kWindowsUpdateFileName = "windows_update.json";

class WindowsSelfUpdater : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // True unless the preference file says false.
  [[nodiscard]] virtual bool autoUpdate() const = 0;
  // Reads the file first when it has not been read; a different value is
  // stored, announced and written with any pending update.
  virtual QCoro::Task<> setAutoUpdate(bool value) = 0;
  // The checks from the start on; nothing by default.
  virtual QCoro::Task<> start() { co_return; }
  // At the program's close: starts the pending update's install; true when it started.
  virtual bool installPending() { return false; }

  // The process's updater, none when updates are unavailable.
  [[nodiscard]] static WindowsSelfUpdater* current();
  // Set once at start-up (and by tests); the caller keeps it alive.
  static void setCurrent(WindowsSelfUpdater* updater);

 signals:
  void changed();
};

class SelfUpdatePlatform;

struct AppUpdateController {
  // The one updater, made only with update sources, no MSIX update address
  // and a direct installation; none otherwise.
  [[nodiscard]] static std::unique_ptr<WindowsSelfUpdater> forPlatform(std::shared_ptr<SelfUpdatePlatform> platform);
  // The updater the process starts with (the caller keeps it): none on this
  // platform, whose seam reports no Windows installation.
  [[nodiscard]] static WindowsSelfUpdater* forCurrentPlatform();
};

}  // namespace dravel
