// Gallery sections of the workspace screen's small controls: the canvas
// dots, the zen frame, the layout switch, the choice rows, the big tiles and
// the tab bar and the chrome over the views, each in its states.
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>
#include <functional>
#include <memory>

#include "app/presentation/features/workflow/workflow_toggle.h"
#include "app/presentation/workspace/dv_big_button.h"
#include "app/presentation/workspace/dv_list_row.h"
#include "app/presentation/workspace/grid_painter.h"
#include "app/presentation/workspace/segment.h"
#include "app/presentation/workspace/workspace_chrome.h"
#include "app/presentation/workspace/workspace_tab_bar.h"
#include "app/presentation/workspace/zen_chrome.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_surface.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/gallery/gallery.h"

namespace dravel::gallery {

namespace {

const DvPressState kHover{true, false, false, true};
const DvPressState kPressed{true, true, false, true};
const DvPressState kFocused{false, false, true, true};

constexpr int kGridHeight = 120;

void noop() {}

// A box of a fixed logical width (scaled with the window) holding `child`.
QWidget* sized(QWidget* child, int logicalWidth) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(child);
  dvFollowEnvironment(box, [box, logicalWidth] { box->setFixedWidth(DvTokens::ipx(box, logicalWidth)); });
  return box;
}

QWidget* gridSection() {
  auto* grid = new GridPainter(QColor());
  // The screen hands the palette's dot colour over on every build; here the theme does.
  dvFollowEnvironment(grid, [grid] {
    grid->setColor(DravelPalette::of(grid).dot);
    grid->setMinimumHeight(DvTokens::ipx(grid, kGridHeight));
  });
  auto* surface = new DvSurface(grid, 0);
  return flowRow({captioned(sized(surface, 360), "dots every 22, from 11")});
}

QWidget* zenBar(const QString& text) {
  auto* bar = new DvSurface(new DvLabel(text, DvTextRole::label), 12);
  return bar;
}

QWidget* zenSection() {
  auto* shown = new ZenChrome(false, false, QPointF(0, -0.03), zenBar(QStringLiteral("Barra superior")));
  auto* hidden =
      new ZenChrome(true, false, QPointF(0, -0.03), zenBar(QStringLiteral("Oculta desde el inicio")));
  auto* collapsing = new ZenChrome(false, true, QPointF(), zenBar(QStringLiteral("Encabezado del flujo")));
  auto* toggle = new DvButton(QStringLiteral("Alternar modo zen"), nullptr, DvButtonVariant::secondary,
                              DvButtonSize::sm);
  toggle->setOnPressed([shown, hidden, collapsing] {
    for (auto* chrome : {shown, hidden, collapsing}) chrome->setChromeHidden(!chrome->chromeHidden());
  });
  return flowRow({captioned(sized(shown, 220), "shown"), captioned(sized(hidden, 220), "hidden: no room"),
                  captioned(sized(collapsing, 220), "collapse"), captioned(toggle, "live")},
                 16);
}

// The live pill flips on each tap.
void flipLive(WorkflowToggle* live) {
  live->set(!live->inWorkflow(), [live] { flipLive(live); });
}

QWidget* workflowToggleSection() {
  auto* live = new WorkflowToggle(true, {});
  flipLive(live);
  auto* hover = new WorkflowToggle(true, noop);
  hover->showState(kHover);
  auto* focus = new WorkflowToggle(false, noop);
  focus->showState(kFocused);
  return flowRow({captioned(new WorkflowToggle(false, noop), "not in the workflow"),
                  captioned(new WorkflowToggle(true, noop), "in the workflow"), captioned(hover, "hover"),
                  captioned(focus, "focus"), captioned(new WorkflowToggle(false, {}), "disabled"),
                  captioned(new WorkflowToggle(true, {}), "disabled, in"), captioned(live, "live")});
}

QWidget* segmentSection() {
  std::vector<QWidget*> cells;
  for (int selected = 0; selected < 3; ++selected) {
    auto* segment = new Segment(false, focusLayoutChoices(), selected, [](int) {});
    cells.push_back(captioned(segment, selected == 0   ? "selected 0"
                                       : selected == 1 ? "selected 1"
                                                       : "selected 2"));
  }
  auto* live = new Segment(false, focusLayoutChoices(), 0, nullptr);
  auto* liveCompact = new Segment(true, focusLayoutChoices(), 0, nullptr);
  // Both faces of the live switch follow one choice.
  for (auto* segment : {live, liveCompact}) {
    for (int i = 0; i < segment->count(); ++i) {
      segment->optionAt(i)->setOnTap([live, liveCompact, i] {
        live->setSelected(i);
        liveCompact->setSelected(i);
      });
    }
  }
  auto* hover = new Segment(false, focusLayoutChoices(), 0, [](int) {});
  hover->optionAt(1)->showState(kHover);
  auto* focus = new Segment(false, focusLayoutChoices(), 0, [](int) {});
  focus->optionAt(2)->showState(kFocused);
  auto* compact = new Segment(true, focusLayoutChoices(), 1, [](int) {});
  compact->optionAt(2)->showState(kHover);
  cells.insert(cells.end(),
               {captioned(hover, "hover"), captioned(focus, "focus"), captioned(compact, "compact, hover"),
                captioned(live, "live"), captioned(liveCompact, "live, compact")});
  return flowRow(cells, 16);
}

QWidget* listRowSection() {
  struct Case {
    const char* caption;
    const char* label;
    const char* icon;
    std::optional<DvPressState> shown;
  };
  const Case cases[] = {
      {"normal", "Activo", "check-circle", std::nullopt},
      {"hover", "Archivado", "archive", kHover},
      {"pressed", "Completado", "check-circle", kPressed},
      {"focus", "Pausado", "circle", kFocused},
      {"long label", "Un estado con un nombre tan largo que no cabe en la fila", "circle", std::nullopt},
  };
  std::vector<QWidget*> cells;
  for (const auto& c : cases) {
    auto* row = new DvListRow(QString::fromUtf8(c.label), new DravelIcon(QString::fromLatin1(c.icon)), noop);
    if (c.shown) row->showState(c.shown);
    cells.push_back(captioned(sized(row, 260), QString::fromLatin1(c.caption)));
  }
  return flowRow(cells, 16);
}

QWidget* tileContent() {
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  auto* icon = new DravelIcon(QStringLiteral("plus"), 22);
  layout->addWidget(icon, 0, Qt::AlignHCenter);
  auto* title = new DvLabel(QStringLiteral("Crear Grupo de Tareas"), DvTextRole::title);
  title->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  layout->addWidget(title, 0, Qt::AlignHCenter);
  auto* hint = new DvLabel(QStringLiteral("Organiza tus tareas creando un nuevo grupo"), DvTextRole::small,
                           DvColorRole::textMuted);
  hint->setMaxLines(2);
  hint->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  layout->addWidget(hint);
  return content;
}

QWidget* bigButtonSection() {
  struct Case {
    const char* caption;
    bool enabled;
    std::optional<DvPressState> shown;
  };
  const Case cases[] = {
      {"normal", true, std::nullopt}, {"hover", true, kHover},           {"pressed", true, kPressed},
      {"focus", true, kFocused},      {"disabled", false, std::nullopt},
  };
  std::vector<QWidget*> cells;
  for (const auto& c : cases) {
    auto* tile = new DvBigButton(c.enabled ? DvPressable::Action(noop) : nullptr, tileContent());
    if (c.shown) tile->showState(c.shown);
    cells.push_back(captioned(sized(tile, 260), QString::fromLatin1(c.caption)));
  }
  return flowRow(cells, 16);
}

// A tab bar over its own small list of tabs: select, close and drag work.
QWidget* liveTabBar(std::vector<WorkspaceTabBarItem> tabs, int activeUid) {
  struct Model {
    std::vector<WorkspaceTabBarItem> tabs;
    int active;
  };
  auto model = std::make_shared<Model>(Model{std::move(tabs), activeUid});
  auto* bar = new WorkspaceTabBar;
  auto sync = [bar, model] { bar->setItems(model->tabs, model->active); };
  bar->setOnSelect([model, sync](int uid) {
    model->active = uid;
    sync();
  });
  bar->setOnClose([model, sync](int uid) {
    auto& t = model->tabs;
    std::erase_if(t, [uid](const WorkspaceTabBarItem& item) { return item.uid == uid; });
    if (model->active == uid) model->active = t.front().uid;
    sync();
  });
  bar->setOnReorder([model, sync](int from, int to) {
    auto& t = model->tabs;
    const auto item = t[static_cast<size_t>(from)];
    t.erase(t.begin() + from);
    t.insert(t.begin() + to, item);
    sync();
  });
  sync();
  return bar;
}

QWidget* tabBarSection() {
  constexpr char32_t kHome = 0xE0F5, kTask = 0xE226, kDocument = 0xE0CC, kFocus = 0xE29E;
  const WorkspaceTabBarItem home{0, QStringLiteral("Inicio"), kHome, false};
  auto* few = liveTabBar({home,
                          {1, QStringLiteral("Preparar la demo del lunes"), kTask, true},
                          {2,
                           QStringLiteral("Notas de la reunión de planificación trimestral con el equipo de "
                                          "producto"),
                           kDocument, true},
                          {3, QStringLiteral("Diseño"), kFocus, true},
                          {4, QStringLiteral("No disponible"), kTask, true}},
                         1);
  std::vector<WorkspaceTabBarItem> tabs{home};
  for (int uid = 1; uid <= 12; ++uid)
    tabs.push_back({uid, QStringLiteral("Tarea %1 del sprint").arg(uid), uid % 3 ? kTask : kDocument, true});
  auto* many = liveTabBar(std::move(tabs), 5);
  auto* alone = liveTabBar({home}, 0);
  auto note = [](const char* text) {
    return new DvLabel(QString::fromUtf8(text), DvTextRole::caption, DvColorRole::textFaint);
  };
  return column({few, note("one active, a long title, hover shows the close button"), many,
                 note("twelve tabs at the narrowest width: the row scrolls"), alone, note("home alone")},
                6);
}

// Where the sample card stands: just below the bar and just above the
// navigation, where only the scrims wash over it.
constexpr int kCardTop = 64;
constexpr int kCardBottom = 84;

// A piece of view under the chrome: the canvas dots and a card, so the scrims
// and the glass show what they lie over.
class ChromeStage final : public QWidget {
 public:
  using OnWidth = std::function<void(int logicalWidth)>;

