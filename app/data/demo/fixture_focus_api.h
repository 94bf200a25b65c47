// The API client of the demo workspace's focus-timer queue: it answers the
// task update that books focus time against the demo repository, and
// nothing else.
#pragma once

#include <memory>

#include "app/data/dravel_repository.h"
#include "app/data/demo/fixture_dravel_repository.h"

namespace dravel {

inline constexpr char kFixtureFocusTaskMissing[] = "Tarea no disponible.";
inline constexpr char kFixtureFocusInvalidAction[] = "Acción inválida.";
inline constexpr char kFixtureFocusTimeChanged[] = "El tiempo cambió.";

class FixtureFocusApi final : public DravelApiClient {
 public:
  explicit FixtureFocusApi(std::shared_ptr<FixtureDravelRepository> repository);

  // The task named by the path's last segment (404 when the demo has none);
  // only a PUT with a body whose expected "timerElapsed" is the task's
  // current one (400, 409 otherwise). Answers {id, userId, timerElapsed}.
  [[nodiscard]] QCoro::Task<Json> request(QString method, QString path,
                                          std::optional<Json> body = std::nullopt) override;
  // The demo has no live events: a stream that ends at once.
  [[nodiscard]] std::unique_ptr<ApiEventStream> events() override;

 private:
  std::shared_ptr<FixtureDravelRepository> _repository;
};

}  // namespace dravel
