#include "app/presentation/features/documents/documents_screen.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/presentation/entity_open.h"
#include "app/presentation/features/documents/document_forms.h"
#include "app/presentation/features/documents/document_tile.h"
#include "app/presentation/features/notes/notes_panel.h"
#include "app/presentation/features/task_menu/task_context_menu.h"
#include "app/presentation/features/task_pickers/tag_colors.h"
#include "app/presentation/features/task_pickers/tag_manager_dialog.h"
#include "app/presentation/group_select_items.h"
#include "app/presentation/page_insets.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_flow_layout.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_scroll_bar.h"
#include "app/ui/controls/dv_select.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_dialog.h"
#include "app/ui/overlays/dv_overlay.h"

// After the overlay header: the menu header needs DvRoute whole.
#include "app/ui/overlays/dv_menu.h"

namespace dravel {

namespace {

constexpr int kSideMargin = 20;
constexpr int kTopMargin = 24;
constexpr int kTopMarginInset = 28;
constexpr int kBottomMargin = 80;
constexpr int kSectionGap = 14;
constexpr int kWideHeader = 600;
constexpr int kTwoColumns = 768;
constexpr int kThreeColumns = 1024;
constexpr int kMenuWidth = 260;
const QColor kDanger(0xD0, 0x44, 0x3A);
const QColor kAmber(0xC9, 0x8A, 0x1B);
const QString kUntitled = QStringLiteral("Sin título");

DvLabel* wrapped(const QString& text, DvTextRole role, DvColorRole color, const QString& key) {
  auto* label = new DvLabel(text, role, color);
  label->setMaxLines(0);
  label->setObjectName(key);
  return label;
}

QString titleOf(const TaskDocument& document) { return document.title.isEmpty() ? kUntitled : document.title; }

// A dot of a tag's colour, drawn where a chip or checkbox puts its leading view.
class TagDot final : public QWidget {
 public:
  explicit TagDot(QColor color, QWidget* parent = nullptr) : QWidget(parent), _color(color) {
    setFixedSize(8, 8);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_color);
    painter.drawEllipse(QRectF(rect()));
  }

 private:
  QColor _color;
};

// A card around the review panel.
class ReviewCard final : public QWidget {
 public:
  explicit ReviewCard(QWidget* parent = nullptr) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const DravelPalette& p = DravelPalette::of(this);
    dvFillRounded(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, p.surface, p.border);
  }
};

// The queue keys an optimistic create "create-document"; a guarded one is "document:create".
bool isDocumentCreate(const PendingOperation& op) {
  return op.resourceId == QStringLiteral("create-document") || op.resourceId == QStringLiteral("document:create");
}

void clearLayout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    if (QLayout* inner = item->layout()) clearLayout(inner);
    delete item;
  }
}

}  // namespace

std::vector<DvMenuItem> documentMenuItems(const std::vector<DocumentAction>& actions) {
  std::vector<DvMenuItem> items;
  for (std::size_t i = 0; i < actions.size(); ++i) {
    const DocumentAction& action = actions[i];
    if (action.dividerBefore && !items.empty()) items.push_back(DvMenuItem::divider());
    DvMenuItem item;
    item.id = QString::number(i);
    item.label = action.label;
    item.icon = action.icon;
    item.shortcut = action.shortcut;
    item.tone = action.danger ? DvTone::danger : DvTone::neutral;
    items.push_back(std::move(item));
  }
  return items;
}

DocumentsScreen::DocumentsScreen(DravelController& controller, DocumentHandler onOpen,
                                 DocumentHandler onOpenInTab, QWidget* parent)
    : QWidget(parent), _controller(controller), _onOpen(std::move(onOpen)), _onOpenInTab(std::move(onOpenInTab)) {
  setObjectName(QStringLiteral("documents-screen"));
  _openFormFn = [&controller](QWidget* context, TaskDocument document) {
    return showDocumentMetadataForm(context, controller, std::move(document));
  };
  _build();
  _scheduler = new SyncScheduler(this, [this] { _sync(); });
  connect(&controller, &DravelController::changed, this, [this] {
    _indexStale = true;
    _scheduler->schedule();
  });
  dvFollowEnvironment(this, [this] { _scheduler->schedule(); });
  _sync();
}

void DocumentsScreen::setOnOpenInTab(DocumentHandler onOpenInTab) {
  const bool had = static_cast<bool>(_onOpenInTab);
  _onOpenInTab = std::move(onOpenInTab);
  if (had != static_cast<bool>(_onOpenInTab)) _scheduler->schedule();
}

