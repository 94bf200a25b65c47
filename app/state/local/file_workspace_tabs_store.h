// Where the workspace's row of tabs is kept between sessions: one small text
// file per account in the folder workspace_tabs of the application-support
// folder.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>

#include "app/platform/serial_chain.h"
#include "app/state/prefs/device_preference_file.h"

namespace dravel {

inline constexpr auto kWorkspaceTabsFolderName = "workspace_tabs";

// What reading an account's saved tabs found. A missing file means nothing
// was saved yet; an unreadable one may still hold the user's tabs, so the
// caller should not take it for an empty row.
struct SavedTabsRead {
  enum class Outcome {
    Missing,
    Found,
    // The file (or its folder) exists but could not be read, or its bytes
    // are not UTF-8 text.
    Unreadable,
  };

  Outcome outcome = Outcome::Missing;
  // The file's text when found.
  QString text;

  [[nodiscard]] static SavedTabsRead missing() { return {}; }
  [[nodiscard]] static SavedTabsRead found(QString text) { return {Outcome::Found, std::move(text)}; }
  [[nodiscard]] static SavedTabsRead unreadable() { return {Outcome::Unreadable, {}}; }

  friend bool operator==(const SavedTabsRead&, const SavedTabsRead&) = default;
};

// The tab row's store, by account key.
class WorkspaceTabsStore {
 public:
  virtual ~WorkspaceTabsStore() = default;
  [[nodiscard]] virtual QCoro::Task<SavedTabsRead> read(QString key) = 0;
  // Never fails; a write that cannot be made is dropped.
  virtual QCoro::Task<> write(QString key, QString text) = 0;
};

// The file name of an account's tabs: the URL-safe base64 of the key's
// UTF-8 bytes, padding kept, then ".json". Its alphabet has no separator
// and no dot, so no key can name a path outside the folder.
[[nodiscard]] QString workspaceTabsFileName(const QString& key);

class FileWorkspaceTabsStore final : public WorkspaceTabsStore {
 public:
  explicit FileWorkspaceTabsStore(StorageFolderProvider folder = platformStorageFolder());

  [[nodiscard]] QCoro::Task<SavedTabsRead> read(QString key) override;
  // Writes run one at a time in call order, so the last row written is the
  // one kept; each replaces the whole file.
  QCoro::Task<> write(QString key, QString text) override;

 private:
  StorageFolderProvider _folder;
  SerialChain _writes;
};

}  // namespace dravel