  ChromeStage(int logicalHeight, QWidget* overlay, bool atBottom, OnWidth onWidth = {})
      : _grid(new GridPainter(QColor(), this)),
        _card(new DvSurface(
            new DvLabel(QStringLiteral("Una tarjeta de la vista bajo el cromo"), DvTextRole::label), 12,
            this)),
        _overlay(overlay),
        _atBottom(atBottom),
        _logicalHeight(logicalHeight),
        _onWidth(std::move(onWidth)) {
    overlay->setParent(this);
    dvFollowEnvironment(this, [this] {
      _grid->setColor(DravelPalette::of(this).dot);
      setFixedHeight(DvTokens::ipx(this, _logicalHeight));
      place();
    });
  }

 protected:
  void resizeEvent(QResizeEvent*) override { place(); }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), DravelPalette::of(this).bg);
  }

 private:
  void place() {
    if (_onWidth) _onWidth(static_cast<int>(std::lround(width() / DvEnvironment::of(this).scale())));
    _grid->setGeometry(rect());
    const int margin = DvTokens::ipx(this, 24);
    const int cardHeight = DvTokens::ipx(this, 72);
    _card->setGeometry(
        margin,
        _atBottom ? height() - cardHeight - DvTokens::ipx(this, kCardBottom) : DvTokens::ipx(this, kCardTop),
        std::min(width() - 2 * margin, DvTokens::ipx(this, 420)), cardHeight);
    int h = _overlay->sizeHint().height();
    if (auto* top = qobject_cast<WorkspaceTopOverlay*>(_overlay)) h = top->heightForWidth(width());
    _overlay->setGeometry(0, _atBottom ? height() - h : 0, width(), h);
  }

  GridPainter* _grid;
  DvSurface* _card;
  QWidget* _overlay;
  bool _atBottom;
  int _logicalHeight;
  OnWidth _onWidth;
};

