#include "app/presentation/group_select_items.h"

#include "app/state/controller/dravel_controller.h"

namespace dravel {

std::vector<DvMenuItem> groupSelectItems(const DravelController& controller) {
  std::vector<DvMenuItem> items;
  DvMenuItem all;
  all.label = QStringLiteral("Todos los grupos");
  items.push_back(std::move(all));
  for (const TaskGroup& group : controller.groups) {
    DvMenuItem item;
    item.id = group.id;
    item.label = group.title;
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace dravel
