#include "app/data/store/group_document_tags_cache.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QUrl>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/platform/memory_secret_store.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

const QString kRecord = QStringLiteral("group-doc-tags");

WorkspaceScope scopeOf(const char* origin, const char* userId) {
  return WorkspaceScope{QUrl(QString::fromLatin1(origin)), QString::fromLatin1(userId)};
}

// Two handles made separately over one real store on disk.
class DocTagsCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(_folder.isValid()); }

  [[nodiscard]] std::optional<Json> stored(const WorkspaceScope& of) {
    return test::await(store->read(of, kRecord));
  }
  // The record a transaction's body is given.
  [[nodiscard]] std::string seenRecord(GroupDocumentTagsCache& cache) {
    return test::await(cache.transact([](Json& record) { return json::compact(record); }));
  }

  QTemporaryDir _folder;
  std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
  std::shared_ptr<EncryptedWorkspaceStore> store =
      std::make_shared<EncryptedWorkspaceStore>(_folder.path(), secrets);
  WorkspaceScope scope = scopeOf("https://api.example.com", "user-1");
  GroupDocumentTagsCache first{store, scope};
  GroupDocumentTagsCache second{store, scope};
};

constexpr auto kFresh =
    R"({"version":1,"actor":"user-1","origin":"https://api.example.com","epoch":0,"entries":{}})";

TEST_F(DocTagsCacheTest, ATransactionSeesWhatAnEarlierOneSaved) {
  EXPECT_EQ(seenRecord(first), kFresh);
  EXPECT_FALSE(stored(scope).has_value());

  const int epoch = test::await(first.transact([&](Json& record) -> QCoro::Task<int> {
    record["epoch"] = record["epoch"].get<int>() + 1;
    record["entries"]["g1"] = Json::parse(R"({"groupId":"g1","tags":[]})");
    co_await first.save(record);
    co_return record["epoch"].get<int>();
  }));
  EXPECT_EQ(epoch, 1);
  EXPECT_EQ(seenRecord(second),
            R"({"version":1,"actor":"user-1","origin":"https://api.example.com","epoch":1,)"
            R"("entries":{"g1":{"groupId":"g1","tags":[]}}})");

  // A body that changes the record without saving leaves the disk alone.
  test::await(second.transact([](Json& record) { record["epoch"] = 9; }));
  EXPECT_EQ((*stored(scope))["epoch"], 1);
}

