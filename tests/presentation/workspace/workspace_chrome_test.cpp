#include "app/presentation/workspace/workspace_chrome.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QTest>

#include "app/presentation/workspace/workspace_chrome_parts.h"
#include "app/presentation/workspace/zen_chrome.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/overlays/dv_menu.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/ui/ui_fixture.h"

namespace dravel {
namespace {

const QColor kInvertedLight(0xFA, 0xFA, 0xF7);

// What the chrome asked the screen for.
struct Calls {
  std::vector<int> topLinks;
  std::vector<int> navigations;
  int searches = 0;
  int refreshes = 0;
  int settings = 0;
  int logouts = 0;
};

class WorkspaceChromeTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // Something red under the chrome, to see where the pointer lands and what covers it.
    beneath = new DvPressable(window.get());
    beneath->setFacePainter(
        [](QPainter& painter, const QRect& box, const DvPressState&) { painter.fillRect(box, Qt::red); });
    beneath->setOnTap([this] { ++beneathClicks; });
    showWindow();
  }

  [[nodiscard]] static WorkspaceChromeState state(double width, int view = 0) {
    WorkspaceChromeState s;
    s.width = width;
    s.view = view;
    s.signedIn = true;
    s.userName = QStringLiteral("ana");
    s.syncLabel = QStringLiteral("Guardado");
    return s;
  }

  [[nodiscard]] WorkspaceChromeActions actions(bool withSearch = true, bool withSettings = true) {
    WorkspaceChromeActions a;
    a.onTopLink = [this](int view) { calls.topLinks.push_back(view); };
    a.onNavigate = [this](int view) { calls.navigations.push_back(view); };
    if (withSearch) a.onSearch = [this] { ++calls.searches; };
    a.onRefresh = [this] { ++calls.refreshes; };
    if (withSettings) a.onSettings = [this] { ++calls.settings; };
    a.onLogout = [this] { ++calls.logouts; };
    return a;
  }

  void setWidth(double width) {
    window->resize(static_cast<int>(width), 700);
    beneath->setGeometry(window->rect());
  }

  // A new overlay in place of the one in `slot`, synced and placed.
  template <typename Overlay>
  Overlay* make(QPointer<Overlay>& slot, const WorkspaceChromeState& s, WorkspaceChromeActions a) {
    delete slot.data();
    slot = new Overlay(std::move(a), window.get());
    slot->show();
    sync(s);
    return slot;
  }
  template <typename Overlay>
  Overlay* make(QPointer<Overlay>& slot, const WorkspaceChromeState& s) {
    return make(slot, s, actions());
  }
  // Every overlay synced and placed as the screen does: the top one across the
  // window's top, the bottom one along its bottom.
  void sync(const WorkspaceChromeState& s) {
    setWidth(s.width);
    if (topOverlay) {
      topOverlay->sync(s);
      topOverlay->setGeometry(0, 0, window->width(), topOverlay->overlayHeight());
    }
    if (bottomOverlay) {
      bottomOverlay->sync(s);
      const int h = bottomOverlay->overlayHeight();
      bottomOverlay->setGeometry(0, window->height() - h, window->width(), h);
    }
    QApplication::processEvents();
  }

  template <typename T = QWidget>
  [[nodiscard]] T* key(const QString& name) const {
    return window->findChild<T*>(name);
  }
  [[nodiscard]] ChromeTopLink* link(int view) const {
    return key<ChromeTopLink>(QStringLiteral("workspace-top-link-%1").arg(view));
  }
  [[nodiscard]] ChromeNavSlot* slot(int view) const {
    return key<ChromeNavSlot>(QStringLiteral("workspace-nav-slot-%1").arg(view));
  }

