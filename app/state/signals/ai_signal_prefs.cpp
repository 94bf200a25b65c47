#include "app/state/signals/ai_signal_prefs.h"

namespace dravel {

AiSignalPrefs::AiSignalPrefs(StorageFolderProvider folder, QObject* parent)
    : QObject(parent),
      _file(std::make_unique<DevicePreferenceFile>(QString::fromLatin1(kAiSignalPrefsFileName),
                                                   std::move(folder))) {}

AiSignalPrefs& AiSignalPrefs::instance() {
  static AiSignalPrefs prefs;
  return prefs;
}

QCoro::Task<> AiSignalPrefs::load() {
  return _file->loadOnce([this](std::optional<Json> content) {
    if (_changedBeforeLoad) {
      _write();
      return;
    }
    const Json* stored = content && content->is_object() ? json::find(*content, "notify") : nullptr;
    if (stored == nullptr || !stored->is_boolean() || stored->get<bool>() == _notify) return;
    _notify = stored->get<bool>();
    emit changed();
  });
}

void AiSignalPrefs::setNotify(bool notify) {
  if (notify == _notify) return;
  _notify = notify;
  if (!_file->loaded()) _changedBeforeLoad = true;
  emit changed();
  _write();
}

void AiSignalPrefs::_write() const { _file->write(Json{{"notify", _notify}}); }

}  // namespace dravel
