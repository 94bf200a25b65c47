// An engine's own copy of the project it was created from, for every
// implementation of the embedding library: the caller's project may go away
// as soon as the engine exists.
#pragma once

#include <string>
#include <vector>

#include "dravel_engine.h"

namespace dravel::engine {

class ProjectCopy {
 public:
  explicit ProjectCopy(const DravelEngineProject& project)
      : assetsPath_(Copy(project.assets_path)),
        icuDataPath_(Copy(project.icu_data_path)),
        appLibraryPath_(Copy(project.app_library_path)),
        entryPoint_(project.entry_point != nullptr ? project.entry_point : "") {
    for (int i = 0; i < project.entry_point_argc; ++i) arguments_.emplace_back(project.entry_point_argv[i]);
    for (const std::string& argument : arguments_) argv_.push_back(argument.c_str());
    argv_.push_back(nullptr);
    project_ = DravelEngineProject{assetsPath_.c_str(),
                                   icuDataPath_.c_str(),
                                   appLibraryPath_.c_str(),
                                   entryPoint_.c_str(),
                                   static_cast<int>(arguments_.size()),
                                   argv_.data()};
  }
  ProjectCopy(const ProjectCopy&) = delete;
  ProjectCopy& operator=(const ProjectCopy&) = delete;

  [[nodiscard]] const DravelEngineProject* get() const { return &project_; }
  [[nodiscard]] const std::basic_string<DravelPathChar>& assetsPath() const { return assetsPath_; }
  [[nodiscard]] const std::basic_string<DravelPathChar>& icuDataPath() const { return icuDataPath_; }
  [[nodiscard]] const std::basic_string<DravelPathChar>& appLibraryPath() const { return appLibraryPath_; }
  [[nodiscard]] std::string entryPointName() const {
    return entryPoint_.empty() ? DRAVEL_DEFAULT_ENTRY_POINT : entryPoint_;
  }

  // Runs the entry point with the arguments as C's main takes them; the
  // application may change them, so it gets copies.
  int runEntryPoint(DravelAppEntryPoint main) const {
    std::vector<std::string> arguments = arguments_;
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return main(static_cast<int>(arguments.size()), argv.data());
  }

 private:
  using Path = std::basic_string<DravelPathChar>;
  static Path Copy(const DravelPathChar* path) { return path == nullptr ? Path() : Path(path); }

  Path assetsPath_, icuDataPath_, appLibraryPath_;
  std::string entryPoint_;
  std::vector<std::string> arguments_;
  std::vector<const char*> argv_;
  DravelEngineProject project_{};
};

}  // namespace dravel::engine
