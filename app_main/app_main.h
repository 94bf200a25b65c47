// The application's entry point: the C function a native runner calls with
// the arguments (without the program path), and the run it starts.
#pragma once

#include <QStringList>

#define DRAVEL_APP_VISIBLE __attribute__((visibility("default")))
#define DRAVEL_APP_EXPORT extern "C" DRAVEL_APP_VISIBLE

// Starts the application. Run directly it creates the toolkit and runs its
// event loop (the exit code); started by the native runner's engine it fills
// the engine's view and returns at once, leaving the loop to the runner.
DRAVEL_APP_EXPORT int dravel_app_main(int argc, char** argv);

namespace dravel {

// `demo` runs the whole interface on the demo repository; the shipped entry
// point never asks for it.
[[nodiscard]] DRAVEL_APP_VISIBLE int runApplication(const QStringList& arguments, bool demo);

}  // namespace dravel
