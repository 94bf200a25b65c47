// The editor's private drafts: the store over the real encrypted store and
// keyring, and the controller's view of it for the signed-in account.
#include <gtest/gtest.h>

#include "app/data/store/editor_quarantine_store.h"
#include "tests/state/controller/demo_controller.h"
#include "tests/state/controller/scripted_store_fixture.h"

namespace dravel {
namespace {

const QString kTask = QStringLiteral("task");
const QString kDocument = QStringLiteral("document");
const QString kPrivateSaveFailed = QStringLiteral("No se pudo guardar el borrador privado.");

template <typename T>
QString failureOf(QCoro::Task<T>&& task) {
  try {
    test::await(std::move(task));
  } catch (const std::exception& failure) {
    return QString::fromUtf8(failure.what());
  }
  return {};
}

class QuarantineTest : public test::ScriptedStoreTest {
 protected:
  // A store view over the encrypted store that the tests steer by hand.
  EditorQuarantineStore view(std::function<bool()> current = [] { return true; }) {
    return EditorQuarantineStore(store, scope(), std::move(current),
                                 [this](const QString&, const QString&) { return access; });
  }
  void writeRecord(const Json& record) {
    test::await(store->writeAtomic(scope(), QStringLiteral("editor-quarantine"), record));
  }
  [[nodiscard]] std::optional<Json> record() {
    return test::await(store->read(scope(), QStringLiteral("editor-quarantine")));
  }