  // Pointer input through the window, so it reaches whatever lies under the point.
  void clickAt(QPoint at) { QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at); }
  void click(const QWidget* w) { clickAt(w->mapTo(window.get(), w->rect().center())); }

  [[nodiscard]] DvMenuPanel* openMenu() const {
    auto* route = DvOverlayStack::of(window.get())->top();
    return route ? qobject_cast<DvMenuPanel*>(route->card()) : nullptr;
  }
  [[nodiscard]] static QStringList labels(const DvMenuPanel* panel) {
    QStringList out;
    for (const DvMenuItem& e : panel->entries()) {
      if (e.kind == DvMenuKind::item) out << e.label;
    }
    return out;
  }
  [[nodiscard]] static int rowOf(const DvMenuPanel* panel, const QString& label) {
    const auto& entries = panel->entries();
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].label == label) return static_cast<int>(i);
    }
    return -1;
  }
  void choose(const QString& label) {
    DvMenuPanel* panel = openMenu();
    ASSERT_NE(panel, nullptr);
    const int row = rowOf(panel, label);
    ASSERT_GE(row, 0) << label.toStdString();
    QTest::mouseClick(panel, Qt::LeftButton, {}, panel->rowRect(row).center());
    QApplication::processEvents();
  }

  Calls calls;
  DvPressable* beneath = nullptr;
  int beneathClicks = 0;
  QPointer<WorkspaceTopOverlay> topOverlay;
  QPointer<WorkspaceBottomOverlay> bottomOverlay;
};

// ---- Top bar

TEST_F(WorkspaceChromeTest, TopBarFollowsTheWidthTable) {
  struct Case {
    int width;
    int barHeight;
    QSize brand;
    bool links;
    bool allLabels;
    const char* search;  // "none", "icon" or "field"
  };
  const Case cases[] = {
      {639, 60, {88, 22}, false, false, "none"}, {640, 60, {88, 22}, true, false, "icon"},
      {859, 60, {88, 22}, true, false, "icon"},  {860, 60, {88, 22}, true, true, "icon"},
      {1023, 60, {88, 22}, true, true, "icon"},  {1024, 68, {112, 26}, true, true, "icon"},
      {1099, 68, {112, 26}, true, true, "icon"}, {1100, 68, {112, 26}, true, true, "field"},
      {600, 60, {88, 22}, false, false, "none"},  // and back: the same overlay narrows again
  };
  make(topOverlay, state(1280));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    sync(state(c.width));
    EXPECT_EQ(workspaceTopBarHeight(c.width), c.barHeight);
    EXPECT_EQ(key("workspace-top-bar")->height(), c.barHeight);
    EXPECT_EQ(window->findChild<ChromeBrand*>()->size(), c.brand);
    EXPECT_EQ(link(0)->isVisibleTo(window.get()), c.links);
    EXPECT_EQ(link(5)->labelShown(), c.allLabels);
    EXPECT_TRUE(link(0)->labelShown());  // the current view's label always shows

    const auto searches = window->findChildren<QWidget*>(QStringLiteral("workspace-search"));
    const QString kind = QString::fromLatin1(c.search);
    if (kind == u"none") {
      EXPECT_TRUE(searches.isEmpty());
      continue;
    }
    ASSERT_EQ(searches.size(), 1);
    if (kind == u"icon") {
      auto* button = qobject_cast<DvIconButton*>(searches[0]);
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->toolTip(), QStringLiteral("Buscar"));
    } else {
      auto* field = qobject_cast<ChromeSearchField*>(searches[0]);
      ASSERT_NE(field, nullptr);
      EXPECT_EQ(field->size(), QSize(196, 32));
      EXPECT_EQ(field->semanticLabel(), QStringLiteral("Buscar"));
    }
  }
#ifndef Q_OS_MACOS
  EXPECT_EQ(chromeSearchShortcut(), QStringLiteral("Ctrl O"));
#endif
}

