#include "app/presentation/features/canvas/card_sections/canvas_group_documents.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "app/presentation/display_values.h"
#include "app/presentation/features/canvas/canvas_host.h"
#include "app/presentation/features/canvas/card_sections/group_document_tags_picker.h"
#include "app/presentation/features/rich_content/document_digest.h"
#include "app/presentation/view_support.h"
#include "app/presentation/workspace/workspace_view_fields.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/groups/group_document_tags_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_flow_layout.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {

constexpr double kTileStep = 228;
constexpr int kMaxColumns = 3;
constexpr double kTileRadius = 12;
constexpr int kTileInset = 12;
const QColor kFavoriteColor(0xC9, 0x8A, 0x1B);
const QString kOffline = QStringLiteral("offline");

DvLabel* line(const QString& text, DvColorRole color, double size = 12) {
  auto* label = new DvLabel(text, DvTextRole::small, color);
  label->setSize(size);
  label->setMaxLines(0);
  return label;
}

// The tag's name in its colour on the same colour, faint.
class TagChip final : public QWidget {
 public:
  explicit TagChip(const FocusTag& tag, QWidget* parent = nullptr)
      : QWidget(parent), _name(tag.name), _color(parseColor(tag.color)) {
    setObjectName(QStringLiteral("canvas-document-tag-") + tag.id);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  [[nodiscard]] QSize sizeHint() const override {
    const int w = static_cast<int>(std::ceil(dvTextWidth(this, _name, style()))) + 16;
    return {w, 20};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    dvFillRounded(painter, QRectF(rect()), 10, dvWithAlpha(_color, 0.12));
    dvDrawText(painter, this, QRectF(rect()).adjusted(8, 0, -8, 0), _name, style());
  }

 private:
  [[nodiscard]] DvTextStyle style() const {
    DvTextStyle s = DvText::caption(_color);
    s.size = 11;
    return s;
  }
  QString _name;
  QColor _color;
};

// One document: glyph and title, preview, tags and the footer.
class DocumentTile final : public DvPressable {
 public:
  DocumentTile(const TaskDocument& document, const std::vector<FocusTag>& tags, QWidget* parent = nullptr)
      : DvPressable(parent) {
    setObjectName(QStringLiteral("canvas-document-") + document.id);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kTileInset, kTileInset, kTileInset, kTileInset);
    column->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(new DravelIcon(QStringLiteral("file-text"), 18, DravelPalette::of(this).accent), 0,
                   Qt::AlignTop);
    _title = new DvLabel(document.title.isEmpty() ? QStringLiteral("Sin título") : document.title,
                         DvTextRole::label);
    _title->setObjectName(QStringLiteral("canvas-document-title"));
    _title->setWeight(600);
    _title->setMaxLines(0);
    top->addWidget(_title, 1);
    column->addLayout(top);
    column->addSpacing(8);
    const QString preview = documentPreview(document.content);
    _preview = new DvLabel(preview.isEmpty() ? QStringLiteral("Sin descripción") : preview, DvTextRole::small,
                           DvColorRole::textMuted);
    _preview->setObjectName(QStringLiteral("canvas-document-preview"));
    _preview->setSize(12);
    _preview->setMaxLines(2);
    column->addWidget(_preview);
    if (!tags.empty()) {
      column->addSpacing(8);
      auto* chips = new QWidget;
      auto* flow = new DvFlowLayout(chips, 4);
      flow->setContentsMargins(0, 0, 0, 0);
      for (const FocusTag& tag : tags) flow->addWidget(new TagChip(tag));
      column->addWidget(chips);
    }
    const std::optional<QString> date = documentTileDate(document);
    const bool favorite = document.isFavorite.value_or(false);
    if (date || favorite) {
      column->addSpacing(12);
      auto* footer = new QHBoxLayout;
      footer->setSpacing(4);
      if (date) {
        footer->addWidget(new DravelIcon(QStringLiteral("clock"), 12, DravelPalette::of(this).textFaint));
        auto* when = new DvLabel(*date, DvTextRole::caption, DvColorRole::textFaint);
        when->setObjectName(QStringLiteral("canvas-document-date"));
        when->setSize(10);
        footer->addWidget(when, 1);
      } else {
        footer->addStretch(1);
      }
      if (favorite) {
        auto* star = new DravelIcon(QStringLiteral("star"), 14, kFavoriteColor);
        star->setObjectName(QStringLiteral("canvas-document-favorite"));
        star->setLabel(QStringLiteral("Favorito"));
        footer->addWidget(star);
      }
      column->addLayout(footer);
    }
    for (QWidget* child : findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
    setSemanticLabel(_title->text());
    setFacePainter([this](QPainter& painter, const QRect& rect, const DvPressState& state) {
      const DravelPalette& palette = DravelPalette::of(this);
      const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
      dvFillRounded(painter, box, kTileRadius, palette.surface, palette.border);
      if (state.hovered || state.pressed)
        dvFillRounded(painter, box, kTileRadius,
                      dvWithAlpha(palette.surfaceHover, state.pressed ? 1 : hoverAmount()));
      dvPaintFocusRing(painter, this, box, kTileRadius, state.focused);
    });
  }
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }

