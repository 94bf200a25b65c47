// The tags of one task: the catalogue confirmed with the server, the local
// "task-tags" draft of the selection, its save as a task patch and the
// inline creation of a tag as a guarded server action.
#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>
#include <optional>
#include <vector>

#include "app/models/records/task_item.h"
#include "app/state/tasks/task_binding.h"
#include "app/state/tasks/task_id_lists.h"

namespace dravel {

class TaskTagsController final : public TaskBinding {
  Q_OBJECT

 public:
  TaskTagsController(DravelController& controller, QString taskId, QObject* parent = nullptr);

  [[nodiscard]] const std::vector<FocusTag>& catalogue() const { return _catalogue; }
  [[nodiscard]] const QStringList& selection() const { return _selection; }
  [[nodiscard]] bool loading() const { return _loading; }
  [[nodiscard]] bool saving() const { return _saving; }
  [[nodiscard]] bool loaded() const { return _loaded; }
  [[nodiscard]] const std::optional<QString>& error() const { return _error; }

  // The listed task (once loaded: only while it has the owner seen at load).
  [[nodiscard]] const TaskItem* task() const;
  [[nodiscard]] bool canEdit() const;
  [[nodiscard]] bool hasConfirmedTagPending() const;

  QCoro::Task<bool> load();
  QCoro::Task<bool> saveDraft(QStringList ids);
  QCoro::Task<bool> save();
  QCoro::Task<bool> discardDraft();
  QCoro::Task<std::optional<FocusTag>> createTag(QString name, QString color);

 protected:
  void controllerChanged() override;

 private:
  using Alive = std::weak_ptr<bool>;
  // The listed task while its tags may be edited (loaded or not).
  [[nodiscard]] const TaskItem* editableTask() const;
  QCoro::Task<std::vector<FocusTag>> fetchCatalogue();
  QCoro::Task<bool> writeDraft();
  // Adds the tags whose creation was confirmed but not yet applied; false when one could not be kept.
  QCoro::Task<bool> takeCreatedTags(Alive alive);
  void adopt(const TaskItem& task, std::vector<FocusTag> catalogue);

  std::vector<FocusTag> _catalogue;
  QStringList _selection;
  QStringList _base;
  std::optional<QString> _loadedOwner;
  bool _loading = false;
  bool _saving = false;
  bool _loaded = false;
  std::optional<QString> _error;
};

}  // namespace dravel
