// The host's side of the editor page's messages: which calls of the page's
// handlers are accepted, and the normalised messages they carry.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <cstdint>
#include <optional>
#include <variant>

#include "app/editor/bridge/editor_menu_data.h"
#include "app/models/json/json.h"

namespace dravel {

struct EditorReadyMessage {
  bool editable = false;
  QStringList issues;
  bool operator==(const EditorReadyMessage&) const = default;
};
struct EditorStateMessage {
  QStringList active;
  QStringList disabled;
  int heading = 0;
  bool focused = false;
  bool operator==(const EditorStateMessage&) const = default;
};
// `menu` is none for a closed menu.
struct EditorMenuMessage {
  std::optional<EditorMenuData> menu;
  bool operator==(const EditorMenuMessage&) const = default;
};
struct EditorOpenMessage {
  QString id;
  QString mentionType;
  bool operator==(const EditorOpenMessage&) const = default;
};
struct EditorDirtyMessage {
  bool dirty = false;
  bool operator==(const EditorDirtyMessage&) const = default;
};
struct EditorPasteRejectedMessage {
  QStringList issues;
  bool operator==(const EditorPasteRejectedMessage&) const = default;
};
struct EditorIncompatibleChangeMessage {
  QString html;
  QStringList issues;
  bool operator==(const EditorIncompatibleChangeMessage&) const = default;
};
struct EditorChangeMessage {
  QString html;
  bool operator==(const EditorChangeMessage&) const = default;
};

using EditorMessage = std::variant<EditorReadyMessage, EditorStateMessage, EditorMenuMessage,
                                   EditorOpenMessage, EditorDirtyMessage, EditorPasteRejectedMessage,
                                   EditorIncompatibleChangeMessage, EditorChangeMessage>;

// The validator of one host's page, made once the asset server has started
// and never reset. Messages are validated one at a time on the window's
// event loop.
class SyntheticEditorBridge {
 public:
  static constexpr int kVersion = 1;
  static constexpr qsizetype kMaxHtml = 1'000'000;

  SyntheticEditorBridge(QString session, std::int64_t revision, QUrl origin, QString resourceId,
                        std::int64_t epoch);

  // A call of "dravelEditor": `args` is the list of the call's arguments,
  // `documentUrl` and `origin` what the web view reported, parsed with
  // parseReportedUrl. The normalised message when accepted; a rejection
  // changes nothing, so the page may send the same sequence number again.
  [[nodiscard]] std::optional<EditorMessage> accept(const Json& args, bool isMainFrame,
                                                    const QUrl& documentUrl, const QUrl& origin);

  // A call of "dravelProbe" carrying the host's `nonce`. A reported origin or
  // document URL that does not parse counts as an empty one and fails.
  [[nodiscard]] bool acceptProbe(const Json& args, bool isMainFrame, const QString& documentUrl,
                                 const QString& origin, const QString& nonce) const;

  // Whether `url` is the page this bridge trusts: the server's "/index.html"
  // without user-info, query or fragment.
  [[nodiscard]] bool isTrustedDocument(const QUrl& url) const;

  // A reported origin or URL parsed strictly; none when it is not a valid URI.
  [[nodiscard]] static std::optional<QUrl> parseReportedUrl(const QString& text);
  // The diagnostic line the host prints for a rejected "dravelEditor" call.
  [[nodiscard]] static QString rejectionLine(bool isMainFrame, const QString& origin,
                                             const QString& documentUrl);

  [[nodiscard]] const QString& session() const { return _session; }
  [[nodiscard]] std::int64_t revision() const { return _revision; }
  [[nodiscard]] const QUrl& origin() const { return _origin; }
  [[nodiscard]] const QString& resourceId() const { return _resourceId; }
  [[nodiscard]] std::int64_t epoch() const { return _epoch; }
  [[nodiscard]] const QString& documentPath() const { return _documentPath; }
  [[nodiscard]] std::int64_t lastSequence() const { return _lastSequence; }
  [[nodiscard]] bool ready() const { return _ready; }
  [[nodiscard]] bool editable() const { return _editable; }

 private:
  [[nodiscard]] bool trustedCaller(bool isMainFrame, const QUrl& documentUrl, const QUrl& origin) const;
  [[nodiscard]] bool envelopeHolds(const Json& message) const;
  [[nodiscard]] std::optional<EditorMessage> readTyped(const Json& message) const;

  QString _session;
  std::int64_t _revision;
  QUrl _origin;
  QString _resourceId;
  std::int64_t _epoch;
  QString _documentPath;
  std::int64_t _lastSequence = 0;
  bool _ready = false;
  bool _editable = false;
};

}  // namespace dravel
