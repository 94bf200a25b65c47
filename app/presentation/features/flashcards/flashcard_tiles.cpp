#include "app/presentation/features/flashcards/flashcard_tiles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_overlay.h"

// After the overlay header: the menu header needs DvRoute whole.
#include "app/ui/overlays/dv_menu.h"

namespace dravel {

namespace {

constexpr double kIconBox = 32;
constexpr double kStatPadding = 12;
constexpr double kTilePadding = 12;
constexpr int kCardPadding = 14;
constexpr double kShadowDark = 0.28;
constexpr double kShadowLight = 0.07;

double scaleOf(const QWidget* widget) {
  const DvEnvironment& env = DvEnvironment::of(widget);
  return env.scale() * env.textScale();
}

}  // namespace

QColor flashcardDueColor(bool dark) { return dark ? QColor(0xFFFFD23F) : QColor(0xFF865600); }
QColor flashcardScheduledColor(bool dark) { return dark ? QColor(0xFF5EEAD4) : QColor(0xFF08705E); }

// ---- Panel ----

FlashcardsBox::FlashcardsBox(QWidget* parent) : QWidget(parent) {
  _column = new QVBoxLayout(this);
  _column->setSpacing(10);
  const int m = kPadding + kShadow;
  _column->setContentsMargins(m, m - 1, m, m + 1);
  dvFollowEnvironment(this);
}

void FlashcardsBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const DravelPalette& pal = DravelPalette::of(this);
  const QRectF box = QRectF(rect()).adjusted(kShadow, kShadow - 1, -kShadow, -kShadow - 1);
  const double radius = DvTokens::rLg;
  const double alpha = pal.isDark ? kShadowDark : kShadowLight;
  // A soft shadow below: a few widening rounded outlines fading out.
  for (int i = kShadow; i >= 1; --i) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, static_cast<int>(255 * alpha / (i + 1))));
    p.drawRoundedRect(box.adjusted(-i, -i + 1, i, i + 1), radius + i, radius + i);
  }
  dvFillRounded(p, box, radius, pal.surface, pal.border);
}

// ---- Text ----

SizedText::SizedText(const QString& text, Style style, QWidget* parent)
    : QWidget(parent), _text(text), _style(std::move(style)) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  dvFollowEnvironment(this);
}

void SizedText::setText(const QString& text) {
  if (text == _text) return;
  _text = text;
  updateGeometry();
  update();
}

QSize SizedText::sizeHint() const {
  const DvTextStyle style = _style(this);
  return {static_cast<int>(std::ceil(dvTextWidth(this, _text, style))) + 1,
          static_cast<int>(std::ceil(style.lineHeightPx(scaleOf(this))))};
}

QSize SizedText::minimumSizeHint() const { return {0, sizeHint().height()}; }

void SizedText::paintEvent(QPaintEvent*) {
  QPainter p(this);
  dvDrawText(p, this, QRectF(rect()), _text, _style(this));
}

// ---- Statistic ----

FlashcardsIconBox::FlashcardsIconBox(const QString& icon, QWidget* parent) : QWidget(parent), _icon(icon) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  dvFollowEnvironment(this);
}

QSize FlashcardsIconBox::sizeHint() const {
  return {DvTokens::ipx(this, kIconBox), DvTokens::ipx(this, kIconBox)};
}

void FlashcardsIconBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const DravelPalette& pal = DravelPalette::of(this);
  dvFillRounded(p, QRectF(rect()), DvTokens::px(this, DvTokens::rMd), pal.surfaceAlt);
  dvPaintIcon(p, QRectF(rect()), DvIconRef(_icon), DvTokens::px(this, 16), pal.textMuted);
}

FlashcardsStat::FlashcardsStat(const QString& icon, const QString& caption, QWidget* parent)
    : QWidget(parent), _icon(icon), _caption(caption) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAccessibleName(caption);
  dvFollowEnvironment(this);
}

void FlashcardsStat::setValue(int value) {
  if (value == _value) return;
  _value = value;
  update();
}

QSize FlashcardsStat::sizeHint() const {
  const double s = scaleOf(this);
  const double text =
      DvText::make(QColor(), 600, 20).lineHeightPx(s) + DvText::make(QColor(), 400, 11).lineHeightPx(s);
  const double h = std::max(DvTokens::px(this, kIconBox), text) + 2 * DvTokens::px(this, kStatPadding);
  return {DvTokens::ipx(this, kWidth), static_cast<int>(std::ceil(h))};
}

