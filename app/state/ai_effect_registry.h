// The short-lived marks that show which content an assistant just wrote.
#pragma once

#include <QString>
#include <optional>

namespace dravel {

class AiEffectRegistry {
 public:
  AiEffectRegistry();
  ~AiEffectRegistry();
  // Forgets every mark.
  void clear();
  // Turns a key waiting for its preview with the same instant into a note effect.
  void markIfDeferred(const QString& key, const std::optional<QString>& createdAt);
};

}  // namespace dravel