 private:
  DvLabel* _title;
  DvLabel* _preview;
};

// The border around the list and cards options.
class SwitchBox final : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    dvFillRounded(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, QColor(Qt::transparent),
                  DravelPalette::of(this).border);
  }
};

}  // namespace

// The tiles as a list or a grid, laid out for the width given.
class CanvasGroupDocuments::Tiles final : public QWidget {
 public:
  explicit Tiles(QWidget* parent = nullptr) : QWidget(parent) {}
  void set(std::vector<QWidget*> tiles, bool cards) {
    for (QWidget* old : _tiles)
      if (std::find(tiles.begin(), tiles.end(), old) == tiles.end()) old->deleteLater();
    _tiles = std::move(tiles);
    _cards = cards;
    for (QWidget* t : _tiles) {
      t->setParent(this);
      t->show();
    }
    place();
    updateGeometry();
  }
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override { return place(width, false); }
  [[nodiscard]] QSize sizeHint() const override { return {276, heightForWidth(276)}; }

 protected:
  void resizeEvent(QResizeEvent*) override { place(); }

 private:
  void place() { place(width(), true); }
  int place(int width, bool apply) const {
    if (_tiles.empty()) return 0;
    const DocumentGrid grid = _cards ? documentGrid(width) : DocumentGrid{1, static_cast<double>(width)};
    int y = 0;
    std::size_t i = 0;
    while (i < _tiles.size()) {
      int rowHeight = 0;
      for (int c = 0; c < grid.columns && i + c < _tiles.size(); ++c)
        rowHeight = std::max(rowHeight, _tiles[i + c]->heightForWidth(static_cast<int>(grid.tileWidth)));
      for (int c = 0; c < grid.columns && i < _tiles.size(); ++c, ++i) {
        if (!apply) continue;
        const int x = static_cast<int>(std::lround(c * (grid.tileWidth + kGap)));
        _tiles[i]->setGeometry(
            x, y, static_cast<int>(grid.tileWidth),
            _cards ? rowHeight : _tiles[i]->heightForWidth(static_cast<int>(grid.tileWidth)));
      }
      y += rowHeight + kGap;
    }
    return y;
  }

  std::vector<QWidget*> _tiles;
  bool _cards = false;
};

// One option of the list and cards switch.
class CanvasGroupDocuments::ViewOption final : public DvPressable {
 public:
  ViewOption(const QString& icon, const QString& label, QWidget* parent = nullptr)
      : DvPressable(parent), _icon(icon), _label(label) {
    setSemanticLabel(label);
    setFacePainter([this](QPainter& painter, const QRect& rect, const DvPressState& state) {
      const DravelPalette& palette = DravelPalette::of(this);
      if (_selected)
        dvFillRounded(painter, QRectF(rect), 8, palette.accentSoft());
      else if (state.hovered)
        dvFillRounded(painter, QRectF(rect), 8, dvWithAlpha(palette.surfaceHover, hoverAmount()));
      dvPaintFocusRing(painter, this, QRectF(rect), 8, state.focused);
      const QColor color = _selected ? palette.accent : palette.textMuted;
      const double glyphX = _showLabel ? 8 : (rect.width() - 15) / 2.0;
      dvPaintIcon(painter, QRectF(glyphX, 0, 15, rect.height()), _icon, 15, color);
      if (_showLabel)
        dvDrawText(painter, this, QRectF(29, 0, rect.width() - 37, rect.height()), _label,
                   DvText::small(color, 500));
    });
  }
  void set(bool selected, bool showLabel) {
    _selected = selected;
    _showLabel = showLabel;
    setAccessibleDescription(selected ? QStringLiteral("seleccionado") : QString());
    const int side = DvTokens::hRow(this);
    const int w =
        showLabel
            ? 29 + static_cast<int>(std::ceil(dvTextWidth(this, _label, DvText::small(QColor(), 500)))) + 8
            : side;
    setFixedSize(std::max(side, w), side);
    update();
  }
  [[nodiscard]] bool selected() const { return _selected; }

 private:
  DvIconRef _icon;
  QString _label;
  bool _selected = false;
  bool _showLabel = true;
};

DocumentGrid documentGrid(double width) {
  const int columns = std::clamp(
      static_cast<int>(std::floor((width + CanvasGroupDocuments::kGap) / kTileStep)), 1, kMaxColumns);
  return {columns, (width - (columns - 1) * CanvasGroupDocuments::kGap) / columns};
}

