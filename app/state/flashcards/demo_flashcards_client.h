// The flashcard server of demo mode: answers the collection writes of
// POST /api/flashcards by the server's rules (ownership, revisions, the main
// deck, hiding, order) over the main controller's lists, and writes the
// result back into the demo repository, whose next load returns it.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <memory>

#include "app/data/dravel_repository.h"
#include "app/state/controller/dravel_controller.h"

namespace dravel {

class DravelController;
class FixtureDravelRepository;

class DemoFlashcardsClient final : public DravelApiClient {
 public:
  DemoFlashcardsClient(DravelController& controller, std::shared_ptr<FixtureDravelRepository> fixture);

  // Completes with null once the write is applied; every refusal is a
  // DravelException with both flags false, and then nothing is written.
  [[nodiscard]] QCoro::Task<Json> request(QString method, QString path,
                                          std::optional<Json> body = std::nullopt) override;
  // Demo mode has no live stream.
  [[nodiscard]] std::unique_ptr<ApiEventStream> events() override { return nullptr; }

  // `request` of a shared client as a function value that keeps the client alive.
  [[nodiscard]] static RequestFunction asFunction(std::shared_ptr<DemoFlashcardsClient> client);

  [[nodiscard]] int idCounter() const { return _idCounter; }

 private:
  void _apply(const Json& body);

  QPointer<DravelController> _controller;
  std::shared_ptr<FixtureDravelRepository> _fixture;
  int _idCounter = 0;
};

}  // namespace dravel
