#include "app/presentation/features/task_pickers/avatar_image_loader.h"

#include <QAuthenticator>
#include <QBuffer>
#include <QImageReader>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

namespace dravel {

namespace {

// A jar that neither keeps nor hands out cookies.
class NoCookies final : public QNetworkCookieJar {
 public:
  using QNetworkCookieJar::QNetworkCookieJar;
  QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
  bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

constexpr int kAllocationLimitMb = 64;

}  // namespace

struct AvatarImageLoader::Entry {
  enum class State { loading, ready, failed } state = State::loading;
  std::optional<QPixmap> picture;
  std::vector<std::pair<QPointer<QObject>, Done>> waiting;
  QByteArray body;
  ClockTimer deadline;
  QPointer<QNetworkReply> reply;
};

AvatarImageLoader::AvatarImageLoader(Clock& clock, AvatarLimits limits, QObject* parent)
    : QObject(parent), _clock(clock), _limits(limits) {
  _network.setCookieJar(new NoCookies(&_network));
  _network.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
  // No credential of any kind is given for a picture.
  connect(&_network, &QNetworkAccessManager::authenticationRequired, this,
          [](QNetworkReply* reply, QAuthenticator*) { reply->abort(); });
  connect(&_network, &QNetworkAccessManager::proxyAuthenticationRequired, this,
          [](const QNetworkProxy&, QAuthenticator*) {});
}

AvatarImageLoader::~AvatarImageLoader() {
  for (const auto& entry : _entries)
    if (entry->reply) entry->reply->abort();
}

AvatarImageLoader& AvatarImageLoader::shared() {
  static auto* loader = new AvatarImageLoader(SystemClock::instance());
  return *loader;
}

void AvatarImageLoader::addCaCertificates(const QList<QSslCertificate>& certificates) { _extraCa += certificates; }

std::optional<QUrl> AvatarImageLoader::fetchable(const QString& address) {
  const QUrl url(address.trimmed(), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
    return std::nullopt;
  return url;
}

void AvatarImageLoader::request(const QString& address, QObject* receiver, Done done) {
  const auto url = fetchable(address);
  if (!url) {
    done(std::nullopt);
    return;
  }
  auto found = _entries.find(address);
  if (found != _entries.end()) {
    const auto& entry = *found;
    if (entry->state == Entry::State::loading) {
      entry->waiting.emplace_back(receiver, std::move(done));
    } else {
      done(entry->picture);
    }
    return;
  }
  auto entry = std::make_shared<Entry>();
  entry->waiting.emplace_back(receiver, std::move(done));
  _entries.insert(address, entry);
  start(address, *url);
}

void AvatarImageLoader::start(const QString& address, const QUrl& url) {
  ++_fetches;
  const auto entry = _entries.value(address);
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
  request.setMaximumRedirectsAllowed(5);
  if (!_extraCa.isEmpty()) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(tls.caCertificates() + _extraCa);
    request.setSslConfiguration(tls);
  }
  QNetworkReply* reply = _network.get(request);
  entry->reply = reply;
  const QString scheme = url.scheme().toLower();
  const auto fail = [this, address, reply] {
    if (reply->isRunning()) reply->abort();
    finish(address, std::nullopt);
  };
  connect(reply, &QNetworkReply::redirected, this, [reply, scheme](const QUrl& target) {
    // Only a move within the same scheme is followed.
    if (target.scheme().toLower() == scheme && !target.host().isEmpty())
      emit reply->redirectAllowed();
    else
      reply->abort();
  });
  connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply, fail] {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > _limits.maxBytes) fail();
  });
  connect(reply, &QNetworkReply::readyRead, this, [this, entry, reply, fail] {
    entry->body += reply->readAll();
    if (entry->body.size() > _limits.maxBytes) fail();
  });
  connect(reply, &QNetworkReply::finished, this, [this, address, entry, reply] {
    reply->deleteLater();
    if (entry->state != Entry::State::loading) return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
      finish(address, std::nullopt);
      return;
    }
    entry->body += reply->readAll();
    if (entry->body.size() > _limits.maxBytes) {
      finish(address, std::nullopt);
      return;
    }
    finish(address, decode(entry->body));
  });
  entry->deadline = _clock.callAfter(_limits.timeoutMs, fail);
}

std::optional<QPixmap> AvatarImageLoader::decode(const QByteArray& bytes) const {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAllocationLimit(kAllocationLimitMb);
  const QSize size = reader.size();
  if (!size.isValid() || size.width() > _limits.maxSide || size.height() > _limits.maxSide) return std::nullopt;
  const QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  return QPixmap::fromImage(image);
}

void AvatarImageLoader::finish(const QString& address, std::optional<QPixmap> picture) {
  const auto entry = _entries.value(address);
  if (!entry || entry->state != Entry::State::loading) return;
  entry->state = picture ? Entry::State::ready : Entry::State::failed;
  entry->picture = std::move(picture);
  entry->body.clear();
  entry->deadline.cancel();
  auto waiting = std::move(entry->waiting);
  for (auto& [receiver, done] : waiting)
    if (receiver) done(entry->picture);
}

}  // namespace dravel