std::vector<TaskDocument> documentsMatching(const std::vector<TaskDocument>& documents,
                                            const QString& query) {
  const QString needle = query.trimmed().toLower();
  std::vector<TaskDocument> found;
  for (const TaskDocument& document : documents)
    if (document.title.toLower().contains(needle)) found.push_back(document);
  return found;
}

std::optional<QString> documentTileDate(const TaskDocument& document) {
  const std::optional<QString>& text = document.updatedAt ? document.updatedAt : document.createdAt;
  if (!text) return std::nullopt;
  QDateTime instant = QDateTime::fromString(*text, Qt::ISODateWithMs);
  if (!instant.isValid()) instant = QDateTime::fromString(*text, Qt::ISODate);
  if (!instant.isValid()) return std::nullopt;
  return dateLabel(instant.toLocalTime().date().toString(Qt::ISODate), true);
}

CanvasGroupDocuments::CanvasGroupDocuments(CanvasHost& host, QWidget* parent)
    : QWidget(parent), _host(host), _layout(new QVBoxLayout(this)) {
  _layout->setContentsMargins(12, 12, 12, 12);
  _layout->setSpacing(0);

  _errorRow = new QWidget;
  auto* errorLayout = new QHBoxLayout(_errorRow);
  errorLayout->setContentsMargins(0, 0, 0, 8);
  _errorText = line(QString(), DvColorRole::textMuted);
  errorLayout->addWidget(_errorText, 1);
  auto* retry = new DvButton(
      QStringLiteral("Reintentar"),
      [this] { startCaught(_host.controller().refresh(), "reload after a documents error"); },
      DvButtonVariant::ghost, DvButtonSize::sm);
  retry->setObjectName(QStringLiteral("canvas-documents-retry"));
  errorLayout->addWidget(retry);
  _layout->addWidget(_errorRow);

  _search = new DvTextField;
  _search->setHint(QStringLiteral("Buscar documentos..."));
  _search->setPrefixIcon(QStringLiteral("search"));
  _search->setOnChanged([this](const QString& text) {
    _host.groupDocumentQuery()[_group.id] = text;
    _host.rebuild();
  });
  _layout->addWidget(_search);
  _layout->addSpacing(12);

  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  auto* switcher = new SwitchBox;
  switcher->setObjectName(QStringLiteral("canvas-document-view-switch"));
  auto* options = new QHBoxLayout(switcher);
  options->setContentsMargins(3, 3, 3, 3);
  options->setSpacing(0);
  _listOption = new ViewOption(QStringLiteral("list"), QStringLiteral("Lista"));
  _cardsOption = new ViewOption(QStringLiteral("grid-2x2"), QStringLiteral("Tarjetas"));
  options->addWidget(_listOption);
  options->addWidget(_cardsOption);
  row->addWidget(switcher, 0, Qt::AlignTop);
  _picker = new GroupDocumentTagsPicker;
  row->addWidget(_picker, 1, Qt::AlignTop);
  _layout->addLayout(row);
  _viewName = line(QString(), DvColorRole::textMuted, 10);
  _viewName->setObjectName(QStringLiteral("canvas-document-view-name"));
  _viewName->setContentsMargins(30, 3, 0, 0);
  _layout->addWidget(_viewName);

  _refreshing = line(QStringLiteral("Actualizando etiquetas…"), DvColorRole::textFaint);
  _refreshing->setContentsMargins(0, 8, 0, 0);
  _layout->addWidget(_refreshing);
  _offline = line(QStringLiteral("Etiquetas guardadas · sin conexión"), DvColorRole::textFaint);
  _offline->setContentsMargins(0, 8, 0, 0);
  _layout->addWidget(_offline);
  _tagErrorRow = new QWidget;
  auto* tagErrorLayout = new QHBoxLayout(_tagErrorRow);
  tagErrorLayout->setContentsMargins(0, 8, 0, 0);
  _tagErrorText = line(QString(), DvColorRole::textFaint);
  tagErrorLayout->addWidget(_tagErrorText, 1);
  auto* tagRetry = new DvButton(
      QStringLiteral("Reintentar"),
      [this] {
        startCaught(_host.controller().groupDocumentTags().load(_group.id), "reload a group's document tags");
      },
      DvButtonVariant::ghost, DvButtonSize::sm);
  tagRetry->setObjectName(QStringLiteral("canvas-document-tags-retry"));
  tagErrorLayout->addWidget(tagRetry);
  _layout->addWidget(_tagErrorRow);

  _clear = new DvButton(
      QStringLiteral("Quitar filtros"),
      [this] {
        _search->setText(QString());
        _host.groupDocumentQuery().remove(_group.id);
        _host.controller().groupDocumentTags().view(_group.id).selected.clear();
        _host.rebuild();
      },
      DvButtonVariant::ghost, DvButtonSize::sm);
  _clear->setObjectName(QStringLiteral("canvas-document-clear-filters"));
  auto* clearRow = new QHBoxLayout;
  clearRow->setContentsMargins(0, 8, 0, 0);
  clearRow->addWidget(_clear);
  clearRow->addStretch(1);
  _layout->addLayout(clearRow);

  _count = line(QString(), DvColorRole::textFaint);
  _count->setContentsMargins(0, 8, 0, 12);
  _layout->addWidget(_count);
  _empty = line(QString(), DvColorRole::textMuted);
  _empty->setAlignment(Qt::AlignHCenter);
  _empty->setContentsMargins(0, 24, 0, 24);
  _layout->addWidget(_empty);
  _tiles = new Tiles;
  _layout->addWidget(_tiles);
}