void DocumentsScreen::_build() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  _scroll = dvPageScrollArea(this, QStringLiteral("documents-scroll"));
  outer->addWidget(_scroll);

  _content = new QWidget;
  _content->setMaximumWidth(kMaxWidth);
  _column = new QVBoxLayout(_content);
  _column->setContentsMargins(0, 0, 0, 0);
  _column->setSpacing(kSectionGap);

  // 1. Header.
  _headerRow = new QHBoxLayout;
  _headerRow->setSpacing(12);
  _headerRow->addWidget(new DravelIcon(QStringLiteral("file-text"), 26, DravelPalette::of(this).accent), 0,
                        Qt::AlignVCenter);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  auto* title = new DvLabel(QStringLiteral("Documentos"), DvTextRole::title);
  title->setObjectName(QStringLiteral("documents-title"));
  titles->addWidget(title);
  _count = new DvLabel({}, DvTextRole::small, DvColorRole::textMuted);
  _count->setObjectName(QStringLiteral("documents-count"));
  titles->addWidget(_count);
  _headerRow->addLayout(titles, 1);
  const auto create = [this] { startCaught(createBlank(), "documents create"); };
  _createWide = new DvButton(QStringLiteral("Nuevo documento"), create);
  _createWide->setIcon(DvIconRef("plus"));
  _createWide->setObjectName(QStringLiteral("documents-create"));
  _headerRow->addWidget(_createWide, 0, Qt::AlignVCenter);
  _column->addLayout(_headerRow);
  _createNarrow = new DvButton(QStringLiteral("Nuevo documento"), create);
  _createNarrow->setIcon(DvIconRef("plus"));
  _createNarrow->setObjectName(QStringLiteral("documents-create-narrow"));
  _column->addWidget(_createNarrow, 0, Qt::AlignLeft);

  // 2. Review of uncertain document actions.
  _review = new ReviewCard;
  _review->setObjectName(QStringLiteral("documents-review"));
  auto* reviewColumn = new QVBoxLayout(_review);
  reviewColumn->setContentsMargins(14, 12, 14, 12);
  reviewColumn->setSpacing(8);
  auto* reviewTitle = wrapped(QStringLiteral("Acciones de documentos pendientes de revisión"), DvTextRole::body,
                              DvColorRole::text, QStringLiteral("documents-review-title"));
  reviewTitle->setWeight(600);
  reviewColumn->addWidget(reviewTitle);
  reviewColumn->addWidget(
      wrapped(QStringLiteral("Actualiza y revisa los documentos y posibles duplicados antes de permitir otro intento."),
              DvTextRole::small, DvColorRole::textMuted, QStringLiteral("documents-review-note")));
  _reviewRows = new QVBoxLayout;
  _reviewRows->setSpacing(6);
  reviewColumn->addLayout(_reviewRows);
  _reviewRefresh =
      new DvButton(QStringLiteral("Actualizar y revisar"), {}, DvButtonVariant::secondary, DvButtonSize::sm);
  _reviewRefresh->setObjectName(QStringLiteral("documents-review-refresh"));
  reviewColumn->addWidget(_reviewRefresh, 0, Qt::AlignLeft);
  _column->addWidget(_review);

  // 3. Failed creates.
  _failedRows = new QVBoxLayout;
  _failedRows->setSpacing(6);
  _column->addLayout(_failedRows);

  // 4 and 5. Uncertain actions elsewhere and the controller's error.
  _otherPending = wrapped(QStringLiteral("Hay acciones pendientes de revisión en Configuración."), DvTextRole::small,
                          DvColorRole::textMuted, QStringLiteral("documents-other-pending"));
  _column->addWidget(_otherPending);
  _error = wrapped({}, DvTextRole::small, DvColorRole::danger, QStringLiteral("documents-error"));
  _column->addWidget(_error);

  // 6. Search.
  _search = new DvTextField;
  _search->setObjectName(QStringLiteral("documents-search"));
  _search->setHint(QStringLiteral("Buscar documentos..."));
  _search->setPrefixIcon(QStringLiteral("search"));
  _search->setOnChanged([this](const QString& text) { setQuery(text); });
  _column->addWidget(_search);

  // 7. Filters.
  _filterRow = new QWidget;
  _filterRow->setObjectName(QStringLiteral("documents-filters"));
  _filterFlow = new DvFlowLayout(_filterRow, 8);
  _filterFlow->setContentsMargins(0, 0, 0, 0);
  _layoutSwitch = new DvSegmented({{QStringLiteral("true"), QStringLiteral("Lista"), DvIconRef("list")},
                                   {QStringLiteral("false"), QStringLiteral("Tarjetas"), DvIconRef("grid-2x2")}},
                                  QStringLiteral("false"),
                                  [this](const QString& value) { setListLayout(value == QStringLiteral("true")); });
  _layoutSwitch->setObjectName(QStringLiteral("documents-layout"));
  _filterFlow->addWidget(_layoutSwitch);
  _groupSelect = new DvSelect;
  _groupSelect->setObjectName(QStringLiteral("documents-group"));
  _groupSelect->setPlaceholder(QStringLiteral("Seleccionar"));
  _groupSelect->setFixedWidth(220);
  _groupSelect->setOnChanged([this](const QString& id) {
    setGroupFilter(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
  });
  _filterFlow->addWidget(_groupSelect);
  _favorites = new DvButton(QStringLiteral("Favoritos"), [this] { setFavoritesOnly(!_favoritesOnly); },
                            DvButtonVariant::ghost, DvButtonSize::sm);
  _favorites->setObjectName(QStringLiteral("documents-filter-favorites"));
  _favorites->setIcon(DvIconRef("star"));
  _filterFlow->addWidget(_favorites);
  _noWorkflow = new DvButton(QStringLiteral("Sin flujo"), [this] { setMissingWorkflowOnly(!_missingWorkflowOnly); },
                             DvButtonVariant::ghost, DvButtonSize::sm);
  _noWorkflow->setObjectName(QStringLiteral("documents-filter-no-workflow"));
  _noWorkflow->setIcon(DvIconRef("alert-triangle"));
  _filterFlow->addWidget(_noWorkflow);
  _tagFilter = new DvButton(QStringLiteral("Filtrar por etiquetas"),
                            [this] { startCaught(openTagFilter(), "documents tag filter"); }, DvButtonVariant::ghost,
                            DvButtonSize::sm);
  _tagFilter->setObjectName(QStringLiteral("documents-filter-tags"));
  _tagFilter->setIcon(DvIconRef("tags"));
  _filterFlow->addWidget(_tagFilter);
  _manageTags = new DvButton(QStringLiteral("Gestionar etiquetas"),
                             [this] {
                               if (_controller.canManageTags())
                                 startCaught(showTagManagerDialog(this, _controller), "documents tag manager");
                             },
                             DvButtonVariant::ghost, DvButtonSize::sm);
  _manageTags->setObjectName(QStringLiteral("documents-manage-tags"));
  _manageTags->setIcon(DvIconRef("settings"));
  _filterFlow->addWidget(_manageTags);
  _clear = new DvButton(QStringLiteral("Quitar filtros"), [this] { clearFilters(); }, DvButtonVariant::ghost,
                        DvButtonSize::sm);
  _clear->setObjectName(QStringLiteral("documents-clear-filters"));
  _clear->setIcon(DvIconRef("x"));
  _filterFlow->addWidget(_clear);
  _column->addWidget(_filterRow);

  // 8. A failed load.
  _loadError = wrapped({}, DvTextRole::small, DvColorRole::text, QStringLiteral("documents-load-error"));
  _loadError->setColor(kAmber);
  _column->addWidget(_loadError);

  // 9. The empty state.
  _empty = new QWidget;
  _empty->setObjectName(QStringLiteral("documents-empty"));
  auto* emptyColumn = new QVBoxLayout(_empty);
  emptyColumn->setContentsMargins(0, 40, 0, 40);
  emptyColumn->setSpacing(8);
  emptyColumn->addWidget(new DravelIcon(QStringLiteral("file-text"), 48, DravelPalette::of(this).textFaint), 0,
                         Qt::AlignHCenter);
  _emptyTitle = new DvLabel({}, DvTextRole::heading);
  _emptyTitle->setObjectName(QStringLiteral("documents-empty-title"));
  _emptyTitle->setMaxLines(0);
  _emptyTitle->setAlignment(Qt::AlignHCenter);
  emptyColumn->addWidget(_emptyTitle, 0, Qt::AlignHCenter);
  _emptyText = new DvLabel({}, DvTextRole::small, DvColorRole::textMuted);
  _emptyText->setObjectName(QStringLiteral("documents-empty-text"));
  _emptyText->setMaxLines(0);
  _emptyText->setAlignment(Qt::AlignHCenter);
  emptyColumn->addWidget(_emptyText, 0, Qt::AlignHCenter);
  _emptyCreate = new DvButton(QStringLiteral("Crear documento"), create);
  _emptyCreate->setObjectName(QStringLiteral("documents-empty-create"));
  _emptyCreate->setIcon(DvIconRef("plus"));
  emptyColumn->addWidget(_emptyCreate, 0, Qt::AlignHCenter);
  _column->addWidget(_empty);

  // 10. The tiles.
  _grid = new DocumentTileGrid(kTileGap, [this](int index) -> QWidget* { return _tile(index); });
  _grid->setObjectName(QStringLiteral("documents-grid"));
  _grid->setViewport(_scroll->viewport());
  connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, _grid, &DocumentTileGrid::relayout);
  _column->addWidget(_grid);
  _column->addStretch(1);

  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("documents-page"));
  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(kSideMargin, kTopMargin, kSideMargin, kBottomMargin);
  row->addStretch(0);
  row->addWidget(_content, 1);
  row->addStretch(0);
  _scroll->setWidget(page);
  page->setAutoFillBackground(false);
}

