#include "engine_project.h"

namespace dravel::runner {

namespace {

PathString ToPath(const char* ascii) {
  PathString path;
  for (const char* c = ascii; *c != '\0'; ++c) path.push_back(static_cast<DravelPathChar>(*c));
  return path;
}

// The embedding library expects the separators of the runner's own platform.
constexpr const char* kDataFolder = "data";
constexpr const char* kAssetsFolder = "\\engine_assets";
constexpr const char* kIcuDataFile = "\\icudtl.dat";
constexpr const char* kAppLibrary = "\\app.so";

}  // namespace

EngineProject ProjectFromDataFolder(std::vector<std::string> arguments) {
  const PathString data = ToPath(kDataFolder);
  return EngineProject{
      .assetsPath = data + ToPath(kAssetsFolder),
      .icuDataPath = data + ToPath(kIcuDataFile),
      .appLibraryPath = data + ToPath(kAppLibrary),
      .entryPoint = {},
      .arguments = std::move(arguments),
  };
}

EngineProjectView::EngineProjectView(const EngineProject& project) {
  argv_.reserve(project.arguments.size() + 1);
  for (const std::string& argument : project.arguments) argv_.push_back(argument.c_str());
  argv_.push_back(nullptr);
  project_.assets_path = project.assetsPath.c_str();
  project_.icu_data_path = project.icuDataPath.c_str();
  project_.app_library_path = project.appLibraryPath.c_str();
  project_.entry_point = project.entryPoint.empty() ? nullptr : project.entryPoint.c_str();
  project_.entry_point_argc = static_cast<int>(project.arguments.size());
  project_.entry_point_argv = argv_.data();
}

}  // namespace dravel::runner