constexpr int kTopStageHeight = 150;
constexpr int kBottomStageHeight = 170;
constexpr int kNarrowStage = 420;

WorkspaceChromeActions chromeActions() {
  WorkspaceChromeActions actions;
  actions.onTopLink = [](int) {};
  actions.onNavigate = [](int) {};
  actions.onSearch = noop;
  actions.onRefresh = noop;
  actions.onSettings = noop;
  actions.onLogout = noop;
  return actions;
}

WorkspaceChromeState chromeState(int view) {
  WorkspaceChromeState state;
  state.view = view;
  state.signedIn = true;
  state.userName = QStringLiteral("Ana Ruiz");
  state.syncLabel = QStringLiteral("Todo guardado");
  return state;
}

// The top overlay across the stage, which stands for a window of its width.
QWidget* topChrome(WorkspaceChromeState state) {
  auto* overlay = new WorkspaceTopOverlay(chromeActions());
  overlay->sync(state);
  return new ChromeStage(kTopStageHeight, overlay, false, [overlay, state](int logicalWidth) mutable {
    if (state.width == logicalWidth) return;
    state.width = logicalWidth;
    overlay->sync(state);
  });
}

// A captioned cell whose control takes the whole width.
QWidget* captionedWide(QWidget* control, const char* caption) {
  auto* cell = new QWidget;
  auto* layout = new QVBoxLayout(cell);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  layout->addWidget(control);
  layout->addWidget(new DvLabel(QString::fromLatin1(caption), DvTextRole::caption, DvColorRole::textFaint));
  return cell;
}