// ---- State ----

void DocumentsScreen::setQuery(const QString& query) {
  if (_query == query) return;
  _query = query;
  if (_search->text() != query) _search->setText(query);
  _scheduler->schedule();
}

void DocumentsScreen::setGroupFilter(const std::optional<QString>& groupId) {
  _groupFilter = groupId;
  _scheduler->schedule();
}

void DocumentsScreen::setListLayout(bool list) {
  _listLayout = list;
  _scheduler->schedule();
}

void DocumentsScreen::setFavoritesOnly(bool on) {
  _favoritesOnly = on;
  _scheduler->schedule();
}

void DocumentsScreen::setMissingWorkflowOnly(bool on) {
  _missingWorkflowOnly = on;
  _scheduler->schedule();
}

void DocumentsScreen::toggleTag(const QString& tagId) {
  if (!_selectedTagIds.remove(tagId)) _selectedTagIds.insert(tagId);
  _scheduler->schedule();
}

void DocumentsScreen::clearFilters() {
  _search->setText({});
  _query.clear();
  _groupFilter.reset();
  _favoritesOnly = false;
  _missingWorkflowOnly = false;
  _selectedTagIds.clear();
  _scheduler->schedule();
}

bool DocumentsScreen::filtersActive() const {
  return !_query.trimmed().isEmpty() || _groupFilter || _favoritesOnly || _missingWorkflowOnly ||
         !_selectedTagIds.isEmpty();
}

