#include "app/presentation/features/documents/document_tile.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "app/presentation/features/documents/documents_filter.h"
#include "app/presentation/features/rich_content/document_digest.h"
#include "app/presentation/features/task_pickers/tag_colors.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_flow_layout.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_palette.h"

namespace dravel {

namespace {

constexpr double kRadius = 12;
constexpr int kInset = 12;
const QColor kFavorite(0xC9, 0x8A, 0x1B);

// A tag's name beside a dot of its colour, not selectable.
class TileTag final : public QWidget {
 public:
  explicit TileTag(const FocusTag& tag, QWidget* parent = nullptr)
      : QWidget(parent), _name(tag.name), _color(tagColor(tag.color)) {
    setObjectName(QStringLiteral("document-tag-") + tag.id);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setToolTip(_name);
  }
  [[nodiscard]] QSize sizeHint() const override {
    return {static_cast<int>(std::ceil(dvTextWidth(this, _name, style()))) + 26, 20};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const DravelPalette& p = DravelPalette::of(this);
    dvFillRounded(painter, QRectF(rect()), 10, p.surfaceAlt);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_color);
    painter.drawEllipse(QRectF(8, height() / 2.0 - 3, 6, 6));
    dvDrawText(painter, this, QRectF(rect()).adjusted(18, 0, -8, 0), _name, style());
  }

 private:
  [[nodiscard]] DvTextStyle style() const {
    DvTextStyle s = DvText::caption(DravelPalette::of(this).textMuted);
    s.size = 11;
    return s;
  }
  QString _name;
  QColor _color;
};

DvIconButton* smallButton(const QString& icon, const QString& tooltip, const QString& key,
                          DvPressable::Action action) {
  auto* button = new DvIconButton(DvIconRef(icon), std::move(action), tooltip);
  button->setObjectName(key);
  button->setBoxSize(28);
  button->setIconSize(15);
  return button;
}

}  // namespace