TEST_F(WorkspaceChromeTest, TheCurrentLinkIsTheInvertedPillAndUnlabelledLinksCarryTooltips) {
  for (const QString& theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
    SCOPED_TRACE(theme.toStdString());
    env->setTheme(theme);
    const auto& p = DravelPalette::of(window.get());
    make(topOverlay, state(859, 3));
    for (const ChromeViewEntry& entry : chromeViewEntries()) {
      SCOPED_TRACE(entry.view);
      ChromeTopLink* l = link(entry.view);
      EXPECT_EQ(l->semanticLabel(), entry.label);
      if (entry.view == 3) {
        EXPECT_TRUE(l->labelShown());
        EXPECT_TRUE(l->toolTip().isEmpty());
        EXPECT_EQ(l->look().fill, p.text);
        EXPECT_EQ(l->look().content, p.isDark ? p.bg : kInvertedLight);
      } else {
        EXPECT_FALSE(l->labelShown());
        EXPECT_EQ(l->toolTip(), entry.label);
        EXPECT_FALSE(l->look().fill.isValid());
        EXPECT_EQ(l->look().content, p.textMuted);
      }
    }
    // The pill is what the link paints at its edge.
    ChromeTopLink* current = link(3);
    EXPECT_EQ(current->grab().toImage().pixelColor(3, current->height() / 2).rgb(), p.text.rgb());

    sync(state(860, 3));
    for (const ChromeViewEntry& entry : chromeViewEntries()) {
      EXPECT_TRUE(link(entry.view)->labelShown());
      EXPECT_TRUE(link(entry.view)->toolTip().isEmpty());
    }
  }
}

TEST_F(WorkspaceChromeTest, ThePillMovesToANewCurrentLinkOver150Ms) {
  for (const bool reduced : {false, true}) {
    SCOPED_TRACE(reduced);
    env->setReducedMotion(reduced);
    make(topOverlay, state(1280, 0));
    const auto& p = DravelPalette::of(window.get());
    sync(state(1280, 1));
    EXPECT_TRUE(link(1)->current());
    if (!reduced) {
      EXPECT_NE(link(1)->look().fill, p.text);
      clock.advance(DvMotion::kHover / 2);
      EXPECT_NE(link(1)->look().fill, p.text);
      clock.advance(DvMotion::kHover / 2);
    }
    EXPECT_EQ(link(1)->look().fill, p.text);
    EXPECT_EQ(link(0)->look().content, p.textMuted);
  }
}

TEST_F(WorkspaceChromeTest, ATopLinkCallsOnTopLinkUnlessAnInlineFormHoldsInput) {
  make(topOverlay, state(1280, 0));
  click(link(4));
  click(link(0));  // the current one reports too: the screen decides
  EXPECT_EQ(calls.topLinks, (std::vector<int>{4, 0}));

  WorkspaceChromeState dirty = state(1280, 0);
  dirty.inlineFormDirty = true;
  sync(dirty);
  click(link(5));
  link(5)->activate();  // nor by keyboard
  click(key("workspace-refresh"));
  EXPECT_EQ(calls.topLinks, (std::vector<int>{4, 0}));
  EXPECT_EQ(calls.refreshes, 0);

  sync(state(1280, 0));
  click(link(5));
  EXPECT_EQ(calls.topLinks, (std::vector<int>{4, 0, 5}));
}

TEST_F(WorkspaceChromeTest, SearchIsEnabledOnlyWhenSignedInWithAQuickOpen) {
  struct Case {
    bool signedIn;
    bool onSearch;
    bool enabled;
  };
  const Case cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
  for (const Case& c : cases) {
    for (const int width : {900, 1100}) {
      SCOPED_TRACE(testing::Message() << c.signedIn << c.onSearch << " at " << width);
      calls = {};
      WorkspaceChromeState s = state(width);
      s.signedIn = c.signedIn;
      make(topOverlay, s, actions(c.onSearch));
      auto* search = key<DvPressable>("workspace-search");
      ASSERT_NE(search, nullptr);
      EXPECT_EQ(search->interactive(), c.enabled);
      click(search);
      EXPECT_EQ(calls.searches, c.enabled ? 1 : 0);
    }
  }
}

TEST_F(WorkspaceChromeTest, RefreshIsDisabledWhileRefreshing) {
  WorkspaceChromeState s = state(1280);
  s.refreshing = true;
  make(topOverlay, s);
  auto* refresh = key<DvIconButton>("workspace-refresh");
  EXPECT_EQ(refresh->toolTip(), QStringLiteral("Actualizar"));
  click(refresh);
  EXPECT_EQ(calls.refreshes, 0);
  sync(state(1280));
  click(refresh);
  EXPECT_EQ(calls.refreshes, 1);
}

