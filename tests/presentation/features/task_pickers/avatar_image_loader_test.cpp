#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>

#include "app/presentation/features/task_pickers/avatar_image_loader.h"
#include "app/presentation/features/task_pickers/contact_avatar.h"
#include "tests/support/local_workspace_server.h"
#include "tests/support/picture_routes.h"
#include "tests/support/test_certificate.h"
#include "tests/support/test_support.h"

namespace dravel::test {
namespace {

QByteArray png(int side) {
  QImage image(side, side, QImage::Format_ARGB32);
  image.fill(QColor(0x22, 0xc5, 0x5e));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

class AvatarLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QHash<QString, QByteArray> pictures{{QStringLiteral("ana.png"), png(32)},
                                              {QStringLiteral("giant.png"), png(4000)}};
    installPictureRoutes(plain, pictures);
    ASSERT_NE(plain.start(), 0);
    const auto certificate = makeSelfSignedCertificate(QStringLiteral("127.0.0.1"));
    installPictureRoutes(secure, pictures);
    ASSERT_NE(secure.startTls(certificate.certificate, certificate.key), 0);
    loader = std::make_unique<AvatarImageLoader>(clock, AvatarLimits{.maxBytes = 1024 * 1024, .timeoutMs = 5000});
    loader->addCaCertificates({certificate.certificate});
  }

  // What the loader answered for `address`, once it answered.
  std::optional<std::optional<QPixmap>> load(const QString& address, std::int64_t advanceMs = 0) {
    std::optional<std::optional<QPixmap>> answer;
    QObject receiver;
    loader->request(address, &receiver, [&](const std::optional<QPixmap>& picture) { answer = picture; });
    if (advanceMs > 0) {
      waitUntil([&] { return plain.requests().size() + secure.requests().size() > 0; }, 2000);
      clock.advance(advanceMs);
    }
    waitUntil([&] { return answer.has_value(); }, 5000);
    return answer;
  }

  ManualClock clock;
  LocalWorkspaceServer plain;
  LocalWorkspaceServer secure;
  std::unique_ptr<AvatarImageLoader> loader;
};

TEST_F(AvatarLoaderTest, PicturesOverHttpsAndHttpShow) {
  for (LocalWorkspaceServer* server : {&secure, &plain}) {
    SCOPED_TRACE(server->origin().toStdString());
    const auto answer = load(server->origin() + QStringLiteral("/pictures/ana.png"));
    ASSERT_TRUE(answer);
    ASSERT_TRUE(answer->has_value());
    EXPECT_EQ((*answer)->width(), 32);
  }
}

TEST_F(AvatarLoaderTest, MissingOversizedHugeAndStalledPicturesKeepTheInitials) {
  struct Case {
    const char* path;
    std::int64_t advance;
  };
  for (const Case c : {Case{"/pictures/nadie.png", 0}, Case{"/pictures-huge", 0}, Case{"/pictures/giant.png", 0}}) {
    SCOPED_TRACE(c.path);
    const auto answer = load(plain.origin() + QString::fromLatin1(c.path));
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->has_value());
  }
  Fault stalled;
  stalled.neverAnswer = true;
  plain.fail("GET", QStringLiteral("/pictures/:name"), stalled);
  plain.clearRequests();
  const auto answer = load(plain.origin() + QStringLiteral("/pictures/ana.png?stalled"), 5000);
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->has_value());
}

TEST_F(AvatarLoaderTest, OtherSchemesAreNeverFetched) {
  for (const char* address : {"ftp://127.0.0.1/a.png", "file:///etc/passwd", "data:image/png;base64,AAAA",
                              "javascript:alert(1)", "//sin-esquema/a.png", ""}) {
    SCOPED_TRACE(address);
    EXPECT_FALSE(AvatarImageLoader::fetchable(QString::fromLatin1(address)));
    const auto answer = load(QString::fromLatin1(address));
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->has_value());
  }
  EXPECT_EQ(loader->fetchesStarted(), 0);
  // Nor is a move to one.
  const auto moved = load(plain.origin() + QStringLiteral("/pictures-moved?to=ftp://127.0.0.1/a.png"));
  ASSERT_TRUE(moved);
  EXPECT_FALSE(moved->has_value());
}

TEST_F(AvatarLoaderTest, ASessionCookieIsNeverSentAndAListAsksOnce) {
  const QString address = plain.origin() + QStringLiteral("/pictures/ana.png");
  int answers = 0;
  QObject receiver;
  for (int i = 0; i < 5; ++i)
    loader->request(address, &receiver, [&](const std::optional<QPixmap>& picture) { answers += picture ? 1 : 0; });
  ASSERT_TRUE(waitUntil([&] { return answers == 5; }));
  EXPECT_EQ(loader->fetchesStarted(), 1);
  EXPECT_EQ(plain.requestsTo("GET", QStringLiteral("/pictures/ana.png")).size(), 1);
  for (const auto& request : plain.requests())
    for (const auto& [name, value] : request.headers) {
      EXPECT_NE(name.toLower(), QByteArray("cookie"));
      EXPECT_NE(name.toLower(), QByteArray("authorization"));
    }
}

TEST_F(AvatarLoaderTest, TheAvatarShowsInitialsUntilThePictureLoads) {
  ContactSuggestion contact{QStringLiteral("u"), QStringLiteral("Ana Ruiz"), QStringLiteral("ana@example.com"),
                            plain.origin() + QStringLiteral("/pictures/ana.png")};
  ContactAvatar avatar(contact, 28, loader.get());
  EXPECT_FALSE(avatar.showsPicture());
  EXPECT_EQ(avatar.initials(), QStringLiteral("AR"));
  EXPECT_TRUE(waitUntil([&] { return avatar.showsPicture(); }));
  contact.avatarUrl = plain.origin() + QStringLiteral("/pictures/nadie.png");
  ContactAvatar failing(contact, 28, loader.get());
  QApplication::processEvents();
  waitUntil([&] { return loader->fetchesStarted() == 2 && plain.requestsTo("GET", QStringLiteral("/pictures/nadie.png")).size() == 1; });
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  EXPECT_FALSE(failing.showsPicture());
}

}  // namespace
}  // namespace dravel::test