DocumentTile::DocumentTile(DocumentTileFace face, QWidget* parent) : DvPressable(parent), _face(std::move(face)) {
  const TaskDocument& document = _face.document;
  const QString title = document.title.isEmpty() ? QStringLiteral("Sin título") : document.title;
  setObjectName(QStringLiteral("document-tile-") + document.id);
  setSemanticLabel(title);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kInset, kInset, kInset - 4, kInset);
  column->setSpacing(6);

  auto* top = new QHBoxLayout;
  top->setSpacing(4);
  top->addWidget(new DravelIcon(QStringLiteral("file-text"), 18, DravelPalette::of(this).accent), 0, Qt::AlignTop);
  auto* titleLabel = new DvLabel(title, DvTextRole::label);
  titleLabel->setObjectName(QStringLiteral("document-title"));
  titleLabel->setWeight(600);
  titleLabel->setMaxLines(2);
  titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
  top->addSpacing(4);
  top->addWidget(titleLabel, 1, Qt::AlignTop);
  auto* notes = smallButton(QStringLiteral("message-square"), QStringLiteral("Notas de ") + title,
                            QStringLiteral("document-notes"), {});
  if (!_face.pending)
    notes->setOnPressed([this, notes] {
      if (_onNotes) _onNotes(notes);
    });
  top->addWidget(notes, 0, Qt::AlignTop);
  const bool favorite = document.isFavorite.value_or(false);
  if (_face.canToggleFavorite) {
    auto* star = smallButton(QStringLiteral("star"),
                             favorite ? QStringLiteral("Quitar de favoritos") : QStringLiteral("Marcar como favorito"),
                             QStringLiteral("document-favorite"), [this] {
                               if (_onFavorite) _onFavorite();
                             });
    if (favorite) {
      star->setTone(DvTone::warning);
      star->setFilled(true);
    }
    top->addWidget(star, 0, Qt::AlignTop);
  } else if (favorite) {
    auto* star = new DravelIcon(QStringLiteral("star"), 15, kFavorite);
    star->setObjectName(QStringLiteral("document-favorite-mark"));
    star->setLabel(QStringLiteral("Favorito"));
    top->addWidget(star, 0, Qt::AlignVCenter);
  }
  if (_face.canToggleWorkflow) {
    top->addWidget(smallButton(_face.inWorkflow ? QStringLiteral("x-circle") : QStringLiteral("workflow"),
                               _face.inWorkflow ? QStringLiteral("Quitar del flujo") : QStringLiteral("Agregar al flujo"),
                               QStringLiteral("document-workflow"),
                               [this] {
                                 if (_onWorkflow) _onWorkflow();
                               }),
                   0, Qt::AlignTop);
  }
  _options = smallButton(QStringLiteral("more-vertical"), QStringLiteral("Opciones de ") + title,
                         QStringLiteral("document-options"), [this] {
                           if (_onMenu) _onMenu(std::nullopt);
                         });
  top->addWidget(_options, 0, Qt::AlignTop);
  column->addLayout(top);

  const QString preview = documentPreview(document.content);
  if (!preview.isEmpty()) {
    auto* text = new DvLabel(preview, DvTextRole::small, DvColorRole::textMuted);
    text->setObjectName(QStringLiteral("document-preview"));
    text->setMaxLines(2);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(text);
  }
  if (!_face.groupTitles.isEmpty()) {
    auto* groups = new DvLabel(_face.groupTitles.join(QStringLiteral(" · ")), DvTextRole::caption,
                               DvColorRole::textFaint);
    groups->setObjectName(QStringLiteral("document-groups"));
    groups->setMaxLines(1);
    groups->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(groups);
  }
  const QString date = documentDateLabel(document);
  if (!_face.tags.empty() || !date.isEmpty()) {
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    auto* chips = new QWidget;
    chips->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* flow = new DvFlowLayout(chips, 4);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const FocusTag& tag : _face.tags) flow->addWidget(new TileTag(tag));
    bottom->addWidget(chips, 1);
    if (!date.isEmpty()) {
      auto* when = new DvLabel(date, DvTextRole::caption, DvColorRole::textFaint);
      when->setObjectName(QStringLiteral("document-date"));
      when->setAttribute(Qt::WA_TransparentForMouseEvents);
      bottom->addWidget(when, 0, Qt::AlignBottom);
    }
    column->addLayout(bottom);
  }
  if (_face.missingWorkflow) {
    auto* warning = new QHBoxLayout;
    warning->setSpacing(6);
    warning->addWidget(new DravelIcon(QStringLiteral("alert-triangle"), 13, DravelPalette::of(this).accent));
    auto* text = new DvLabel(QStringLiteral("Sin tareas en flujo"), DvTextRole::caption, DvColorRole::accent);
    text->setObjectName(QStringLiteral("document-missing-workflow"));
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    warning->addWidget(text, 1);
    column->addLayout(warning);
  }
  column->addStretch(1);

  const auto menuAtPointer = [this] {
    if (_onMenu) _onMenu(QCursor::pos());
  };
  setOnSecondaryTap(menuAtPointer);
  setOnLongPress(menuAtPointer);
  setFacePainter([this](QPainter& painter, const QRect& rect, const DvPressState& state) {
    const DravelPalette& palette = DravelPalette::of(this);
    const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    dvFillRounded(painter, box, kRadius, palette.surface, palette.border);
    if (state.hovered || state.pressed)
      dvFillRounded(painter, box, kRadius, dvWithAlpha(palette.surfaceHover, state.pressed ? 1 : hoverAmount()));
    dvPaintFocusRing(painter, this, box, kRadius, state.focused);
  });
}

QWidget* DocumentTile::optionsButton() const { return _options; }