TEST_F(WorkspaceChromeTest, TheAccountMenuOffersSettingsAndTheRightSignOut) {
  struct Case {
    bool demo;
    bool withSettings;
    const char* signOut;
  };
  const Case cases[] = {
      {false, true, "Cerrar sesión"}, {true, true, "Salir de la demo"}, {false, false, "Cerrar sesión"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signOut);
    calls = {};
    WorkspaceChromeState s = state(1280);
    s.demo = c.demo;
    make(topOverlay, s, actions(true, c.withSettings));
    click(key("workspace-account"));
    DvMenuPanel* panel = openMenu();
    ASSERT_NE(panel, nullptr);
    const QString signOut = QString::fromUtf8(c.signOut);
    EXPECT_EQ(labels(panel), (QStringList{QStringLiteral("Configuración"), signOut}));
    const int settingsRow = rowOf(panel, QStringLiteral("Configuración"));
    EXPECT_EQ(panel->entries()[static_cast<size_t>(settingsRow)].enabled, c.withSettings);
    choose(QStringLiteral("Configuración"));
    if (!c.withSettings) {
      // A disabled entry is not chosen: the menu stays.
      EXPECT_NE(openMenu(), nullptr);
      QTest::keyClick(openMenu(), Qt::Key_Escape);
      QApplication::processEvents();
      EXPECT_EQ(calls.settings, 0);
    } else {
      EXPECT_EQ(calls.settings, 1);
    }
    click(key("workspace-account"));
    choose(signOut);
    EXPECT_EQ(calls.logouts, 1);
    EXPECT_EQ(openMenu(), nullptr);
  }
}

TEST_F(WorkspaceChromeTest, TheAvatarShowsTheNamesFirstLetterOrT) {
  struct Case {
    bool signedIn;
    const char* name;
    const char* letter;
  };
  const Case cases[] = {
      {true, "ana", "A"}, {true, "élan", "É"}, {true, "", "T"},
      {true, "   ", "T"}, {false, "ana", "T"}, {true, "𝒜lma", "𝒜"},  // a letter of two code units stays whole
  };
  make(topOverlay, state(1280));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkspaceChromeState s = state(1280);
    s.signedIn = c.signedIn;
    s.userName = QString::fromUtf8(c.name);
    sync(s);
    auto* avatar = window->findChild<ChromeAvatar*>();
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(avatar->letter(), QString::fromUtf8(c.letter));
  }
}

TEST_F(WorkspaceChromeTest, TheSyncIndicatorShowsTheStateAndIsTransparentWhenSaved) {
  struct Case {
    SyncState state;
    bool spinner;
    bool icon;
    bool danger;
  };
  const Case cases[] = {{SyncState::syncing, true, false, false},
                        {SyncState::pending, false, true, false},
                        {SyncState::error, false, true, true},
                        {SyncState::offline, false, true, false}};
  make(topOverlay, state(1280));
  auto* indicator = key<ChromeSyncIndicator>("workspace-sync");
  ASSERT_NE(indicator, nullptr);
  EXPECT_EQ(indicator->size(), QSize(15, 15));
  EXPECT_EQ(indicator->opacity(), 0.0);
  EXPECT_TRUE(indicator->look().icon.isNull());
  EXPECT_FALSE(indicator->look().spinner);
  const auto& p = DravelPalette::of(window.get());
  std::vector<DvIconRef> icons;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    WorkspaceChromeState s = state(1280);
    s.syncState = c.state;
    s.syncLabel = QStringLiteral("Estado %1").arg(static_cast<int>(c.state));
    sync(s);
    clock.advance(DvMotion::kSmall);
    EXPECT_EQ(indicator->opacity(), 1.0);
    EXPECT_EQ(indicator->accessibleName(), s.syncLabel);
    EXPECT_EQ(indicator->look().spinner, c.spinner);
    EXPECT_EQ(!indicator->look().icon.isNull(), c.icon);
    EXPECT_EQ(indicator->look().color, c.danger ? QColor(0xD0, 0x44, 0x3A) : p.textFaint);
    if (c.icon) icons.push_back(indicator->look().icon);
  }
  // The three icons tell the states apart.
  EXPECT_NE(icons[0], icons[1]);
  EXPECT_NE(icons[1], icons[2]);
  EXPECT_NE(icons[0], icons[2]);

  sync(state(1280));  // saved again: fades out over 120 ms
  EXPECT_GT(indicator->opacity(), 0.0);
  clock.advance(DvMotion::kSmall);
  EXPECT_EQ(indicator->opacity(), 0.0);
}

