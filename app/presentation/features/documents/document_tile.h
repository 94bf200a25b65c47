// One document of the documents view, and the grid that lays tiles out in
// rows of a fixed column count, building tiles only for rows near the
// shown part of the scroll area.
#pragma once

#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "app/models/records/task_document.h"
#include "app/models/records/task_item.h"
#include "app/ui/controls/dv_pressable.h"

namespace dravel {

class DvIconButton;

// What a tile shows; a tile is rebuilt only when this changes.
struct DocumentTileFace {
  TaskDocument document;
  bool missingWorkflow = false;
  bool pending = false;
  bool canToggleFavorite = false;
  bool canToggleWorkflow = false;
  bool inWorkflow = false;
  QStringList groupTitles;
  std::vector<FocusTag> tags;
  friend bool operator==(const DocumentTileFace&, const DocumentTileFace&) = default;
};

class DocumentTile final : public DvPressable {
  Q_OBJECT

 public:
  static constexpr int kMinHeight = 72;

  explicit DocumentTile(DocumentTileFace face, QWidget* parent = nullptr);

  [[nodiscard]] const DocumentTileFace& face() const { return _face; }
  void setOnOpen(Action action) { setOnTap(std::move(action)); }
  void setOnToggleFavorite(Action action) { _onFavorite = std::move(action); }
  void setOnToggleWorkflow(Action action) { _onWorkflow = std::move(action); }
  void setOnNotes(std::function<void(QWidget* anchor)> action) { _onNotes = std::move(action); }
  // None opens the menu at the options button; a point opens it there.
  void setOnMenu(std::function<void(std::optional<QPoint>)> action) { _onMenu = std::move(action); }
  [[nodiscard]] QWidget* optionsButton() const;

  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;
  [[nodiscard]] QSize sizeHint() const override;

 private:
  DocumentTileFace _face;
  Action _onFavorite;
  Action _onWorkflow;
  std::function<void(QWidget*)> _onNotes;
  std::function<void(std::optional<QPoint>)> _onMenu;
  DvIconButton* _options = nullptr;
  mutable int _heightWidth = -1;
  mutable int _height = 0;
};

class DocumentTileGrid final : public QWidget {
  Q_OBJECT

 public:
  using TileAt = std::function<QWidget*(int index)>;
  // Rows this far beyond the shown part are built too.
  static constexpr int kOverscan = 600;
  static constexpr int kEstimatedRow = 140;

  DocumentTileGrid(int gap, TileAt tileAt, QWidget* parent = nullptr);
  void setViewport(QWidget* viewport) { _viewport = viewport; }
  void setModel(int count, int columns);
  void relayout() { _place(width(), true); }
  [[nodiscard]] int count() const { return _count; }
  [[nodiscard]] int columnCount() const { return _columns; }
  // The tiles placed by the last layout, in order.
  [[nodiscard]] std::vector<QWidget*> placedTiles() const;

  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override { return {0, 0}; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  int _place(int width, bool apply) const;
  int _gap;
  TileAt _tileAt;
  int _count = 0;
  int _columns = 1;
  QPointer<QWidget> _viewport;
  mutable std::vector<int> _rowHeights;
  mutable std::vector<QPointer<QWidget>> _placed;
};

}  // namespace dravel
