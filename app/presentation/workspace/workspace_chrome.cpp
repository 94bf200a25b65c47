#include "app/presentation/workspace/workspace_chrome.h"

#include <QHBoxLayout>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/presentation/workspace/workspace_chrome_parts.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_menu.h"
#include "app/ui/overlays/dv_overlay.h"

namespace dravel {

namespace {

constexpr int kWideWidth = 1024;
constexpr int kDesktopWidth = 640;
constexpr int kLabelsWidth = 860;
constexpr int kFieldWidth = 1100;

constexpr int kBarWide = 68;
constexpr int kBar = 60;
constexpr double kBarPadWide = 20;
constexpr double kBarPad = 12;
constexpr double kFrameHeight = 44;
constexpr double kBrandPadX = 10;
constexpr double kLinksPad = 4;
constexpr double kLinksMargin = 12;
constexpr double kActionsPadWide = 4;
constexpr double kActionsPad = 2;
constexpr double kSyncGap = 8;
constexpr double kRefreshIcon = 16;
constexpr double kSearchIcon = 17;
// The top safe-area inset: desktop windows have none.
constexpr double kTopSafeInset = 0;
constexpr double kTopScrimExtra = 12;

constexpr double kStripPad = 10;
constexpr double kStripTint = 0.10;

constexpr double kBottomScrim = 120;
// The bottom safe-area inset: desktop windows have none.
constexpr double kBottomSafeInset = 0;
constexpr double kRowSide = 16;
constexpr double kRowBottom = 12;
constexpr double kPillHeight = 62;
constexpr double kPillPad = 4;
constexpr double kPillRadius = 31;
constexpr double kRowGap = 10;
constexpr int kSlotCount = kChromeNavSlots + 1;

// The brand mark's box: wide windows, then the rest.
constexpr QSizeF kBrandWide(112, 26);
constexpr QSizeF kBrand(88, 22);

const QString kSettingsId = QStringLiteral("settings");
const QString kLogoutId = QStringLiteral("logout");
const QString kMoreLabel = QStringLiteral("Más");
constexpr char32_t kMoreGlyph = 0xE0B6;  // ellipsis

int px(const QWidget* w, double logical) { return DvTokens::ipx(w, logical); }

bool showsLinks(const WorkspaceChromeState& s) { return s.width >= kDesktopWidth; }

// The entry of `view`, or none.
const ChromeViewEntry* entryOf(int view) {
  for (const auto& e : chromeViewEntries()) {
    if (e.view == view) return &e;
  }
  return nullptr;
}

// The views the more slot holds: those after the four slots.
bool inMoreSlot(int view) {
  const auto& entries = chromeViewEntries();
  return std::any_of(entries.begin() + kChromeNavSlots, entries.end(),
                     [view](const ChromeViewEntry& e) { return e.view == view; });
}

// The slot of `view`: its place among the four, the more slot for its views,
// none (-1) otherwise (the focus board).
int slotOf(int view) {
  const auto& entries = chromeViewEntries();
  for (int i = 0; i < kChromeNavSlots; ++i) {
    if (entries[static_cast<size_t>(i)].view == view) return i;
  }
  return inMoreSlot(view) ? kChromeNavSlots : -1;
}

template <typename F, typename... Args>
void call(const std::function<F>& fn, Args... args) {
  // The action may rebuild or destroy the chrome: call a copy.
  if (!fn) return;
  std::function<F> copy = fn;
  copy(args...);
}

// Gives `control` the tap `action` while `enabled`, else none; touches it only
// when that changes, so a rebuild repaints nothing that stays as it was.
void enableTap(DvPressable* control, bool enabled, const DvPressable::Action& action) {
  if (control && control->hasTapAction() != enabled) control->setOnTap(enabled ? action : nullptr);
}

// The error strip's fill: the danger red over the page colour.
class ErrorStrip final : public QWidget {
 public:
  ErrorStrip() { dvFollowEnvironment(this); }

