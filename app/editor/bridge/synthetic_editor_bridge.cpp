#include "app/editor/bridge/synthetic_editor_bridge.h"

#include <algorithm>
#include <array>

namespace dravel {

namespace {

using editor_fields::boundedString;
using editor_fields::boundedStrings;

constexpr auto kDocumentPath = "/index.html";
constexpr std::size_t kMaxIssues = 100;
constexpr qsizetype kMaxIssue = 200;
constexpr std::size_t kMaxMarks = 40;
constexpr qsizetype kMaxMark = 24;
constexpr int kMaxHeading = 3;
constexpr qsizetype kMaxOpenId = 128;
constexpr std::array kMentionTypes{"task", "document", "group", "sprint"};

bool sameServer(const QUrl& url, const QUrl& origin) {
  return url.isValid() && url.scheme() == origin.scheme() && url.host() == origin.host() &&
         url.port() == origin.port() && !url.authority(QUrl::FullyEncoded).contains(u'@') &&
         !url.hasQuery() && !url.hasFragment();
}

bool trustedOrigin(const QUrl& url, const QUrl& origin) {
  const QString path = url.path(QUrl::FullyEncoded);
  return sameServer(url, origin) && (path.isEmpty() || path == u"/");
}

bool trustedDocument(const QUrl& url, const QUrl& origin, const QString& documentPath) {
  return sameServer(url, origin) && url.path(QUrl::FullyEncoded) == documentPath;
}

// The only argument of a handler call, when it is a JSON object.
const Json* soleObject(const Json& args) {
  if (!args.is_array() || args.size() != 1 || !args[0].is_object()) return nullptr;
  return &args[0];
}

bool numberEquals(const Json* value, std::int64_t expected) {
  return value && value->is_number() && *value == Json(expected);
}

std::optional<bool> boolField(const Json& message, std::string_view key) {
  const Json* value = json::find(message, key);
  if (!value || !value->is_boolean()) return std::nullopt;
  return value->get<bool>();
}

std::optional<QStringList> issueList(const Json& message) {
  return boundedStrings(message, "issues", kMaxIssues, kMaxIssue);
}

// A non-empty issue list, as "pasteRejected" and "incompatibleChange" carry.
std::optional<QStringList> reportedIssues(const Json& message) {
  std::optional<QStringList> issues = issueList(message);
  if (!issues || issues->isEmpty()) return std::nullopt;
  return issues;
}

std::optional<QString> html(const Json& message) {
  return boundedString(message, "html", SyntheticEditorBridge::kMaxHtml);
}

}  // namespace

SyntheticEditorBridge::SyntheticEditorBridge(QString session, std::int64_t revision, QUrl origin,
                                             QString resourceId, std::int64_t epoch)
    : _session(std::move(session)),
      _revision(revision),
      _origin(std::move(origin)),
      _resourceId(std::move(resourceId)),
      _epoch(epoch),
      _documentPath(QString::fromLatin1(kDocumentPath)) {}

std::optional<QUrl> SyntheticEditorBridge::parseReportedUrl(const QString& text) {
  QUrl url(text, QUrl::StrictMode);
  if (!url.isValid()) return std::nullopt;
  return url;
}

QString SyntheticEditorBridge::rejectionLine(bool isMainFrame, const QString& origin,
                                             const QString& documentUrl) {
  return QStringLiteral("Editor: mensaje rechazado; frame=%1, origin=%2, url=%3")
      .arg(isMainFrame ? QStringLiteral("true") : QStringLiteral("false"), origin, documentUrl);
}

bool SyntheticEditorBridge::isTrustedDocument(const QUrl& url) const {
  return trustedDocument(url, _origin, _documentPath);
}

bool SyntheticEditorBridge::trustedCaller(bool isMainFrame, const QUrl& documentUrl,
                                          const QUrl& origin) const {
  return isMainFrame && trustedOrigin(origin, _origin) &&
         trustedDocument(documentUrl, _origin, _documentPath);
}

bool SyntheticEditorBridge::envelopeHolds(const Json& message) const {
  const Json* sequence = json::find(message, "sequence");
  return numberEquals(json::find(message, "version"), kVersion) &&
         json::stringIfString(message, "session") == _session &&
         numberEquals(json::find(message, "revision"), _revision) &&
         json::stringIfString(message, "resourceId") == _resourceId &&
         numberEquals(json::find(message, "epoch"), _epoch) && json::stringIfString(message, "type") &&
         sequence && json::isInteger(*sequence) && *sequence == Json(_lastSequence + 1);
}

std::optional<EditorMessage> SyntheticEditorBridge::readTyped(const Json& message) const {
  const QString type = *json::stringIfString(message, "type");
  if (type == u"ready") {
    const auto editable = boolField(message, "editable");
    const auto issues = issueList(message);
    if (_ready || !editable || !issues || (*editable && !issues->isEmpty())) return std::nullopt;
    return EditorReadyMessage{*editable, *issues};
  }
  if (type == u"open") {
    const auto id = boundedString(message, "id", kMaxOpenId);
    const auto mentionType = json::stringIfString(message, "mentionType");
    const bool known = mentionType && std::find(kMentionTypes.begin(), kMentionTypes.end(), *mentionType) !=
                                          kMentionTypes.end();
    if (!_ready || !id || !known) return std::nullopt;
    return EditorOpenMessage{*id, *mentionType};
  }
  // Every other type needs a page that said it is editable.
  if (!_ready || !_editable) return std::nullopt;
  if (type == u"state") {
    const auto active = boundedStrings(message, "active", kMaxMarks, kMaxMark);
    const auto disabled = boundedStrings(message, "disabled", kMaxMarks, kMaxMark);
    const Json* headingValue = json::find(message, "heading");
    // -1 stands for a heading that is not an integer.
    const std::int64_t heading = headingValue ? json::integerOnly(*headingValue).value_or(-1) : -1;
    const auto focused = boolField(message, "focused");
    if (!active || !disabled || heading < 0 || heading > kMaxHeading || !focused) return std::nullopt;
    return EditorStateMessage{*active, *disabled, static_cast<int>(heading), *focused};
  }
  if (type == u"menu") {
    const auto open = boolField(message, "open");
    if (!open) return std::nullopt;
    if (!*open) return EditorMenuMessage{};
    std::optional<EditorMenuData> menu = parseEditorMenu(message);
    if (!menu) return std::nullopt;
    return EditorMenuMessage{std::move(menu)};
  }
  if (type == u"dirty") {
    const auto dirty = boolField(message, "dirty");
    if (!dirty) return std::nullopt;
    return EditorDirtyMessage{*dirty};
  }
  if (type == u"pasteRejected") {
    auto issues = reportedIssues(message);
    if (!issues) return std::nullopt;
    return EditorPasteRejectedMessage{std::move(*issues)};
  }
  if (type == u"incompatibleChange") {
    auto text = html(message);
    auto issues = reportedIssues(message);
    if (!text || !issues) return std::nullopt;
    return EditorIncompatibleChangeMessage{std::move(*text), std::move(*issues)};
  }
  if (type == u"change") {
    auto text = html(message);
    if (!text) return std::nullopt;
    return EditorChangeMessage{std::move(*text)};
  }
  return std::nullopt;
}

std::optional<EditorMessage> SyntheticEditorBridge::accept(const Json& args, bool isMainFrame,
                                                           const QUrl& documentUrl, const QUrl& origin) {
  if (!trustedCaller(isMainFrame, documentUrl, origin)) return std::nullopt;
  const Json* message = soleObject(args);
  if (!message || !envelopeHolds(*message)) return std::nullopt;
  std::optional<EditorMessage> accepted = readTyped(*message);
  if (!accepted) return std::nullopt;
  ++_lastSequence;
  if (const auto* ready = std::get_if<EditorReadyMessage>(&*accepted)) {
    _ready = true;
    _editable = ready->editable;
  }
  return accepted;
}

bool SyntheticEditorBridge::acceptProbe(const Json& args, bool isMainFrame, const QString& documentUrl,
                                        const QString& origin, const QString& nonce) const {
  const QUrl reportedOrigin = parseReportedUrl(origin).value_or(QUrl());
  const QUrl reportedDocument = parseReportedUrl(documentUrl).value_or(QUrl());
  if (!trustedCaller(isMainFrame, reportedDocument, reportedOrigin)) return false;
  const Json* sole = soleObject(args);
  return sole && json::stringIfString(*sole, "nonce") == nonce;
}

}  // namespace dravel