void FlashcardsStat::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const DravelPalette& pal = DravelPalette::of(this);
  const QRectF box(rect());
  dvFillRounded(p, box, DvTokens::px(this, DvTokens::rMd), pal.surfaceAlt);
  const double pad = DvTokens::px(this, kStatPadding);
  const double icon = DvTokens::px(this, kIconBox);
  const QRectF iconRect(box.left() + pad, box.center().y() - icon / 2, icon, icon);
  dvFillRounded(p, iconRect, DvTokens::px(this, DvTokens::rMd), pal.surface);
  dvPaintIcon(p, iconRect, DvIconRef(_icon), DvTokens::px(this, 16), pal.textMuted);
  const double s = scaleOf(this);
  const DvTextStyle number = DvText::make(pal.text, 600, 20);
  const DvTextStyle caption = DvText::make(pal.textMuted, 400, 11);
  const double left = iconRect.right() + DvTokens::px(this, 10);
  const double total = number.lineHeightPx(s) + caption.lineHeightPx(s);
  const double top = box.center().y() - total / 2;
  dvDrawText(p, this, QRectF(left, top, box.right() - pad - left, number.lineHeightPx(s)),
             QString::number(_value), number);
  dvDrawText(p, this,
             QRectF(left, top + number.lineHeightPx(s), box.right() - pad - left, caption.lineHeightPx(s)),
             _caption, caption);
}

// ---- Section title ----

FlashcardsSectionTitle::FlashcardsSectionTitle(const QString& icon, const QString& title,
                                               const QString& subtitle, QWidget* parent)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  row->addWidget(new FlashcardsIconBox(icon, this), 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(1);
  texts->addWidget(new SizedText(
      title, [](const QWidget* w) { return DvText::make(DravelPalette::of(w).text, 600, 16); }, this));
  _subtitle = new SizedText(
      subtitle, [](const QWidget* w) { return DvText::make(DravelPalette::of(w).textMuted, 400, 12); }, this);
  texts->addWidget(_subtitle);
  row->addLayout(texts, 1);
}

void FlashcardsSectionTitle::setSubtitle(const QString& subtitle) { _subtitle->setText(subtitle); }
QString FlashcardsSectionTitle::subtitle() const { return _subtitle->text(); }

// ---- Deck tile ----

DeckTile::DeckTile(QWidget* parent) : DvPressable(parent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  _menu = new DvMenuButton(
      [](QWidget* holder, DvMenuButton::Open open) -> QWidget* {
        auto* button = new DvIconButton(DvIconRef("more-vertical"), std::move(open), QString(), holder);
        button->setBoxSize(28);
        return button;
      },
      this);
  _menu->setMenuWidth(200);
  _menu->hide();
}

void DeckTile::setFace(const DeckTileFace& face) {
  const bool menuChanged = face.menuTooltip.has_value() != _face.menuTooltip.has_value();
  _face = face;
  setSemanticLabel(face.title + QStringLiteral(", ") + face.subtitle);
  if (face.menuTooltip) {
    if (auto* button = qobject_cast<DvIconButton*>(_menu->face())) button->setTooltip(*face.menuTooltip);
  }
  _menu->setVisible(face.menuTooltip.has_value());
  if (menuChanged) updateGeometry();
  resizeEvent(nullptr);
  update();
}

void DeckTile::setMenuItems(std::vector<DvMenuItem> items) {
  _menuItems = items;
  _menu->setItems(std::move(items));
}

QSize DeckTile::sizeHint() const {
  // At least the tile's height; more when the subtitle wraps onto a second line.
  const double s = scaleOf(this);
  const double pad = DvTokens::px(this, kTilePadding);
  const DvTextStyle subtitle = DvText::caption(QColor());
  const double inner = DvTokens::px(this, kWidth) - 2 * pad;
  const int lines = dvTextWidth(this, _face.subtitle, subtitle) > inner ? 2 : 1;
  const double needed = 2 * pad + DvTokens::px(this, 28) + DvTokens::px(this, 8) +
                        DvText::label(QColor(), 600).lineHeightPx(s) + 1 + lines * subtitle.lineHeightPx(s);
  const int least = DvTokens::ipx(this, _face.menuTooltip ? kMenuHeight : kHeight);
  return {DvTokens::ipx(this, kWidth), std::max(least, static_cast<int>(std::ceil(needed)))};
}

void DeckTile::resizeEvent(QResizeEvent*) {
  const int pad = DvTokens::ipx(this, 8);
  const QSize menu = _menu->face() ? _menu->face()->sizeHint() : QSize(28, 28);
  _menu->setGeometry(width() - pad - menu.width(), pad, menu.width(), menu.height());
}

void DeckTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const DravelPalette& pal = DravelPalette::of(this);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const double radius = DvTokens::px(this, DvTokens::rLg);
  QColor fill = _face.selected ? dvBlend(pal.accentSoft(), 1.0, pal.surface) : pal.surface;
  if (!_face.selected) fill = dvMix(fill, pal.surfaceHover, hoverAmount());
  dvFillRounded(p, box, radius, fill, _face.selected ? pal.accent : pal.border);
  dvPaintFocusRing(p, this, box, radius, state().focused);
  const double pad = DvTokens::px(this, kTilePadding);
  const double icon = DvTokens::px(this, 28);
  const QRectF iconRect(box.left() + pad, box.top() + pad, icon, icon);
  dvFillRounded(p, iconRect, DvTokens::px(this, DvTokens::rMd),
                _face.selected ? pal.surface : pal.surfaceAlt);
  dvPaintIcon(p, iconRect, DvIconRef("layers"), DvTokens::px(this, 15),
              _face.selected ? pal.accent : pal.textMuted);
  const DvTextStyle title = DvText::label(pal.text, 600);
  const DvTextStyle subtitle = DvText::caption(pal.textMuted);
  const double s = scaleOf(this);
  // From the top: the icon, the title on one line, the subtitle on at most two.
  const QRectF titleRect(box.left() + pad, iconRect.bottom() + DvTokens::px(this, 8), box.width() - 2 * pad,
                         title.lineHeightPx(s));
  dvDrawText(p, this, titleRect, _face.title, title);
  const QRectF subtitleRect(titleRect.left(), titleRect.bottom() + 1, titleRect.width(),
                            2 * subtitle.lineHeightPx(s));
  p.save();
  p.setClipRect(subtitleRect);
  dvDrawText(p, this, subtitleRect, _face.subtitle, subtitle, Qt::AlignLeft | Qt::AlignTop, true);
  p.restore();
}

// ---- Card tile ----

CardTile::CardTile(Actions actions, QWidget* parent) : QWidget(parent), _actionsOf(std::move(actions)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
  column->setSpacing(8);
  auto* statusRow = new QHBoxLayout;
  statusRow->setSpacing(8);
  _status = new DvLabel({}, DvTextRole::small, DvColorRole::text, this);
  _status->setObjectName(QStringLiteral("flashcard-card-status"));
  _status->setWeight(600);
  _deck = new DvLabel({}, DvTextRole::small, DvColorRole::textMuted, this);
  _deck->setObjectName(QStringLiteral("flashcard-card-deck"));
  statusRow->addWidget(_status);
  statusRow->addWidget(_deck, 1);
  column->addLayout(statusRow);
  _front = new DvLabel({}, DvTextRole::body, DvColorRole::text, this);
  _front->setObjectName(QStringLiteral("flashcard-card-front"));
  _front->setWeight(600);
  _front->setMaxLines(0);
  column->addWidget(_front);
  _hint = new DvLabel({}, DvTextRole::small, DvColorRole::textMuted, this);
  _hint->setObjectName(QStringLiteral("flashcard-card-hint"));
  _hint->setMaxLines(0);
  column->addWidget(_hint);
  _actions = new QWidget(this);
  auto* row = new QHBoxLayout(_actions);
  row->setContentsMargins(0, 2, 0, 0);
  row->setSpacing(6);
  _edit = new DvButton(QStringLiteral("Editar"), {}, DvButtonVariant::ghost, DvButtonSize::sm, _actions);
  _edit->setObjectName(QStringLiteral("flashcard-card-edit"));
  _remove =
      new DvButton(QStringLiteral("Eliminar"), {}, DvButtonVariant::dangerSoft, DvButtonSize::sm, _actions);
  _remove->setObjectName(QStringLiteral("flashcard-card-delete"));
  _up = new DvIconButton(DvIconRef("arrow-up"), {}, QString(), _actions);
  _up->setObjectName(QStringLiteral("flashcard-card-up"));
  _down = new DvIconButton(DvIconRef("arrow-down"), {}, QString(), _actions);
  _down->setObjectName(QStringLiteral("flashcard-card-down"));
  for (auto* button : {_up, _down}) button->setBoxSize(28);
  row->addWidget(_edit);
  row->addWidget(_remove);
  row->addStretch(1);
  row->addWidget(_up);
  row->addWidget(_down);
  column->addWidget(_actions);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  dvFollowEnvironment(this, [this] {
    _heightWidth = -1;
    _paintStatus();
  });
}

void CardTile::_paintStatus() {
  const bool dark = DravelPalette::of(this).isDark;
  _status->setColor(_face.card.due ? flashcardDueColor(dark) : flashcardScheduledColor(dark));
}

