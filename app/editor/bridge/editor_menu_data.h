// An open slash or mention menu of the editor page, as the native chrome
// shows it, read from a "menu" message of the page.
#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/models/json/json.h"

namespace dravel {

struct EditorMenuItem {
  QString key;
  QString icon;
  QString title;
  QString meta;
  QString statusIcon;  // "" when the page sent none
  bool operator==(const EditorMenuItem&) const = default;
};

struct EditorMenuTab {
  QString icon;  // "" when the page sent none
  QString label;
  QString value;
  bool operator==(const EditorMenuTab&) const = default;
};

struct EditorMenuData {
  std::vector<EditorMenuItem> items;  // at most 50, in the page's order
  std::int64_t selected = 0;          // not compared with the number of rows
  QRectF caret;                       // page coordinates; right equals left
  QSizeF viewport;                    // both sides greater than 0
  QString emptyText;
  QString activeTab;
  std::vector<EditorMenuTab> tabs;  // at most 4
  bool operator==(const EditorMenuData&) const = default;
};

// The menu fields of a "menu" message whose `open` is true (top-level
// fields of `message`); none when any field, row or tab breaks its rule.
[[nodiscard]] std::optional<EditorMenuData> parseEditorMenu(const Json& message);

namespace editor_fields {

// A string of at most `maxUnits` UTF-16 units under `key`.
[[nodiscard]] std::optional<QString> boundedString(const Json& object, std::string_view key,
                                                   qsizetype maxUnits);
// A list of at most `maxItems` such strings under `key`.
[[nodiscard]] std::optional<QStringList> boundedStrings(const Json& object, std::string_view key,
                                                        std::size_t maxItems, qsizetype maxUnits);

}  // namespace editor_fields
}  // namespace dravel
