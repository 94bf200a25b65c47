#include "app/data/api_event_stream.h"

#include <QPointer>
#include <QTimer>
#include <stdexcept>

namespace dravel {

ApiEvent ApiEvent::make(QString event, std::optional<Json> data, const Json* actorOrigin) {
  ApiEvent result{std::move(event), std::move(data), std::nullopt};
  if (actorOrigin != nullptr && actorOrigin->is_object()) result.actorOrigin = *actorOrigin;
  return result;
}

ApiEventStream::ApiEventStream(std::function<void(ApiEventStream&)> onListen, std::function<void()> onCancel,
                               QObject* parent)
    : QObject(parent), _onListen(std::move(onListen)), _onCancel(std::move(onCancel)) {}

ApiEventStream::~ApiEventStream() {
  if (_listened && !_closed) {
    _closed = true;
    if (_onCancel) std::exchange(_onCancel, {})();
  }
}

std::unique_ptr<ApiEventStream> ApiEventStream::ended() {
  return std::make_unique<ApiEventStream>([](ApiEventStream& stream) {
    QPointer<ApiEventStream> guard(&stream);
    QTimer::singleShot(0, &stream, [guard] {
      if (guard) guard->finish();
    });
  });
}

std::unique_ptr<ApiEventStream> ApiEventStream::failing(std::exception_ptr error) {
  return std::make_unique<ApiEventStream>([error](ApiEventStream& stream) {
    QPointer<ApiEventStream> guard(&stream);
    QTimer::singleShot(0, &stream, [guard, error] {
      if (guard) guard->fail(error);
    });
  });
}

void ApiEventStream::listen() {
  if (_listened) throw std::logic_error("ApiEventStream: already listened to");
  _listened = true;
  if (_onListen) std::exchange(_onListen, {})(*this);
}

void ApiEventStream::cancel() {
  if (_closed) return;
  _closed = true;
  if (_listened && _onCancel) std::exchange(_onCancel, {})();
}

void ApiEventStream::emitEvent(const ApiEvent& event) {
  if (_closed) return;
  emit eventReceived(event);
}

void ApiEventStream::fail(std::exception_ptr error) {
  if (_closed) return;
  _closed = true;
  _onCancel = {};
  emit failed(error);
}

void ApiEventStream::finish() {
  if (_closed) return;
  _closed = true;
  _onCancel = {};
  emit finishedNormally();
}

}  // namespace dravel
