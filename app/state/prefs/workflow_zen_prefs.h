// The workflow view's device preferences (zen limit, the timer in zen, the
// subtask switches of each layout), kept in workflow_zen.json; one set per
// process.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <memory>

#include "app/state/prefs/device_preference_file.h"

namespace dravel {

inline constexpr auto kWorkflowZenPrefsFileName = "workflow_zen.json";

class WorkflowZenPrefs final : public QObject {
  Q_OBJECT

 public:
  static constexpr int kDefaultLimit = 3;

  explicit WorkflowZenPrefs(StorageFolderProvider folder = platformStorageFolder(),
                            QObject* parent = nullptr);

  [[nodiscard]] static WorkflowZenPrefs& instance();

  // Reads the file once; a missing or broken file, or a broken field,
  // leaves the defaults.
  QCoro::Task<> load();

  // How many entries zen mode shows, at least 1.
  [[nodiscard]] int limit() const { return _limit; }
  // Whether the shared timer button shows in zen mode.
  [[nodiscard]] bool showTimer() const { return _showTimer; }
  // The subtask switches of the zen, list and cards views.
  [[nodiscard]] bool showSubtasks() const { return _showSubtasks; }
  [[nodiscard]] bool listSubtasks() const { return _listSubtasks; }
  [[nodiscard]] bool cardsSubtasks() const { return _cardsSubtasks; }

  // Each setter ignores an unchanged value. A field changed before the file
  // was read keeps its new value; the others come from the file.
  void setLimit(int limit);
  void setShowTimer(bool show);
  void setShowSubtasks(bool show);
  void setListSubtasks(bool show);
  void setCardsSubtasks(bool show);

 signals:
  void changed();

 private:
  enum Field : unsigned {
    kLimit = 1,
    kShowTimer = 2,
    kShowSubtasks = 4,
    kListSubtasks = 8,
    kCardsSubtasks = 16
  };

  void _apply(const Json& stored);
  void _setFlag(bool& flag, bool value, Field field);
  void _touched(Field field);
  void _write() const;

  std::unique_ptr<DevicePreferenceFile> _file;
  int _limit = kDefaultLimit;
  bool _showTimer = true;
  bool _showSubtasks = false;
  bool _listSubtasks = false;
  bool _cardsSubtasks = false;
  // The fields changed before the file was read.
  unsigned _early = 0;
};

}  // namespace dravel
