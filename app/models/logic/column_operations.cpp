#include "app/models/logic/column_operations.h"

#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <map>

#include "app/models/base/errors.h"
#include "app/models/base/saturating.h"

namespace dravel {

namespace {

constexpr char kReorderColumnsPath[] = "/api/groups/reorder-columns";
constexpr char kMethodDelete[] = "DELETE";
constexpr char kMoveToParameter[] = "moveTo";
constexpr char kPlaceholderColumnPrefix[] = "column-";

struct SplitPath {
  QString path;
  QString query;
};

SplitPath splitPath(const QString& text) {
  SplitPath split;
  const qsizetype fragment = text.indexOf(QLatin1Char('#'));
  const QString beforeFragment = fragment < 0 ? text : text.left(fragment);
  const qsizetype question = beforeFragment.indexOf(QLatin1Char('?'));
  split.path = question < 0 ? beforeFragment : beforeFragment.left(question);
  if (question >= 0) split.query = beforeFragment.mid(question + 1);
  return split;
}

QString decodeQueryPart(QString part) {
  part.replace(QLatin1Char('+'), QLatin1Char(' '));
  return QUrl::fromPercentEncoding(part.toUtf8());
}

std::optional<QString> queryParameter(const QString& query, const QString& name) {
  for (const QString& pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
    const qsizetype equals = pair.indexOf(QLatin1Char('='));
    const QString key = decodeQueryPart(equals < 0 ? pair : pair.left(equals));
    if (key == name) return decodeQueryPart(equals < 0 ? QString() : pair.mid(equals + 1));
  }
  return std::nullopt;
}

std::optional<std::int64_t> integerText(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+\\z"));
  if (!pattern.match(text).hasMatch()) return std::nullopt;
  bool ok = false;
  const qlonglong value = text.toLongLong(&ok);
  if (!ok) return std::nullopt;
  return value;
}

QString requiredText(const Json& value, const char* what) {
  if (!value.is_string()) throw FormatError(std::string(what) + ": text");
  return json::toQString(value.get_ref<const std::string&>());
}

const Json& requiredList(const Json& body, const char* key) {
  const Json* value = json::find(body, key);
  if (value == nullptr || !value->is_array()) throw FormatError(std::string(key) + ": list");
  return *value;
}

std::int64_t requiredNumber(const Json& entry, const char* key) {
  const Json* value = json::find(entry, key);
  const auto number = value == nullptr ? std::nullopt : json::truncatedInteger(*value);
  if (!number) throw FormatError(std::string(key) + ": number");
  return *number;
}

// A text, or none for absent or null; another type throws.
std::optional<QString> optionalText(const Json& body, const char* key) {
  const Json* value = json::find(body, key);
  if (value == nullptr || value->is_null()) return std::nullopt;
  return requiredText(*value, key);
}

struct Placement {
  std::int64_t columnIndex;
  std::int64_t positionInColumn;
};

ColumnState placeCards(const ColumnState& state, const Json& patch) {
  std::map<QString, Placement> placements;
  for (const Json& entry : requiredList(patch, "groups")) {
    if (!entry.is_object()) continue;
    const Json* id = json::find(entry, "id");
    const QString groupId = requiredText(id == nullptr ? Json() : *id, "id");
    placements[groupId] = {requiredNumber(entry, "columnIndex"), requiredNumber(entry, "positionInColumn")};
  }
  ColumnState next = state;
  for (TaskGroup& group : next.groups) {
    const auto found = placements.find(group.id);
    if (found == placements.end()) continue;
    group = group.copyWith(found->second.columnIndex, found->second.positionInColumn);
  }
  return next;
}

ColumnState reorderGroupTasks(const ColumnState& state, const QString& groupId, const Json& patch) {
  QStringList taskIds;
  for (const Json& id : requiredList(patch, "taskIds")) taskIds.append(requiredText(id, "taskIds"));
  ColumnState next = state;
  for (TaskGroup& group : next.groups) {
    if (group.id == groupId) group = group.copyWith(std::nullopt, std::nullopt, taskIds);
  }
  return next;
}

ColumnState deleteColumn(const ColumnState& state, std::int64_t n, const QString& query,
                         const QString& userId) {
  ColumnState next;
  for (const CanvasColumn& column : state.columns) {
    if (column.index != n) next.columns.push_back(column);
  }
  next.groups = state.groups;
  const auto param = queryParameter(query, QString::fromLatin1(kMoveToParameter));
  const auto moveTo = param ? integerText(*param) : std::nullopt;
  if (!moveTo) return next;

  std::vector<std::size_t> moving;
  std::int64_t top = -1;
  for (std::size_t i = 0; i < state.groups.size(); ++i) {
    const TaskGroup& group = state.groups[i];
    const std::int64_t column = group.columnIndex.value_or(0);
    if (column == n && group.userId == userId) moving.push_back(i);
    if (column == *moveTo) top = std::max(top, group.positionInColumn.value_or(0));
  }
  std::stable_sort(moving.begin(), moving.end(), [&](std::size_t a, std::size_t b) {
    return state.groups[a].positionInColumn.value_or(0) < state.groups[b].positionInColumn.value_or(0);
  });
  std::int64_t position = top;
  for (std::size_t i : moving) {
    position = saturatingAdd(position, 1);
    next.groups[i] = state.groups[i].copyWith(*moveTo, position);
  }
  return next;
}

ColumnState saveColumn(const ColumnState& state, std::int64_t n, const Json& patch,
                       const std::optional<Json>& result) {
  const auto existing = std::find_if(state.columns.begin(), state.columns.end(),
                                     [n](const CanvasColumn& column) { return column.index == n; });
  const bool exists = existing != state.columns.end();

  CanvasColumn column;
  column.index = n;
  if (json::has(patch, "description")) {
    const auto text = optionalText(patch, "description");
    if (text && !text->isEmpty()) column.description = text;
  } else if (exists) {
    column.description = existing->description;
  }
  const auto resultId = result ? json::stringIfString(*result, "id") : std::nullopt;
  if (resultId) {
    column.id = *resultId;
  } else if (exists) {
    column.id = existing->id;
  } else {
    column.id = QString::fromLatin1(kPlaceholderColumnPrefix) + QString::number(n);
  }
  if (const auto title = optionalText(patch, "title")) {
    column.title = *title;
  } else if (exists) {
    column.title = existing->title;
  }

  ColumnState next;
  next.groups = state.groups;
  for (const CanvasColumn& other : state.columns) {
    if (other.index != n) next.columns.push_back(other);
  }
  next.columns.push_back(column);
  std::stable_sort(next.columns.begin(), next.columns.end(),
                   [](const CanvasColumn& a, const CanvasColumn& b) { return a.index < b.index; });
  return next;
}

}  // namespace

std::optional<ColumnState> applyColumnOperation(const ColumnState& state, ColumnAction action,
                                                const QString& userId, const std::optional<Json>& result) {
  // Anchored with \z: a `$` would also match before a final line feed.
  static const QRegularExpression reorderPattern(
      QStringLiteral(R"(^/api/groups/([A-Za-z0-9_-]+)/reorder\z)"));
  static const QRegularExpression columnPattern(QStringLiteral(R"(^/api/columns/([0-9]+)\z)"));

  const Json* pathValue = json::find(action.base, "path");
  const SplitPath target = splitPath(requiredText(pathValue == nullptr ? Json() : *pathValue, "path"));

  if (target.path == QLatin1String(kReorderColumnsPath)) return placeCards(state, action.patch);
  if (const auto reorder = reorderPattern.match(target.path); reorder.hasMatch()) {
    return reorderGroupTasks(state, reorder.captured(1), action.patch);
  }
  const auto columnMatch = columnPattern.match(target.path);
  if (!columnMatch.hasMatch()) return std::nullopt;
  bool ok = false;
  const std::int64_t n = columnMatch.captured(1).toLongLong(&ok);
  // A column number beyond 64 bits names no column the canvas can hold.
  if (!ok) return std::nullopt;

  const Json* method = json::find(action.base, "method");
  const bool isDelete =
      method != nullptr && method->is_string() && method->get_ref<const std::string&>() == kMethodDelete;
  if (isDelete) return deleteColumn(state, n, target.query, userId);
  return saveColumn(state, n, action.patch, result);
}

}  // namespace dravel