void CanvasGroupDocuments::sync(const TaskGroup& group, const std::vector<TaskDocument>& documents) {
  _group = group;
  const QString id = group.id;
  setObjectName(QStringLiteral("canvas-documents-panel-") + id);
  DravelController& controller = _host.controller();
  GroupDocumentTagsController& tags = controller.groupDocumentTags();
  const GroupDocumentTagsView view = tags.view(id);
  const QString typed = _host.groupDocumentQuery().value(id);
  const QString query = typed.trimmed().toLower();
  const bool cards = _host.fields().groupDocumentCards.contains(id);
  const bool labels = DvEnvironment::of(this).logicalWidth() >= kLabelsMinWidth;

  _errorRow->setVisible(controller.documentsError.has_value());
  _errorText->setText(controller.documentsError.value_or(QString()));
  _search->setObjectName(QStringLiteral("canvas-document-search-") + id);
  if (_search->text() != typed) _search->setText(typed);

  _listOption->setObjectName(QStringLiteral("canvas-document-view-") + id + QStringLiteral("-list"));
  _cardsOption->setObjectName(QStringLiteral("canvas-document-view-") + id + QStringLiteral("-cards"));
  _listOption->set(!cards, labels);
  _cardsOption->set(cards, labels);
  const auto selectView = [this, id](bool flag) {
    QSet<QString>& shown = _host.fields().groupDocumentCards;
    if (flag == shown.contains(id)) return;
    if (flag)
      shown.insert(id);
    else
      shown.remove(id);
    _host.rebuild();
  };
  _listOption->setOnTap([selectView] { selectView(false); });
  _cardsOption->setOnTap([selectView] { selectView(true); });
  _viewName->setVisible(!labels);
  _viewName->setText(cards ? QStringLiteral("Tarjetas") : QStringLiteral("Lista"));

  CanvasHost* host = &_host;
  DocumentTagsChoice choice;
  choice.tags = view.tags;
  choice.isSelected = [host, id](const FocusTag& tag) {
    return host->controller().groupDocumentTags().selected(id, tag);
  };
  choice.onToggle = [host, id](const FocusTag& tag) {
    GroupDocumentTagsController& t = host->controller().groupDocumentTags();
    t.select(id, tag, !t.selected(id, tag));
    host->rebuild();
  };
  _picker->setChoice(std::move(choice));

  _refreshing->setVisible(view.refreshing);
  _offline->setVisible(view.state == kOffline);
  _tagErrorRow->setVisible(view.error.has_value());
  _tagErrorText->setText(view.error.value_or(QString()));
  _clear->setVisible(!query.isEmpty() || !view.selected.isEmpty());

  std::vector<TaskDocument> shown;
  for (const TaskDocument& document : documentsMatching(documents, query))
    if (tags.matchesSelection(id, document)) shown.push_back(document);
  _count->setText(QString::number(shown.size()) + QStringLiteral(" documentos relacionados"));
  _empty->setVisible(shown.empty());
  _empty->setText(documents.empty() ? QStringLiteral("Todavía no hay documentos vinculados a este grupo.")
                                    : QStringLiteral("No hay documentos con estos filtros."));
  std::vector<QWidget*> tiles;
  for (const TaskDocument& document : shown) tiles.push_back(tile(document));
  _tiles->setVisible(!shown.empty());
  _tiles->set(std::move(tiles), cards);
  updateGeometry();
}

QWidget* CanvasGroupDocuments::tile(const TaskDocument& document) {
  auto* tile =
      new DocumentTile(document, _host.controller().groupDocumentTags().tagsForDocument(_group.id, document));
  CanvasHost* host = &_host;
  tile->setOnTap([host, document] { host->openDocument(document); });
  return tile;
}

int CanvasGroupDocuments::heightForWidth(int width) const { return _layout->totalHeightForWidth(width); }

QSize CanvasGroupDocuments::sizeHint() const { return {300, heightForWidth(300)}; }

}  // namespace dravel