TEST_F(WorkspaceChromeTest, TheErrorStripShowsTheErrorAndRetriesWithARefresh) {
  make(topOverlay, state(900));
  EXPECT_FALSE(key("workspace-error-strip")->isVisibleTo(window.get()));
  EXPECT_EQ(topOverlay->overlayHeight(), 60 + 12);  // the scrim alone

  WorkspaceChromeState s = state(900);
  s.error = QStringLiteral("No se pudo conectar con el servidor");
  sync(s);
  auto* strip = key("workspace-error-strip");
  ASSERT_TRUE(strip->isVisibleTo(window.get()));
  EXPECT_EQ(strip->findChild<DvLabel*>()->text(), s.error);
  EXPECT_EQ(strip->y(), 60);
  EXPECT_EQ(topOverlay->overlayHeight(), 60 + strip->height());
  EXPECT_GE(strip->height(), 32 + 2 * 10);
  auto* retry = key<DvButton>("workspace-error-retry");
  EXPECT_EQ(retry->label(), QStringLiteral("Reintentar"));
  EXPECT_EQ(retry->variant(), DvButtonVariant::ghost);
  click(retry);
  EXPECT_EQ(calls.refreshes, 1);
  EXPECT_EQ(beneathClicks, 0);  // the strip takes the pointer

  sync(state(900));
  EXPECT_FALSE(strip->isVisibleTo(window.get()));
}

TEST_F(WorkspaceChromeTest, TheTopScrimTakesNoPointerButIsPainted) {
  env->setTheme(QStringLiteral("light"));
  make(topOverlay, state(1280));
  const int bar = 68;
  // Under the bar, over the scrim.
  clickAt({400, bar + 6});
  EXPECT_EQ(beneathClicks, 1);
  // Between the brand and the links: the gaps of the bar pass the pointer too.
  auto* brand = window->findChild<ChromeBrand*>()->parentWidget();
  clickAt({brand->geometry().right() + 4, bar / 2});
  EXPECT_EQ(beneathClicks, 2);
  click(link(3));
  EXPECT_EQ(beneathClicks, 2);
  EXPECT_EQ(calls.topLinks, std::vector<int>{3});

  // The wash lies over what is beneath, fading towards the scrim's bottom.
  const QImage shot = window->grab().toImage();
  const QColor under = shot.pixelColor(400, 600);
  const QColor top = shot.pixelColor(400, 2);
  const QColor low = shot.pixelColor(400, bar + 10);
  const QColor bg = DravelPalette::of(window.get()).bg;
  const auto distance = [](QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
  };
  EXPECT_LT(distance(top, bg), distance(under, bg) / 5);
  EXPECT_LT(distance(low, under), distance(top, under));
}

TEST_F(WorkspaceChromeTest, InsideTheZenFrameTheScrimStillPassesThePointerAndFadesWithTheBar) {
  setWidth(1280);
  auto* overlay = new WorkspaceTopOverlay(actions());
  overlay->sync(state(1280));
  auto* zen = new ZenChrome(false, false, QPointF(0, -0.03), overlay, window.get());
  zen->setGeometry(0, 0, 1280, overlay->overlayHeight());
  zen->show();
  QApplication::processEvents();
  auto* scrim = window->findChild<ChromeScrim*>();
  ASSERT_NE(scrim, nullptr);
  EXPECT_EQ(scrim->parentWidget(), window.get());  // beside the frame, not inside it
  EXPECT_TRUE(scrim->isVisible());
  EXPECT_EQ(scrim->geometry(), QRect(0, 0, 1280, 68 + 12));

  clickAt({400, 68 + 6});
  EXPECT_EQ(beneathClicks, 1);
  click(link(3));
  EXPECT_EQ(calls.topLinks, std::vector<int>{3});
  EXPECT_EQ(beneathClicks, 1);

  zen->setChromeHidden(true);
  clock.advance(ZenChrome::kDurationMs / 2);
  QApplication::processEvents();
  EXPECT_GT(scrim->drawnOpacity(), 0.0);
  EXPECT_LT(scrim->drawnOpacity(), 1.0);
  EXPECT_LT(overlay->y(), 0);
  EXPECT_EQ(scrim->pos(), overlay->mapTo(window.get(), QPoint(0, 0)));  // it moves away with the bar
  clock.advance(ZenChrome::kDurationMs / 2);
  QApplication::processEvents();
  EXPECT_FALSE(scrim->isVisible());

  zen->setChromeHidden(false);
  clock.advance(ZenChrome::kDurationMs);
  QApplication::processEvents();
  EXPECT_TRUE(scrim->isVisible());
  EXPECT_EQ(scrim->drawnOpacity(), 1.0);
  clickAt({400, 68 + 6});
  EXPECT_EQ(beneathClicks, 2);

  delete overlay;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(window->findChild<ChromeScrim*>(), nullptr);
}