DocumentFilters DocumentsScreen::_filters() const {
  DocumentFilters filters;
  filters.query = _query;
  if (_groupFilter) filters.groupId = _controller.resolveTaskId(*_groupFilter);
  filters.favoritesOnly = _favoritesOnly;
  filters.missingWorkflowOnly = _missingWorkflowOnly;
  filters.tagIds = _selectedTagIds;
  return filters;
}

int DocumentsScreen::_windowWidth() const { return DvEnvironment::of(this).logicalWidth(); }

int DocumentsScreen::columns() const {
  const int w = _windowWidth();
  if (_listLayout || w < kTwoColumns) return 1;
  return w >= kThreeColumns ? 3 : 2;
}

bool DocumentsScreen::canCreate() const {
  return _controller.canCreateDocument() && _controller.uncertainActions().empty() &&
         !_controller.guardedActionInFlight;
}

// ---- Rights ----

bool DocumentsScreen::hasRevision(const TaskDocument& document) const {
  if (!_controller.guardedApiClient()) return true;
  if (!document.updatedAt) return false;
  QDateTime at = QDateTime::fromString(*document.updatedAt, Qt::ISODateWithMs);
  if (!at.isValid()) at = QDateTime::fromString(*document.updatedAt, Qt::ISODate);
  return at.isValid();
}

bool DocumentsScreen::canEdit(const TaskDocument& document) const {
  return !_controller.isCreatePending(document.id) && _controller.canMutateEntityMetadata() &&
         _controller.canEditDocument(document.id) && hasRevision(document) && _controller.uncertainActions().empty() &&
         !_controller.guardedActionInFlight;
}

bool DocumentsScreen::canDelete(const TaskDocument& document) const {
  return !_controller.isCreatePending(document.id) && _controller.canDeleteDocument(document.id) &&
         hasRevision(document) && _controller.uncertainActions().empty() && !_controller.guardedActionInFlight;
}

bool DocumentsScreen::canToggleWorkflow(const TaskDocument& document) const {
  return _controller.canMutateWorkflow() && !_controller.workflowBusy && !_controller.isCreatePending(document.id);
}

// ---- Update ----

void DocumentsScreen::_reindex() {
  _documents = _controller.documents.values();
  _workflowTaskIds.clear();
  for (const WorkflowItem& item : _controller.workflowItems)
    if (item.workflowType == QStringLiteral("task")) _workflowTaskIds.insert(item.id);
  QHash<QString, QString> tagNames;
  for (const FocusTag& tag : _controller.tags) tagNames.insert(tag.id, tag.name);
  QHash<QString, QString> groupTitles;
  for (const TaskGroup& group : _controller.groups) groupTitles.insert(group.id, group.title);
  _entries = documentSearchEntries(_documents, groupTitles, tagNames, _workflowTaskIds);
  _indexStale = false;
}

void DocumentsScreen::_sync() {
  if (_indexStale) _reindex();
  _visible.clear();
  _visibleMissing.clear();
  for (int i : filterDocumentIndexes(_documents, _entries, _filters())) {
    _visible.push_back(_documents[static_cast<std::size_t>(i)]);
    _visibleMissing.push_back(_entries[static_cast<std::size_t>(i)].missingWorkflow);
  }
  _syncHeader();
  _syncReview();
  _syncFilters();
  _syncTiles();
  _applyWidth();
}

void DocumentsScreen::_syncHeader() {
  const std::size_t all = _controller.documents.size();
  _count->setText(QString::number(all) + (all == 1 ? QStringLiteral(" documento") : QStringLiteral(" documentos")));
  const bool create = canCreate();
  const bool wide = _windowWidth() >= kWideHeader;
  _createWide->setVisible(create && wide);
  _createNarrow->setVisible(create && !wide);
  _createWide->setLoading(_creating);
  _createNarrow->setLoading(_creating);
}