 protected:
  void paintEvent(QPaintEvent*) override {
    const auto& p = DravelPalette::of(this);
    QPainter painter(this);
    painter.fillRect(rect(), dvBlend(dvToneColor(DvTone::danger), kStripTint, p.bg));
  }
};

QRect boxIn(const QWidget* w, const QWidget* in) { return QRect(w->mapTo(in, QPoint(0, 0)), w->size()); }

ChromeScrim::Shadow shadowOf(const ChromeGlass* frame, const QWidget* in) {
  return {boxIn(frame, in), frame->radiusPx()};
}

}  // namespace

int workspaceTopBarHeight(double width) { return width >= kWideWidth ? kBarWide : kBar; }

// ---- WorkspaceTopOverlay

WorkspaceTopOverlay::WorkspaceTopOverlay(WorkspaceChromeActions actions, QWidget* parent)
    : QWidget(parent), _actions(std::move(actions)) {
  setObjectName(QStringLiteral("workspace-top-overlay"));
  // Top to bottom: the page colour nearly opaque, three quarters at 45 %, none at the bottom.
  _scrim = new ChromeScrim(this, {{0, 0.96}, {0.45, 0.75}, {1, 0}});

  _bar = new QWidget(this);
  _bar->setObjectName(QStringLiteral("workspace-top-bar"));

  _brandFrame = new ChromeGlass(kBrandPadX, 0, ChromeGlass::kRadius, _bar);
  _brand = new ChromeBrand;
  _brandFrame->addWidget(_brand);

  auto* row = new QWidget;
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  rowLayout->setSpacing(0);
  for (const ChromeViewEntry& entry : chromeViewEntries()) {
    auto* link = new ChromeTopLink(entry);
    const int view = entry.view;
    link->setOnTap([this, view] {
      if (_state.inlineFormDirty) return;
      call(_actions.onTopLink, view);
    });
    rowLayout->addWidget(link);
    _links.push_back(link);
  }
  _linksFrame = new ChromeGlass(kLinksPad, kLinksPad, ChromeGlass::kRadius, _bar);
  _linksScroll = new ChromeHScroll(row);
  _linksFrame->addWidget(_linksScroll);

  _sync = new ChromeSyncIndicator(_bar);

  _actionsFrame = new ChromeGlass(kActionsPad, 0, ChromeGlass::kRadius, _bar);
  _refresh = new DvIconButton(DvIconRef("rotate-cw"), nullptr, QStringLiteral("Actualizar"));
  _refresh->setObjectName(QStringLiteral("workspace-refresh"));
  _refresh->setTone(DvTone::neutral);
  _refresh->setIconSize(kRefreshIcon);
  _account = new DvMenuButton([this](QWidget* parent, DvMenuButton::Open open) {
    _avatar = new ChromeAvatar(parent);
    _avatar->setOnTap(std::move(open));
    return _avatar;
  });
  _account->setObjectName(QStringLiteral("workspace-account"));
  _account->setOnSelected([this](const QString& id) {
    if (id == kSettingsId) {
      call(_actions.onSettings);
    } else {
      call(_actions.onLogout);
    }
  });
  _actionsFrame->addWidget(_refresh);
  _actionsFrame->addWidget(_account);

  auto* strip = new ErrorStrip;
  strip->setParent(this);
  _strip = strip;
  _strip->setObjectName(QStringLiteral("workspace-error-strip"));
  auto* stripLayout = new QHBoxLayout(_strip);
  _stripText = new DvLabel(QString(), DvTextRole::small, DvColorRole::danger);
  _stripText->setMaxLines(0);
  _retry = new DvButton(QStringLiteral("Reintentar"), nullptr, DvButtonVariant::ghost, DvButtonSize::md);
  _retry->setObjectName(QStringLiteral("workspace-error-retry"));
  stripLayout->addWidget(_stripText, 1, Qt::AlignVCenter);
  stripLayout->addWidget(_retry, 0, Qt::AlignVCenter);
  _strip->hide();

  // A frame whose content asks for other room is placed again.
  for (QWidget* frame : {static_cast<QWidget*>(_brandFrame), static_cast<QWidget*>(_linksFrame),
                         static_cast<QWidget*>(_actionsFrame)}) {
    frame->installEventFilter(this);
  }
  dvFollowEnvironment(this, [this, stripLayout] {
    const int pad = px(this, kStripPad);
    stripLayout->setContentsMargins(pad, pad, pad, pad);
    stripLayout->setSpacing(pad);
    relayout();
  });
  // Views, sync state and slots take their first state from the first sync, at once.
  syncActions();
  syncStrip();
  relayout();
}

bool WorkspaceTopOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::LayoutRequest && watched != this) relayout();
  return QWidget::eventFilter(watched, event);
}

