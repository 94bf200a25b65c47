// The entities this device opened last (tasks, documents, groups), newest
// first, kept in recent_items.json; one list per process.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>
#include <vector>

#include "app/state/prefs/device_preference_file.h"

namespace dravel {

struct RecentItem {
  QString kind;
  QString id;

  friend bool operator==(const RecentItem&, const RecentItem&) = default;
};

inline constexpr auto kRecentItemsFileName = "recent_items.json";

class RecentItems final {
 public:
  static constexpr int kMaxItems = 8;

  explicit RecentItems(StorageFolderProvider folder = platformStorageFolder());

  // The process's list, on the platform's folder.
  [[nodiscard]] static RecentItems& instance();

  // Reads the file once; later calls wait for the same read. Entries added
  // before it completes stay in front of the stored ones.
  QCoro::Task<> load();
  [[nodiscard]] const std::vector<RecentItem>& items() const { return _items; }

  // Puts the entry first; saved only once the list was loaded.
  void add(const QString& kind, const QString& id);
  // A confirmed id takes the place of the temporary one.
  void replaceId(const QString& kind, const QString& oldId, const QString& newId);
  void remove(const QString& kind, const QString& id);
  // Empties the list in memory only; the caller removes the file.
  void clear();

 private:
  void _changed();

  std::unique_ptr<DevicePreferenceFile> _file;
  std::vector<RecentItem> _items;
};

}  // namespace dravel
