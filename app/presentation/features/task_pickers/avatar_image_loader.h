// Contact pictures from addresses other users chose: fetched on a network
// access of their own (no session cookie or credential), only over http or
// https without a redirect to another scheme, at most 1 MiB within a time
// limit, decoded only at bounded dimensions; one fetch per address.
#pragma once

#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSslCertificate>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/platform/clock.h"

namespace dravel {

struct AvatarLimits {
  qint64 maxBytes = 1024 * 1024;
  int timeoutMs = 10'000;
  int maxSide = 1024;
};

class AvatarImageLoader final : public QObject {
  Q_OBJECT

 public:
  using Done = std::function<void(const std::optional<QPixmap>&)>;

  explicit AvatarImageLoader(Clock& clock, AvatarLimits limits = {}, QObject* parent = nullptr);
  ~AvatarImageLoader() override;

  // The one the avatars of the application share.
  static AvatarImageLoader& shared();

  // Trusted in addition to the system's authorities (a test server's own).
  void addCaCertificates(const QList<QSslCertificate>& certificates);

  // The address when it is one a picture may be fetched from (http or https with a host).
  [[nodiscard]] static std::optional<QUrl> fetchable(const QString& address);

  // Calls `done` once with the picture, or none when there is none to show.
  // A picture already known answers at once.
  void request(const QString& address, QObject* receiver, Done done);
  // How many fetches were started, for tests of the cache.
  [[nodiscard]] int fetchesStarted() const { return _fetches; }

 private:
  struct Entry;
  void start(const QString& address, const QUrl& url);
  void finish(const QString& address, std::optional<QPixmap> picture);
  [[nodiscard]] std::optional<QPixmap> decode(const QByteArray& bytes) const;

  Clock& _clock;
  AvatarLimits _limits;
  QNetworkAccessManager _network;
  QList<QSslCertificate> _extraCa;
  QHash<QString, std::shared_ptr<Entry>> _entries;
  int _fetches = 0;
};

}  // namespace dravel
