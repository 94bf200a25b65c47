// The plug-in registrars of one engine and the names registered through
// them, for every implementation of the embedding library.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "dravel_engine.h"

struct DravelPluginRegistrar {
  DravelEngine* engine = nullptr;
  std::string name;
};

namespace dravel::engine {

class PluginRegistry {
 public:
  // One registrar per plug-in name, kept while the engine lives.
  DravelPluginRegistrar* registrarFor(DravelEngine* engine, const char* name) {
    auto& registrar = registrars_[name];
    if (!registrar) registrar = std::make_unique<DravelPluginRegistrar>(DravelPluginRegistrar{engine, name});
    return registrar.get();
  }

  void markRegistered(const DravelPluginRegistrar& registrar) {
    if (!registered_.empty()) registered_ += '\n';
    registered_ += registrar.name;
  }

  [[nodiscard]] const char* registered() const { return registered_.c_str(); }

 private:
  std::map<std::string, std::unique_ptr<DravelPluginRegistrar>> registrars_;
  std::string registered_;
};

}  // namespace dravel::engine
