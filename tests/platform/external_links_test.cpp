#include "app/platform/external_links.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace dravel {
namespace {

// A native side that records what it was asked and answers as scripted.
class ScriptedLinksChannel final : public NativeMethodChannel {
 public:
  std::function<Json()> answer = [] { return Json(true); };
  QStringList asked;
  [[nodiscard]] QString name() const override { return QString::fromUtf8(kLinksChannelName); }
  QCoro::Task<Json> invoke(QString method, Json arguments) override {
    asked << method + u' ' + QString::fromStdString(arguments.get<std::string>());
    co_return answer();
  }
};

class ExternalLinksTest : public ::testing::Test {
 protected:
  void SetUp() override { ExternalLinks::setChannel(channel); }
  void TearDown() override { ExternalLinks::setChannel(nullptr); }
  std::shared_ptr<ScriptedLinksChannel> channel = std::make_shared<ScriptedLinksChannel>();
};

TEST_F(ExternalLinksTest, OnlyWebUrlsWithAHostReachTheNativeSideTrimmed) {
  struct Case {
    const char* url;
    bool asked;
  };
  const std::vector<Case> cases = {
      {"https://dravel.app/terms", true},
      {"  http://example.com/a?b=c  ", true},
      {"HTTPS://dravel.app/privacy", true},
      {"ftp://example.com/file", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"mailto:ana@example.com", false},
      {"https://", false},
      {"https:///path-only", false},
      {"/terms", false},
      {"", false},
      {"   ", false},
  };
  for (const Case& c : cases) {
    channel->asked.clear();
    const bool opened = test::await(ExternalLinks::open(QString::fromUtf8(c.url)));
    EXPECT_EQ(opened, c.asked) << c.url;
    ASSERT_EQ(channel->asked.size(), c.asked ? 1 : 0) << c.url;
    if (c.asked)
      EXPECT_EQ(channel->asked[0], QStringLiteral("openUrl ") + QString::fromUtf8(c.url).trimmed());
  }
}

TEST_F(ExternalLinksTest, OnlyATrueAnswerCountsAsOpened) {
  const QString url = QStringLiteral("https://dravel.app/terms");
  channel->answer = [] { return Json(); };
  EXPECT_FALSE(test::await(ExternalLinks::open(url)));
  channel->answer = [] { return Json(false); };
  EXPECT_FALSE(test::await(ExternalLinks::open(url)));
  channel->answer = [] { return Json("true"); };
  EXPECT_FALSE(test::await(ExternalLinks::open(url)));
  channel->answer = []() -> Json {
    throw NativeChannelError(QStringLiteral("failed"), QStringLiteral("no browser"));
  };
  EXPECT_FALSE(test::await(ExternalLinks::open(url)));
  // Anything else is a fault of ours and passes on.
  channel->answer = []() -> Json { throw std::logic_error("broken"); };
  EXPECT_THROW(test::await(ExternalLinks::open(url)), std::logic_error);
}

TEST(ExternalLinksWithoutNativeSide, AnswersFalse) {
  ExternalLinks::setChannel(nullptr);
  EXPECT_FALSE(test::await(ExternalLinks::open(QStringLiteral("https://dravel.app/terms"))));
}

}  // namespace
}  // namespace dravel
