// View 0 of the workspace screen: the user's groups as cards in numbered
// columns, side by side from 768 px with a slot for a new column, and as
// pages with dots below that; the centred create tile when there are no
// groups, and the error view when the columns did not load.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <map>
#include <optional>
#include <tuple>

#include "app/presentation/features/canvas/canvas_model.h"
#include "app/ui/foundation/dv_motion.h"

class QScrollArea;

namespace dravel {

class CanvasColumnGroups;
class CanvasColumnHeader;
class CanvasHost;
class CanvasInvitationsButton;
class CanvasSharedColumn;
class CanvasNewColumnSlot;
class DvReorderScope;
class ErrorView;

// The page dots of the narrow canvas with its two arrows.
class CanvasDots final : public QWidget {
  Q_OBJECT

 public:
  explicit CanvasDots(std::function<void(int)> go, QWidget* parent = nullptr);
  void set(int pages, int current);
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<void(int)> _go;
  int _pages = 0;
  int _current = 0;
};

class CanvasView final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kColumnWidth = 320;
  static constexpr int kColumnGap = 20;
  static constexpr int kEdge = 24;
  static constexpr int kWideTopGap = 28;
  static constexpr int kWideBottom = 32;
  static constexpr int kNarrowTopGap = 24;
  static constexpr int kNarrowBottom = 96;
  static constexpr int kNarrowMargin = 16;
  static constexpr int kDotsLift = 12;
  static constexpr int kPageMs = 250;
  static constexpr int kInvitationsTop = 12;
  static constexpr int kInvitationsRight = 20;

  explicit CanvasView(CanvasHost& host, QWidget* parent = nullptr);
  ~CanvasView() override;

  // Reads the controller and the screen state and lays the canvas out.
  void sync();
  // The next sync builds only the cards that can be in view; the others
  // follow a few at a time once a frame has been painted (the start of the
  // application, which would otherwise wait on thousands of widgets). On a
  // canvas not resized yet (never shown), that sync waits for its resize.
  void buildInViewFirst() { _inViewFirst = true; }
  // Whether cards wait to be built.
  [[nodiscard]] bool cardsWaiting() const { return _cardsWaiting; }

  [[nodiscard]] bool wide() const;
  [[nodiscard]] int pageCount() const { return _pageCount; }
  [[nodiscard]] CanvasColumnGroups* column(int index) const;
  [[nodiscard]] QScrollArea* strip() const { return _strip; }
  // The column of the groups shared with the user; hidden while there are none.
  [[nodiscard]] CanvasSharedColumn* sharedColumn() const { return _shared; }
  [[nodiscard]] CanvasInvitationsButton* invitations() const { return _invitations; }
  [[nodiscard]] DvReorderScope* reorderScope() const { return _scope; }
  // Animates the paged view to `page`.
  void goToPage(int page);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The room the first cards of the column at `position` fill: empty for a column out of view.
  [[nodiscard]] QSize fillOf(std::size_t position, bool wideLayout, const CanvasColumnGroups& list) const;
  void buildWaitingCards();
  // Starts building the waiting cards once the window has painted its next frame.
  void awaitFrame();
  void syncColumns(const std::vector<int>& indices, bool wideLayout);
  void placeWide();
  void placePages();
  void settlePage();
  void placeInvitations();
  [[nodiscard]] QWidget* trailingFor(int column, int position);
  [[nodiscard]] CanvasColumnHeader* headerFor(int column);

  // The lists the reorder keys were made from.
  struct ReorderKeysFrom {
    RowList<TaskItem> tasks;
    RowList<TaskGroup> groups;
    RowList<CanvasColumn> columns;
    [[nodiscard]] bool sameAs(const ReorderKeysFrom& other) const {
      return tasks.sameAs(other.tasks) && groups.sameAs(other.groups) && columns.sameAs(other.columns);
    }
  };

  CanvasHost& _host;
  CanvasMapsCache _mapsCache;
  std::optional<ReorderKeysFrom> _keysFrom;
  // Holds the columns: cards and rows that change place between two syncs glide.
  DvReorderScope* _scope;
  QPointer<ErrorView> _error;
  QPointer<QWidget> _emptyTile;
  QScrollArea* _strip;
  QWidget* _stripContent;
  QWidget* _pager;
  CanvasDots* _dots;
  CanvasNewColumnSlot* _newColumn;
  CanvasSharedColumn* _shared = nullptr;
  CanvasInvitationsButton* _invitations = nullptr;
  bool _hasShared = false;
  std::map<int, QPointer<CanvasColumnGroups>> _columns;
  std::map<int, QPointer<CanvasColumnHeader>> _headers;
  std::vector<int> _indices;
  QPointer<QWidget> _trailing;
  std::tuple<int, int, bool, bool> _trailingKey{-1, -1, false, false};
  int _pageCount = 0;
  // The paged view's position in pages (fractional while it moves).
  DvAnimation _pagePosition{0};
  bool _panning = false;
  bool _syncing = false;
  bool _inViewFirst = false;
  // Whether the canvas has had its first resize event.
  bool _sized = false;
  bool _cardsWaiting = false;
  // Builds the waiting cards step by step, a turn of the event loop apart.
  QTimer _waitingStep;
  QPointer<QWidget> _frameWatched;
};

}  // namespace dravel