void WorkspaceTopOverlay::sync(const WorkspaceChromeState& state) {
  if (_synced && state == _state && frameHints() == _laidHints) return;
  _synced = true;
  _state = state;
  // Unsaved inline input: the bar lets no pointer in (keyboard focus stays).
  _bar->setAttribute(Qt::WA_TransparentForMouseEvents, state.inlineFormDirty);
  const bool wide = state.width >= kWideWidth;
  const QSizeF brand = wide ? kBrandWide : kBrand;
  _brand->setBox(brand.width(), brand.height());
  syncLinks();
  _sync->setSync(state.syncState, state.syncLabel);
  syncActions();
  syncStrip();
  relayout();
}

void WorkspaceTopOverlay::syncLinks() {
  const bool allLabels = _state.width >= kLabelsWidth;
  for (ChromeTopLink* link : _links) {
    const bool current = link->entry().view == _state.view;
    link->setCurrent(current);
    link->setLabelShown(allLabels || current);
  }
  _linksFrame->setVisible(showsLinks(_state));
}

void WorkspaceTopOverlay::syncActions() {
  const bool desktop = _state.width >= kDesktopWidth;
  const bool field = _state.width >= kFieldWidth;
  setSearchFace(!desktop ? SearchFace::none : field ? SearchFace::field : SearchFace::icon);
  enableTap(qobject_cast<DvPressable*>(_search.data()), _state.signedIn && _actions.onSearch,
            [this] { call(_actions.onSearch); });
  const double pad = field ? kActionsPadWide : kActionsPad;
  _actionsFrame->setPadding(pad, 0);
  _actionsFrame->layout()->setSpacing(px(this, pad));

  enableTap(_refresh, !_state.refreshing && _actions.onRefresh, [this] { call(_actions.onRefresh); });

  if (_avatar) _avatar->setUserName(_state.signedIn ? _state.userName : QString());
  DvMenuItem settings;
  settings.id = kSettingsId;
  settings.label = QStringLiteral("Configuración");
  settings.icon = QStringLiteral("settings");
  settings.enabled = static_cast<bool>(_actions.onSettings);
  DvMenuItem logout;
  logout.id = kLogoutId;
  logout.label = _state.demo ? QStringLiteral("Salir de la demo") : QStringLiteral("Cerrar sesión");
  logout.icon = QStringLiteral("log-out");
  logout.enabled = static_cast<bool>(_actions.onLogout);
  _account->setItems({settings, logout});
}

void WorkspaceTopOverlay::setSearchFace(SearchFace face) {
  if (face == _searchFace) return;
  _searchFace = face;
  delete _search.data();
  QWidget* search = nullptr;
  if (face == SearchFace::field) {
    search = new ChromeSearchField;
  } else if (face == SearchFace::icon) {
    auto* button = new DvIconButton(DvIconRef("search"), nullptr, QStringLiteral("Buscar"));
    button->setTone(DvTone::neutral);
    button->setIconSize(kSearchIcon);
    search = button;
  }
  _search = search;
  if (!search) return;
  search->setObjectName(QStringLiteral("workspace-search"));
  static_cast<QHBoxLayout*>(_actionsFrame->layout())->insertWidget(_leading ? 1 : 0, search);
  // Shown now, so the frame measures it in this very layout pass.
  search->show();
}

void WorkspaceTopOverlay::setLeadingAction(QWidget* action) {
  if (_leading) delete _leading.data();
  _leading = action;
  if (action) static_cast<QHBoxLayout*>(_actionsFrame->layout())->insertWidget(0, action);
}

void WorkspaceTopOverlay::syncStrip() {
  const bool shown = !_state.error.isEmpty();
  _stripText->setText(_state.error);
  enableTap(_retry, static_cast<bool>(_actions.onRefresh), [this] { call(_actions.onRefresh); });
  _strip->setVisible(shown);
}

int WorkspaceTopOverlay::barHeight() const { return px(this, workspaceTopBarHeight(_state.width)); }

int WorkspaceTopOverlay::scrimHeight() const {
  const double inset = _state.tabStripShown ? 0 : kTopSafeInset;
  return px(this, inset + workspaceTopBarHeight(_state.width) + kTopScrimExtra);
}

int WorkspaceTopOverlay::stripHeight(int width) const {
  if (_state.error.isEmpty()) return 0;
  return dvLayoutHeightForWidth(_strip->layout(), width);
}

int WorkspaceTopOverlay::heightForWidth(int width) const {
  return std::max(scrimHeight(), barHeight() + stripHeight(width));
}

int WorkspaceTopOverlay::overlayHeight() const { return heightForWidth(width()); }

