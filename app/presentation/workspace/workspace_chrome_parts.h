// The pieces the workspace chrome is made of: the see-through scrim beside
// an overlay, the glass frame, the view links of the top bar, the sync
// indicator, the scaled brand mark, the sideways scroller of the links, and
// the slots and sliding indicator of the bottom navigation.
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QRegion>
#include <QString>
#include <QWidget>
#include <vector>

#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_motion.h"
#include "app/ui/foundation/dv_paint.h"

class QGraphicsOpacityEffect;

namespace dravel {

class BrandMark;

// One view of the chrome's navigation: its label, its view number and its icon.
struct ChromeViewEntry {
  QString label;
  int view = 0;
  DvIconRef icon;
};

// The six views in the top bar's order; the first four are also the slots of
// the bottom navigation and the last two the entries of its more slot.
[[nodiscard]] const std::vector<ChromeViewEntry>& chromeViewEntries();
inline constexpr int kChromeNavSlots = 4;

// The wash of the page colour behind an overlay, with the shadows of its glass
// frames, painted beside the overlay so that the pointer goes through it to
// the views: it lives in the overlay's parent (beside the zen frame carrying
// the overlay, if any), right under it, over a band of the overlay's box,
// follows its moves, visibility and zen fade, and takes no pointer input. It
// also keeps the overlay, and the zen frame, taking the pointer only over the
// overlay's controls.
class ChromeScrim final : public QWidget {
  Q_OBJECT

 public:
  // The page colour's opacity at a fraction of the band's height (0 top, 1 bottom).
  struct Stop {
    double at;
    double alpha;
  };
  // A glass frame's box in the owner's coordinates, with its corner radius.
  struct Shadow {
    QRect box;
    double radius;
    bool operator==(const Shadow&) const = default;
  };

  ChromeScrim(QWidget* owner, std::vector<Stop> stops);
  ~ChromeScrim() override;

  // The band of the owner's box the scrim covers, from its top.
  void setBandHeight(int height);
  // The frames whose shadows it paints.
  void setShadows(std::vector<Shadow> shadows);
  // The part of the owner's box that takes the pointer (the owner's controls).
  void setInputRegion(const QRegion& region);
  [[nodiscard]] QWidget* owner() const { return _owner; }
  // The opacity it is drawn with: the owner's fade while zen takes it away.
  [[nodiscard]] double drawnOpacity() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void follow();
  void followFade();
  void applyInput();
  [[nodiscard]] QPixmap wash() const;

  QPointer<QWidget> _owner;
  // The frames between the owner and the scrim's parent.
  std::vector<QPointer<QWidget>> _frames;
  QRegion _input;
  std::vector<Stop> _stops;
  std::vector<Shadow> _shadows;
  int _band = 0;
  QPointer<QGraphicsOpacityEffect> _fade;
  mutable QPixmap _cache;
  mutable QString _cacheKey;
};

// The translucent frame every group of the chrome sits in: the surface at 88 %,
// the border at 80 %, rounded corners. Its shadow is the scrim's to paint.
class ChromeGlass final : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kRadius = 12;

  // Inner spacing in logical pixels; children go into its row layout.
  ChromeGlass(double padX, double padY, double radius = kRadius, QWidget* parent = nullptr);
  void setPadding(double padX, double padY);
  [[nodiscard]] double radius() const { return _radius; }
  // The radius in device-independent pixels.
  [[nodiscard]] double radiusPx() const;
  void addWidget(QWidget* child);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void applyPadding();
  double _padX, _padY, _radius;
};

// What a link or a slot is drawn with now.
struct ChromeLook {
  QColor fill;     // invalid for none
  QColor content;  // icon and label
};

// The inverted pill of the current view against the muted face of the others,
// easing between the two over the hover duration.
class ChromeCurrentFace {
 public:
  explicit ChromeCurrentFace(DvPressable* owner);
  // Eases to the new state; the first state is taken at once.
  void setCurrent(bool current);
  [[nodiscard]] bool current() const { return _current; }
  // 0 other, 1 current, eased.
  [[nodiscard]] double amount() const { return _amount.value(); }
  // `drawsPill`: the face itself is the inverted pill when current (a top
  // link); else something behind it is, and it only hovers when not current.
  [[nodiscard]] ChromeLook look(bool drawsPill) const;

 private:
  DvPressable* _owner;
  DvAnimation _amount;
  bool _current = false;
  bool _set = false;
};

// A view link of the top bar: icon, and the label when shown; without the
// label it carries the label as its tooltip.
class ChromeTopLink final : public DvPressable {
  Q_OBJECT

 public:
  explicit ChromeTopLink(ChromeViewEntry entry, QWidget* parent = nullptr);