QWidget* chromeTopSection() {
  WorkspaceChromeState canvas = chromeState(0);
  WorkspaceChromeState cards = chromeState(6);
  cards.demo = true;
  cards.syncState = SyncState::syncing;
  cards.syncLabel = QStringLiteral("Sincronizando");
  WorkspaceChromeState failed = chromeState(3);
  failed.syncState = SyncState::error;
  failed.syncLabel = QStringLiteral("Error de sincronización");
  failed.error =
      QStringLiteral("No se pudo conectar con el servidor. Revisa tu conexión e inténtalo de nuevo.");
  WorkspaceChromeState offline = chromeState(1);
  offline.syncState = SyncState::offline;
  offline.userName.clear();
  offline.refreshing = true;
  // Each stage stands for a window as wide as the stage.
  return column({captionedWide(topChrome(canvas), "view 0, saved"),
                 captionedWide(topChrome(cards), "view 6, syncing, demo"),
                 captionedWide(topChrome(failed), "view 3, error shown"),
                 captionedWide(topChrome(offline), "view 1, offline, refreshing, no name")});
}

QWidget* bottomChrome(WorkspaceChromeState state) {
  auto* overlay = new WorkspaceBottomOverlay(chromeActions());
  state.width = kNarrowStage;
  overlay->sync(state);
  return sized(new ChromeStage(kBottomStageHeight, overlay, true), kNarrowStage);
}

QWidget* chromeBottomSection() {
  WorkspaceChromeState dirty = chromeState(0);
  dirty.inlineFormDirty = true;
  return flowRow({captioned(bottomChrome(chromeState(0)), "view 0"),
                  captioned(bottomChrome(chromeState(6)), "view 6: more slot"),
                  captioned(bottomChrome(chromeState(2)), "view 2: no indicator"),
                  captioned(bottomChrome(dirty), "inline form dirty")},
                 16);
}

const SectionRegistration kSections[] = {
    {QStringLiteral("Fondo de puntos del lienzo"), gridSection, 10},
    {QStringLiteral("Cromo del modo zen"), zenSection, 20},
    {QStringLiteral("Selector de vista"), segmentSection, 30},
    {QStringLiteral("Interruptor de flujo"), workflowToggleSection, 35},
    {QStringLiteral("Filas de lista"), listRowSection, 40},
    {QStringLiteral("Botón grande"), bigButtonSection, 50},
    {QStringLiteral("Barra de pestañas"), tabBarSection, 60},
    {QStringLiteral("Barra superior del espacio de trabajo"), chromeTopSection, 70},
    {QStringLiteral("Navegación inferior"), chromeBottomSection, 80},
};

}  // namespace

}  // namespace dravel::gallery
