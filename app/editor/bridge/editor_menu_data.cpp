#include "app/editor/bridge/editor_menu_data.h"

namespace dravel {

namespace editor_fields {

namespace {

std::optional<QString> boundedValue(const Json& value, qsizetype maxUnits) {
  if (!value.is_string()) return std::nullopt;
  QString text = json::toQString(value.get_ref<const std::string&>());
  if (text.size() > maxUnits) return std::nullopt;
  return text;
}

}  // namespace

std::optional<QString> boundedString(const Json& object, std::string_view key, qsizetype maxUnits) {
  const Json* value = json::find(object, key);
  return value ? boundedValue(*value, maxUnits) : std::nullopt;
}

std::optional<QStringList> boundedStrings(const Json& object, std::string_view key, std::size_t maxItems,
                                          qsizetype maxUnits) {
  const Json* list = json::find(object, key);
  if (!list || !list->is_array() || list->size() > maxItems) return std::nullopt;
  QStringList items;
  items.reserve(static_cast<qsizetype>(list->size()));
  for (const Json& item : *list) {
    std::optional<QString> text = boundedValue(item, maxUnits);
    if (!text) return std::nullopt;
    items << *text;
  }
  return items;
}

}  // namespace editor_fields

namespace {

using editor_fields::boundedString;

constexpr std::size_t kMaxItems = 50;
constexpr std::size_t kMaxTabs = 4;
constexpr qsizetype kMaxEmptyText = 80;
constexpr qsizetype kMaxTabValue = 16;
constexpr qsizetype kMaxTabLabel = 24;
constexpr qsizetype kMaxTabIcon = 16;
constexpr qsizetype kMaxItemKey = 140;
constexpr qsizetype kMaxItemIcon = 32;
constexpr qsizetype kMaxItemTitle = 200;
constexpr qsizetype kMaxItemDetail = 120;
constexpr qsizetype kMaxItemMeta = 60;
constexpr qsizetype kMaxStatusIcon = 32;

// An optional string: absent or null gives "".
std::optional<QString> optionalString(const Json& object, std::string_view key, qsizetype maxUnits) {
  const Json* value = json::find(object, key);
  if (!value || value->is_null()) return QString();
  return boundedString(object, key, maxUnits);
}

std::optional<EditorMenuItem> parseItem(const Json& row) {
  if (!row.is_object()) return std::nullopt;
  auto key = boundedString(row, "key", kMaxItemKey);
  auto icon = boundedString(row, "icon", kMaxItemIcon);
  auto title = boundedString(row, "title", kMaxItemTitle);
  auto detail = boundedString(row, "detail", kMaxItemDetail);  // checked, not kept
  auto meta = boundedString(row, "meta", kMaxItemMeta);
  auto statusIcon = optionalString(row, "statusIcon", kMaxStatusIcon);
  if (!key || !icon || !title || !detail || !meta || !statusIcon) return std::nullopt;
  return EditorMenuItem{*key, *icon, *title, *meta, *statusIcon};
}

std::optional<EditorMenuTab> parseTab(const Json& row) {
  if (!row.is_object()) return std::nullopt;
  auto value = boundedString(row, "value", kMaxTabValue);
  auto label = boundedString(row, "label", kMaxTabLabel);
  auto icon = optionalString(row, "icon", kMaxTabIcon);
  if (!value || !label || !icon) return std::nullopt;
  return EditorMenuTab{*icon, *label, *value};
}

}  // namespace

std::optional<EditorMenuData> parseEditorMenu(const Json& message) {
  const auto kind = json::stringIfString(message, "kind");
  if (kind != QStringLiteral("slash") && kind != QStringLiteral("mention")) return std::nullopt;
  const Json* selectedValue = json::find(message, "selected");
  const std::optional<std::int64_t> selected =
      selectedValue ? json::integerOnly(*selectedValue) : std::nullopt;
  if (!selected || *selected < 0) return std::nullopt;
  const Json* items = json::find(message, "items");
  const Json* tabs = json::find(message, "tabs");
  const Json* caret = json::find(message, "caret");
  const Json* viewport = json::find(message, "viewport");
  if (!items || !items->is_array() || items->size() > kMaxItems) return std::nullopt;
  if (!tabs || !tabs->is_array() || tabs->size() > kMaxTabs) return std::nullopt;
  if (!caret || !caret->is_object() || !viewport || !viewport->is_object()) return std::nullopt;
  const auto emptyText = boundedString(message, "empty", kMaxEmptyText);
  const auto activeTab = boundedString(message, "activeTab", kMaxTabValue);
  if (!emptyText || !activeTab) return std::nullopt;

  EditorMenuData menu;
  menu.selected = *selected;
  menu.emptyText = *emptyText;
  menu.activeTab = *activeTab;
  for (const Json& row : *items) {
    std::optional<EditorMenuItem> item = parseItem(row);
    if (!item) return std::nullopt;
    menu.items.push_back(std::move(*item));
  }
  for (const Json& row : *tabs) {
    std::optional<EditorMenuTab> tab = parseTab(row);
    if (!tab) return std::nullopt;
    menu.tabs.push_back(std::move(*tab));
  }
  const auto number = [](const Json& object, std::string_view key) -> std::optional<double> {
    const Json* value = json::find(object, key);
    return value ? json::finiteNumber(*value) : std::nullopt;
  };
  const auto left = number(*caret, "left");
  const auto top = number(*caret, "top");
  const auto bottom = number(*caret, "bottom");
  const auto width = number(*viewport, "width");
  const auto height = number(*viewport, "height");
  if (!left || !top || !bottom || !width || !height || *width <= 0 || *height <= 0) return std::nullopt;
  menu.caret = QRectF(QPointF(*left, *top), QPointF(*left, *bottom));
  menu.viewport = QSizeF(*width, *height);
  return menu;
}

}  // namespace dravel