  [[nodiscard]] const ChromeViewEntry& entry() const { return _entry; }
  void setCurrent(bool current);
  [[nodiscard]] bool current() const { return _face.current(); }
  void setLabelShown(bool shown);
  [[nodiscard]] bool labelShown() const { return _labelShown; }
  [[nodiscard]] ChromeLook look() const { return _face.look(true); }

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ChromeViewEntry _entry;
  ChromeCurrentFace _face;
  bool _labelShown = true;
};

// The 15 x 15 mark of the controller's sync state, with its label as tooltip;
// transparent while everything is saved.
class ChromeSyncIndicator final : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kSide = 15;

  struct Look {
    bool spinner = false;
    DvIconRef icon;  // null for none
    QColor color;
  };

  explicit ChromeSyncIndicator(QWidget* parent = nullptr);
  void setSync(SyncState state, const QString& label);
  [[nodiscard]] SyncState syncState() const { return _state; }
  [[nodiscard]] Look look() const;
  // The opacity drawn now (it eases between 0 and 1 over 120 ms).
  [[nodiscard]] double opacity() const { return _opacity.value(); }

  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void refreshTicker();
  SyncState _state = SyncState::saved;
  QString _label;
  DvAnimation _opacity;
  DvTicker _spin;
  bool _set = false;
};

// The brand mark drawn to the size of its box.
class ChromeBrand final : public QWidget {
  Q_OBJECT

 public:
  explicit ChromeBrand(QWidget* parent = nullptr);
  // The box in logical pixels.
  void setBox(double width, double height);
  [[nodiscard]] QSizeF box() const { return _box; }
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  BrandMark* _mark;
  QSizeF _box;
  QPixmap _cache;
  QString _cacheKey;
};

// A row wider than its room, moved sideways by the wheel; no scroll bar.
class ChromeHScroll final : public QWidget {
  Q_OBJECT

 public:
  explicit ChromeHScroll(QWidget* content, QWidget* parent = nullptr);
  [[nodiscard]] int offset() const { return _offset; }
  // Scrolls as little as needed to show `child` of the content whole.
  void ensureVisible(const QWidget* child);
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place();
  QWidget* _content;
  int _offset = 0;
};

// A view slot of the bottom navigation: icon over label, the current one
// drawn in the page colour on the indicator behind it.
class ChromeNavSlot final : public DvPressable {
  Q_OBJECT

 public:
  static constexpr double kHeight = 52;

  explicit ChromeNavSlot(ChromeViewEntry entry, QWidget* parent = nullptr);
  // The more slot shows the current one of its views, else its own face.
  void setEntry(ChromeViewEntry entry);
  [[nodiscard]] const ChromeViewEntry& entry() const { return _entry; }
  void setCurrent(bool current);
  [[nodiscard]] bool current() const { return _face.current(); }
  [[nodiscard]] ChromeLook look() const { return _face.look(false); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ChromeViewEntry _entry;
  ChromeCurrentFace _face;
};

// The pill behind the current slot: it slides between slots and fades out
// when no slot is current. Painted once into an image per size and colour.
class ChromeNavIndicator final : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kRadius = 25;

  explicit ChromeNavIndicator(QWidget* parent = nullptr);
  // A slot index, or -1 for none.
  void setIndex(int index);
  [[nodiscard]] int index() const { return _index; }
  // The slot position it stands at now (fractional while sliding).
  [[nodiscard]] double position() const { return _position.value(); }
  [[nodiscard]] double opacity() const { return _opacity.value(); }
  // Called with the position whenever it moves.
  void setOnMove(std::function<void()> onMove) { _onMove = std::move(onMove); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int _index = -1;
  bool _set = false;
  DvAnimation _position;
  DvAnimation _opacity;
  std::function<void()> _onMove;
  QPixmap _cache;
  QString _cacheKey;
};

// The account menu's face: the first letter of the user's name on a soft accent circle.
class ChromeAvatar final : public DvPressable {
  Q_OBJECT

 public:
  static constexpr double kSide = 28;

  explicit ChromeAvatar(QWidget* parent = nullptr);
  // "T" stands in for a missing or empty name.
  void setUserName(const QString& name);
  [[nodiscard]] QString letter() const { return _letter; }
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _letter;
};

// The wide search field of the top bar: icon, "Buscar" and the shortcut's key cap.
class ChromeSearchField final : public DvPressable {
  Q_OBJECT

 public:
  static constexpr double kWidth = 196;
  static constexpr double kHeight = 32;

  explicit ChromeSearchField(QWidget* parent = nullptr);
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The round search button beside the bottom navigation.
class ChromeRoundSearch final : public DvPressable {
  Q_OBJECT

 public:
  static constexpr double kSide = 62;

  explicit ChromeRoundSearch(QWidget* parent = nullptr);
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The shortcut hint of quick open: "⌘O" on macOS, "Ctrl O" elsewhere.
[[nodiscard]] QString chromeSearchShortcut();

}  // namespace dravel