QSize WorkspaceTopOverlay::sizeHint() const {
  return {px(this, _state.width), heightForWidth(width() > 0 ? width() : px(this, _state.width))};
}

void WorkspaceTopOverlay::resizeEvent(QResizeEvent*) { relayout(); }

std::array<QSize, 4> WorkspaceTopOverlay::frameHints() const {
  return {_brandFrame->sizeHint(), _actionsFrame->sizeHint(), _sync->sizeHint(),
          _linksFrame->isVisibleTo(this) ? _linksFrame->sizeHint() : QSize()};
}

void WorkspaceTopOverlay::relayout() {
  _laidHints = frameHints();
  const bool wide = _state.width >= kWideWidth;
  const int w = width();
  const int barH = barHeight();
  const int padX = px(this, wide ? kBarPadWide : kBarPad);
  const int frameH = px(this, kFrameHeight);
  const int frameY = (barH - frameH) / 2;
  _bar->setGeometry(0, 0, w, barH);

  int left = padX;
  const int brandW = _brandFrame->sizeHint().width();
  _brandFrame->setGeometry(left, frameY, brandW, frameH);
  left += brandW;

  int right = w - padX;
  const int actionsW = _actionsFrame->sizeHint().width();
  _actionsFrame->setGeometry(right - actionsW, frameY, actionsW, frameH);
  right -= actionsW;
  const int side = _sync->sizeHint().width();
  right -= px(this, kSyncGap) + side;
  _sync->setGeometry(right, (barH - side) / 2, side, side);

  QRegion input = QRegion(_brandFrame->geometry()) + _actionsFrame->geometry() + _sync->geometry();
  std::vector<ChromeScrim::Shadow> shadows = {shadowOf(_brandFrame, this), shadowOf(_actionsFrame, this)};
  if (_linksFrame->isVisibleTo(this)) {
    const int margin = px(this, kLinksMargin);
    const int room = std::max(0, right - left - 2 * margin);
    const int linksW = std::min(_linksFrame->sizeHint().width(), room);
    _linksFrame->setGeometry(left + margin + (room - linksW) / 2, frameY, linksW, frameH);
    input += _linksFrame->geometry();
    shadows.push_back(shadowOf(_linksFrame, this));
    if (_shownView != _state.view) {
      _shownView = _state.view;
      for (ChromeTopLink* link : _links) {
        if (link->current()) _linksScroll->ensureVisible(link);
      }
    }
  }

  const int stripH = stripHeight(w);
  if (stripH > 0) {
    _strip->setGeometry(0, barH, w, stripH);
    input += _strip->geometry();
  }
  // Only the controls take the pointer; the scrim and the gaps pass it to the views.
  if (_scrim) {
    _scrim->setInputRegion(input);
    _scrim->setBandHeight(scrimHeight());
    _scrim->setShadows(std::move(shadows));
  }

  const int h = heightForWidth(w);
  if (h != _lastHeight) {
    _lastHeight = h;
    updateGeometry();
  }
}

// ---- WorkspaceBottomOverlay

WorkspaceBottomOverlay::WorkspaceBottomOverlay(WorkspaceChromeActions actions, QWidget* parent)
    : QWidget(parent), _actions(std::move(actions)) {
  setObjectName(QStringLiteral("workspace-bottom-overlay"));
  // Top to bottom: nothing at the top, 70 % half way, nearly opaque at the bottom.
  _scrim = new ChromeScrim(this, {{0, 0}, {0.5, 0.7}, {1, 0.96}});
  _pill = new ChromeGlass(0, 0, kPillRadius, this);
  _pill->setObjectName(QStringLiteral("workspace-bottom-nav"));
  _indicator = new ChromeNavIndicator(_pill);
  _indicator->setOnMove([this] { placeIndicator(); });
  const auto& entries = chromeViewEntries();
  for (int i = 0; i < kChromeNavSlots; ++i) {
    const ChromeViewEntry& entry = entries[static_cast<size_t>(i)];
    auto* slot = new ChromeNavSlot(entry, _pill);
    slot->setObjectName(QStringLiteral("workspace-nav-slot-%1").arg(entry.view));
    const int view = entry.view;
    slot->setOnTap([this, view] { navigate(view); });
    _slots.push_back(slot);
  }
  auto* more = new ChromeNavSlot({kMoreLabel, -1, DvIconRef(kMoreGlyph)}, _pill);
  more->setObjectName(QStringLiteral("workspace-nav-more"));
  more->setOnTap([this] { openMore(); });
  _slots.push_back(more);
  _search = new ChromeRoundSearch(this);
  dvFollowEnvironment(this, [this] { relayout(); });
  relayout();
}

