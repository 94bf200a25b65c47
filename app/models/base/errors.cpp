#include "app/models/base/errors.h"

namespace dravel {

DravelException::DravelException(QString message, std::optional<int> statusCode, bool unconfirmed,
                                 bool retriable, std::optional<int> answerStatus)
    : _message(std::move(message)),
      _statusCode(statusCode),
      _unconfirmed(unconfirmed),
      _retriable(retriable),
      _answerStatus(answerStatus),
      _what(_message.toStdString()) {}

}  // namespace dravel
