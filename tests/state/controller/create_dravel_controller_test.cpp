#include "app/state/controller/create_dravel_controller.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <stdexcept>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/data/http/http_dravel_repository.h"
#include "app/data/store/encrypted_workspace_store.h"
#include "app/platform/memory_secret_store.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

DravelStartupParts partsIn(const QString& folder) {
  DravelStartupParts parts;
  parts.folder = [folder]() -> QCoro::Task<QString> {
    if (folder.isEmpty()) throw std::runtime_error("sin carpeta");
    co_return folder;
  };
  parts.secretStore = [] { return std::make_shared<MemorySecretStore>(); };
  parts.origin = QStringLiteral("http://127.0.0.1:9");
  return parts;
}

TEST(CreateDravelController, DemoHasNeitherStoreNorOrigin) {
  auto controller = test::await(createDravelController(true, partsIn(QString())));
  EXPECT_NE(dynamic_cast<FixtureDravelRepository*>(controller->repository.get()), nullptr);
  EXPECT_FALSE(controller->workspaceStore);
  EXPECT_FALSE(controller->workspaceOrigin);
  EXPECT_FALSE(controller->syncError);
}

TEST(CreateDravelController, OpensTheEncryptedStoreInTheSupportFolder) {
  QTemporaryDir dir;
  auto controller = test::await(createDravelController(false, partsIn(dir.path())));
  EXPECT_NE(dynamic_cast<HttpDravelRepository*>(controller->repository.get()), nullptr);
  auto* store = dynamic_cast<EncryptedWorkspaceStore*>(controller->workspaceStore.get());
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->directory(), dir.filePath(QStringLiteral("dravel")));
  EXPECT_EQ(controller->workspaceOrigin, QUrl(QStringLiteral("http://127.0.0.1:9")));
  EXPECT_FALSE(controller->syncError);
}

TEST(CreateDravelController, WithoutAFolderItWorksWithoutAStore) {
  auto controller = test::await(createDravelController(false, partsIn(QString())));
  EXPECT_FALSE(controller->workspaceStore);
  EXPECT_EQ(controller->syncError, QStringLiteral("El almacenamiento local seguro no está disponible."));
  EXPECT_TRUE(controller->workspaceOrigin);
}

}  // namespace
}  // namespace dravel
