// The values an engine is created from, owned by the runner, and their view
// in the embedding library's C form.
#pragma once

#include <string>
#include <vector>

#include "dravel_engine.h"

namespace dravel::runner {

using PathString = std::basic_string<DravelPathChar>;

struct EngineProject {
  PathString assetsPath;
  PathString icuDataPath;
  PathString appLibraryPath;
  std::string entryPoint;  // empty: the engine's default entry point
  std::vector<std::string> arguments;
};

// The project of the program: everything relative to the folder "data"
// beside the program, which the embedding library resolves.
[[nodiscard]] EngineProject ProjectFromDataFolder(std::vector<std::string> arguments);

// Borrows from the project, which must outlive it.
class EngineProjectView {
 public:
  explicit EngineProjectView(const EngineProject& project);
  EngineProjectView(const EngineProjectView&) = delete;
  EngineProjectView& operator=(const EngineProjectView&) = delete;
  [[nodiscard]] const DravelEngineProject* get() const { return &project_; }

 private:
  std::vector<const char*> argv_;
  DravelEngineProject project_{};
};

}  // namespace dravel::runner
