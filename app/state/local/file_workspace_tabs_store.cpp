#include "app/state/local/file_workspace_tabs_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace dravel {

namespace {

constexpr auto kTabsFileSuffix = ".json";

QCoro::Task<QString> tabsFolder(StorageFolderProvider folder) {
  auto pending = folder();
  const QString directory = co_await std::move(pending);
  co_return QDir(directory).filePath(QString::fromLatin1(kWorkspaceTabsFolderName));
}

}  // namespace

QString workspaceTabsFileName(const QString& key) {
  return QString::fromLatin1(key.toUtf8().toBase64(QByteArray::Base64UrlEncoding)) +
         QString::fromLatin1(kTabsFileSuffix);
}

FileWorkspaceTabsStore::FileWorkspaceTabsStore(StorageFolderProvider folder) : _folder(std::move(folder)) {}

QCoro::Task<SavedTabsRead> FileWorkspaceTabsStore::read(QString key) {
  QString path;
  try {
    auto pending = tabsFolder(_folder);
    const QString folder = co_await std::move(pending);
    path = QDir(folder).filePath(workspaceTabsFileName(key));
  } catch (...) {
    // Without the folder nothing can be said of the file.
    co_return SavedTabsRead::unreadable();
  }
  const QFileInfo info(path);
  // A dangling link counts as present: something is there that we cannot read.
  if (!info.exists() && !info.isSymLink()) co_return SavedTabsRead::missing();
  QFile file(path);
  if (info.isDir() || !file.open(QIODevice::ReadOnly)) co_return SavedTabsRead::unreadable();
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) co_return SavedTabsRead::unreadable();
  QStringDecoder decoder(QStringDecoder::Utf8);
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) co_return SavedTabsRead::unreadable();
  co_return SavedTabsRead::found(std::move(text));
}

QCoro::Task<> FileWorkspaceTabsStore::write(QString key, QString text) {
  // Nothing of the store is touched after the first wait, so a write still
  // queued when the store goes away stays safe.
  StorageFolderProvider provider = _folder;
  auto held = co_await _writes.turn();
  try {
    auto pending = tabsFolder(provider);
    const QString folder = co_await std::move(pending);
    if (!QDir().mkpath(folder)) co_return;
    // Replaced whole, so a write cut short leaves the previous row.
    QSaveFile file(QDir(folder).filePath(workspaceTabsFileName(key)));
    if (!file.open(QIODevice::WriteOnly)) co_return;
    file.write(text.toUtf8());
    file.commit();
  } catch (...) {
    // A missing folder drops the write.
  }
}

}  // namespace dravel
