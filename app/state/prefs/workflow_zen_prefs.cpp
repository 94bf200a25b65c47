#include "app/state/prefs/workflow_zen_prefs.h"

#include <algorithm>
#include <limits>

namespace dravel {

namespace {

constexpr auto kLimitKey = "limit";
constexpr auto kShowTimerKey = "showTimer";
constexpr auto kShowSubtasksKey = "showSubtasks";
constexpr auto kListSubtasksKey = "listSubtasks";
constexpr auto kCardsSubtasksKey = "cardsSubtasks";

void readFlag(const Json& stored, const char* key, bool& flag) {
  const Json* value = json::find(stored, key);
  if (value != nullptr && value->is_boolean()) flag = value->get<bool>();
}

}  // namespace

WorkflowZenPrefs::WorkflowZenPrefs(StorageFolderProvider folder, QObject* parent)
    : QObject(parent),
      _file(std::make_unique<DevicePreferenceFile>(QString::fromLatin1(kWorkflowZenPrefsFileName),
                                                   std::move(folder))) {}

WorkflowZenPrefs& WorkflowZenPrefs::instance() {
  static WorkflowZenPrefs prefs;
  return prefs;
}

QCoro::Task<> WorkflowZenPrefs::load() {
  return _file->loadOnce([this](std::optional<Json> content) {
    if (content && content->is_object()) _apply(*content);
    if (_early != 0) _write();
  });
}

void WorkflowZenPrefs::_apply(const Json& stored) {
  const int limit = _limit;
  const bool showTimer = _showTimer, showSubtasks = _showSubtasks, listSubtasks = _listSubtasks,
             cardsSubtasks = _cardsSubtasks;
  if ((_early & kLimit) == 0) {
    const Json* value = json::find(stored, kLimitKey);
    if (const auto stored_limit = value != nullptr ? json::integerOnly(*value) : std::nullopt) {
      _limit = static_cast<int>(std::clamp<std::int64_t>(*stored_limit, 1, std::numeric_limits<int>::max()));
    }
  }
  if ((_early & kShowTimer) == 0) readFlag(stored, kShowTimerKey, _showTimer);
  if ((_early & kShowSubtasks) == 0) readFlag(stored, kShowSubtasksKey, _showSubtasks);
  if ((_early & kListSubtasks) == 0) readFlag(stored, kListSubtasksKey, _listSubtasks);
  if ((_early & kCardsSubtasks) == 0) readFlag(stored, kCardsSubtasksKey, _cardsSubtasks);
  if (limit != _limit || showTimer != _showTimer || showSubtasks != _showSubtasks ||
      listSubtasks != _listSubtasks || cardsSubtasks != _cardsSubtasks) {
    emit changed();
  }
}

void WorkflowZenPrefs::setLimit(int limit) {
  limit = std::max(limit, 1);
  if (limit == _limit) return;
  _limit = limit;
  _touched(kLimit);
}

void WorkflowZenPrefs::setShowTimer(bool show) { _setFlag(_showTimer, show, kShowTimer); }
void WorkflowZenPrefs::setShowSubtasks(bool show) { _setFlag(_showSubtasks, show, kShowSubtasks); }
void WorkflowZenPrefs::setListSubtasks(bool show) { _setFlag(_listSubtasks, show, kListSubtasks); }
void WorkflowZenPrefs::setCardsSubtasks(bool show) { _setFlag(_cardsSubtasks, show, kCardsSubtasks); }

void WorkflowZenPrefs::_setFlag(bool& flag, bool value, Field field) {
  if (flag == value) return;
  flag = value;
  _touched(field);
}

void WorkflowZenPrefs::_touched(Field field) {
  if (!_file->loaded()) _early |= field;
  emit changed();
  _write();
}

void WorkflowZenPrefs::_write() const {
  _file->write(Json{{kLimitKey, _limit},
                    {kShowTimerKey, _showTimer},
                    {kShowSubtasksKey, _showSubtasks},
                    {kListSubtasksKey, _listSubtasks},
                    {kCardsSubtasksKey, _cardsSubtasks}});
}

}  // namespace dravel
