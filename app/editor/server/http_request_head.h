// The head of an HTTP/1.x request as a small server reads it: the request
// line and the header lines, kept as raw bytes.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>
#include <utility>
#include <vector>

namespace dravel {

struct HttpRequestHead {
  QByteArray method;
  QByteArray target;  // as sent: origin, absolute or any other form
  QByteArray version;
  std::vector<std::pair<QByteArray, QByteArray>> headers;  // names as sent, values without surrounding blanks

  // Every value of the header `name` (compared without regard to ASCII case), in order.
  [[nodiscard]] std::vector<QByteArray> values(QByteArrayView name) const;
};

// The end of the head in `buffer`: the offset just past the blank line that
// closes it, or none while it has not arrived.
[[nodiscard]] std::optional<qsizetype> httpHeadEnd(QByteArrayView buffer);

// Reads a head (everything before the closing blank line, lines ending in
// CRLF). None when it is not a well-formed HTTP/1.x request head.
[[nodiscard]] std::optional<HttpRequestHead> parseHttpRequestHead(QByteArrayView head);

}  // namespace dravel