void DocumentsScreen::_syncReview() {
  const std::vector<PendingOperation> uncertain = _controller.uncertainActions();
  std::vector<PendingOperation> ours;
  for (const PendingOperation& op : uncertain)
    if (isDocumentCreate(op) || op.resourceId.startsWith(QStringLiteral("document:"))) ours.push_back(op);
  _review->setVisible(!ours.empty());
  const bool reviewed = _controller.reviewRefreshDone;
  const bool busy = _controller.guardedActionInFlight;
  QString signature = QString::number(reviewed) + QString::number(busy);
  for (const PendingOperation& op : ours) signature += u'|' + op.id + u':' + op.resourceId;
  if (signature != _reviewSignature) {
    _reviewSignature = signature;
    clearLayout(_reviewRows);
    int index = 0;
    for (const PendingOperation& op : ours) {
      auto* row = new QWidget;
      row->setObjectName(QStringLiteral("documents-review-%1").arg(index++));
      auto* line = new QHBoxLayout(row);
      line->setContentsMargins(0, 0, 0, 0);
      line->setSpacing(8);
      line->addWidget(wrapped(isDocumentCreate(op) ? QStringLiteral("Crear documento") : QStringLiteral("Cambiar documento"),
                              DvTextRole::small, DvColorRole::text, QStringLiteral("documents-review-text")),
                      1);
      if (reviewed) {
        auto* allow = new DvButton(QStringLiteral("Ya revisé; permitir otro intento"), {}, DvButtonVariant::ghost,
                                   DvButtonSize::sm);
        allow->setObjectName(QStringLiteral("documents-review-allow"));
        if (!busy) {
          allow->setOnPressed([this, id = op.id] {
            if (_controller.guardedActionInFlight) return;
            startCaught(
                [](QPointer<DravelController> c, QString opId) -> QCoro::Task<> {
                  if (c) co_await c->resolveUncertainAction(opId);
                }(&_controller, id),
                "documents review allow");
          });
        }
        line->addWidget(allow, 0, Qt::AlignVCenter);
      }
      _reviewRows->addWidget(row);
    }
  }
  _reviewRefresh->setVisible(!reviewed);
  _reviewRefresh->setOnPressed(_controller.refreshing ? DvPressable::Action() : DvPressable::Action([this] {
    startCaught(_controller.refresh(), "documents review refresh");
  }));
  _otherPending->setVisible(!uncertain.empty() && ours.empty());
  _error->setVisible(_controller.error.has_value());
  _error->setText(_controller.error.value_or(QString()));

  // Failed creates, in list order.
  QString failedSignature;
  std::vector<const TaskDocument*> failed;
  for (const TaskDocument& document : _documents) {
    if (!_controller.isCreateFailed(document.id)) continue;
    failed.push_back(&document);
    failedSignature += document.id + u'\x1f' + document.title + u'\x1f' +
                       _controller.createError(document.id).value_or(QString()) + u'\n';
  }
  if (failedSignature != _failedSignature) {
    _failedSignature = failedSignature;
    clearLayout(_failedRows);
    for (const TaskDocument* document : failed) {
      auto* row = new QWidget;
      row->setObjectName(QStringLiteral("documents-failed-") + document->id);
      auto* line = new QHBoxLayout(row);
      line->setContentsMargins(0, 0, 0, 0);
      line->setSpacing(8);
      auto* text = wrapped(QStringLiteral("No se pudo crear «") + titleOf(*document) + QStringLiteral("»: ") +
                               _controller.createError(document->id).value_or(QStringLiteral("error")),
                           DvTextRole::small, DvColorRole::text, QStringLiteral("documents-failed-text"));
      text->setColor(kDanger);
      line->addWidget(text, 1);
      const QString id = document->id;
      auto* retry = new DvButton(
          QStringLiteral("Reintentar"), [this, id] { startCaught(_controller.retryCreate(id), "documents retry"); },
          DvButtonVariant::ghost, DvButtonSize::sm);
      retry->setObjectName(QStringLiteral("documents-failed-retry"));
      auto* discard = new DvButton(
          QStringLiteral("Descartar"), [this, id] { startCaught(_controller.discardCreate(id), "documents discard"); },
          DvButtonVariant::ghost, DvButtonSize::sm);
      discard->setObjectName(QStringLiteral("documents-failed-discard"));
      line->addWidget(retry, 0, Qt::AlignVCenter);
      line->addWidget(discard, 0, Qt::AlignVCenter);
      _failedRows->addWidget(row);
    }
  }
}

void DocumentsScreen::_syncFilters() {
  _layoutSwitch->setValue(_listLayout ? QStringLiteral("true") : QStringLiteral("false"));
  _groupSelect->setItems(groupSelectItems(_controller));
  _groupSelect->setValue(_groupFilter.value_or(QString()));

  const auto mark = [](DvButton* button, bool active) {
    button->setVariant(active ? DvButtonVariant::soft : DvButtonVariant::ghost);
  };
  mark(_favorites, _favoritesOnly);
  mark(_noWorkflow, _missingWorkflowOnly);
  const bool hasTags = _controller.tags.size() > 0;
  _tagFilter->setVisible(hasTags);
  _tagFilter->setLabel(_selectedTagIds.isEmpty()
                           ? QStringLiteral("Filtrar por etiquetas")
                           : QStringLiteral("Etiquetas (") + QString::number(_selectedTagIds.size()) + u')');
  mark(_tagFilter, !_selectedTagIds.isEmpty());
  _manageTags->setVisible(_controller.canManageTags());

  // The chips of the selected tags, in the workspace's order, before "Quitar filtros";
  // made again only when the tags they show changed, so other syncs leave the row as laid.
  QString chipsShown;
  for (const FocusTag& tag : _controller.tags)
    if (_selectedTagIds.contains(tag.id)) chipsShown += tag.id + u'\x1f' + tag.name + u'\x1f' + tag.color + u'\x1e';
  if (chipsShown != _tagChipsShown) _syncTagChips(chipsShown);
  _clear->setVisible(filtersActive());

  _loadError->setVisible(_controller.documentsError.has_value());
  _loadError->setText(QStringLiteral("No se pudieron cargar los documentos: ") +
                      _controller.documentsError.value_or(QString()));
  const bool empty = _visible.empty() && !_controller.documentsError;
  _empty->setVisible(empty);
  const bool active = filtersActive();
  _emptyTitle->setText(active ? QStringLiteral("No hay documentos con estos filtros.")
                              : QStringLiteral("No hay documentos aún"));
  _emptyText->setText(active ? QStringLiteral("Prueba con otros filtros o crea un nuevo documento")
                             : QStringLiteral("Crea tu primer documento para empezar"));
  _emptyCreate->setVisible(!active && canCreate());
}

