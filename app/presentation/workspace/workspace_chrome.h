// The chrome laid over the workspace views: the glass top bar with the view
// links, sync indicator, search, refresh and account menu, the error strip
// below it, and on narrow windows the bottom pill navigation with its round
// search button. It holds no state beyond hover and press: the screen hands
// it what to show on every rebuild and gets every choice back as a call.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "app/state/controller/dravel_controller.h"

namespace dravel {

class ChromeAvatar;
class ChromeBrand;
class ChromeGlass;
class ChromeHScroll;
class ChromeNavIndicator;
class ChromeNavSlot;
class ChromeRoundSearch;
class ChromeScrim;
class ChromeSyncIndicator;
class ChromeTopLink;
class DvButton;
class DvIconButton;
class DvLabel;
class DvMenuButton;

// Views: 0 canvas, 1 workflow, 2 focus board, 3 calendar, 4 blockers,
// 5 documents, 6 flashcards.
struct WorkspaceChromeState {
  int view = 0;
  // Logical window width.
  double width = 1280;
  bool demo = false;
  bool signedIn = false;
  // The signed-in user's name; its first character fills the avatar.
  QString userName;
  SyncState syncState = SyncState::saved;
  QString syncLabel;
  // The controller's error text; empty hides the strip.
  QString error;
  bool refreshing = false;
  // An inline form holds unsaved input: the bar and the navigation take no taps.
  bool inlineFormDirty = false;
  // The tab strip above takes the top safe-area inset.
  bool tabStripShown = false;
  friend bool operator==(const WorkspaceChromeState&, const WorkspaceChromeState&) = default;
};

struct WorkspaceChromeActions {
  // A top link: the view changes, filters stay.
  std::function<void(int view)> onTopLink;
  // The bottom navigation: the view changes and the focus search is cleared.
  std::function<void(int view)> onNavigate;
  // Quick open; none leaves the search controls disabled.
  std::function<void()> onSearch;
  std::function<void()> onRefresh;
  // None leaves "Configuración" disabled.
  std::function<void()> onSettings;
  std::function<void()> onLogout;
};

// The top bar's height for a window `width` wide.
[[nodiscard]] int workspaceTopBarHeight(double width);

class WorkspaceTopOverlay final : public QWidget {
  Q_OBJECT

 public:
  explicit WorkspaceTopOverlay(WorkspaceChromeActions actions, QWidget* parent = nullptr);
  void sync(const WorkspaceChromeState& state);
  // A control shown first among the actions while it is visible (the
  // canvas's invitations on narrow windows); the bar takes it.
  void setLeadingAction(QWidget* action);
  // The height the overlay takes with its scrim; the views below get the
  // bar's height as their top inset, not this.
  [[nodiscard]] int overlayHeight() const;

  // What layouts and the zen frame ask: the overlay's height at a width.
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class SearchFace { none, icon, field };

  void syncLinks();
  void syncActions();
  void syncStrip();
  void setSearchFace(SearchFace face);
  void relayout();
  [[nodiscard]] int barHeight() const;
  [[nodiscard]] int scrimHeight() const;
  [[nodiscard]] int stripHeight(int width) const;
  // The sizes the frames asked for, which the bar's layout follows.
  [[nodiscard]] std::array<QSize, 4> frameHints() const;

  WorkspaceChromeActions _actions;
  WorkspaceChromeState _state;
  // Whether `_state` has been shown once: the same state on frames of the
  // same sizes changes nothing.
  bool _synced = false;
  std::array<QSize, 4> _laidHints{};
  QPointer<ChromeScrim> _scrim;
  QWidget* _bar;
  ChromeGlass* _brandFrame;
  ChromeBrand* _brand;
  ChromeGlass* _linksFrame;
  ChromeHScroll* _linksScroll;
  std::vector<ChromeTopLink*> _links;
  ChromeSyncIndicator* _sync;
  ChromeGlass* _actionsFrame;
  SearchFace _searchFace = SearchFace::none;
  QPointer<QWidget> _search;
  QPointer<QWidget> _leading;
  DvIconButton* _refresh;
  DvMenuButton* _account;
  ChromeAvatar* _avatar = nullptr;
  QWidget* _strip;
  DvLabel* _stripText;
  DvButton* _retry;
  int _shownView = -1;
  int _lastHeight = -1;
};

class WorkspaceBottomOverlay final : public QWidget {
  Q_OBJECT

 public:
  explicit WorkspaceBottomOverlay(WorkspaceChromeActions actions, QWidget* parent = nullptr);
  void sync(const WorkspaceChromeState& state);
  [[nodiscard]] int overlayHeight() const;

  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void openMore();
  void navigate(int view);
  void relayout();
  void placeIndicator();
  [[nodiscard]] double slotWidth() const;

  WorkspaceChromeActions _actions;
  WorkspaceChromeState _state;
  // Whether `_state` has been shown once: the same state again changes nothing.
  bool _synced = false;
  QPointer<ChromeScrim> _scrim;
  ChromeGlass* _pill;
  ChromeNavIndicator* _indicator;
  std::vector<ChromeNavSlot*> _slots;  // the four views, then the more slot
  ChromeRoundSearch* _search;
};

}  // namespace dravel