void CardTile::setFace(const CardTileFace& face) {
  if (_hasFace && face == _face) return;
  const Actions& actions = _actionsOf;
  const bool reflow = !_hasFace || face.card.front != _face.card.front || face.card.hint != _face.card.hint ||
                      face.editable != _face.editable;
  _face = face;
  _hasFace = true;
  _status->setText(face.card.due ? QStringLiteral("●  Para repasar") : QStringLiteral("✓  Programada"));
  _paintStatus();
  _deck->setText(face.deckTitle);
  _front->setText(face.card.front);
  const bool hasHint = face.card.hint && !face.card.hint->isEmpty();
  _hint->setText(hasHint ? QStringLiteral("Pista: ") + *face.card.hint
                         : QStringLiteral("La respuesta aparece al estudiar."));
  _actions->setVisible(face.editable);
  _edit->setOnPressed(face.canWrite ? actions.edit : DvPressable::Action());
  _remove->setOnPressed(face.canWrite ? actions.remove : DvPressable::Action());
  _up->setVisible(face.movable);
  _down->setVisible(face.movable);
  _up->setTooltip(QStringLiteral("Subir tarjeta ") + face.card.front);
  _down->setTooltip(QStringLiteral("Bajar tarjeta ") + face.card.front);
  _up->setOnPressed(face.movable && face.canWrite && !face.first ? actions.up : DvPressable::Action());
  _down->setOnPressed(face.movable && face.canWrite && !face.last ? actions.down : DvPressable::Action());
  if (reflow) {
    _heightWidth = -1;
    updateGeometry();
  }
}

int CardTile::heightForWidth(int width) const {
  if (width != _heightWidth) {
    _height = dvLayoutHeightForWidth(layout(), width);
    _heightWidth = width;
  }
  return _height;
}

QSize CardTile::sizeHint() const {
  const int width = DvTokens::ipx(this, kWidth);
  return {width, heightForWidth(width)};
}

void CardTile::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) _heightWidth = -1;
  if (event->type() == QEvent::PaletteChange) _paintStatus();
}

void CardTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const DravelPalette& pal = DravelPalette::of(this);
  dvFillRounded(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), DvTokens::px(this, DvTokens::rLg),
                pal.surface, pal.border);
}

// ---- Wrapped tiles ----

TileWrap::TileWrap(int tileWidth, int gap, QWidget* parent)
    : QWidget(parent), _tileWidth(tileWidth), _gap(gap) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void TileWrap::setTiles(std::vector<QWidget*> tiles) {
  _tiles = std::move(tiles);
  updateGeometry();
  _place(width(), true);
}

int TileWrap::_place(int width, bool apply) const {
  const int tile = DvTokens::ipx(this, _tileWidth);
  const int gap = DvTokens::ipx(this, _gap);
  const int perRow = std::max(1, (width + gap) / (tile + gap));
  const int shownWidth = std::min(tile, width);
  // The band worth placing: the shown part of the viewport and one more
  // screen above and below it, so a scroll finds its tiles ready.
  int bandTop = std::numeric_limits<int>::min() / 2;
  int bandBottom = std::numeric_limits<int>::max() / 2;
  if (apply && _viewport) {
    const int top = mapFrom(_viewport, QPoint(0, 0)).y();
    const int h = _viewport->height();
    bandTop = top - h;
    bandBottom = top + 2 * h;
  }
  int y = 0;
  for (std::size_t start = 0; start < _tiles.size(); start += static_cast<std::size_t>(perRow)) {
    const std::size_t end = std::min(_tiles.size(), start + static_cast<std::size_t>(perRow));
    int rowHeight = 0;
    for (std::size_t i = start; i < end; ++i)
      rowHeight = std::max(rowHeight, _tiles[i]->heightForWidth(shownWidth));
    if (apply) {
      const bool near = y + rowHeight >= bandTop && y <= bandBottom;
      for (std::size_t i = start; i < end; ++i) {
        QWidget* t = _tiles[i];
        if (!near) {
          if (!t->isHidden()) t->hide();
          continue;
        }
        const QRect place(static_cast<int>(i - start) * (tile + gap), y, shownWidth, rowHeight);
        if (t->geometry() != place) t->setGeometry(place);
        if (t->isHidden()) t->show();
      }
    }
    y += rowHeight + gap;
  }
  return _tiles.empty() ? 0 : y - gap;
}

int TileWrap::heightForWidth(int width) const { return _place(width, false); }
QSize TileWrap::sizeHint() const {
  const int w = DvTokens::ipx(this, _tileWidth);
  return {w, heightForWidth(std::max(width(), w))};
}
QSize TileWrap::minimumSizeHint() const { return {DvTokens::ipx(this, _tileWidth) / 2, 0}; }
void TileWrap::resizeEvent(QResizeEvent*) { _place(width(), true); }

}  // namespace dravel
