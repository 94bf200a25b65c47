#include "app/ui/overlays/dv_toast.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_motion.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_text.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_overlay.h"

namespace dravel {

namespace {
constexpr double kMaxWidth = 480;
constexpr double kBottomGap = 24;
constexpr double kPadH = 14;
constexpr double kPadV = 10;
constexpr double kToneMark = 8;
constexpr double kActionPad = 10;
}  // namespace

DvToastCard* DvToast::show(QWidget* context, const QString& message, DvToastOptions options) {
  DvOverlayStack* stack = options.overlay ? options.overlay : DvOverlayStack::of(context);
  if (!stack || !stack->window()) return nullptr;
  if (auto* old = qobject_cast<DvToastCard*>(stack->toast())) old->close();
  auto* card = new DvToastCard(stack->window(), message, std::move(options));
  stack->setToast(card);
  card->place();
  card->QWidget::show();
  card->raise();
  return card;
}

DvToastCard* DvToast::current(const QWidget* context) {
  const DvOverlayStack* stack = DvOverlayStack::of(context);
  return stack ? qobject_cast<DvToastCard*>(stack->toast()) : nullptr;
}

DvToastCard::DvToastCard(QWidget* window, QString message, DvToastOptions options)
    : QWidget(window), _message(std::move(message)), _options(std::move(options)) {
  const bool withAction = !_options.actionLabel.isEmpty() && _options.onAction;
  _durationMs = _options.durationMs.value_or(withAction ? DvToast::kWithActionMs : DvToast::kShortMs);
  setAccessibleName(_message);
  _text = new DvLabel(_message, DvTextRole::body, DvColorRole::text, this);
  _text->setMaxLines(0);
  if (_options.palette) _text->setColor(_options.palette->text);
  if (withAction) {
    _action = new DvPressable(this);
    _action->setSemanticLabel(_options.actionLabel);
    _action->setOnTap([this] { triggerAction(); });
    _action->setFacePainter([this](QPainter& p, const QRect& r, const DvPressState& s) {
      const DravelPalette& pal = palette();
      if (s.hovered || s.pressed) {
        p.setPen(Qt::NoPen);
        p.setBrush(pal.surfaceHover);
        p.drawRoundedRect(r, DvTokens::px(this, DvTokens::rSm), DvTokens::px(this, DvTokens::rSm));
      }
      dvDrawText(p, this, r, _options.actionLabel, DvText::label(pal.accent, 600), Qt::AlignCenter);
      dvPaintFocusRing(p, _action, r, DvTokens::px(this, DvTokens::rSm), s.focused);
    });
  }
  window->installEventFilter(this);
  dvFollowEnvironment(this);
  _timer = DvMotion::clock().callAfter(_durationMs, [this] { close(); });
}

const DravelPalette& DvToastCard::palette() const {
  return _options.palette ? *_options.palette : DravelPalette::of(this);
}

void DvToastCard::triggerAction() {
  // Closed first: the action may show a toast of its own.
  auto action = _options.onAction;
  close();
  if (action) action();
}

void DvToastCard::close() {
  _timer.cancel();
  if (auto* stack = DvOverlayStack::of(this); stack && stack->toast() == this) stack->setToast(nullptr);
  hide();
  deleteLater();
}

QSize DvToastCard::sizeHint() const {
  const QWidget* window = parentWidget();
  const int avail = window ? window->width() - DvTokens::ipx(this, 32) : DvTokens::ipx(this, kMaxWidth);
  const int w = std::max(0, std::min(DvTokens::ipx(this, kMaxWidth), avail));
  const QRectF text = textBox(w);
  return QSize(w, static_cast<int>(std::ceil(text.height() + 2 * DvTokens::px(this, kPadV))));
}

QRectF DvToastCard::textBox(int width) const {
  const double actionW = _action ? dvTextWidth(this, _options.actionLabel, DvText::label(QColor(), 600)) +
                                       2 * DvTokens::px(this, kActionPad)
                                 : 0;
  const double left = DvTokens::px(this, kPadH + kToneMark + DvTokens::gapMd);
  const double textW = std::max(1.0, width - left - DvTokens::px(this, kPadH) - actionW);
  return QRectF(left, DvTokens::px(this, kPadV), textW, _text->heightForWidth(static_cast<int>(textW)));
}

void DvToastCard::place() {
  QWidget* window = parentWidget();
  if (!window) return;
  const QSize size = sizeHint();
  const int y = window->height() - size.height() - DvTokens::ipx(this, kBottomGap);
  setGeometry((window->width() - size.width()) / 2, y, size.width(), size.height());
  const QRectF text = textBox(size.width());
  _text->setGeometry(text.toRect());
  if (_action) {
    const int x = static_cast<int>(text.right());
    const int h = std::min(size.height() - 8, DvTokens::ipx(this, DvTokens::hSm(this)));
    _action->setGeometry(x, (size.height() - h) / 2, size.width() - x - DvTokens::ipx(this, kPadH / 2), h);
  }
}

void DvToastCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const DravelPalette& pal = palette();
  const double r = DvTokens::px(this, DvTokens::rMd);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(pal.borderStrong(), 1));
  p.setBrush(pal.surface);
  p.drawRoundedRect(box, r, r);
  const double mark = DvTokens::px(this, kToneMark);
  p.setPen(Qt::NoPen);
  p.setBrush(dvToneAccent(_options.tone, pal));
  p.drawEllipse(QRectF(DvTokens::px(this, kPadH), (height() - mark) / 2, mark, mark));
}

bool DvToastCard::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  return false;
}

}  // namespace dravel
