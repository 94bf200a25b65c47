// The application's entry point: the C function a native runner calls with
// the arguments (without the program path), and the run it starts.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

#define DRAVEL_APP_VISIBLE __attribute__((visibility("default")))
#define DRAVEL_APP_EXPORT extern "C" DRAVEL_APP_VISIBLE

// Starts the application. Run directly it creates the toolkit and runs its
// event loop (the exit code); started by the native runner's engine it fills
// the engine's view and returns at once, leaving the loop to the runner.
DRAVEL_APP_EXPORT int dravel_app_main(int argc, char** argv);

namespace dravel {

class DravelController;

// What a start takes besides its arguments; the shipped entry points leave
// it empty, tests point the start elsewhere.
struct AppStartOptions {
  // The server's origin; the built-in one when empty.
  QString origin;
  // Once the main window's root view shows, with its controller and that view.
  std::function<void(DravelController&, QWidget& root)> mainWindowShown;
};

// The entry point's work: `arguments` are the entry point's (no program path).
int appMain(const QStringList& arguments, const AppStartOptions& options);
// The same from an entry point's own argc and argv.
int appMain(int argc, char** argv, const AppStartOptions& options);

// `demo` runs the whole interface on the demo repository; the shipped entry
// point never asks for it.
[[nodiscard]] DRAVEL_APP_VISIBLE int runApplication(const QStringList& arguments, bool demo);

}  // namespace dravel
