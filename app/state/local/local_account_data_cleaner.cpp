#include "app/state/local/local_account_data_cleaner.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

#include "app/data/store/encrypted_workspace_store.h"
#include "app/state/local/recent_items.h"
#include "app/state/signals/ai_signal_prefs.h"

namespace dravel {

namespace {

constexpr const char* kDeviceFiles[] = {kRecentItemsFileName, kAiSignalPrefsFileName, "workflow_zen.json",
                                        "sync_diag.log"};
constexpr const char* kDeviceFolders[] = {"workspace_tabs", "editor-webview2"};

void reportFailure(const QString& error) {
  qWarning().noquote() << QString::fromUtf8(kLocalCleanupIncompletePrefix) + error;
}

QString describe(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const DravelException& e) {
    return e.message();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
  }
  return QStringLiteral("error desconocido");
}

// A missing entry counts as removed.
void removeEntry(const QString& path, bool folder) {
  const QFileInfo info(path);
  if (!info.exists() && !info.isSymLink()) return;
  const bool removed =
      folder && info.isDir() && !info.isSymLink() ? QDir(path).removeRecursively() : QFile::remove(path);
  if (!removed) throw std::runtime_error("No se pudo borrar " + QDir::toNativeSeparators(path).toStdString());
}

}  // namespace

PlatformLocalAccountDataCleaner::PlatformLocalAccountDataCleaner(RecentItems* recentItems,
                                                                 StorageFolderProvider folder)
    : _recentItems(recentItems), _folder(std::move(folder)) {}

QCoro::Task<> PlatformLocalAccountDataCleaner::wipe(WorkspaceScope scope,
                                                    std::shared_ptr<WorkspaceStore> store) {
  std::exception_ptr failure;
  if (auto* encrypted = dynamic_cast<EncryptedWorkspaceStore*>(store.get())) {
    try {
      co_await encrypted->purge(scope);
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) reportFailure(describe(std::exchange(failure, nullptr)));
  }
  (_recentItems != nullptr ? *_recentItems : RecentItems::instance()).clear();

  QString directory;
  try {
    auto folder = _folder();
    directory = co_await std::move(folder);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    reportFailure(describe(failure));
    co_return;
  }
  const QDir base(directory);
  for (const char* name : kDeviceFiles) {
    try {
      removeEntry(base.filePath(QString::fromLatin1(name)), false);
    } catch (const std::exception& e) {
      reportFailure(QString::fromUtf8(e.what()));
    }
  }
  for (const char* name : kDeviceFolders) {
    try {
      removeEntry(base.filePath(QString::fromLatin1(name)), true);
    } catch (const std::exception& e) {
      reportFailure(QString::fromUtf8(e.what()));
    }
  }
}

}  // namespace dravel
