// The self-update of a program installed directly on Windows: the device's
// automatic-update switch (windows_update.json) and the process's one
// updater. Only a direct Windows installation with update sources has one;
// everywhere else, this platform included, updates are unavailable and
// there is none.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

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

  // The process's updater, none when updates are unavailable.
  [[nodiscard]] static WindowsSelfUpdater* current();
  // Set once at start-up (and by tests); the caller keeps it alive.
  static void setCurrent(WindowsSelfUpdater* updater);

 signals:
  void changed();
};

struct AppUpdateController {
  // The updater the process starts with: none on this platform, which has
  // no update sources.
  [[nodiscard]] static WindowsSelfUpdater* forCurrentPlatform();
};

}  // namespace dravel
