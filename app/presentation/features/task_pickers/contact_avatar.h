// The round picture of a contact: its initials until its picture has
// loaded, and whenever the picture cannot be shown.
#pragma once

#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <optional>

#include "app/models/records/share.h"

namespace dravel {

class AvatarImageLoader;
struct DravelPalette;

// The avatar in `box`: the picture clipped to a circle, else the initials on the soft accent.
void paintContactAvatar(QPainter& painter, const QRectF& box, const ContactSuggestion& contact,
                        const std::optional<QPixmap>& picture, const DravelPalette& palette, const QWidget* widget);

class ContactAvatar final : public QWidget {
  Q_OBJECT

 public:
  // `loader` none: the application's shared one.
  ContactAvatar(ContactSuggestion contact, double size = 28, AvatarImageLoader* loader = nullptr,
                QWidget* parent = nullptr);

  [[nodiscard]] bool showsPicture() const { return _picture.has_value(); }
  [[nodiscard]] QString initials() const { return _contact.initials(); }
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ContactSuggestion _contact;
  double _size;
  std::optional<QPixmap> _picture;
};

}  // namespace dravel