// ---- Bottom navigation

TEST_F(WorkspaceChromeTest, TheBottomNavigationHasFourSlotsAMoreSlotAndTheRoundSearch) {
  make(bottomOverlay, state(600, 0));
  EXPECT_EQ(bottomOverlay->overlayHeight(), 120);
  auto* pill = key("workspace-bottom-nav");
  auto* search = key<ChromeRoundSearch>("workspace-mobile-search");
  const QRect inOverlay = pill->geometry();
  EXPECT_EQ(inOverlay, QRect(16, 120 - 12 - 62, 600 - 16 - 62 - 10 - 16, 62));
  EXPECT_EQ(search->geometry(), QRect(600 - 16 - 62, 120 - 12 - 62, 62, 62));
  EXPECT_EQ(search->toolTip(), QStringLiteral("Buscar"));
  EXPECT_EQ(search->semanticLabel(), QStringLiteral("Buscar"));

  const QStringList names{"Canvas", "Calendario", "Flujo", "Bloqueos"};
  const int views[] = {0, 3, 1, 4};
  int x = -1;
  for (int i = 0; i < 4; ++i) {
    ChromeNavSlot* s = slot(views[i]);
    ASSERT_NE(s, nullptr) << views[i];
    EXPECT_EQ(s->semanticLabel(), names[i]);
    EXPECT_EQ(s->height(), 52);
    EXPECT_GT(s->x(), x);  // in the order of the table
    x = s->x();
  }
  auto* more = key<ChromeNavSlot>("workspace-nav-more");
  EXPECT_EQ(more->entry().label, QStringLiteral("Más"));
  EXPECT_GT(more->x(), x);
  EXPECT_NEAR(more->width(), slot(0)->width(), 1);  // five equal slots
}