void DocumentsScreen::_syncTagChips(const QString& shown) {
  _tagChipsShown = shown;
  for (QWidget* chip : _tagChips) {
    _filterFlow->removeWidget(chip);
    chip->deleteLater();
  }
  _tagChips.clear();
  _filterFlow->removeWidget(_clear);
  for (const FocusTag& tag : _controller.tags) {
    if (!_selectedTagIds.contains(tag.id)) continue;
    auto* chip = new DvChip(tag.name);
    chip->setObjectName(QStringLiteral("documents-tag-chip-") + tag.id);
    chip->setSelected(true);
    chip->setTone(DvTone::violet);
    chip->setLeading(new TagDot(tagColor(tag.color)));
    chip->setOnRemove([this, id = tag.id] {
      _selectedTagIds.remove(id);
      _scheduler->schedule();
    });
    _filterFlow->addWidget(chip);
    _tagChips.push_back(chip);
  }
  _filterFlow->addWidget(_clear);
}

DocumentTile* DocumentsScreen::_tile(int index) {
  if (index < 0 || index >= static_cast<int>(_visible.size())) return nullptr;
  const TaskDocument& document = _visible[static_cast<std::size_t>(index)];
  DocumentTileFace face;
  face.document = document;
  face.missingWorkflow = _visibleMissing[static_cast<std::size_t>(index)];
  face.pending = _controller.isCreatePending(document.id);
  face.canToggleFavorite = canEdit(document) && document.isFavorite.has_value();
  face.canToggleWorkflow = canToggleWorkflow(document);
  face.inWorkflow = _controller.workflowEntry(QStringLiteral("document"), document.id).has_value();
  for (const TaskGroup& group : _controller.groups)
    if (document.linkedGroupIds.contains(group.id)) face.groupTitles.push_back(group.title);
  const QStringList tagIds = document.tagIds.value_or(QStringList());
  for (const FocusTag& tag : _controller.tags)
    if (tagIds.contains(tag.id)) face.tags.push_back(tag);
  QPointer<DocumentTile>& slot = _tiles[document.id];
  if (slot && slot->face() == face) return slot;
  if (slot) slot->deleteLater();
  auto* tile = new DocumentTile(std::move(face));
  const QString id = document.id;
  tile->setOnOpen([this, id] {
    for (const TaskDocument& d : _visible)
      if (d.id == id) return _open(d);
  });
  const auto current = [this, id] { return _live(id); };
  tile->setOnToggleFavorite([this, current] {
    if (auto d = current()) startCaught(toggleFavorite(*d), "documents favourite");
  });
  tile->setOnToggleWorkflow([this, current] {
    if (auto d = current()) startCaught(toggleWorkflow(*d), "documents workflow");
  });
  tile->setOnNotes([this, id](QWidget* anchor) {
    startCaught(showNotesThread(this, _controller, QStringLiteral("document"), id, anchor), "documents notes");
  });
  tile->setOnMenu([this, current](std::optional<QPoint> at) {
    if (auto d = current()) startCaught(showActionsAt(*d, at), "documents menu");
  });
  slot = tile;
  return tile;
}

void DocumentsScreen::_syncTiles() {
  // Tiles of documents that left the controller's list go; the others stay
  // for the next search, rebuilt only when what they show changed.
  QSet<QString> kept;
  if (!_tiles.isEmpty())
    for (const TaskDocument& document : _documents) kept.insert(document.id);
  for (auto it = _tiles.begin(); it != _tiles.end();) {
    if (!kept.contains(it.key()) || !it.value()) {
      if (it.value()) it.value()->deleteLater();
      it = _tiles.erase(it);
    } else {
      ++it;
    }
  }
  _grid->setModel(static_cast<int>(_visible.size()), columns());
}

void DocumentsScreen::_applyWidth() {
  auto* page = _scroll->widget();
  const int inset = DvTopInset::of(this);
  const int bottom = DvTopInset::bottomOf(this);
  // The insets and margins are the window's logical pixels.
  const auto px = [this](int logical) { return DvTokens::ipx(this, logical); };
  page->layout()->setContentsMargins(px(kSideMargin), px(inset > 0 ? kTopMarginInset + inset : kTopMargin),
                                     px(kSideMargin), px(kBottomMargin + bottom));
  _content->setMaximumWidth(px(kMaxWidth));
  _column->setSpacing(px(kSectionGap));
  const bool create = canCreate();
  const bool wide = _windowWidth() >= kWideHeader;
  _createWide->setVisible(create && wide);
  _createNarrow->setVisible(create && !wide);
  _grid->setModel(static_cast<int>(_visible.size()), columns());
}

