// Where a notes thread opens: the floating card under its anchor or the
// bottom sheet, each around a panel that owns the thread's controller.
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

#include "app/presentation/features/notes/notes_panel.h"
#include "app/presentation/view_support.h"
#include "app/presentation/workspace/workspace_presenters.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/notes/notes_controller.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_overlay.h"
#include "app/ui/overlays/dv_sheet.h"

namespace dravel {

namespace {

constexpr int kEdge = 12;
constexpr int kMaxWidth = 360;
constexpr int kMaxHeight = 440;
constexpr int kAnchorGap = 8;
constexpr int kOpenMs = 120;
constexpr double kCardRadius = 12;
// Room around the card for its shadow.
constexpr int kShadow = 14;
const QString kBarrierLabel = QStringLiteral("Cerrar notas");

// The floating card: shadow, surface, 1 px border and a radius of 12 around the panel.
class NotesCard final : public QWidget {
 public:
  explicit NotesCard(QWidget* child, QWidget* parent = nullptr) : QWidget(parent) {
    setObjectName(QStringLiteral("notes-card"));
    auto* column = new QVBoxLayout(this);
    const int inset = DvTokens::ipx(this, kShadow) + 1;
    column->setContentsMargins(inset, inset, inset, inset);
    column->addWidget(child);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const auto& palette = DravelPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double shadow = DvTokens::px(this, kShadow);
    const double r = DvTokens::px(this, kCardRadius);
    const QRectF card = QRectF(rect()).adjusted(shadow, shadow, -shadow, -shadow);
    // A soft shadow of stacked translucent outlines, stronger in dark themes.
    const int steps = 8;
    const double peak = palette.isDark ? 0.10 : 0.045;
    p.setPen(Qt::NoPen);
    for (int i = steps; i >= 1; --i) {
      const double grow = shadow * i / steps;
      p.setBrush(QColor(0, 0, 0, qRound(255 * peak * (1.0 - double(i - 1) / steps))));
      p.drawRoundedRect(card.adjusted(-grow, -grow + shadow / 3, grow, grow + shadow / 3), r + grow,
                        r + grow);
    }
    p.setBrush(palette.surface);
    p.setPen(QPen(palette.border, 1));
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), r, r);
  }
};

// The panel as the dialog or sheet holds it: it owns the thread's controller
// from the first build to the close, and refuses to close while closing is blocked.
class OwnedNotesPanel final : public QWidget {
 public:
  OwnedNotesPanel(DravelController& main, const QString& type, const QString& id, DvRoute* route)
      : _route(route), _controller(new NotesController(main, type, id)) {
    setObjectName(QStringLiteral("notes-thread"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _panel = new NotesPanel(
        _controller, [this] { close(); },
        [this](bool blocked) {
          if (blocked != _closeBlocked) _closeBlocked = blocked;
        },
        this);
    column->addWidget(_panel);
  }

  ~OwnedNotesPanel() override {
    _panel->setController(nullptr);
    _controller->dispose();
    // The deletes a close sends still run; the controller goes once they have ended.
    startCaught(
        [](QPointer<NotesController> controller) -> QCoro::Task<> {
          if (!controller) co_return;
          co_await controller->whenIdle();
          if (controller) controller->QObject::deleteLater();
        }(_controller),
        "notes thread release");
  }

  void close() {
    if (_closeBlocked || !_route) return;
    _route->close(std::any(true));
  }

 private:
  QPointer<DvRoute> _route;
  NotesController* _controller;
  NotesPanel* _panel = nullptr;
  bool _closeBlocked = false;
};

// The sheet's content with its top corners rounded by the sheet itself.
QWidget* sheetContent(DravelController& main, const QString& type, const QString& id, DvRoute* route) {
  return new DvKeyboardSheetFrame(new OwnedNotesPanel(main, type, id, route));
}

}  // namespace

QRect notesPanelRect(QSize screen, std::optional<QRect> anchor, int bottomInset) {
  const int available = std::max(0, screen.height() - bottomInset);
  const int width = std::clamp(screen.width() - 2 * kEdge, 0, kMaxWidth);
  const int height = std::clamp(available - 2 * kEdge, 0, kMaxHeight);
  int left = anchor ? anchor->left() : (screen.width() - width) / 2;
  left = std::clamp(left, kEdge, std::max(kEdge, screen.width() - width - kEdge));
  int top = anchor ? anchor->top() + anchor->height() + kAnchorGap : (available - height) / 2;
  top = std::clamp(top, kEdge, std::max(kEdge, available - height - kEdge));
  return QRect(left, top, width, height);
}

QCoro::Task<> showNotesThread(QWidget* context, DravelController& controller, QString resourceType,
                              QString resourceId, QWidget* anchor) {
  if (!context || !context->window()) co_return;
  QWidget* window = context->window();
  DvRoute* route = nullptr;
  if (!dvUsesBottomSheet(context, kNotesPanelMinWidth)) {
    const double scale = DvEnvironment::of(window).scale();
    std::optional<QRect> anchorBox;
    if (anchor && anchor->isVisible() && anchor->window() == window) {
      const QPoint at = anchor->mapTo(window, QPoint(0, 0));
      anchorBox = QRect(qRound(at.x() / scale), qRound(at.y() / scale), qRound(anchor->width() / scale),
                        qRound(anchor->height() / scale));
    }
    DvRouteOptions options;
    options.dismissible = false;
    options.dimmed = false;
    options.enterMs = kOpenMs;
    options.place = [anchorBox, scale](QSize area) {
      const QSize logical(qRound(area.width() / scale), qRound(area.height() / scale));
      const QRect box = notesPanelRect(logical, anchorBox, 0);
      const QRect shown(qRound(box.x() * scale), qRound(box.y() * scale), qRound(box.width() * scale),
                        qRound(box.height() * scale));
      const int shadow = qRound(kShadow * scale) + 1;
      return shown.adjusted(-shadow, -shadow, shadow, shadow);
    };
    route = DvRoute::push(
        context,
        [&](DvRoute* pushed) -> QWidget* {
          return new NotesCard(new OwnedNotesPanel(controller, resourceType, resourceId, pushed));
        },
        options);
  } else {
    DvRouteOptions options;
    options.placement = DvRoutePlacement::bottom;
    options.dismissible = false;
    options.margin = 0;
    route = DvRoute::push(
        context,
        [&](DvRoute* pushed) -> QWidget* {
          return new DvSheet(DvSheetEdge::bottom, sheetContent(controller, resourceType, resourceId, pushed));
        },
        options);
  }
  if (!route) co_return;
  route->setAccessibleName(kBarrierLabel);
  // The card is in the window only now: the sheet's frame measures against it.
  route->relayout();
  if (auto* panel = route->findChild<NotesPanel*>()) panel->setFocus(Qt::PopupFocusReason);
  DvRouteAwaiter closing = route->result();
  co_await closing;
}

void installNotesPresenter(WorkspacePresenters& presenters, DravelController& controller) {
  presenters.showNotes = [&controller](QWidget* anchor, const QString& type, const QString& id) {
    startCaught(showNotesThread(anchor, controller, type, id, anchor), "notes thread");
  };
}

}  // namespace dravel
