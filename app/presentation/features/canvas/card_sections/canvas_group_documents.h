// A group card's documents panel: the documents linked to the group,
// searched by title, filtered by the group's document tags, as a list or a
// grid of cards, each tile opening its document.
#pragma once

#include <QPointer>
#include <QWidget>
#include <map>
#include <vector>

#include "app/models/records/task_document.h"
#include "app/models/records/task_group.h"

class QVBoxLayout;

namespace dravel {

class CanvasHost;
class DvButton;
class DvLabel;
class DvTextField;
class GroupDocumentTagsPicker;

// The cards view's columns and tile width for the width the panel's content has.
struct DocumentGrid {
  int columns = 1;
  double tileWidth = 0;
  friend bool operator==(const DocumentGrid&, const DocumentGrid&) = default;
};
[[nodiscard]] DocumentGrid documentGrid(double width);

// The documents whose title holds the trimmed, lower-cased query as one piece.
[[nodiscard]] std::vector<TaskDocument> documentsMatching(const std::vector<TaskDocument>& documents,
                                                          const QString& query);

// The tile's footer date: the local day of `updatedAt`, else of `createdAt`
// ("5 mar 2025"); none when the chosen text is absent or does not parse.
[[nodiscard]] std::optional<QString> documentTileDate(const TaskDocument& document);

class CanvasGroupDocuments final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kGap = 8;
  static constexpr int kLabelsMinWidth = 640;

  explicit CanvasGroupDocuments(CanvasHost& host, QWidget* parent = nullptr);
  void sync(const TaskGroup& group, const std::vector<TaskDocument>& documents);

  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;
  [[nodiscard]] QSize sizeHint() const override;

 private:
  class Tiles;
  class ViewOption;
  [[nodiscard]] QWidget* tile(const TaskDocument& document);

  CanvasHost& _host;
  TaskGroup _group;
  QVBoxLayout* _layout;
  QWidget* _errorRow;
  DvLabel* _errorText;
  DvTextField* _search;
  ViewOption* _listOption;
  ViewOption* _cardsOption;
  GroupDocumentTagsPicker* _picker;
  DvLabel* _viewName;
  DvLabel* _refreshing;
  DvLabel* _offline;
  QWidget* _tagErrorRow;
  DvLabel* _tagErrorText;
  DvButton* _clear;
  DvLabel* _count;
  DvLabel* _empty;
  Tiles* _tiles;
};

}  // namespace dravel
