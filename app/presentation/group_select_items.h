// The entries of a view's group select: "Todos los grupos" first (empty
// id), then every group of the controller by its title.
#pragma once

#include <vector>

#include "app/ui/overlays/dv_menu_item.h"

namespace dravel {

class DravelController;

[[nodiscard]] std::vector<DvMenuItem> groupSelectItems(const DravelController& controller);

}  // namespace dravel