int DocumentTile::heightForWidth(int width) const {
  if (width != _heightWidth) {
    _heightWidth = width;
    _height = std::max(kMinHeight, layout()->totalHeightForWidth(width));
  }
  return _height;
}

QSize DocumentTile::sizeHint() const { return {300, heightForWidth(300)}; }

// ---- Grid ----

DocumentTileGrid::DocumentTileGrid(int gap, TileAt tileAt, QWidget* parent)
    : QWidget(parent), _gap(gap), _tileAt(std::move(tileAt)) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void DocumentTileGrid::setModel(int count, int columns) {
  columns = std::max(1, columns);
  const bool reshaped = count != _count || columns != _columns;
  _count = count;
  _columns = columns;
  const int rows = (_count + _columns - 1) / _columns;
  if (reshaped) _rowHeights.assign(static_cast<std::size_t>(rows), -1);
  relayout();
  updateGeometry();
}

std::vector<QWidget*> DocumentTileGrid::placedTiles() const {
  std::vector<QWidget*> out;
  for (const QPointer<QWidget>& tile : _placed)
    if (tile) out.push_back(tile);
  return out;
}

int DocumentTileGrid::heightForWidth(int width) const { return _place(width, false); }

QSize DocumentTileGrid::sizeHint() const { return {600, heightForWidth(600)}; }

void DocumentTileGrid::resizeEvent(QResizeEvent*) {
  std::fill(_rowHeights.begin(), _rowHeights.end(), -1);
  relayout();
}

int DocumentTileGrid::_place(int width, bool apply) const {
  const int rows = (_count + _columns - 1) / _columns;
  if (rows == 0) {
    if (apply) {
      for (const QPointer<QWidget>& tile : _placed)
        if (tile) tile->hide();
      _placed.clear();
    }
    return 0;
  }
  if (static_cast<int>(_rowHeights.size()) != rows) _rowHeights.assign(static_cast<std::size_t>(rows), -1);
  const int cell = std::max(1, (width - _gap * (_columns - 1)) / _columns);
  // The part shown, in this widget's coordinates; everything without a scroll area.
  int shownTop = 0;
  int shownBottom = std::numeric_limits<int>::max();
  if (_viewport && _viewport->isAncestorOf(this)) {
    const int offset = mapTo(_viewport, QPoint(0, 0)).y();
    shownTop = -offset - kOverscan;
    shownBottom = -offset + _viewport->height() + kOverscan;
  }
  std::vector<QPointer<QWidget>> placed;
  int y = 0;
  for (int r = 0; r < rows; ++r) {
    int& known = _rowHeights[static_cast<std::size_t>(r)];
    const int guess = known >= 0 ? known : kEstimatedRow;
    const bool near = apply && y + guess >= shownTop && y <= shownBottom;
    if (near) {
      std::vector<QWidget*> tiles;
      int height = 0;
      for (int c = 0; c < _columns; ++c) {
        const int index = r * _columns + c;
        if (index >= _count) break;
        QWidget* tile = _tileAt(index);
        if (!tile) continue;
        if (tile->parentWidget() != this) tile->setParent(const_cast<DocumentTileGrid*>(this));
        tiles.push_back(tile);
        height = std::max(height, tile->heightForWidth(cell));
      }
      known = height;
      for (std::size_t c = 0; c < tiles.size(); ++c) {
        tiles[c]->setGeometry(static_cast<int>(c) * (cell + _gap), y, cell, height);
        tiles[c]->show();
        placed.emplace_back(tiles[c]);
      }
    }
    y += (known >= 0 ? known : kEstimatedRow) + (r + 1 < rows ? _gap : 0);
  }
  if (apply) {
    for (const QPointer<QWidget>& old : _placed)
      if (old && std::find(placed.begin(), placed.end(), old) == placed.end()) old->hide();
    _placed = std::move(placed);
    if (y != height()) const_cast<DocumentTileGrid*>(this)->updateGeometry();
  }
  return y;
}

}  // namespace dravel