bool DocumentsScreen::event(QEvent* event) {
  followPageInsets(this, event, _insetSource, [this] { _applyWidth(); });
  return QWidget::event(event);
}

void DocumentsScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _applyWidth();
  _grid->relayout();
}

void DocumentsScreen::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), DravelPalette::of(this).bg);
}

// ---- Actions ----

void DocumentsScreen::_open(const TaskDocument& document) {
  if (_onOpen) _onOpen(document);
}

std::vector<DocumentAction> DocumentsScreen::actions(const TaskDocument& document) {
  std::vector<DocumentAction> list;
  const QString id = document.id;
  list.push_back({QStringLiteral("Abrir documento"), QStringLiteral("file-text"), [this, document] { _open(document); }});
  if (_onOpenInTab) {
    list.push_back({QStringLiteral("Abrir en pestaña"), QStringLiteral("external-link"),
                    [this, document] {
                      if (_onOpenInTab) _onOpenInTab(document);
                    },
                    entityShortcut(QStringLiteral("clic"), false, true)});
  }
  const bool edit = canEdit(document);
  if (edit && document.isFavorite) {
    const bool favorite = *document.isFavorite;
    list.push_back({favorite ? QStringLiteral("Quitar de favoritos") : QStringLiteral("Marcar como favorito"),
                    QStringLiteral("star"),
                    [this, document] { startCaught(toggleFavorite(document), "documents favourite"); },
                    {},
                    false,
                    true});
  }
  if (canToggleWorkflow(document)) {
    const bool entry = _controller.workflowEntry(QStringLiteral("document"), id).has_value();
    list.push_back({entry ? QStringLiteral("Quitar del flujo") : QStringLiteral("Agregar al flujo"),
                    entry ? QStringLiteral("x-circle") : QStringLiteral("workflow"),
                    [this, document] { startCaught(toggleWorkflow(document), "documents workflow"); }});
  }
  if (edit) {
    const bool skipped = document.skipWorkflowCheck.value_or(false);
    list.push_back({skipped ? QStringLiteral("Activar alerta de flujo") : QStringLiteral("Silenciar alerta de flujo"),
                    skipped ? QStringLiteral("bell") : QStringLiteral("bell-off"),
                    [this, document] { startCaught(toggleSkipWorkflow(document), "documents workflow alert"); }});
  }
  if (_controller.canManageDocumentAccess(id) && !_controller.isCreatePending(id) && _showShare) {
    list.push_back({QStringLiteral("Compartir"), QStringLiteral("users"), [this, document] {
                      if (_showShare && _controller.canManageDocumentAccess(document.id)) _showShare(this, document);
                    }});
  }
  if (edit && _openFormFn) {
    list.push_back({QStringLiteral("Editar metadatos"), QStringLiteral("edit"),
                    [this, document] { startCaught(_openForm(document), "documents metadata form"); }, {}, false,
                    true});
  }
  if (canDelete(document)) {
    list.push_back({QStringLiteral("Eliminar"), QStringLiteral("trash-2"),
                    [this, document] { startCaught(deleteDocument(document), "documents delete"); }, {}, true,
                    !edit});
  }
  return list;
}

QCoro::Task<> DocumentsScreen::showActionsAt(TaskDocument document, std::optional<QPoint> globalPosition) {
  QPointer<DocumentsScreen> self(this);
  std::vector<DocumentAction> list = actions(document);
  DvMenuOptions options;
  options.width = kMenuWidth;
  std::optional<QString> chosen;
  if (globalPosition) {
    TaskMenuAnchor anchor = taskMenuAnchor(this, globalPosition);
    if (QWidget* context = anchor.context()) {
      const QPoint at = context->mapFromGlobal(*globalPosition);
      chosen = co_await showDvMenuAt(context, at, documentMenuItems(list), options);
    }
  } else {
    QWidget* anchor = this;
    if (QPointer<DocumentTile> tile = _tiles.value(document.id)) anchor = tile->optionsButton();
    chosen = co_await showDvMenu(anchor, documentMenuItems(list), options);
  }
  if (!self || !chosen) co_return;
  bool ok = false;
  const int index = chosen->toInt(&ok);
  if (ok && index >= 0 && index < static_cast<int>(list.size()) && list[static_cast<std::size_t>(index)].onSelected)
    list[static_cast<std::size_t>(index)].onSelected();
}

QCoro::Task<> DocumentsScreen::createBlank() {
  if (_creating) co_return;
  QPointer<DocumentsScreen> self(this);
  _creating = true;
  _syncHeader();
  std::optional<TaskDocument> created;
  try {
    created = co_await _controller.createBlankDocument();
  } catch (...) {
    if (self) {
      _creating = false;
      _scheduler->schedule();
    }
    throw;
  }
  if (!self) co_return;
  if (created) _open(*created);
  if (!self) co_return;
  _creating = false;
  _scheduler->schedule();
}

std::optional<TaskDocument> DocumentsScreen::_live(const QString& id) const {
  if (const TaskDocument* found = _controller.documents.byId(id)) return *found;
  return std::nullopt;
}

