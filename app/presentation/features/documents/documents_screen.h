// The workspace's documents view: every document as a tile in a grid or a
// column, searched and filtered by group, favourite, workflow and tags,
// with the create flow, the failed creates, the review of uncertain
// document actions and each document's actions. It keeps only its filters;
// everything shown is read from the controller at each update.
#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "app/models/records/task_document.h"
#include "app/platform/serial_chain.h"
#include "app/presentation/features/documents/documents_filter.h"
#include "app/ui/foundation/dv_icon.h"

class QScrollArea;
class QVBoxLayout;
class QHBoxLayout;

namespace dravel {

class DocumentTile;
class DocumentTileGrid;
class DravelController;
class DvButton;
class DvFlowLayout;
class DvLabel;
class DvSegmented;
class DvSelect;
class DvTextField;
class SyncScheduler;
struct DvMenuItem;

using DocumentHandler = std::function<void(const TaskDocument&)>;

// One entry of a document's actions.
struct DocumentAction {
  QString label;
  QString icon;
  std::function<void()> onSelected;
  QString shortcut;
  bool danger = false;
  bool dividerBefore = false;
};

// The menu entries of `actions`, each with its index as id; a divider before
// an entry that asks for one unless it comes first.
[[nodiscard]] std::vector<DvMenuItem> documentMenuItems(const std::vector<DocumentAction>& actions);

class DocumentsScreen final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 1150;
  static constexpr int kTileGap = 12;

  DocumentsScreen(DravelController& controller, DocumentHandler onOpen, DocumentHandler onOpenInTab = {},
                  QWidget* parent = nullptr);

  // The workspace gives this only while its window is at least 640 wide.
  void setOnOpenInTab(DocumentHandler onOpenInTab);

  void setQuery(const QString& query);
  void setGroupFilter(const std::optional<QString>& groupId);
  void setListLayout(bool list);
  void setFavoritesOnly(bool on);
  void setMissingWorkflowOnly(bool on);
  void toggleTag(const QString& tagId);
  void clearFilters();
  [[nodiscard]] const QSet<QString>& selectedTagIds() const { return _selectedTagIds; }
  [[nodiscard]] bool filtersActive() const;
  [[nodiscard]] bool creating() const { return _creating; }

  // Runs the update now instead of on the next turn of the event loop.
  void syncNow() { _sync(); }

  [[nodiscard]] const std::vector<TaskDocument>& visible() const { return _visible; }
  [[nodiscard]] int columns() const;
  [[nodiscard]] bool canCreate() const;
  [[nodiscard]] std::vector<DocumentAction> actions(const TaskDocument& document);

  // Rights, as each rebuild and each effect checks them.
  [[nodiscard]] bool hasRevision(const TaskDocument& document) const;
  [[nodiscard]] bool canEdit(const TaskDocument& document) const;
  [[nodiscard]] bool canDelete(const TaskDocument& document) const;
  [[nodiscard]] bool canToggleWorkflow(const TaskDocument& document) const;

  QCoro::Task<> createBlank();
  // The quick actions run one after another in the order pressed, each on the
  // document as it stands when its turn comes.
  QCoro::Task<> toggleFavorite(TaskDocument document);
  QCoro::Task<> toggleSkipWorkflow(TaskDocument document);
  QCoro::Task<> toggleWorkflow(TaskDocument document);
  QCoro::Task<> deleteDocument(TaskDocument document);
  QCoro::Task<> openTagFilter();
  QCoro::Task<> showActionsAt(TaskDocument document, std::optional<QPoint> globalPosition);

  // The share dialog, when the host has one; the metadata form (the view's own
  // unless replaced; none leaves "Editar metadatos" out).
  void setShowShare(std::function<void(QWidget*, const TaskDocument&)> show) { _showShare = std::move(show); }
  void setOpenForm(std::function<QCoro::Task<>(QWidget*, TaskDocument)> open) { _openFormFn = std::move(open); }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void _build();
  void _sync();
  void _syncHeader();
  void _syncReview();
  void _syncFilters();
  void _syncTagChips(const QString& shown);
  void _syncTiles();
  void _applyWidth();
  void _reindex();
  [[nodiscard]] DocumentFilters _filters() const;
  // The window's width in logical pixels: the breakpoints read it.
  [[nodiscard]] int _windowWidth() const;
  [[nodiscard]] DocumentTile* _tile(int index);
  void _open(const TaskDocument& document);
  QCoro::Task<> _openForm(TaskDocument document);
  [[nodiscard]] std::optional<TaskDocument> _live(const QString& id) const;
  // Runs `step` on the live document once every earlier quick action is done.
  QCoro::Task<> _inTurn(QString id, std::function<QCoro::Task<>(TaskDocument)> step);
  QCoro::Task<> _toggleWorkflowNow(TaskDocument document);

  DravelController& _controller;
  DocumentHandler _onOpen;
  DocumentHandler _onOpenInTab;
  std::function<void(QWidget*, const TaskDocument&)> _showShare;
  std::function<QCoro::Task<>(QWidget*, TaskDocument)> _openFormFn;

  QString _query;
  std::optional<QString> _groupFilter;
  bool _listLayout = false;
  bool _favoritesOnly = false;
  bool _missingWorkflowOnly = false;
  QSet<QString> _selectedTagIds;
  bool _creating = false;
  // A quick action pressed while another one is still in flight waits for it:
  // the controller refuses a workflow or metadata write during another write.
  SerialChain _quickActions;

  // Rebuilt on every change of the controller, not per keystroke.
  bool _indexStale = true;
  std::vector<TaskDocument> _documents;
  std::vector<DocumentSearchEntry> _entries;
  QSet<QString> _workflowTaskIds;
  std::vector<TaskDocument> _visible;
  std::vector<bool> _visibleMissing;

  SyncScheduler* _scheduler = nullptr;
  QPointer<QWidget> _insetSource;
  QScrollArea* _scroll = nullptr;
  QWidget* _content = nullptr;
  QVBoxLayout* _column = nullptr;
  DvLabel* _count = nullptr;
  QHBoxLayout* _headerRow = nullptr;
  DvButton* _createWide = nullptr;
  DvButton* _createNarrow = nullptr;
  QWidget* _review = nullptr;
  QVBoxLayout* _reviewRows = nullptr;
  DvButton* _reviewRefresh = nullptr;
  QString _reviewSignature;
  QVBoxLayout* _failedRows = nullptr;
  QString _failedSignature;
  DvLabel* _otherPending = nullptr;
  DvLabel* _error = nullptr;
  DvTextField* _search = nullptr;
  QWidget* _filterRow = nullptr;
  DvFlowLayout* _filterFlow = nullptr;
  DvSegmented* _layoutSwitch = nullptr;
  DvSelect* _groupSelect = nullptr;
  DvButton* _favorites = nullptr;
  DvButton* _noWorkflow = nullptr;
  DvButton* _tagFilter = nullptr;
  DvButton* _manageTags = nullptr;
  std::vector<QWidget*> _tagChips;
  // The selected tags' ids, names and colours the chips were made from.
  QString _tagChipsShown;
  DvButton* _clear = nullptr;
  DvLabel* _loadError = nullptr;
  QWidget* _empty = nullptr;
  DvLabel* _emptyTitle = nullptr;
  DvLabel* _emptyText = nullptr;
  DvButton* _emptyCreate = nullptr;
  DocumentTileGrid* _grid = nullptr;
  QHash<QString, QPointer<DocumentTile>> _tiles;
};

}  // namespace dravel
