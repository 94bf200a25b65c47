#include "app/state/flashcards/flashcards_feature_controller.h"

#include <exception>
#include <unordered_map>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/models/base/errors.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/flashcards/demo_flashcards_client.h"

namespace dravel {

namespace {

constexpr int kUnauthorized = 401;
constexpr int kForbidden = 403;
constexpr int kConflictStatus = 409;

// One feature controller per main controller, and the user it was made for.
struct Made {
  QPointer<FlashcardsFeatureController> feature;
  std::optional<QString> owner;
};

std::unordered_map<const DravelController*, Made>& featureControllers() {
  static std::unordered_map<const DravelController*, Made> table;
  return table;
}

std::optional<DravelException> asDravelException(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const DravelException& e) {
    return e;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

FlashcardsFeatureController::FlashcardsFeatureController(
    DravelController& controller, std::shared_ptr<FlashcardsFeatureRepository> repository, QObject* parent)
    : QObject(parent), _controller(&controller), _repository(std::move(repository)) {}

FlashcardsFeatureController* FlashcardsFeatureController::obtain(DravelController& controller) {
  RequestFunction client;
  if (auto guarded = controller.guardedApiClient()) {
    client = guarded->asFunction();
  } else if (auto fixture = std::dynamic_pointer_cast<FixtureDravelRepository>(controller.repository)) {
    client = DemoFlashcardsClient::asFunction(std::make_shared<DemoFlashcardsClient>(controller, fixture));
  } else {
    return nullptr;
  }
  const std::optional<QString> user = controller.user ? std::optional(controller.user->id) : std::nullopt;
  auto& table = featureControllers();
  const auto found = table.find(&controller);
  if (found != table.end() && found->second.feature && found->second.owner == user) {
    return found->second.feature;
  }
  if (found == table.end()) {
    // The entry goes with its main controller.
    QObject::connect(&controller, &QObject::destroyed,
                     [key = &controller] { featureControllers().erase(key); });
  } else if (found->second.feature) {
    // A write of the earlier user may still be running; it sees itself gone.
    found->second.feature->deleteLater();
  }
  auto* made = new FlashcardsFeatureController(
      controller, std::make_shared<FlashcardsFeatureRepository>(std::move(client)), &controller);
  table[&controller] = Made{made, user};
  return made;
}

std::optional<QString> FlashcardsFeatureController::_userId() const {
  if (!_controller || !_controller->user) return std::nullopt;
  return _controller->user->id;
}

bool FlashcardsFeatureController::_hasUncertain() const {
  return _controller && !_controller->uncertainActions().empty();
}

std::optional<QString> FlashcardsFeatureController::error() const {
  if (_heldForQueueReview && !_hasUncertain()) return std::nullopt;
  return _errorText;
}

bool FlashcardsFeatureController::needsReview() const {
  if (_hasUncertain()) return true;
  return _reviewRequired && !_heldForQueueReview;
}

QCoro::Task<bool> FlashcardsFeatureController::perform(Write write, QString groupId) {
  if (_busy || needsReview() || !_controller || _controller->refreshing || !_controller->user)
    co_return false;
  QPointer<FlashcardsFeatureController> self(this);
  QPointer<DravelController> main = _controller;
  const QString user = _controller->user->id;
  const auto sameUser = [&] { return self && main && main->user && main->user->id == user; };
  _busy = true;
  _errorText.reset();
  _heldForQueueReview = false;
  emit changed();

  std::exception_ptr failure;
  try {
    co_await write();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return false;

  bool result = false;
  if (!failure) {
    if (sameUser()) {
      co_await main->refresh();
      if (!self) co_return false;
      if (sameUser()) {
        result = true;
        if (main->flashcardsError || main->error) {
          _reviewRequired = true;
          _errorText = kSavedButDoubtful;
        }
      }
    }
  } else if (sameUser()) {
    const auto refusal = asDravelException(failure);
    if (refusal && (refusal->unconfirmed() || refusal->statusCode() == kConflictStatus)) {
      _reviewRequired = true;
      if (refusal->unconfirmed()) {
        _heldForQueueReview = _hasUncertain();
        _errorText = kUnconfirmed;
      } else {
        _heldForQueueReview = false;
        _errorText = kConflict;
      }
    } else {
      _errorText = refusal ? refusal->message() : kFailed;
      const auto status = refusal ? refusal->statusCode() : std::nullopt;
      if (status == kForbidden) main->invalidateGroupCapability(groupId);
      if (status == kUnauthorized || status == kForbidden) {
        co_await main->refresh();
        if (!self) co_return false;
      }
    }
  }
  _busy = false;
  emit changed();
  co_return result;
}

QCoro::Task<bool> FlashcardsFeatureController::refreshAndReview() {
  if (_busy || !_controller || _controller->refreshing) co_return false;
  QPointer<FlashcardsFeatureController> self(this);
  QPointer<DravelController> main = _controller;
  const std::optional<QString> user = _userId();
  _busy = true;
  emit changed();
  co_await main->refresh();
  if (!self) co_return false;
  const bool clean = user && main && _userId() == user && !main->flashcardsError && !main->error;
  if (clean) {
    _reviewRequired = false;
    _errorText.reset();
  } else {
    _errorText = kRefreshFailed;
  }
  _busy = false;
  emit changed();
  co_return clean;
}

QCoro::Task<bool> FlashcardsFeatureController::acknowledge(QString opId) {
  if (!_controller) co_return false;
  QPointer<FlashcardsFeatureController> self(this);
  const bool settled = co_await _controller->resolveUncertainAction(opId);
  if (!self) co_return settled;
  if (settled && !_hasUncertain()) {
    _reviewRequired = false;
    _errorText.reset();
    emit changed();
  }
  co_return settled;
}

}  // namespace dravel
