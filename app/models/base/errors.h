// Error types shared by every layer: malformed rows, and the user-facing
// failure that crosses from the server boundary to the screens.
#pragma once

#include <QString>
#include <optional>
#include <stdexcept>
#include <string>

namespace dravel {

// A row or stored record that does not have the required shape. The text
// names the field for diagnostics; it is not shown to users.
class FormatError : public std::runtime_error {
 public:
  explicit FormatError(const std::string& what) : std::runtime_error(what) {}
};

// A Spanish error of a store or parser whose text is shown as is.
class StoreError : public std::runtime_error {
 public:
  explicit StoreError(const QString& message)
      : std::runtime_error(message.toStdString()), _message(message) {}
  [[nodiscard]] const QString& message() const noexcept { return _message; }

 private:
  QString _message;
};

// The failure of a server call. `statusCode` is absent for transport
// failures and unconfirmed outcomes; `unconfirmed` marks a write whose
// outcome is open, `retriable` a write that failed before it was sent.
class DravelException : public std::exception {
 public:
  explicit DravelException(QString message, std::optional<int> statusCode = std::nullopt,
                           bool unconfirmed = false, bool retriable = false,
                           std::optional<int> answerStatus = std::nullopt);

  [[nodiscard]] const char* what() const noexcept override { return _what.c_str(); }
  [[nodiscard]] const QString& message() const noexcept { return _message; }
  [[nodiscard]] std::optional<int> statusCode() const noexcept { return _statusCode; }
  [[nodiscard]] bool unconfirmed() const noexcept { return _unconfirmed; }
  [[nodiscard]] bool retriable() const noexcept { return _retriable; }
  // The status of an answer that did arrive where `statusCode` stays absent
  // (a write answered 5xx, or a 2xx answer to a write that did not decode),
  // so the queue tells an answered but unconfirmed write from a broken
  // transport. None otherwise.
  [[nodiscard]] std::optional<int> answerStatus() const noexcept { return _answerStatus; }

 private:
  QString _message;
  std::optional<int> _statusCode;
  bool _unconfirmed;
  bool _retriable;
  std::optional<int> _answerStatus;
  std::string _what;
};

}  // namespace dravel