  bool access = true;
};

TEST_F(QuarantineTest, VersionsOnlyGrow) {
  auto quarantine = view();
  const QString id = QStringLiteral("t1");
  EXPECT_EQ(test::await(quarantine.save(kTask, id, QStringLiteral("<p>uno</p>"))), 1);
  EXPECT_EQ(test::await(quarantine.save(kTask, id, QStringLiteral("<p>dos</p>"))), 2);
  EXPECT_FALSE(test::await(quarantine.discard(kTask, id, 1)));
  EXPECT_EQ(test::await(quarantine.read(kTask, id)), (EditorQuarantine{QStringLiteral("<p>dos</p>"), 2}));
  EXPECT_TRUE(test::await(quarantine.discard(kTask, id, 2)));
  EXPECT_EQ(test::await(quarantine.read(kTask, id)), std::nullopt)
      << "the version is kept, the draft is gone";
  EXPECT_EQ(test::await(quarantine.save(kTask, id, QStringLiteral("<p>tres</p>"))), 3);
  EXPECT_EQ(record()->dump(),
            Json::parse(R"({"version":1,"records":{"task:t1":{"html":"<p>tres</p>","version":3}},)"
                        R"("versions":{"task:t1":3}})")
                .dump());
}

TEST_F(QuarantineTest, TwoSavesOfTwoResourcesThroughTwoViewsKeepBoth) {
  auto first = view();
  auto second = view();
  auto a = first.save(kTask, QStringLiteral("t1"), QStringLiteral("a"));
  auto b = second.save(kDocument, QStringLiteral("d1"), QStringLiteral("b"));
  EXPECT_EQ(test::await(std::move(a)), 1);
  EXPECT_EQ(test::await(std::move(b)), 1);
  EXPECT_EQ(test::await(first.read(kTask, QStringLiteral("t1")))->html, "a");
  EXPECT_EQ(test::await(first.read(kDocument, QStringLiteral("d1")))->html, "b");
}

TEST_F(QuarantineTest, DamagedRecordsAreRefused) {
  const QString invalid = QStringLiteral("Cuarentena inválida");
  const std::vector<std::pair<const char*, Json>> damaged = {
      {"another record version", Json::parse(R"({"version":2,"records":{},"versions":{}})")},
      {"records not an object", Json::parse(R"({"version":1,"records":[],"versions":{}})")},
      {"versions missing", Json::parse(R"({"version":1,"records":{}})")},
      {"entry version differs",
       Json::parse(
           R"({"version":1,"records":{"task:t1":{"html":"x","version":2}},"versions":{"task:t1":3}})")},
      {"entry version 0",
       Json::parse(
           R"({"version":1,"records":{"task:t1":{"html":"x","version":0}},"versions":{"task:t1":0}})")},
      {"html not text",
       Json::parse(R"({"version":1,"records":{"task:t1":{"html":5,"version":1}},"versions":{"task:t1":1}})")},
  };
  auto quarantine = view();
  for (const auto& [name, value] : damaged) {
    writeRecord(value);
    EXPECT_EQ(failureOf(quarantine.read(kTask, QStringLiteral("t1"))), invalid) << name;
  }
  writeRecord(Json::parse(R"({"version":1,"records":{},"versions":{"task:t1":4}})"));
  EXPECT_EQ(test::await(quarantine.read(kTask, QStringLiteral("t1"))), std::nullopt)
      << "a version without a draft reads as none";
  EXPECT_EQ(test::await(quarantine.save(kTask, QStringLiteral("t1"), QStringLiteral("x"))), 5);
  writeRecord(Json::parse(R"({"version":1,"records":{},"versions":{"task:t1":"4"}})"));
  EXPECT_EQ(failureOf(quarantine.save(kTask, QStringLiteral("t1"), QStringLiteral("x"))),
            QStringLiteral("Versión inválida"));
  EXPECT_EQ((*record())["versions"]["task:t1"], "4") << "nothing written";
}

TEST_F(QuarantineTest, AccessIsCheckedBeforeAndAfterEveryStep) {
  const QString denied = QStringLiteral("Acceso a borrador no disponible");
  auto quarantine = view();
  EXPECT_EQ(failureOf(quarantine.save(QStringLiteral("group"), QStringLiteral("g1"), QStringLiteral("x"))),
            denied);
  EXPECT_EQ(failureOf(quarantine.save(kTask, QString(), QStringLiteral("x"))), denied);
  access = false;
  EXPECT_EQ(failureOf(quarantine.save(kTask, QStringLiteral("t1"), QStringLiteral("x"))), denied);
  EXPECT_EQ(record(), std::nullopt) << "refused before anything was written";

  bool current = true;
  access = true;
  auto ended = view([&] { return current; });
  ASSERT_EQ(test::await(ended.save(kTask, QStringLiteral("t1"), QStringLiteral("x"))), 1);
  current = false;
  EXPECT_EQ(failureOf(ended.read(kTask, QStringLiteral("t1"))), denied);
  EXPECT_EQ(failureOf(ended.discard(kTask, QStringLiteral("t1"), 1)), denied);
  EXPECT_EQ((*record())["records"].size(), 1u);
}

TEST_F(QuarantineTest, TheControllerReachesOnlyTheSignedInAccountsDrafts) {
  auto controller = start();
  const QString task = taskId(1);
  ASSERT_TRUE(controller->canAccessEditorQuarantine(kTask, task));
  EXPECT_EQ(test::await(controller->saveEditorQuarantine(kTask, task, QStringLiteral("<p>a</p>"))), 1);
  EXPECT_EQ(test::await(controller->readEditorQuarantineOrThrow(kTask, task)),
            (EditorQuarantine{QStringLiteral("<p>a</p>"), 1}));
  EXPECT_FALSE(test::await(controller->discardEditorQuarantine(kTask, task, 7)));

  // Another account signs in while the write is under way: the write
  // stays in Ana's record, and its answer does not reach Beto's session.
  scripted->duringWrite = [&] {
    controller->user = DravelUser{otherUserId, QStringLiteral("Beto"), QStringLiteral("beto@example.com")};
    ++controller->epoch;
  };
  EXPECT_EQ(test::await(controller->saveEditorQuarantine(kTask, task, QStringLiteral("<p>b</p>"))),
            std::nullopt);
  EXPECT_FALSE(controller->syncError) << "the session that asked has ended";
  EXPECT_EQ((*record())["records"]["task:" + task.toStdString()]["html"], "<p>b</p>");
  EXPECT_EQ(test::await(controller->readEditorQuarantineOrThrow(kTask, task)), std::nullopt)
      << "a view made for Beto reads Beto's record";
  const WorkspaceScope beto{origin, otherUserId};
  EXPECT_EQ(test::await(store->read(beto, QStringLiteral("editor-quarantine"))), std::nullopt);
}

TEST_F(QuarantineTest, LostAccessMapsToNoneAndFalse) {
  auto controller = start();
  const QString task = taskId(2);
  ASSERT_EQ(test::await(controller->saveEditorQuarantine(kTask, task, QStringLiteral("x"))), 1);
  controller->_accessChanged = true;
  EXPECT_FALSE(controller->canAccessEditorQuarantine(kTask, task));
  EXPECT_EQ(test::await(controller->saveEditorQuarantine(kTask, task, QStringLiteral("y"))), std::nullopt);
  EXPECT_EQ(controller->syncError, kPrivateSaveFailed);
  EXPECT_FALSE(test::await(controller->discardEditorQuarantine(kTask, task, 1)));
  controller->_accessChanged = false;
  EXPECT_EQ(test::await(controller->readEditorQuarantineOrThrow(kTask, task))->version, 1)
      << "nothing changed";

  controller->_documentCapabilities.clear();
  EXPECT_FALSE(controller->canAccessEditorQuarantine(kDocument, QStringLiteral("any")));
  EXPECT_FALSE(controller->canAccessEditorQuarantine(QStringLiteral("group"), task));
  EXPECT_FALSE(controller->canAccessEditorQuarantine(kTask, QStringLiteral("missing")));
}

TEST(DemoQuarantineTest, WithoutAStoreThereIsNoQuarantine) {
  ManualClock clock;
  auto controller = test::demoController(clock, QStringLiteral("u1"));
  EXPECT_EQ(controller->_editorQuarantineStore(), nullptr);
  EXPECT_EQ(failureOf(controller->readEditorQuarantineOrThrow(kTask, QStringLiteral("t1"))),
            QStringLiteral("Almacenamiento privado no disponible"));
  EXPECT_EQ(test::await(controller->saveEditorQuarantine(kTask, QStringLiteral("t1"), QStringLiteral("x"))),
            std::nullopt);
  EXPECT_EQ(controller->syncError, kPrivateSaveFailed);
  EXPECT_FALSE(test::await(controller->discardEditorQuarantine(kTask, QStringLiteral("t1"), 1)));
}

}  // namespace
}  // namespace dravel
