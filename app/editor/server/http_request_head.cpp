#include "app/editor/server/http_request_head.h"

namespace dravel {

namespace {

constexpr QByteArrayView kLineEnd("\r\n");
constexpr QByteArrayView kHeadEnd("\r\n\r\n");

bool isTokenChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(QByteArrayView text) {
  if (text.isEmpty()) return false;
  for (char c : text)
    if (!isTokenChar(c)) return false;
  return true;
}

// Visible characters only: no blanks and no control characters.
bool isVisible(QByteArrayView text) {
  if (text.isEmpty()) return false;
  for (char c : text)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  return true;
}

bool validValue(QByteArrayView value) {
  for (char c : value)
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f) return false;
  return true;
}

QByteArrayView trimmedBlanks(QByteArrayView text) {
  while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t')) text = text.sliced(1);
  while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t')) text.chop(1);
  return text;
}

}  // namespace

std::vector<QByteArray> HttpRequestHead::values(QByteArrayView name) const {
  std::vector<QByteArray> found;
  for (const auto& [header, value] : headers)
    if (header.compare(name, Qt::CaseInsensitive) == 0) found.push_back(value);
  return found;
}

std::optional<qsizetype> httpHeadEnd(QByteArrayView buffer) {
  const qsizetype at = buffer.indexOf(kHeadEnd);
  if (at < 0) return std::nullopt;
  return at + kHeadEnd.size();
}

std::optional<HttpRequestHead> parseHttpRequestHead(QByteArrayView head) {
  HttpRequestHead parsed;
  qsizetype lineStart = 0;
  bool first = true;
  while (lineStart < head.size()) {
    qsizetype lineEnd = head.indexOf(kLineEnd, lineStart);
    if (lineEnd < 0) lineEnd = head.size();
    const QByteArrayView line = head.sliced(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + kLineEnd.size();
    if (line.contains('\r') || line.contains('\n')) return std::nullopt;
    if (first) {
      // method SP target SP version, single spaces.
      const qsizetype a = line.indexOf(' ');
      const qsizetype b = a < 0 ? -1 : line.indexOf(' ', a + 1);
      if (a < 0 || b < 0) return std::nullopt;
      const QByteArrayView method = line.first(a);
      const QByteArrayView target = line.sliced(a + 1, b - a - 1);
      const QByteArrayView version = line.sliced(b + 1);
      if (!isToken(method) || !isVisible(target) || !(version == "HTTP/1.1" || version == "HTTP/1.0"))
        return std::nullopt;
      parsed.method = method.toByteArray();
      parsed.target = target.toByteArray();
      parsed.version = version.toByteArray();
      first = false;
      continue;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0) return std::nullopt;
    const QByteArrayView name = line.first(colon);
    const QByteArrayView value = trimmedBlanks(line.sliced(colon + 1));
    // A name followed by blanks, or a folded line, is refused as RFC 9112 asks.
    if (!isToken(name) || !validValue(value)) return std::nullopt;
    parsed.headers.emplace_back(name.toByteArray(), value.toByteArray());
  }
  if (first) return std::nullopt;
  return parsed;
}

}  // namespace dravel