QCoro::Task<> DocumentsScreen::_inTurn(QString id, std::function<QCoro::Task<>(TaskDocument)> step) {
  QPointer<DocumentsScreen> self(this);
  const auto turn = co_await _quickActions.turn();
  if (!self) co_return;
  const std::optional<TaskDocument> document = _live(id);
  if (!document) co_return;
  auto stepping = step(*document);
  co_await std::move(stepping);
}

QCoro::Task<> DocumentsScreen::toggleFavorite(TaskDocument pressed) {
  return _inTurn(pressed.id, [this](TaskDocument document) -> QCoro::Task<> {
    if (!canEdit(document) || !document.isFavorite) co_return;
    DocumentPatch patch;
    patch.isFavorite = !*document.isFavorite;
    co_await _controller._documentMetadataWrite(document, std::move(patch));
  });
}

QCoro::Task<> DocumentsScreen::toggleSkipWorkflow(TaskDocument pressed) {
  return _inTurn(pressed.id, [this](TaskDocument document) -> QCoro::Task<> {
    if (!canEdit(document)) co_return;
    DocumentPatch patch;
    patch.skipWorkflowCheck = !document.skipWorkflowCheck.value_or(false);
    co_await _controller.updateDocumentFields(document.id, std::move(patch));
  });
}

QCoro::Task<> DocumentsScreen::toggleWorkflow(TaskDocument pressed) {
  return _inTurn(pressed.id, [this](TaskDocument document) { return _toggleWorkflowNow(std::move(document)); });
}

QCoro::Task<> DocumentsScreen::_toggleWorkflowNow(TaskDocument document) {
  if (!canToggleWorkflow(document)) co_return;
  WorkflowRef ref;
  ref.type = QStringLiteral("document");
  ref.itemId = document.id;
  if (!_controller.workflowEntry(QStringLiteral("document"), document.id)) {
    co_await _controller._workflowAction(QStringLiteral("add"), false, std::optional<WorkflowRef>(ref),
                                         std::vector<WorkflowRef>(), 0);
  } else {
    std::vector<WorkflowRef> refs;
    refs.push_back(ref);
    co_await _controller._workflowAction(QStringLiteral("remove"), false, std::nullopt, std::move(refs));
  }
}

QCoro::Task<> DocumentsScreen::_openForm(TaskDocument document) {
  if (!canEdit(document) || !_openFormFn) co_return;
  co_await _openFormFn(this, document);
}

QCoro::Task<> DocumentsScreen::deleteDocument(TaskDocument document) {
  if (!canDelete(document)) co_return;
  QPointer<DocumentsScreen> self(this);
  const bool confirmed = co_await showDvConfirm(
      this, QStringLiteral("Eliminar documento"),
      QStringLiteral("¿Estás seguro de que quieres eliminar este documento? Esta acción no se puede deshacer."),
      QStringLiteral("Eliminar"), DvConfirmOptions{.destructive = true});
  if (!confirmed || !self || !isVisible() || !canDelete(document)) co_return;
  co_await _controller.deleteDocument(document);
}

QCoro::Task<> DocumentsScreen::openTagFilter() {
  QPointer<DocumentsScreen> self(this);
  const auto build = [this, self](DvCloser<bool> closer) -> QWidget* {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* search = new DvTextField;
    search->setObjectName(QStringLiteral("documents-tag-search"));
    search->setHint(QStringLiteral("Buscar etiquetas..."));
    search->setPrefixIcon(QStringLiteral("search"));
    search->setAutofocus(true);
    column->addWidget(search);
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    column->addWidget(list);
    auto fill = std::make_shared<std::function<void(const QString&)>>();
    *fill = [this, self, rows, fill](const QString& query) {
      if (!self) return;
      clearLayout(rows);
      const QString needle = query.trimmed().toLower();
      int shown = 0;
      for (const FocusTag& tag : _controller.tags) {
        if (!tag.name.toLower().contains(needle)) continue;
        ++shown;
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        auto* box = new DvCheckbox(_selectedTagIds.contains(tag.id), [this, self, id = tag.id](bool) {
          if (self) toggleTag(id);
        });
        box->setObjectName(QStringLiteral("documents-tag-") + tag.id);
        line->addWidget(box);
        line->addWidget(new TagDot(tagColor(tag.color)), 0, Qt::AlignVCenter);
        auto* name = new DvLabel(tag.name, DvTextRole::body);
        line->addWidget(name, 1);
        rows->addWidget(row);
      }
      if (shown == 0)
        rows->addWidget(wrapped(QStringLiteral("Sin resultados"), DvTextRole::small, DvColorRole::textMuted,
                                QStringLiteral("documents-tag-none")));
    };
    (*fill)({});
    search->setOnChanged([fill](const QString& text) { (*fill)(text); });
    auto* done = new DvButton(QStringLiteral("Listo"), [closer] { closer.close(true); });
    done->setObjectName(QStringLiteral("documents-tag-done"));
    auto* dialog = new DvDialog(QStringLiteral("Filtrar por etiquetas"), body, {done});
    dialog->setIcon(DvIconRef("tags"));
    dialog->setTone(DvTone::violet);
    dialog->setDialogWidth(420);
    dialog->setObjectName(QStringLiteral("documents-tag-dialog"));
    return dialog;
  };
  co_await showDvDialog<bool>(this, build);
}

}  // namespace dravel