TEST_F(WorkspaceChromeTest, SlotsAndTheMoreMenuNavigate) {
  make(bottomOverlay, state(600, 0));
  click(slot(1));
  click(slot(4));
  EXPECT_EQ(calls.navigations, (std::vector<int>{1, 4}));

  click(key("workspace-nav-more"));
  DvMenuPanel* panel = openMenu();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(labels(panel), (QStringList{QStringLiteral("Docs"), QStringLiteral("Tarjetas")}));
  choose(QStringLiteral("Tarjetas"));
  EXPECT_EQ(calls.navigations, (std::vector<int>{1, 4, 6}));

  // Dismissed without a choice: nothing.
  click(key("workspace-nav-more"));
  QTest::keyClick(openMenu(), Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_EQ(calls.navigations.size(), 3u);
  EXPECT_EQ(beneathClicks, 0);
}

TEST_F(WorkspaceChromeTest, TheMoreSlotShowsItsCurrentViewWhichItsMenuMarks) {
  struct Case {
    int view;
    const char* label;
    int selectedRow;  // -1 for none
  };
  const Case cases[] = {{5, "Docs", 0}, {6, "Tarjetas", 1}, {0, "Más", -1}, {2, "Más", -1}};
  make(bottomOverlay, state(600, 0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    sync(state(600, c.view));
    auto* more = key<ChromeNavSlot>("workspace-nav-more");
    EXPECT_EQ(more->entry().label, QString::fromUtf8(c.label));
    EXPECT_EQ(more->semanticLabel(), QString::fromUtf8(c.label));
    EXPECT_EQ(more->current(), c.selectedRow >= 0);
    click(more);
    DvMenuPanel* panel = openMenu();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->highlighted(), c.selectedRow);
    QTest::keyClick(panel, Qt::Key_Escape);
    QApplication::processEvents();
  }
}

TEST_F(WorkspaceChromeTest, TheIndicatorSlidesBehindTheCurrentSlotAndFadesOnTheFocusBoard) {
  make(bottomOverlay, state(600, 0));
  auto* indicator = key<ChromeNavIndicator>("workspace-nav-indicator");
  ASSERT_NE(indicator, nullptr);
  EXPECT_TRUE(indicator->isVisible());
  EXPECT_EQ(indicator->geometry(), slot(0)->geometry());
  EXPECT_TRUE(slot(0)->current());

  sync(state(600, 6));
  auto* more = key<ChromeNavSlot>("workspace-nav-more");
  clock.advance(DvMotion::kBase / 2);
  EXPECT_GT(indicator->x(), slot(0)->x());
  EXPECT_LT(indicator->x(), more->x());
  clock.advance(DvMotion::kBase / 2);
  EXPECT_EQ(indicator->geometry(), more->geometry());
  EXPECT_TRUE(more->current());
  EXPECT_FALSE(slot(0)->current());

  sync(state(600, 2));
  EXPECT_TRUE(indicator->isVisible());  // fading out
  clock.advance(DvMotion::kHover);
  EXPECT_FALSE(indicator->isVisible());
  EXPECT_EQ(indicator->opacity(), 0.0);
  for (const int view : {0, 3, 1, 4}) EXPECT_FALSE(slot(view)->current());
  EXPECT_FALSE(more->current());

  // Back from the focus board it appears in place rather than sliding in.
  sync(state(600, 3));
  EXPECT_EQ(indicator->geometry(), slot(3)->geometry());
  clock.advance(DvMotion::kHover);
  EXPECT_EQ(indicator->opacity(), 1.0);
}

TEST_F(WorkspaceChromeTest, AnInlineFormWithInputDisablesEverySlot) {
  WorkspaceChromeState dirty = state(600, 0);
  dirty.inlineFormDirty = true;
  make(bottomOverlay, dirty);
  click(slot(3));
  click(key("workspace-nav-more"));
  EXPECT_EQ(openMenu(), nullptr);
  EXPECT_TRUE(calls.navigations.empty());
  for (const int view : {0, 3, 1, 4}) EXPECT_FALSE(slot(view)->isEnabled());

  // A menu that was open when the form got dirty chooses nothing.
  sync(state(600, 0));
  click(key("workspace-nav-more"));
  sync(dirty);
  choose(QStringLiteral("Docs"));
  EXPECT_TRUE(calls.navigations.empty());

  sync(state(600, 0));
  click(slot(3));
  EXPECT_EQ(calls.navigations, std::vector<int>{3});
}

TEST_F(WorkspaceChromeTest, TheRoundSearchIsEnabledAsTheTopSearch) {
  struct Case {
    bool signedIn;
    bool onSearch;
    bool enabled;
  };
  const Case cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.signedIn << c.onSearch);
    calls = {};
    WorkspaceChromeState s = state(600);
    s.signedIn = c.signedIn;
    make(bottomOverlay, s, actions(c.onSearch));
    auto* search = key<ChromeRoundSearch>("workspace-mobile-search");
    EXPECT_EQ(search->interactive(), c.enabled);
    click(search);
    EXPECT_EQ(calls.searches, c.enabled ? 1 : 0);
    EXPECT_EQ(beneathClicks, 0);
  }
}

TEST_F(WorkspaceChromeTest, TheBottomScrimTakesNoPointer) {
  make(bottomOverlay, state(600, 0));
  const int top = bottomOverlay->y();
  clickAt({300, top + 10});
  EXPECT_EQ(beneathClicks, 1);
  // Between the pill and the round search.
  const QRect pill = key("workspace-bottom-nav")->geometry().translated(0, top);
  clickAt({pill.right() + 5, pill.center().y()});
  EXPECT_EQ(beneathClicks, 2);
  click(slot(0));
  EXPECT_EQ(beneathClicks, 2);
}

}  // namespace
}  // namespace dravel
