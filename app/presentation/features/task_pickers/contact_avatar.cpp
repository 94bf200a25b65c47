#include "app/presentation/features/task_pickers/contact_avatar.h"

#include <QPainter>
#include <QPainterPath>

#include "app/presentation/features/task_pickers/avatar_image_loader.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_text.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {
// 10.08 at the size of 28.
constexpr double kFontRatio = 0.36;
}  // namespace

ContactAvatar::ContactAvatar(ContactSuggestion contact, double size, AvatarImageLoader* loader, QWidget* parent)
    : QWidget(parent), _contact(std::move(contact)), _size(size) {
  dvFollowEnvironment(this, [this] { setFixedSize(sizeHint()); });
  if (!_contact.avatarUrl || !AvatarImageLoader::fetchable(*_contact.avatarUrl)) return;
  AvatarImageLoader& source = loader ? *loader : AvatarImageLoader::shared();
  const QPointer<ContactAvatar> self(this);
  source.request(*_contact.avatarUrl, this, [self](const std::optional<QPixmap>& picture) {
    if (!self) return;
    self->_picture = picture;
    self->update();
  });
}

QSize ContactAvatar::sizeHint() const {
  const int side = DvTokens::ipx(this, _size);
  return {side, side};
}

void paintContactAvatar(QPainter& painter, const QRectF& box, const ContactSuggestion& contact,
                        const std::optional<QPixmap>& picture, const DravelPalette& palette, const QWidget* widget) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const double side = std::min(box.width(), box.height());
  const QRectF circle(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
  if (picture) {
    QPainterPath clip;
    clip.addEllipse(circle);
    painter.setClipPath(clip);
    painter.drawPixmap(circle, *picture, QRectF(picture->rect()));
  } else {
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.accentSoft());
    painter.drawEllipse(circle);
    const double logical = side / std::max(0.01, DvTokens::ipx(widget, 1000) / 1000.0);
    painter.setFont(DvText::make(palette.accent, 600, logical * kFontRatio).fontFor(widget));
    painter.setPen(palette.accent);
    painter.drawText(circle, Qt::AlignCenter, contact.initials());
  }
  painter.restore();
}

void ContactAvatar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintContactAvatar(painter, QRectF(rect()), _contact, _picture, DravelPalette::of(this), this);
}

}  // namespace dravel