void WorkspaceBottomOverlay::sync(const WorkspaceChromeState& state) {
  if (_synced && state == _state) return;
  _synced = true;
  _state = state;
  const int current = slotOf(state.view);
  for (int i = 0; i < kSlotCount; ++i) {
    ChromeNavSlot* slot = _slots[static_cast<size_t>(i)];
    slot->setCurrent(i == current);
    slot->setEnabled(!state.inlineFormDirty);
  }
  const ChromeViewEntry* shown = inMoreSlot(state.view) ? entryOf(state.view) : nullptr;
  _slots.back()->setEntry(shown ? *shown : ChromeViewEntry{kMoreLabel, -1, DvIconRef(kMoreGlyph)});
  _indicator->setIndex(current);
  enableTap(_search, state.signedIn && _actions.onSearch, [this] { call(_actions.onSearch); });
  relayout();
}

void WorkspaceBottomOverlay::navigate(int view) {
  if (_state.inlineFormDirty) return;
  call(_actions.onNavigate, view);
}

void WorkspaceBottomOverlay::openMore() {
  std::vector<DvMenuItem> items;
  const auto& entries = chromeViewEntries();
  for (auto it = entries.begin() + kChromeNavSlots; it != entries.end(); ++it) {
    DvMenuItem item;
    item.id = QString::number(it->view);
    item.label = it->label;
    item.icon = it->icon.name;
    items.push_back(item);
  }
  DvMenuOptions options;
  if (inMoreSlot(_state.view)) options.selected = QString::number(_state.view);
  ChromeNavSlot* more = _slots.back();
  DvRoute* route = dvOpenMenu(more, dvBoxInWindow(more), items, options);
  dvWhenClosed(this, route, [this](const std::optional<QString>& chosen) {
    bool ok = false;
    const int view = chosen ? chosen->toInt(&ok) : 0;
    if (ok) navigate(view);
  });
}

int WorkspaceBottomOverlay::overlayHeight() const { return px(this, kBottomScrim + kBottomSafeInset); }

QSize WorkspaceBottomOverlay::sizeHint() const { return {px(this, _state.width), overlayHeight()}; }

void WorkspaceBottomOverlay::resizeEvent(QResizeEvent*) { relayout(); }

double WorkspaceBottomOverlay::slotWidth() const {
  return std::max(0.0, (_pill->width() - 2.0 * px(this, kPillPad)) / kSlotCount);
}

void WorkspaceBottomOverlay::relayout() {
  const int w = width();
  const int h = height() > 0 ? height() : overlayHeight();
  const int side = px(this, kRowSide);
  const int pillH = px(this, kPillHeight);
  const int round = _search->sizeHint().width();
  const int rowY = h - px(this, kRowBottom + kBottomSafeInset) - pillH;
  const int searchX = w - side - round;
  _search->setGeometry(searchX, rowY + (pillH - round) / 2, round, round);
  _pill->setGeometry(side, rowY, std::max(0, searchX - px(this, kRowGap) - side), pillH);

  const int pad = px(this, kPillPad);
  const double slotW = slotWidth();
  const int slotH = px(this, ChromeNavSlot::kHeight);
  const int slotY = (pillH - slotH) / 2;
  for (int i = 0; i < kSlotCount; ++i) {
    const int x0 = pad + static_cast<int>(std::lround(i * slotW));
    const int x1 = pad + static_cast<int>(std::lround((i + 1) * slotW));
    _slots[static_cast<size_t>(i)]->setGeometry(x0, slotY, x1 - x0, slotH);
  }
  placeIndicator();

  if (_scrim) {
    _scrim->setInputRegion(QRegion(_pill->geometry()) + _search->geometry());
    _scrim->setBandHeight(overlayHeight());
    _scrim->setShadows({shadowOf(_pill, this), {boxIn(_search, this), round / 2.0}});
  }
}

void WorkspaceBottomOverlay::placeIndicator() {
  const double slotW = slotWidth();
  const int pad = px(this, kPillPad);
  const int slotH = px(this, ChromeNavSlot::kHeight);
  const double x = pad + _indicator->position() * slotW;
  const int x0 = static_cast<int>(std::lround(x));
  _indicator->setGeometry(x0, (_pill->height() - slotH) / 2, static_cast<int>(std::lround(x + slotW)) - x0,
                          slotH);
}

}  // namespace dravel
