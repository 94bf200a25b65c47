// The tag filter of a group's documents panel: a field whose drop-down
// lists the tags with a search and a check box each; ticking tags filters
// the panel. It knows only the tags, a test and a toggle.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "app/models/records/task_item.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/overlays/dv_overlay.h"

class QScrollArea;
class QVBoxLayout;

namespace dravel {

class DvLabel;
class DvRoute;
class DvTextField;

struct DocumentTagsChoice {
  std::vector<FocusTag> tags;
  std::function<bool(const FocusTag&)> isSelected;
  std::function<void(const FocusTag&)> onToggle;
};

// The names of the selected tags in the order of the tags, joined by ", ".
[[nodiscard]] QString documentTagsLabel(const DocumentTagsChoice& choice);
// The tags whose lower-cased name holds the trimmed, lower-cased query.
[[nodiscard]] std::vector<FocusTag> visibleDocumentTags(const std::vector<FocusTag>& tags,
                                                        const QString& query);

// The menu's content: the search and the rows. Built anew at every opening.
class GroupDocumentTagsMenu final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 240;
  static constexpr int kListMaxHeight = 240;

  GroupDocumentTagsMenu(DocumentTagsChoice choice, int width, QWidget* parent = nullptr);
  [[nodiscard]] DvTextField* search() const { return _search; }
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void rebuild();
  void toggle(const FocusTag& tag);

  DocumentTagsChoice _choice;
  QString _query;
  DvTextField* _search;
  QScrollArea* _scroll;
  QWidget* _rows;
  QVBoxLayout* _rowsLayout;
};

class GroupDocumentTagsPicker final : public DvPressable {
  Q_OBJECT

 public:
  static constexpr int kMinHeight = 44;

  explicit GroupDocumentTagsPicker(QWidget* parent = nullptr);
  void setChoice(DocumentTagsChoice choice);
  // What the field shows now.
  [[nodiscard]] QString shownLabel() const;
  // Opens the menu when it is closed, closes it when it is open.
  void toggleMenu();
  [[nodiscard]] DvRoute* menuRoute() const { return _route; }

  [[nodiscard]] QSize sizeHint() const override;

 private:
  void syncLabel();

  DocumentTagsChoice _choice;
  DvLabel* _label;
  QPointer<DvRoute> _route;
};

}  // namespace dravel
