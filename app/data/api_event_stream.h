// The live events of the server as the repositories hand them out: one
// event value and a single-subscription stream whose work starts when it is
// listened to.
#pragma once

#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "app/models/base/errors.h"
#include "app/models/json/json.h"

namespace dravel {

struct ApiEvent {
  QString event;
  // The payload as received; none when the message carried none.
  std::optional<Json> data;
  // Who caused the event; only ever an object.
  std::optional<Json> actorOrigin;

  // Keeps `actorOrigin` only when it is an object (a list or a text is dropped).
  [[nodiscard]] static ApiEvent make(QString event, std::optional<Json> data, const Json* actorOrigin);
};

// A stream listened to once. The producer starts when `listen()` is called
// and reports through `emitEvent`, `fail` and `finish`; after the first
// `fail`/`finish` or after `cancel()` nothing more is signalled. Signals are
// never emitted from inside `listen()` itself by the streams made here.
class ApiEventStream : public QObject {
  Q_OBJECT

 public:
  // `onListen` runs once when the stream is listened to; `onCancel` when the
  // listener cancels before the stream ended.
  explicit ApiEventStream(std::function<void(ApiEventStream&)> onListen, std::function<void()> onCancel = {},
                          QObject* parent = nullptr);
  ~ApiEventStream() override;

  // A stream that ends normally as soon as it is listened to.
  [[nodiscard]] static std::unique_ptr<ApiEventStream> ended();
  // A stream that fails with `error` as soon as it is listened to.
  [[nodiscard]] static std::unique_ptr<ApiEventStream> failing(std::exception_ptr error);

  // Starts the work; a second call throws std::logic_error.
  void listen();
  // Stops delivery; the producer is told through `onCancel`.
  void cancel();

  [[nodiscard]] bool listened() const { return _listened; }
  // True once the stream failed, ended or was cancelled.
  [[nodiscard]] bool closed() const { return _closed; }

  // Producer side.
  void emitEvent(const ApiEvent& event);
  void fail(std::exception_ptr error);
  void finish();

 signals:
  void eventReceived(const dravel::ApiEvent& event);
  // The error is a DravelException, or a platform error passed on unchanged.
  void failed(std::exception_ptr error);
  void finishedNormally();

 private:
  std::function<void(ApiEventStream&)> _onListen;
  std::function<void()> _onCancel;
  bool _listened = false;
  bool _closed = false;
};

}  // namespace dravel