TEST_F(DocTagsCacheTest, NamesTheOriginWithoutItsDefaultPortOrPath) {
  GroupDocumentTagsCache defaultPort(store, scopeOf("https://api.example.com:443/api/", "user-1"));
  EXPECT_EQ(seenRecord(defaultPort), kFresh);
  GroupDocumentTagsCache otherPort(store, scopeOf("http://localhost:8080", "user-1"));
  EXPECT_EQ(seenRecord(otherPort),
            R"({"version":1,"actor":"user-1","origin":"http://localhost:8080","epoch":0,"entries":{}})");
}

TEST_F(DocTagsCacheTest, IgnoresARecordOfAnotherActorOriginOrVersion) {
  const std::vector<const char*> foreign = {
      R"({"version":1,"actor":"user-2","origin":"https://api.example.com","epoch":4,"entries":{"g":{}}})",
      R"({"version":1,"actor":"user-1","origin":"https://other.example.com","epoch":4,"entries":{"g":{}}})",
      R"({"version":2,"actor":"user-1","origin":"https://api.example.com","epoch":4,"entries":{"g":{}}})",
      R"({"actor":"user-1","origin":"https://api.example.com","epoch":4,"entries":{"g":{}}})",
  };
  for (const char* text : foreign) {
    SCOPED_TRACE(text);
    test::await(store->writeAtomic(scope, kRecord, Json::parse(text)));
    EXPECT_EQ(seenRecord(first), kFresh);
  }
}

TEST_F(DocTagsCacheTest, TransactionsOfOneStoreRunOneAtATimeInCallOrder) {
  std::vector<std::string> log;
  auto step = [&](GroupDocumentTagsCache& cache, std::string name, bool fail) {
    return cache.transact([&, name, fail](Json& record) -> QCoro::Task<std::string> {
      log.push_back(name + " start");
      record["entries"][name] = Json::object();
      co_await cache.save(record);
      log.push_back(name + " end");
      if (fail) throw std::runtime_error(name + " failed");
      co_return name;
    });
  };
  GroupDocumentTagsCache otherScope(store, scopeOf("https://api.example.com", "user-2"));
  auto a = step(first, "a", true);
  auto b = step(second, "b", false);
  auto c = step(otherScope, "c", false);
  EXPECT_THROW(test::await(std::move(a)), std::runtime_error);
  EXPECT_EQ(test::await(std::move(b)), "b");
  EXPECT_EQ(test::await(std::move(c)), "c");
  EXPECT_EQ(log, (std::vector<std::string>{"a start", "a end", "b start", "b end", "c start", "c end"}));
  // The failing body had saved before it threw; the next one built on that.
  EXPECT_EQ(json::compact((*stored(scope))["entries"]), R"({"a":{},"b":{}})");
}

TEST_F(DocTagsCacheTest, AReadErrorReachesTheCallerAndTheChainGoesOn) {
  test::await(first.transact([&](Json& record) -> QCoro::Task<> { co_await first.save(record); }));
  const auto entries = secrets->entries();
  ASSERT_EQ(entries.size(), 1);
  test::await(secrets->remove(entries.begin().key()));

  bool called = false;
  try {
    test::await(first.transact([&](Json&) { called = true; }));
    ADD_FAILURE() << "no error";
  } catch (const StoreError& error) {
    EXPECT_EQ(error.message(), QStringLiteral("No se encuentra la clave del almacenamiento local"));
  }
  EXPECT_FALSE(called);
  GroupDocumentTagsCache otherScope(store, scopeOf("https://api.example.com", "user-3"));
  EXPECT_EQ(test::await(otherScope.transact([](Json&) { return 5; })), 5);
}

TEST_F(DocTagsCacheTest, GenerationsAndTokensAreSharedByHandlesOfOneStore) {
  GroupDocumentTagsCache otherScope(store, scopeOf("https://api.example.com", "user-2"));
  EXPECT_EQ(first.generation(), 0);
  const auto t1 = first.invalidateGeneration(QStringLiteral("g1"), nullptr);
  const auto t2 = otherScope.invalidateGeneration(std::nullopt, nullptr);
  const auto t3 = second.invalidateGeneration(QStringLiteral("g2"), nullptr);
  const auto t4 = first.invalidateGeneration(std::nullopt, nullptr);
  EXPECT_EQ(t2, t1 + 1);
  EXPECT_EQ(t3, t1 + 2);
  EXPECT_EQ(t4, t1 + 3);
  EXPECT_EQ(first.generation(), 3);
  EXPECT_EQ(GroupDocumentTagsCache(store, scope).generation(), 3);
  EXPECT_EQ(otherScope.generation(), 1);

  // Another store instance, even over the same folder, shares nothing.
  auto otherStore = std::make_shared<EncryptedWorkspaceStore>(_folder.path(), secrets);
  GroupDocumentTagsCache elsewhere(otherStore, scope);
  EXPECT_EQ(elsewhere.generation(), 0);
  EXPECT_FALSE(elsewhere.blocked(QStringLiteral("g1")));
  EXPECT_EQ(elsewhere.invalidateGeneration(std::nullopt, nullptr), 1);
}

TEST_F(DocTagsCacheTest, BlocksLastUntilTheirOwnInvalidationCompletes) {
  const auto g1 = first.invalidateGeneration(QStringLiteral("g1"), nullptr);
  EXPECT_TRUE(second.blocked(QStringLiteral("g1")));
  EXPECT_FALSE(second.blocked(QStringLiteral("g2")));

  const auto all = first.invalidateGeneration(std::nullopt, nullptr);
  EXPECT_TRUE(second.blocked(QStringLiteral("g2")));
  EXPECT_FALSE(GroupDocumentTagsCache(store, scopeOf("https://api.example.com", "user-2"))
                   .blocked(QStringLiteral("g2")));
  second.completeInvalidation(QStringLiteral("g1"), all);  // another group key's token
  EXPECT_TRUE(first.blocked(QStringLiteral("g1")));
  second.completeInvalidation(std::nullopt, all);
  EXPECT_FALSE(first.blocked(QStringLiteral("g2")));
  EXPECT_TRUE(first.blocked(QStringLiteral("g1")));

  // A newer invalidation of the same group keeps the block past the older one.
  const auto newer = first.invalidateGeneration(QStringLiteral("g1"), nullptr);
  first.completeInvalidation(QStringLiteral("g1"), g1);
  EXPECT_TRUE(first.blocked(QStringLiteral("g1")));
  first.completeInvalidation(QStringLiteral("g1"), newer);
  EXPECT_FALSE(first.blocked(QStringLiteral("g1")));
}

TEST_F(DocTagsCacheTest, ListenersOfTheScopeButTheSourceAreTold) {
  int a = 0, b = 0, c = 0;
  std::vector<std::string> heard;
  auto record = [&](const char* who) {
    return [&heard, who](const std::optional<QString>& groupId) {
      heard.push_back(std::string(who) + ":" + (groupId ? groupId->toStdString() : "*"));
    };
  };
  first.listen(&a, record("a"));
  second.listen(&b, record("b"));
  GroupDocumentTagsCache otherScope(store, scopeOf("https://api.example.com", "user-2"));
  otherScope.listen(&c, record("c"));

  first.invalidateGeneration(QStringLiteral("g1"), &a);
  second.invalidateGeneration(std::nullopt, &c);
  EXPECT_EQ(heard, (std::vector<std::string>{"b:g1", "a:*", "b:*"}));

  // Listening again replaces the callback and keeps its place.
  heard.clear();
  first.listen(&a, record("A"));
  first.invalidateGeneration(QStringLiteral("g2"), nullptr);
  EXPECT_EQ(heard, (std::vector<std::string>{"A:g2", "b:g2"}));

  heard.clear();
  const auto removed = second.unlisten(&a);
  ASSERT_TRUE(removed.has_value());
  (*removed)(QStringLiteral("direct"));
  EXPECT_FALSE(second.unlisten(&a).has_value());
  EXPECT_FALSE(second.unlisten(&c).has_value());  // registered for another scope
  first.invalidateGeneration(QStringLiteral("g3"), nullptr);
  EXPECT_EQ(heard, (std::vector<std::string>{"A:direct", "b:g3"}));
}

TEST_F(DocTagsCacheTest, AListenerMayUnlistenWhileItIsTold) {
  int a = 0, b = 0;
  std::vector<std::string> heard;
  first.listen(&a, [&](const std::optional<QString>&) {
    heard.push_back("a");
    first.unlisten(&b);
  });
  first.listen(&b, [&](const std::optional<QString>&) { heard.push_back("b"); });
  first.invalidateGeneration(QStringLiteral("g1"), nullptr);
  first.invalidateGeneration(QStringLiteral("g1"), nullptr);
  EXPECT_EQ(heard, (std::vector<std::string>{"a", "b", "a"}));
}

}  // namespace
}  // namespace dravel
