// Runs the flashcards view's collection writes one at a time over the main
// controller and keeps what the view shows about them: busy, whether the
// collection must be refreshed and reviewed first, and a message. It applies
// nothing itself: every completed write is followed by a full reload.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "app/data/flashcards/flashcards_repository.h"
#include "app/state/controller/dravel_controller.h"

namespace dravel {

class DravelController;

class FlashcardsFeatureController final : public QObject {
  Q_OBJECT

 public:
  using Write = std::function<QCoro::Task<>()>;

  static inline const QString kSavedButDoubtful =
      QStringLiteral("Se guardó el cambio. Actualiza y revisa la colección para continuar.");
  static inline const QString kUnconfirmed = QStringLiteral(
      "No se pudo confirmar el cambio. Actualiza y revisa si ya se aplicó antes de repetirlo.");
  static inline const QString kConflict =
      QStringLiteral("La colección cambió. Actualiza y revisa antes de guardar.");
  static inline const QString kFailed = QStringLiteral("No se pudo guardar el cambio.");
  static inline const QString kRefreshFailed =
      QStringLiteral("No se pudo actualizar la colección. Inténtalo de nuevo.");

  FlashcardsFeatureController(DravelController& controller,
                              std::shared_ptr<FlashcardsFeatureRepository> repository,
                              QObject* parent = nullptr);

  // The window's feature controller for the signed-in user: the same one as
  // long as the user stays, a fresh one for another user; none when the main
  // controller has neither a guarded client nor the demo repository.
  [[nodiscard]] static FlashcardsFeatureController* obtain(DravelController& controller);

  [[nodiscard]] DravelController* controller() const { return _controller; }
  [[nodiscard]] const std::shared_ptr<FlashcardsFeatureRepository>& repository() const { return _repository; }

  [[nodiscard]] bool busy() const { return _busy; }
  [[nodiscard]] bool reviewRequired() const { return _reviewRequired; }
  [[nodiscard]] bool heldForQueueReview() const { return _heldForQueueReview; }
  [[nodiscard]] const std::optional<QString>& errorText() const { return _errorText; }
  // None while the uncertain action that caused the message has been settled elsewhere.
  [[nodiscard]] std::optional<QString> error() const;
  [[nodiscard]] bool needsReview() const;

  // True when the write completed and the workspace was reloaded for the same user.
  QCoro::Task<bool> perform(Write write, QString groupId);
  // True when the workspace reloaded cleanly for the same user.
  QCoro::Task<bool> refreshAndReview();
  // The main controller's answer to settling one uncertain action.
  QCoro::Task<bool> acknowledge(QString opId);

 signals:
  void changed();

 private:
  [[nodiscard]] std::optional<QString> _userId() const;
  [[nodiscard]] bool _hasUncertain() const;

  QPointer<DravelController> _controller;
  std::shared_ptr<FlashcardsFeatureRepository> _repository;
  bool _busy = false;
  bool _reviewRequired = false;
  bool _heldForQueueReview = false;
  std::optional<QString> _errorText;
};

}  // namespace dravel
