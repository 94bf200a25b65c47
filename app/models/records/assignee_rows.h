// The readers of a row's assignees, for any row a reader looks keys up in
// (task_item.h declares them): the task and calendar readers call them with
// their own one-walk views of the row.
#pragma once

#include <algorithm>

#include "app/models/json/json_value.h"
#include "app/models/json/record_keys.h"
#include "app/models/records/task_item.h"

namespace dravel {

template <json::JsonRow V>
QStringList readAssigneeUserIds(const V& row) {
  const auto ids = row.find(json::key<keys::assigneeUserIds>);
  if (ids && ids->isArray()) return json::stringItems(*ids);
  if (auto single = json::stringIfString(row, json::key<keys::assigneeUserId>)) return QStringList{*single};
  return {};
}

template <json::JsonRow Row>
std::vector<FocusAssignee> readAssignees(const Row& row) {
  using V = json::RowValue<Row>;
  std::vector<FocusAssignee> assignees;
  auto take = [&](const V& candidate) {
    const auto id = candidate.find(json::key<keys::id>);
    if (!id || !id->isString()) return;
    FocusAssignee assignee = FocusAssignee::read(candidate);
    auto same = std::find_if(assignees.begin(), assignees.end(),
                             [&](const FocusAssignee& stored) { return stored.id == assignee.id; });
    if (same != assignees.end()) {
      *same = std::move(assignee);
    } else {
      assignees.push_back(std::move(assignee));
    }
  };
  if (const auto list = row.find(json::key<keys::assignees>); list && list->isArray()) {
    assignees.reserve(list->size());
    for (const V candidate : list->elements()) {
      if (candidate.isObject()) take(candidate);
    }
  }
  if (const auto single = row.find(json::key<keys::assignee>); single && single->isObject()) take(*single);

  const auto ids = row.find(json::key<keys::assigneeUserIds>);
  if (ids && ids->isArray()) {
    auto listed = [&](const FocusAssignee& assignee) {
      const std::string id = json::toStd(assignee.id);
      for (const V element : ids->elements()) {
        if (element.isString() && element.string() == id) return true;
      }
      return false;
    };
    std::erase_if(assignees, [&](const FocusAssignee& assignee) { return !listed(assignee); });
  }
  return assignees;
}

}  // namespace dravel
