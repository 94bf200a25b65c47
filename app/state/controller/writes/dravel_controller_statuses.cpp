// The user's custom statuses and the workspace's tag catalogue: direct writes
// to the server. Statuses change on screen at once and are taken back on a
// refusal; tags change only after the server accepted.
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <chrono>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/controller/dravel_controller_private.h"

namespace dravel {

using namespace controller_detail;

namespace {

const QString kStatusesPath = QStringLiteral("/api/custom-statuses");
const QString kTagsPath = QStringLiteral("/api/tags");
const QString kBadStatus = QStringLiteral("Revisa el nombre, el color y el icono del estado.");
const QString kBadStatusOrder = QStringLiteral("Orden de estados inválido.");
const QString kDefaultStatusKept = QStringLiteral("Los estados por defecto no se pueden borrar.");
const QString kCreateStatusFailed = QStringLiteral("No se pudo crear el estado.");
const QString kReorderStatusesFailed = QStringLiteral("No se pudo reordenar los estados.");
const QString kDeleteStatusFailed = QStringLiteral("No se pudo borrar el estado.");
const QString kSaveStatusFailed = QStringLiteral("No se pudo guardar el estado.");
const QString kSaveTagFailed = QStringLiteral("No se pudo guardar la etiqueta.");
constexpr qsizetype kMaxStatusText = 40;
const QStringList kStatusCategories = {"pending", "in_progress", "completed"};

bool isHexColor(const QString& color) {
  static const QRegularExpression pattern(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
  return pattern.match(color).hasMatch();
}

bool validStatusText(const QString& text) { return !text.isEmpty() && text.size() <= kMaxStatusText; }

// An id as exactly one path segment, or none when no segment can carry it:
// empty, or "." and ".." which the path would resolve away.
std::optional<QString> idSegment(const QString& id) {
  if (id.isEmpty() || id == u"." || id == u"..") return std::nullopt;
  return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// Microseconds since the epoch, for ids made on this device; unique among `taken`.
QString localId(const QString& prefix, const std::function<bool(const QString&)>& taken) {
  using namespace std::chrono;
  auto micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
  QString id = prefix + QString::number(micros);
  while (taken(id)) id = prefix + QString::number(++micros);
  return id;
}

// The list with `edit` done on copies of the rows `pick` chooses; other rows stay shared.
template <typename T>
RowList<T> withEdited(const RowList<T>& list, const std::function<bool(const T&)>& pick,
                      const std::function<void(T&)>& edit) {
  auto rows = list.rows();
  for (auto& row : rows) {
    if (!pick(*row)) continue;
    T changed = *row;
    edit(changed);
    row = std::make_shared<const T>(std::move(changed));
  }
  return RowList<T>(std::move(rows));
}

RowList<CustomStatus> replay(RowList<CustomStatus> list,
                             const std::vector<DravelController::StatusWrite>& writes) {
  for (const auto& write : writes) list = write.edit(list);
  return list;
}

}  // namespace

std::vector<CustomStatus> DravelController::ownStatuses() const {
  std::vector<CustomStatus> own;
  for (const auto& status : statuses)
    if (!user || status.userId.isEmpty() || status.userId == user->id) own.push_back(status);
  return own;
}

QCoro::Task<bool> DravelController::_mutateStatuses(
    StatusEdit edit, ApiSend send, QString failure,
    std::function<RowList<CustomStatus>(const Json&, const RowList<CustomStatus>&)> confirm) {
  const auto alive = aliveToken();
  const auto epoch_ = epoch;
  auto api = _sharedApiClient();
  if (!api) {
    statuses = edit(statuses);
    settingsError.reset();
    _notify();
    co_return true;
  }
  // A list replaced from elsewhere (a refresh) becomes the new ground under the running writes.
  const auto rebase = [this] {
    if (_statusWrites.empty() || !statuses.sameAs(_statusShown)) _statusBase = statuses;
  };
  rebase();
  const auto writeId = ++_statusWriteSeq;
  _statusWrites.push_back(StatusWrite{writeId, edit});
  const auto leave = [this, writeId] {
    std::erase_if(_statusWrites, [writeId](const StatusWrite& write) { return write.id == writeId; });
  };
  // Leaves the running writes; the result goes on the ground when the server took it.
  const auto settle = [this, &rebase,
                       &leave](const std::function<RowList<CustomStatus>(RowList<CustomStatus>)>& ground) {
    rebase();
    leave();
    if (ground) _statusBase = ground(_statusBase);
    statuses = replay(_statusBase, _statusWrites);
    _statusShown = statuses;
    if (_statusWrites.empty()) _statusBase = {};
  };
  statuses = edit(statuses);
  _statusShown = statuses;
  settingsError.reset();
  _notify();

  std::exception_ptr error;
  try {
    auto sending = send(*api);
    const Json answer = co_await std::move(sending);
    if (alive.expired()) co_return false;
    if (epoch != epoch_) {
      leave();
      co_return false;
    }
    const auto shownBefore = statuses.values();
    settle([&](RowList<CustomStatus> ground) {
      ground = edit(ground);
      return confirm ? confirm(answer, ground) : ground;
    });
    if (confirm || statuses.values() != shownBefore) _notify();
    co_return true;
  } catch (...) {
    error = std::current_exception();
  }
  if (alive.expired()) co_return false;
  if (epoch != epoch_) {
    leave();
    co_return false;
  }
  if (statusOf(error) == 401) {
    leave();
    co_await _writeFailure(error);
    co_return false;
  }
  const auto refusal = dravelError(error);
  settle({});
  settingsError = refusal ? refusal->message() : failure;
  _notify();
  co_return false;
}

QCoro::Task<bool> DravelController::createCustomStatus(QString name, QString category, QString color,
                                                       QString icon) {
  name = name.trimmed();
  if (!validStatusText(name) || !kStatusCategories.contains(category) || !isHexColor(color) ||
      !validStatusText(icon)) {
    settingsError = kBadStatus;
    _notify();
    co_return false;
  }
  std::int64_t order = 0;
  for (const auto& status : ownStatuses())
    if (status.category == category) order = std::max(order, status.order + 1);

  CustomStatus local;
  local.userId = user ? user->id : QString();
  local.name = name;
  local.category = category;
  local.isDefault = false;
  local.color = color;
  local.icon = icon;
  local.order = order;
  const auto withLocalId = [local](const RowList<CustomStatus>& list) {
    CustomStatus status = local;
    status.id = localId(QStringLiteral("status-"), [&](const QString& id) {
      return list.find([&](const CustomStatus& s) { return s.id == id; }) != nullptr;
    });
    return list.appended(std::move(status));
  };
  if (!_apiClient()) {
    auto mutating = _mutateStatuses(withLocalId, {});
    co_return co_await std::move(mutating);
  }
  Json body = Json::object();
  body["name"] = name.toStdString();
  body["category"] = category.toStdString();
  body["color"] = color.toStdString();
  body["icon"] = icon.toStdString();
  body["order"] = order;
  // Nothing is shown before the server's answer.
  auto mutating = _mutateStatuses(
      [](const RowList<CustomStatus>& list) { return list; },
      [body](DravelApiClient& api) { return api.request(QStringLiteral("POST"), kStatusesPath, body); },
      kCreateStatusFailed,
      [withLocalId](const Json& answer, const RowList<CustomStatus>& list) {
        return answer.is_object() ? list.appended(CustomStatus::fromJson(answer)) : withLocalId(list);
      });
  co_return co_await std::move(mutating);
}

QCoro::Task<bool> DravelController::reorderCustomStatuses(QString category, QStringList statusIds) {
  QSet<QString> ownIds;
  for (const auto& status : ownStatuses())
    if (status.category == category) ownIds.insert(status.id);
  const QSet<QString> listed(statusIds.begin(), statusIds.end());
  if (statusIds.size() != ownIds.size() || listed.size() != statusIds.size() || listed != ownIds) {
    settingsError = kBadStatusOrder;
    _notify();
    co_return false;
  }
  Json body = Json::object();
  body["ids"] = Json::array();
  for (const auto& id : statusIds) body["ids"].push_back(id.toStdString());
  auto mutating = _mutateStatuses(
      [statusIds](const RowList<CustomStatus>& list) {
        return withEdited<CustomStatus>(
            list, [&](const CustomStatus& status) { return statusIds.contains(status.id); },
            [&](CustomStatus& status) { status.order = statusIds.indexOf(status.id); });
      },
      [body](DravelApiClient& api) { return api.request(QStringLiteral("POST"), kStatusesPath, body); },
      kReorderStatusesFailed);
  co_return co_await std::move(mutating);
}

QCoro::Task<bool> DravelController::deleteCustomStatus(QString statusId) {
  const auto* removed = statuses.find([&](const CustomStatus& status) { return status.id == statusId; });
  if (!removed || removed->isDefault) {
    settingsError = kDefaultStatusKept;
    _notify();
    co_return false;
  }
  const auto segment = idSegment(statusId);
  if (!segment) {
    settingsError = kDeleteStatusFailed;
    _notify();
    co_return false;
  }
  const QString path = kStatusesPath + u'/' + *segment;
  auto mutating = _mutateStatuses(
      [statusId](const RowList<CustomStatus>& list) {
        return list.without([&](const CustomStatus& status) { return status.id == statusId; });
      },
      [path](DravelApiClient& api) { return api.request(QStringLiteral("DELETE"), path); },
      kDeleteStatusFailed);
  const bool deleted = co_await std::move(mutating);
  if (deleted && _apiClient() &&
      tasks.find([&](const TaskItem& task) { return task.customStatusId == statusId; }))
    _start(refresh(), "refresh after a status deletion");
  co_return deleted;
}

QCoro::Task<bool> DravelController::updateCustomStatus(QString statusId, std::optional<QString> name,
                                                       std::optional<QString> color,
                                                       std::optional<QString> icon) {
  if (name) name = name->trimmed();
  const auto* current = statuses.find([&](const CustomStatus& status) { return status.id == statusId; });
  const bool valid = current && (!name || (validStatusText(*name) && !current->isDefault)) &&
                     (!color || isHexColor(*color)) && (!icon || validStatusText(*icon));
  const auto segment = idSegment(statusId);
  if (!valid || !segment) {
    settingsError = kBadStatus;
    _notify();
    co_return false;
  }
  Json changes = Json::object();
  if (name && *name != current->name)
    changes["name"] = name->toStdString();
  else
    name.reset();
  if (color && color != current->color)
    changes["color"] = color->toStdString();
  else
    color.reset();
  if (icon && icon != current->icon)
    changes["icon"] = icon->toStdString();
  else
    icon.reset();
  if (changes.empty()) co_return true;

  const QString path = kStatusesPath + u'/' + *segment;
  auto mutating = _mutateStatuses(
      [statusId, name, color, icon](const RowList<CustomStatus>& list) {
        return withEdited<CustomStatus>(
            list, [&](const CustomStatus& status) { return status.id == statusId; },
            [&](CustomStatus& status) {
              if (name) status.name = *name;
              if (color) status.color = color;
              if (icon) status.icon = icon;
            });
      },
      [path, changes](DravelApiClient& api) { return api.request(QStringLiteral("PUT"), path, changes); },
      kSaveStatusFailed);
  co_return co_await std::move(mutating);
}

// ---- Workspace tags ----

bool DravelController::_ownTag(const FocusTag& tag) const {
  if (!tag.userId) return true;
  return user && *tag.userId == user->id;
}

QCoro::Task<bool> DravelController::_tagWrite(ApiSend send, std::function<void(const Json&)> apply) {
  if (!canManageTags()) co_return co_await _structureDenied();
  const auto alive = aliveToken();
  const auto epoch_ = epoch;
  auto api = _sharedApiClient();
  std::exception_ptr failure;
  try {
    Json answer;
    if (api) {
      auto sending = send(*api);
      answer = co_await std::move(sending);
    }
    if (alive.expired() || epoch != epoch_) co_return false;
    apply(answer);
    if (auto* demo = dynamic_cast<FixtureDravelRepository*>(repository.get()); demo && _demoMode())
      demo->replaceFixtureTags(tags.values());
    ++localRevision;
    _notify();
    co_return true;
  } catch (...) {
    failure = std::current_exception();
  }
  if (alive.expired() || epoch != epoch_) co_return false;
  const auto refusal = dravelError(failure);
  error = refusal ? refusal->message() : kSaveTagFailed;
  _notify();
  co_return false;
}

QCoro::Task<bool> DravelController::createWorkspaceTag(QString name, QString color) {
  name = name.trimmed();
  if (name.isEmpty() || color.isEmpty()) co_return false;
  Json body = Json::object();
  body["name"] = name.toStdString();
  body["color"] = color.toStdString();
  auto writing =
      _tagWrite([body](DravelApiClient& api) { return api.request(QStringLiteral("POST"), kTagsPath, body); },
                [this, name, color](const Json& answer) {
                  FocusTag tag;
                  if (_apiClient()) {
                    if (!answer.is_object()) throw FormatError("Etiqueta inválida");
                    tag = FocusTag::fromJson(answer);
                  } else {
                    tag.id = localId(QStringLiteral("tag-demo-"), [this](const QString& id) {
                      return tags.find([&](const FocusTag& t) { return t.id == id; }) != nullptr;
                    });
                    tag.name = name;
                    tag.color = color;
                    if (user) tag.userId = user->id;
                  }
                  if (!tags.find([&](const FocusTag& t) { return t.id == tag.id; }))
                    tags = tags.appended(tag);
                });
  co_return co_await std::move(writing);
}

QCoro::Task<bool> DravelController::updateWorkspaceTag(FocusTag tag, QString color, QString name) {
  name = name.trimmed();
  const auto segment = idSegment(tag.id);
  if (name.isEmpty() || color.isEmpty() || !_ownTag(tag) || !segment) co_return false;
  Json body = Json::object();
  body["name"] = name.toStdString();
  body["color"] = color.toStdString();
  const QString path = kTagsPath + u'/' + *segment;
  auto writing =
      _tagWrite([path, body](DravelApiClient& api) { return api.request(QStringLiteral("PUT"), path, body); },
                [this, id = tag.id, name, color](const Json&) {
                  tags = withEdited<FocusTag>(
                      tags, [&](const FocusTag& t) { return t.id == id; },
                      [&](FocusTag& t) {
                        t.name = name;
                        t.color = color;
                      });
                });
  co_return co_await std::move(writing);
}

QCoro::Task<bool> DravelController::deleteWorkspaceTag(FocusTag tag) {
  const auto segment = idSegment(tag.id);
  if (!_ownTag(tag) || !segment) co_return false;
  const QString path = kTagsPath + u'/' + *segment;
  auto writing = _tagWrite(
      [path](DravelApiClient& api) { return api.request(QStringLiteral("DELETE"), path); },
      [this, id = tag.id](const Json&) {
        tags = tags.without([&](const FocusTag& t) { return t.id == id; });
        const auto withoutTag = [&id](Json raw) {
          Json kept = Json::array();
          for (const auto& tagId : raw["tagIds"])
            if (!(tagId.is_string() && tagId.get<std::string>() == id.toStdString())) kept.push_back(tagId);
          raw["tagIds"] = kept;
          return raw;
        };
        auto taskRows = tasks.rows();
        std::vector<TaskItem> changedTasks;
        for (auto& row : taskRows) {
          if (!row->tagIds.contains(id)) continue;
          changedTasks.push_back(TaskItem::fromJson(withoutTag(_taskRaw(*row))));
          row = std::make_shared<const TaskItem>(changedTasks.back());
        }
        auto documentRows = documents.rows();
        bool documentsChanged = false;
        for (auto& row : documentRows) {
          if (!row->tagIds || !row->tagIds->contains(id)) continue;
          row = std::make_shared<const TaskDocument>(TaskDocument::fromJson(withoutTag(_documentRaw(*row))));
          documentsChanged = true;
        }
        if (!changedTasks.empty()) {
          tasks = RowList<TaskItem>(std::move(taskRows));
          for (const auto& task : changedTasks) _patchCalendarFromTask(task);
        }
        if (documentsChanged) documents = RowList<TaskDocument>(std::move(documentRows));
      });
  co_return co_await std::move(writing);
}

QCoro::Task<bool> DravelController::reorderWorkspaceTags(QStringList tagIds) {
  Json body = Json::object();
  body["tagIds"] = Json::array();
  for (const auto& id : tagIds) body["tagIds"].push_back(id.toStdString());
  auto writing = _tagWrite(
      [body](DravelApiClient& api) {
        return api.request(QStringLiteral("PUT"), kTagsPath + QStringLiteral("/reorder"), body);
      },
      [this, tagIds](const Json&) {
        // Unlisted tags keep their relative order after every listed one.
        const auto position = [&](const FocusTag& tag) {
          const auto index = tagIds.indexOf(tag.id);
          return index < 0 ? tagIds.size() : index;
        };
        auto rows = tags.rows();
        std::stable_sort(rows.begin(), rows.end(),
                         [&](const auto& a, const auto& b) { return position(*a) < position(*b); });
        tags = RowList<FocusTag>(std::move(rows));
      });
  co_return co_await std::move(writing);
}

void DravelController::confirmTaskTagCatalog(const TaskItem& task, const std::vector<FocusTag>& catalog) {
  if (refreshing || !canEditTaskTags(task)) return;
  tags = RowList<FocusTag>::of(catalog);
  tagsError.reset();
  _confirmedTagCatalogs.insert(task.id);
}

}  // namespace dravel
