#include "app/presentation/features/canvas/group_menu/canvas_invitations.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

#include "app/presentation/features/canvas/canvas_model.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_scroll_bar.h"
#include "app/ui/controls/dv_surface.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/overlays/dv_dialog.h"
#include "app/ui/overlays/dv_overlay.h"
#include "app/ui/overlays/dv_toast.h"

namespace dravel {

namespace {

constexpr char32_t kInvitationsGlyph = 0xE10F;
constexpr int kDialogWidth = 460;
constexpr int kBadgeHeight = 16;
const QColor kBadgeRed(0xD0, 0x44, 0x3A);
const QColor kBadgeLightText(0xFA, 0xFA, 0xF7);
const QString kTitle = QStringLiteral("Invitaciones compartidas");

QString kindLabel(const QString& type) {
  if (type == QLatin1String("group")) return QStringLiteral("Grupo");
  if (type == QLatin1String("task")) return QStringLiteral("Tarea");
  if (type == QLatin1String("document")) return QStringLiteral("Documento");
  if (type == QLatin1String("sprint")) return QStringLiteral("Sprint");
  return QStringLiteral("Recurso");
}

QString roleLabel(const QString& role) {
  if (role == QLatin1String("admin")) return QStringLiteral("Administrador");
  if (role == QLatin1String("editor")) return QStringLiteral("Editor");
  if (role == QLatin1String("commenter")) return QStringLiteral("Comentarista");
  return QStringLiteral("Lector");
}

// The red count over the button's corner; it takes no input.
class InvitationsBadge final : public QWidget {
 public:
  explicit InvitationsBadge(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("canvas-invitations-badge"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  void setCount(int count) {
    _text = QString::number(count);
    const int w = std::max(kBadgeHeight, static_cast<int>(std::ceil(dvTextWidth(this, _text, style()))) + 8);
    resize(w, kBadgeHeight);
    update();
  }
  [[nodiscard]] const QString& text() const { return _text; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    dvFillRounded(painter, QRectF(rect()), height() / 2.0, kBadgeRed);
    dvDrawText(painter, this, QRectF(rect()), _text, style(), Qt::AlignCenter);
  }

 private:
  [[nodiscard]] DvTextStyle style() const {
    const DravelPalette& palette = DravelPalette::of(this);
    return DvText::caption(palette.isDark ? palette.bg : kBadgeLightText, 600);
  }
  QString _text;
};

}  // namespace

QString invitationLine(const ShareInvitation& invitation) {
  return kindLabel(invitation.resourceType) + QStringLiteral(" de ") + _ownerLabel(invitation.owner) +
         QStringLiteral(" · ") + roleLabel(invitation.role);
}

CanvasInvitationsButton::CanvasInvitationsButton(DravelController& controller, std::function<void()> review,
                                                 QWidget* parent)
    : QWidget(parent),
      _controller(controller),
      _review(std::move(review)),
      _button(new DvIconButton(DvIconRef(kInvitationsGlyph), nullptr, kTitle, this)),
      _badge(new InvitationsBadge(this)) {
  setObjectName(QStringLiteral("canvas-invitations"));
  _button->setIconSize(kIconSize);
  _button->setOnPressed(
      [this] { startCaught(showInvitations(this, _controller, _review), "invitations dialog"); });
  connect(&controller, &DravelController::changed, this, [this] { sync(); });
  sync();
}

void CanvasInvitationsButton::sync() {
  const int count = static_cast<int>(_controller.pendingInvitations().size());
  if (count == _count) return;
  _count = count;
  _button->setTooltip(count > 0 ? QStringLiteral("Invitaciones pendientes: %1").arg(count) : kTitle);
  _button->setTone(count > 0 ? DvTone::violet : DvTone::neutral);
  _button->setFilled(count > 0);
  static_cast<InvitationsBadge*>(_badge)->setCount(count);
  _badge->setVisible(count > 0);
  resizeEvent(nullptr);
}

// Room beside and above the button for the pill over its corner.
QSize CanvasInvitationsButton::sizeHint() const { return _button->sizeHint() + QSize(kBadgeReach, kBadgeReach); }

void CanvasInvitationsButton::resizeEvent(QResizeEvent*) {
  const QSize button = _button->sizeHint();
  _button->setGeometry(0, height() - button.height(), button.width(), button.height());
  _badge->move(width() - _badge->width(), 0);
  _badge->raise();
}

InvitationsList::InvitationsList(DravelController& controller, std::function<void()> review, QWidget* parent)
    : QWidget(parent),
      _controller(controller),
      _review(std::move(review)),
      _content(new QWidget),
      _column(new QVBoxLayout(_content)),
      _scroll(new QScrollArea(this)) {
  setObjectName(QStringLiteral("invitations-list"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_scroll);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setWidgetResizable(true);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->setVerticalScrollBar(new DvScrollBar(Qt::Vertical));
  _scroll->setAutoFillBackground(false);
  _scroll->viewport()->setAutoFillBackground(false);
  _scroll->setWidget(_content);
  _content->setAutoFillBackground(false);
  _column->setContentsMargins(0, 0, 0, 0);
  _column->setSpacing(8);
  connect(&controller, &DravelController::changed, this, [this] { sync(); });
  sync();
}

void InvitationsList::sync() {
  while (QLayoutItem* item = _column->takeAt(0)) {
    if (QWidget* old = item->widget()) {
      old->hide();
      old->setParent(nullptr);
      old->deleteLater();
    }
    delete item;
  }
  const std::vector<ShareInvitation> pending = _controller.pendingInvitations();
  if (pending.empty()) {
    auto* none = new DvLabel(QStringLiteral("No tienes invitaciones pendientes."), DvTextRole::body,
                             DvColorRole::textMuted);
    none->setObjectName(QStringLiteral("invitations-empty"));
    none->setAlignment(Qt::AlignHCenter);
    _column->addWidget(none);
  }
  for (const ShareInvitation& invitation : pending) {
    auto* card = new DvSurface(nullptr, 12);
    card->setObjectName(QStringLiteral("invitation-") + invitation.id);
    card->setAlt(true);
    card->setBordered(false);
    auto* inner = new QWidget;
    auto* rows = new QVBoxLayout(inner);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    const QString title = invitation.resourceTitle.value_or(QString());
    auto* name =
        new DvLabel(title.isEmpty() ? QStringLiteral("Recurso compartido") : title, DvTextRole::body);
    name->setWeight(600);
    name->setMaxLines(2);
    rows->addWidget(name);
    auto* line = new DvLabel(invitationLine(invitation), DvTextRole::small, DvColorRole::textMuted);
    line->setSize(12);
    line->setMaxLines(2);
    rows->addWidget(line);
    rows->addSpacing(6);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    const bool can = _controller.canRespondToShare(invitation);
    const auto answer = [this, invitation](bool accept) -> DvPressable::Action {
      return [this, invitation, accept] {
        startCaught(respondToInvitation(this, _controller, invitation, accept, _review),
                    "answer an invitation");
      };
    };
    auto* accept = new DvButton(QStringLiteral("Aceptar"), can ? answer(true) : DvPressable::Action(),
                                DvButtonVariant::primary, DvButtonSize::sm);
    accept->setObjectName(QStringLiteral("invitation-accept-") + invitation.id);
    accept->setExpand(true);
    auto* decline = new DvButton(QStringLiteral("Rechazar"), can ? answer(false) : DvPressable::Action(),
                                 DvButtonVariant::secondary, DvButtonSize::sm);
    decline->setObjectName(QStringLiteral("invitation-decline-") + invitation.id);
    decline->setExpand(true);
    buttons->addWidget(accept, 1);
    buttons->addWidget(decline, 1);
    rows->addLayout(buttons);
    card->setChild(inner);
    _column->addWidget(card);
  }
  _content->adjustSize();
  const int height = _column->hasHeightForWidth() ? _column->totalHeightForWidth(std::max(1, width()))
                                                  : _column->sizeHint().height();
  _scroll->setFixedHeight(std::min(kMaxHeight, std::max(1, height)));
  updateGeometry();
}

QSize InvitationsList::sizeHint() const { return {kDialogWidth - 48, _scroll->height()}; }

QCoro::Task<> showInvitations(QWidget* context, DravelController& controller, std::function<void()> review) {
  auto shown = showDvDialog<bool>(context, [&controller, review](DvCloser<bool> closer) -> QWidget* {
    auto* body = new InvitationsList(controller, review);
    auto* close = new DvButton(
        QStringLiteral("Cerrar"), [closer] { closer.close(true); }, DvButtonVariant::ghost);
    close->setObjectName(QStringLiteral("invitations-close"));
    auto* card = new DvDialog(kTitle, body, {close});
    card->setObjectName(QStringLiteral("invitations-dialog"));
    card->setIcon(DvIconRef(kInvitationsGlyph));
    card->setTone(DvTone::violet);
    card->setDialogWidth(kDialogWidth);
    return card;
  });
  co_await std::move(shown);
}

QCoro::Task<> respondToInvitation(QPointer<QWidget> context, DravelController& controller,
                                  ShareInvitation invitation, bool accept, std::function<void()> review) {
  auto answering = controller.respondToShare(std::move(invitation), accept);
  const bool ok = co_await std::move(answering);
  if (!context) co_return;
  DvToastOptions options;
  options.tone = ok ? DvTone::success : DvTone::danger;
  if (!ok && review && !controller.uncertainActions().empty()) {
    options.actionLabel = QStringLiteral("Revisar");
    options.onAction = std::move(review);
  }
  DvToast::show(context,
                ok ? (accept ? QStringLiteral("Invitación aceptada") : QStringLiteral("Invitación rechazada"))
                   : QStringLiteral("No se pudo responder la invitación"),
                std::move(options));
}

}  // namespace dravel
