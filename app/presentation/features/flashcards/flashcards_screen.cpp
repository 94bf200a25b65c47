#include "app/presentation/features/flashcards/flashcards_screen.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "app/presentation/features/flashcards/flashcard_forms.h"
#include "app/presentation/features/flashcards/flashcard_review_dialog.h"
#include "app/presentation/features/flashcards/flashcard_tiles.h"
#include "app/presentation/page_insets.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_scroll_bar.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_select.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_dialog.h"
#include "app/ui/overlays/dv_overlay.h"

// After the overlay header: the menu header needs DvRoute whole.
#include "app/ui/overlays/dv_menu.h"

namespace dravel {

namespace {

constexpr int kPagePadding = 24;
constexpr double kTitleSize = 20;
constexpr int kSectionGap = 16;
constexpr int kTileGap = 14;
const QColor kWarning(0xFFC98A1B);
const auto kHide = QStringLiteral("hide");
const auto kRename = QStringLiteral("rename");
const auto kDelete = QStringLiteral("delete");

DvLabel* wrapped(const QString& text, DvTextRole role, DvColorRole color, const QString& key) {
  auto* label = new DvLabel(text, role, color);
  label->setMaxLines(0);
  label->setObjectName(key);
  return label;
}

DvLabel* fieldLabel(const QString& text) {
  auto* label = new DvLabel(text, DvTextRole::label, DvColorRole::textMuted);
  label->setWeight(600);
  return label;
}

bool isMainDeck(const FlashcardDeck& deck) { return deck.id == flashcards::mainDeckId(deck.groupId); }

}  // namespace

FlashcardsScreen::FlashcardsScreen(DravelController& controller, QWidget* parent)
    : QWidget(parent), _controller(controller) {
  setObjectName(QStringLiteral("flashcards-screen"));
  _feature = FlashcardsFeatureController::obtain(controller);
  _build();
  _scheduler = new SyncScheduler(this, [this] { _sync(); });
  connect(&controller, &DravelController::changed, _scheduler, &SyncScheduler::schedule);
  if (_feature)
    connect(_feature, &FlashcardsFeatureController::changed, _scheduler, &SyncScheduler::schedule);
  dvFollowEnvironment(this, [this] { _scheduler->schedule(); });
  _sync();
}

void FlashcardsScreen::_build() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  _scroll = dvPageScrollArea(this, QStringLiteral("flashcards-scroll"));
  outer->addWidget(_scroll);

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kSectionGap);

  // 1. Header.
  auto* header = new QVBoxLayout;
  header->setSpacing(4);
  header->addWidget(
      new DvLabel(QStringLiteral("TU ESPACIO DE REPASO"), DvTextRole::overline, DvColorRole::accent));
  header->addWidget(new SizedText(QStringLiteral("Tarjetas"), [](const QWidget* w) {
    DvTextStyle style = DvText::heading(DravelPalette::of(w).text);
    style.size = kTitleSize;
    return style;
  }));
  header->addWidget(
      wrapped(QStringLiteral("Repasa a tu ritmo. Los mazos son del grupo; tu avance es solo tuyo."),
              DvTextRole::small, DvColorRole::textFaint, QStringLiteral("flashcards-subtitle")));
  column->addLayout(header);

  // 2. The feature's message.
  _featurePanel = new FlashcardsBox;
  _featurePanel->setObjectName(QStringLiteral("flashcards-feature-panel"));
  _featureText =
      wrapped({}, DvTextRole::body, DvColorRole::danger, QStringLiteral("flashcards-feature-error"));
  _featureReview =
      new DvButton(QStringLiteral("Actualizar y revisar"), {}, DvButtonVariant::ghost, DvButtonSize::sm);
  _featureReview->setObjectName(QStringLiteral("flashcards-feature-review"));
  _featurePanel->column()->addWidget(_featureText);
  _featurePanel->column()->addWidget(_featureReview, 0, Qt::AlignLeft);
  column->addWidget(_featurePanel);

  // 3. Pending flashcard actions.
  _pendingPanel = new FlashcardsBox;
  _pendingPanel->setObjectName(QStringLiteral("flashcards-pending-panel"));
  auto* pendingTitle = wrapped(QStringLiteral("Acciones pendientes de revisión"), DvTextRole::body,
                               DvColorRole::text, QStringLiteral("flashcards-pending-title"));
  pendingTitle->setWeight(600);
  _pendingPanel->column()->addWidget(pendingTitle);
  _pendingPanel->column()->addWidget(wrapped(
      QStringLiteral("Actualiza y revisa la colección y posibles duplicados antes de permitir otro intento."),
      DvTextRole::small, DvColorRole::textMuted, QStringLiteral("flashcards-pending-note")));
  _pendingRows = new QVBoxLayout;
  _pendingRows->setSpacing(6);
  _pendingPanel->column()->addLayout(_pendingRows);
  _pendingRefresh =
      new DvButton(QStringLiteral("Actualizar y revisar"), {}, DvButtonVariant::ghost, DvButtonSize::sm);
  _pendingRefresh->setObjectName(QStringLiteral("flashcards-pending-refresh"));
  _pendingPanel->column()->addWidget(_pendingRefresh, 0, Qt::AlignLeft);
  column->addWidget(_pendingPanel);

  // 4. Uncertain actions elsewhere.
  _otherPending =
      wrapped(QStringLiteral("Hay acciones pendientes de revisión en Configuración."), DvTextRole::small,
              DvColorRole::textMuted, QStringLiteral("flashcards-other-pending"));
  column->addWidget(_otherPending);

  // 5. A failed load.
  _loadPanel = new FlashcardsBox;
  _loadPanel->setObjectName(QStringLiteral("flashcards-load-panel"));
  _loadText = wrapped({}, DvTextRole::body, DvColorRole::danger, QStringLiteral("flashcards-load-error"));
  auto* reload = new DvButton(
      QStringLiteral("Actualizar"), [this] { startCaught(_controller.refresh(), "flashcards refresh"); },
      DvButtonVariant::ghost, DvButtonSize::sm);
  reload->setObjectName(QStringLiteral("flashcards-load-refresh"));
  _loadPanel->column()->addWidget(_loadText);
  _loadPanel->column()->addWidget(reload, 0, Qt::AlignLeft);
  column->addWidget(_loadPanel);

  // 6. A partial load.
  _partial = wrapped(
      QStringLiteral("Se muestran resultados parciales. La colección supera el límite de esta vista."),
      DvTextRole::small, DvColorRole::text, QStringLiteral("flashcards-partial"));
  _partial->setColor(kWarning);
  column->addWidget(_partial);

  // 7. Filters.
  auto* filters = new FlashcardsBox;
  filters->setObjectName(QStringLiteral("flashcards-filters"));
  _filterRow = new QBoxLayout(QBoxLayout::LeftToRight);
  _filterRow->setSpacing(12);
  auto* groupColumn = new QVBoxLayout;
  groupColumn->setSpacing(6);
  groupColumn->addWidget(fieldLabel(QStringLiteral("Grupo")));
  _groupSelect = new DvSelect;
  _groupSelect->setObjectName(QStringLiteral("flashcards-group"));
  _groupSelect->setFullWidth(true);
  _groupSelect->setPlaceholder(QStringLiteral("Seleccionar"));
  _groupSelect->setOnChanged([this](const QString& id) { setGroup(id); });
  groupColumn->addWidget(_groupSelect);
  auto* searchColumn = new QVBoxLayout;
  searchColumn->setSpacing(6);
  searchColumn->addWidget(fieldLabel(QStringLiteral("Buscar tarjetas")));
  _searchField = new DvTextField;
  _searchField->setObjectName(QStringLiteral("flashcards-search"));
  _searchField->setHint(QStringLiteral("Pregunta o respuesta..."));
  _searchField->setPrefixIcon(QStringLiteral("search"));
  _searchField->setOnChanged([this](const QString& text) { setSearch(text); });
  searchColumn->addWidget(_searchField);
  _filterRow->addLayout(groupColumn, 1);
  _filterRow->addLayout(searchColumn, 1);
  filters->column()->addLayout(_filterRow);
  column->addWidget(filters);

  // 8. Statistics.
  auto* stats = new FlashcardsBox;
  stats->setObjectName(QStringLiteral("flashcards-stats"));
  _statsColumn = new QVBoxLayout;
  _statsColumn->setSpacing(10);
  _statsTop = new QHBoxLayout;
  _statsTop->setSpacing(10);
  _statsBottom = new QHBoxLayout;
  _statsBottom->setSpacing(10);
  _shownStat = new FlashcardsStat(QStringLiteral("layers"), QStringLiteral("tarjetas visibles"));
  _shownStat->setObjectName(QStringLiteral("flashcards-stat-shown"));
  _dueStat = new FlashcardsStat(QStringLiteral("clock"), QStringLiteral("por repasar"));
  _dueStat->setObjectName(QStringLiteral("flashcards-stat-due"));
  _reviewNow = new DvButton(QStringLiteral("Repasar ahora"), {});
  _reviewNow->setIcon(DvIconRef("play"));
  _reviewNow->setObjectName(QStringLiteral("flashcards-review-now"));
  _practiceAll = new DvButton(QStringLiteral("Practicar todas"), {}, DvButtonVariant::secondary);
  _practiceAll->setObjectName(QStringLiteral("flashcards-practice-all"));
  _statsColumn->addLayout(_statsTop);
  _statsColumn->addLayout(_statsBottom);
  stats->column()->addLayout(_statsColumn);
  column->addWidget(stats);

  // 9 and 10. Decks and their toolbar.
  auto* decksHead = new QHBoxLayout;
  decksHead->setSpacing(8);
  decksHead->addWidget(new FlashcardsSectionTitle(QStringLiteral("layers"), QStringLiteral("Mazos"),
                                                  QStringLiteral("Elige un mazo o repasa todo mezclado")),
                       1);
  _editDecks = new DvButton(
      QStringLiteral("Editar mazos"), [this] { setEditingDecks(!_editingDecks); }, DvButtonVariant::secondary,
      DvButtonSize::sm);
  _editDecks->setObjectName(QStringLiteral("flashcards-edit-decks"));
  _createDeck = new DvButton(QStringLiteral("Crear mazo"), {}, DvButtonVariant::secondary, DvButtonSize::sm);
  _createDeck->setIcon(DvIconRef("plus"));
  _createDeck->setObjectName(QStringLiteral("flashcards-create-deck"));
  decksHead->addWidget(_editDecks, 0, Qt::AlignVCenter);
  decksHead->addWidget(_createDeck, 0, Qt::AlignVCenter);
  column->addLayout(decksHead);

  // 11. The deck strip, scrolling sideways.
  auto* strip = new QScrollArea;
  strip->setObjectName(QStringLiteral("flashcards-deck-strip"));
  strip->setFrameShape(QFrame::NoFrame);
  strip->setWidgetResizable(true);
  strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  strip->setHorizontalScrollBar(new DvScrollBar(Qt::Horizontal));
  strip->viewport()->setAutoFillBackground(false);
  auto* deckHolder = new QWidget;
  deckHolder->setAutoFillBackground(false);
  _deckRow = new QHBoxLayout(deckHolder);
  _deckRow->setContentsMargins(0, 2, 0, 2);
  _deckRow->setSpacing(10);
  _mixedTile = new DeckTile(deckHolder);
  _mixedTile->setObjectName(QStringLiteral("flashcards-deck-mixed"));
  _mixedTile->setOnTap([this] { setDeck(std::nullopt); });
  _deckRow->addWidget(_mixedTile, 0, Qt::AlignTop);
  _deckRow->addStretch(1);
  strip->setWidget(deckHolder);
  deckHolder->setAutoFillBackground(false);
  _deckStrip = strip;
  column->addWidget(strip);

  // 12. Cards.
  auto* cardsHead = new QHBoxLayout;
  cardsHead->setSpacing(8);
  _cardsTitle = new FlashcardsSectionTitle(QStringLiteral("file-text"), QStringLiteral("Tarjetas"), {});
  _cardsTitle->setObjectName(QStringLiteral("flashcards-cards-title"));
  cardsHead->addWidget(_cardsTitle, 1);
  _createCard =
      new DvButton(QStringLiteral("Crear tarjeta"), {}, DvButtonVariant::secondary, DvButtonSize::sm);
  _createCard->setIcon(DvIconRef("plus"));
  _createCard->setObjectName(QStringLiteral("flashcards-create-card"));
  cardsHead->addWidget(_createCard, 0, Qt::AlignVCenter);
  column->addLayout(cardsHead);

  // 13. The card tiles.
  _cardWrap = new TileWrap(CardTile::kWidth, kTileGap);
  _cardWrap->setObjectName(QStringLiteral("flashcards-cards"));
  _cardWrap->setViewport(_scroll->viewport());
  connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, _cardWrap, &TileWrap::relayout);
  column->addWidget(_cardWrap);
  _noCards = wrapped(QStringLiteral("No hay tarjetas en esta selección."), DvTextRole::body,
                     DvColorRole::textMuted, QStringLiteral("flashcards-no-cards"));
  column->addWidget(_noCards);
  column->addStretch(1);

  // The content at most 1200 wide, centred, from the top.
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("flashcards-page"));
  _pageRow = new QHBoxLayout(page);
  _pageRow->setContentsMargins(kPagePadding, kPagePadding, kPagePadding, kPagePadding);
  content->setMaximumWidth(kMaxWidth);
  _pageRow->addStretch(0);
  _pageRow->addWidget(content, 1);
  _pageRow->addStretch(0);
  _scroll->setWidget(page);
  // The scroll area fills its page with the toolkit's colour; the view paints the theme's.
  page->setAutoFillBackground(false);
}

bool FlashcardsScreen::canEdit(const QString& groupId) const {
  return _feature && _controller.canEditGroup(groupId);
}

bool FlashcardsScreen::canWrite() const {
  return _feature && !_feature->busy() && !_feature->needsReview() && !_controller.refreshing &&
         _controller.uncertainActions().empty();
}

void FlashcardsScreen::setSearch(const QString& text) {
  if (_filter.search == text) return;
  _filter.search = text;
  if (_searchField->text() != text) _searchField->setText(text);
  _scheduler->schedule();
}

void FlashcardsScreen::setGroup(const QString& groupId) {
  _filter.groupId = groupId.isEmpty() ? std::nullopt : std::optional(groupId);
  _filter.deckId.reset();
  _scheduler->schedule();
}

void FlashcardsScreen::setDeck(const std::optional<QString>& deckId) {
  _filter.deckId = deckId;
  _scheduler->schedule();
}

void FlashcardsScreen::setEditingDecks(bool editing) {
  _editingDecks = editing;
  _scheduler->schedule();
}

void FlashcardsScreen::_sync() {
  _selection = selectFlashcards(_controller.groups, _controller.decks, _controller.cards,
                                _controller.hiddenDeckIds, _filter);
  _syncPanels();
  _syncDecks();
  _syncCards();
  _applyWidth();
}

void FlashcardsScreen::_syncPanels() {
  const auto uncertain = _controller.uncertainActions();
  const bool anyUncertain = !uncertain.empty();
  const bool busy = _feature && _feature->busy();

  const auto featureError = _feature ? _feature->error() : std::nullopt;
  _featurePanel->setVisible(featureError.has_value() && !anyUncertain);
  _featureText->setText(featureError.value_or(QString()));
  _featureReview->setVisible(_feature && _feature->needsReview());
  _featureReview->setOnPressed(busy || !_feature ? DvPressable::Action() : DvPressable::Action([this] {
    if (_feature)
      startCaught(
          [](QPointer<FlashcardsFeatureController> f) -> QCoro::Task<> {
            if (f) co_await f->refreshAndReview();
          }(_feature),
          "flashcards refresh and review");
  }));

  std::vector<PendingOperation> ours;
  for (const PendingOperation& op : uncertain)
    if (isFlashcardOperation(op)) ours.push_back(op);
  _pendingPanel->setVisible(!ours.empty());
  const bool reviewed = _controller.reviewRefreshDone;
  QString signature = QString::number(reviewed) + QString::number(_controller.guardedActionInFlight);
  for (const PendingOperation& op : ours) {
    signature += u'|' + op.id + u':' +
                 flashcardActionDescription(op, _controller.cards, _controller.decks, _controller.groups);
  }
  if (signature != _pendingSignature) {
    _pendingSignature = signature;
    while (QLayoutItem* item = _pendingRows->takeAt(0)) {
      if (QWidget* w = item->widget()) w->deleteLater();
      delete item;
    }
    int index = 0;
    for (const PendingOperation& op : ours) {
      auto* row = new QWidget;
      row->setObjectName(QStringLiteral("flashcards-pending-%1").arg(index++));
      auto* line = new QHBoxLayout(row);
      line->setContentsMargins(0, 0, 0, 0);
      line->setSpacing(8);
      auto* text =
          wrapped(flashcardActionDescription(op, _controller.cards, _controller.decks, _controller.groups),
                  DvTextRole::small, DvColorRole::text, QStringLiteral("flashcards-pending-text"));
      line->addWidget(text, 1);
      if (reviewed) {
        auto* allow = new DvButton(QStringLiteral("Ya revisé; permitir otro intento"), {},
                                   DvButtonVariant::ghost, DvButtonSize::sm);
        allow->setObjectName(QStringLiteral("flashcards-pending-allow"));
        if (!_controller.guardedActionInFlight) {
          allow->setOnPressed([this, opId = op.id] {
            QPointer<DravelController> main(&_controller);
            startCaught(
                [](QPointer<FlashcardsFeatureController> f, QPointer<DravelController> c,
                   QString id) -> QCoro::Task<> {
                  if (f) {
                    co_await f->acknowledge(id);
                  } else if (c) {
                    co_await c->resolveUncertainAction(id);
                  }
                }(_feature, main, opId),
                "flashcards acknowledge");
          });
        }
        line->addWidget(allow, 0, Qt::AlignVCenter);
      }
      _pendingRows->addWidget(row);
    }
  }
  _pendingRefresh->setVisible(!reviewed);
  _pendingRefresh->setOnPressed(_controller.refreshing ? DvPressable::Action() : DvPressable::Action([this] {
    startCaught(_controller.refresh(), "flashcards pending refresh");
  }));
  _otherPending->setVisible(anyUncertain && ours.empty());

  _loadPanel->setVisible(_controller.flashcardsError.has_value());
  _loadText->setText(_controller.flashcardsError.value_or(QString()));
  _partial->setVisible(_controller.flashcardsHasMore);

  std::vector<DvMenuItem> items;
  DvMenuItem all;
  all.id = QString();
  all.label = QStringLiteral("Todos mis grupos");
  items.push_back(all);
  for (const TaskGroup& group : _controller.groups) {
    DvMenuItem item;
    item.id = group.id;
    item.label = group.title;
    items.push_back(item);
  }
  _groupSelect->setItems(std::move(items));
  _groupSelect->setValue(_selection.groupId.value_or(QString()));

  const auto shown = static_cast<int>(_selection.shownCards.size());
  const auto due = static_cast<int>(_selection.dueCards.size());
  _shownStat->setValue(shown);
  _dueStat->setValue(due);
  _reviewNow->setOnPressed(due > 0 && !anyUncertain ? DvPressable::Action([this] {
    std::vector<FlashcardItem> cards;
    for (const FlashcardItem* card : _selection.dueCards) cards.push_back(*card);
    start(std::move(cards));
  })
                                                    : DvPressable::Action());
  _practiceAll->setVisible(due == 0 && shown > 0);
  _practiceAll->setOnPressed(!anyUncertain ? DvPressable::Action([this] {
    std::vector<FlashcardItem> cards;
    for (const FlashcardItem* card : _selection.shownCards) cards.push_back(*card);
    start(std::move(cards));
  })
                                           : DvPressable::Action());

  const bool groupEditable = _selection.groupId && canEdit(*_selection.groupId);
  const bool writable = canWrite();
  _editDecks->setVisible(_feature != nullptr);
  _editDecks->setLabel(_editingDecks ? QStringLiteral("Listo") : QStringLiteral("Editar mazos"));
  _createDeck->setVisible(groupEditable);
  _createDeck->setOnPressed(groupEditable && writable ? DvPressable::Action([this] {
    if (_selection.groupId) openDeckForm(*_selection.groupId, std::nullopt);
  })
                                                      : DvPressable::Action());
  _cardsTitle->setSubtitle(QStringLiteral("%1 tarjetas en esta selección").arg(shown));
  _createCard->setVisible(groupEditable);
  _createCard->setOnPressed(groupEditable && writable ? DvPressable::Action([this] {
    if (_selection.groupId) openCardForm(*_selection.groupId, _selection.deckId, std::nullopt);
  })
                                                      : DvPressable::Action());
}

void FlashcardsScreen::_syncDecks() {
  const QHash<QString, DeckCounts> counts = countCardsByDeck(_controller.cards);
  DeckTileFace mixed;
  mixed.title = QStringLiteral("Mezclado");
  mixed.subtitle = QStringLiteral("%1 tarjetas visibles").arg(_selection.shownCards.size());
  mixed.selected = !_selection.deckId.has_value();
  _mixedTile->setFace(mixed);

  const auto& decks = _editingDecks ? _selection.editDecks : _selection.visibleDecks;
  const bool writable = canWrite();
  QSet<QString> kept;
  int position = 1;
  for (const FlashcardDeck* deck : decks) {
    kept.insert(deck->id);
    DeckTile*& tile = _deckTiles[deck->id];
    if (!tile) {
      tile = new DeckTile(_mixedTile->parentWidget());
      tile->setObjectName(QStringLiteral("flashcards-deck-") + deck->id);
      tile->setOnTap([this, id = deck->id] { setDeck(id); });
      tile->menu()->setOnSelected([this, id = deck->id](const QString& action) {
        if (const FlashcardDeck* d =
                _controller.decks.find([&](const FlashcardDeck& x) { return x.id == id; })) {
          deckAction(action, *d);
        }
      });
    }
    const DeckCounts c = counts.value(deck->id);
    DeckTileFace face;
    face.title = deck->title;
    face.subtitle = QStringLiteral("%1 tarjetas · %2 pendientes").arg(c.cards).arg(c.due);
    face.selected = _selection.deckId == deck->id;
    if (_editingDecks && _feature) {
      face.menuTooltip = QStringLiteral("Gestionar ") + deck->title;
      const bool hidden = _controller.hiddenDeckIds.contains(deck->id);
      std::vector<DvMenuItem> items;
      DvMenuItem hide;
      hide.id = kHide;
      hide.label = hidden ? QStringLiteral("Mostrar") : QStringLiteral("Ocultar");
      hide.icon = hidden ? QStringLiteral("eye") : QStringLiteral("eye-off");
      hide.enabled = writable;
      items.push_back(hide);
      if (canEdit(deck->groupId) && !isMainDeck(*deck) && deck->revision) {
        DvMenuItem rename;
        rename.id = kRename;
        rename.label = QStringLiteral("Renombrar");
        rename.icon = QStringLiteral("edit");
        rename.enabled = writable;
        items.push_back(rename);
        if (deck->collaborative == false) {
          DvMenuItem remove;
          remove.id = kDelete;
          remove.label = QStringLiteral("Eliminar");
          remove.icon = QStringLiteral("trash-2");
          remove.tone = DvTone::danger;
          remove.enabled = writable;
          items.push_back(remove);
        }
      }
      tile->setMenuItems(std::move(items));
    } else {
      tile->setMenuItems({});
    }
    tile->setFace(face);
    if (_deckRow->indexOf(tile) != position) {
      _deckRow->removeWidget(tile);
      _deckRow->insertWidget(position, tile, 0, Qt::AlignTop);
    }
    tile->show();
    ++position;
  }
  for (auto it = _deckTiles.begin(); it != _deckTiles.end();) {
    if (kept.contains(it.key())) {
      ++it;
      continue;
    }
    it.value()->hide();
    it.value()->deleteLater();
    it = _deckTiles.erase(it);
  }
  // The strip is as tall as its tallest tile, with room for its scroll bar.
  int tallest = _mixedTile->sizeHint().height();
  for (DeckTile* tile : std::as_const(_deckTiles)) tallest = std::max(tallest, tile->sizeHint().height());
  const int bar = _deckStrip->horizontalScrollBar()->sizeHint().height();
  _deckStrip->setFixedHeight(tallest + 4 + bar);
}

void FlashcardsScreen::_syncCards() {
  const QString search = _filter.search.trimmed();
  const bool moveAllowed = _selection.deckId && search.isEmpty() && !_controller.flashcardsHasMore;
  const FlashcardDeck* chosen =
      _selection.deckId
          ? _controller.decks.find([&](const FlashcardDeck& d) { return d.id == *_selection.deckId; })
          : nullptr;
  QHash<QString, const FlashcardDeck*> deckById;
  for (const FlashcardDeck& deck : _controller.decks) deckById.insert(deck.id, &deck);
  const bool writable = canWrite();
  QHash<QString, bool> editableGroups;
  std::vector<QWidget*> order;
  order.reserve(_selection.shownCards.size());
  QSet<QString> kept;
  const std::size_t count = _selection.shownCards.size();
  for (std::size_t i = 0; i < count; ++i) {
    const FlashcardItem& card = *_selection.shownCards[i];
    kept.insert(card.id);
    CardTile*& tile = _cardTiles[card.id];
    if (!tile) {
      // The actions find the card as it is when pressed.
      const QString id = card.id;
      const auto fresh = [this, id]() -> const FlashcardItem* {
        return _controller.cards.find([&](const FlashcardItem& c) { return c.id == id; });
      };
      CardTile::Actions actions;
      actions.edit = [this, fresh] {
        if (const FlashcardItem* c = fresh()) openCardForm(c->groupId, c->deckId, *c);
      };
      actions.remove = [this, fresh] {
        if (const FlashcardItem* c = fresh()) deleteCard(*c);
      };
      actions.up = [this, fresh] {
        if (const FlashcardItem* c = fresh()) reorder(*c, -1);
      };
      actions.down = [this, fresh] {
        if (const FlashcardItem* c = fresh()) reorder(*c, 1);
      };
      tile = new CardTile(std::move(actions), _cardWrap);
      tile->setObjectName(QStringLiteral("flashcards-card-") + card.id);
      tile->hide();
    }
    CardTileFace face;
    face.card = card;
    const FlashcardDeck* deck = deckById.value(card.deckId);
    face.deckTitle = deck ? deck->title : QString();
    auto editable = editableGroups.constFind(card.groupId);
    if (editable == editableGroups.cend())
      editable = editableGroups.insert(card.groupId, canEdit(card.groupId));
    face.editable = *editable && card.revision.has_value();
    face.movable = face.editable && moveAllowed && chosen && card.deckId == chosen->id && chosen->revision;
    face.canWrite = writable;
    face.first = i == 0;
    face.last = i + 1 == count;
    tile->setFace(face);
    order.push_back(tile);
  }
  // Tiles of cards that are only filtered out are kept hidden for the next
  // keystroke; those of cards that are gone go.
  const bool listChanged = !_tilesCards.sameAs(_controller.cards);
  QSet<QString> existing;
  if (listChanged) {
    for (const FlashcardItem& card : _controller.cards) existing.insert(card.id);
    _tilesCards = _controller.cards;
  }
  for (auto it = _cardTiles.begin(); it != _cardTiles.end();) {
    if (kept.contains(it.key())) {
      ++it;
      continue;
    }
    if (!it.value()->isHidden()) it.value()->hide();
    if (!listChanged || existing.contains(it.key())) {
      ++it;
      continue;
    }
    it.value()->deleteLater();
    it = _cardTiles.erase(it);
  }
  _cardWrap->setTiles(std::move(order));
  _cardWrap->setVisible(count > 0);
  _noCards->setVisible(count == 0);
}

void FlashcardsScreen::_applyWidth() {
  const double logical = width() / std::max(0.01, DvEnvironment::of(this).scale());
  const bool filtersWide = logical >= kFilterRowWidth;
  const bool statsWide = logical >= kStatsRowWidth;
  _filterRow->setDirection(filtersWide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  _filtersWide = filtersWide;
  if (statsWide != _statsWide || _statsTop->count() == 0) {
    _statsWide = statsWide;
    for (QWidget* w : std::initializer_list<QWidget*>{_shownStat, _dueStat, _reviewNow, _practiceAll}) {
      _statsTop->removeWidget(w);
      _statsBottom->removeWidget(w);
    }
    while (QLayoutItem* item = _statsTop->takeAt(0)) delete item;
    while (QLayoutItem* item = _statsBottom->takeAt(0)) delete item;
    _statsTop->addWidget(_shownStat);
    _statsTop->addWidget(_dueStat);
    QHBoxLayout* buttons = statsWide ? _statsTop : _statsBottom;
    if (statsWide) _statsTop->addStretch(1);
    buttons->addWidget(_reviewNow);
    buttons->addWidget(_practiceAll);
    if (!statsWide) {
      _statsTop->addStretch(1);
      _statsBottom->addStretch(1);
    }
  }
  // The kit's page padding, clear of the chrome laid over the page.
  const QMargins padding = DvPageBody::padding(this);
  const auto px = [this](int logical) { return DvTokens::ipx(this, logical); };
  _pageRow->setContentsMargins(px(padding.left()), px(padding.top()), px(padding.right()),
                               px(padding.bottom()));
}

bool FlashcardsScreen::event(QEvent* event) {
  // Follow the insets of the page this view is shown in.
  followPageInsets(this, event, _insetSource, [this] { _applyWidth(); });
  return QWidget::event(event);
}

void FlashcardsScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _applyWidth();
  _cardWrap->relayout();
}

void FlashcardsScreen::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), DravelPalette::of(this).bg);
}

void FlashcardsScreen::_perform(FlashcardsFeatureController::Write write, const QString& groupId) {
  if (!_feature) return;
  startCaught(
      [](QPointer<FlashcardsFeatureController> f, FlashcardsFeatureController::Write w,
         QString group) -> QCoro::Task<> {
        if (f) co_await f->perform(std::move(w), group);
      }(_feature, std::move(write), groupId),
      "flashcards write");
}

void FlashcardsScreen::deckAction(const QString& action, const FlashcardDeck& deck) {
  if (!_feature || _feature->busy() || _feature->needsReview()) return;
  auto repository = _feature->repository();
  if (action == kHide) {
    const bool hidden = !_controller.hiddenDeckIds.contains(deck.id);
    _perform([repository, deck, hidden] { return repository->hideDeck(deck, hidden); }, deck.groupId);
    return;
  }
  if (!canEdit(deck.groupId) || !deck.revision || isMainDeck(deck)) return;
  if (action == kRename) {
    openDeckForm(deck.groupId, deck);
  } else if (action == kDelete && deck.collaborative == false) {
    startCaught(_deleteDeck(deck), "flashcards delete deck");
  }
}

QCoro::Task<> FlashcardsScreen::_deleteDeck(FlashcardDeck deck) {
  QPointer<FlashcardsScreen> self(this);
  const bool confirmed = co_await _confirm(
      QStringLiteral("Eliminar mazo"), QStringLiteral("Se eliminarán el mazo, sus tarjetas y sus repasos."));
  if (!self || !confirmed || !canEdit(deck.groupId) || !_feature) co_return;
  auto repository = _feature->repository();
  _perform([repository, deck] { return repository->deleteDeck(deck); }, deck.groupId);
}

void FlashcardsScreen::deleteCard(const FlashcardItem& card) {
  if (!canEdit(card.groupId) || !card.revision) return;
  startCaught(_deleteCard(card), "flashcards delete card");
}

QCoro::Task<> FlashcardsScreen::_deleteCard(FlashcardItem card) {
  QPointer<FlashcardsScreen> self(this);
  const bool confirmed = co_await _confirm(QStringLiteral("Eliminar tarjeta"),
                                           QStringLiteral("Se eliminarán la tarjeta y sus repasos."));
  if (!self || !confirmed || !canEdit(card.groupId) || !_feature) co_return;
  auto repository = _feature->repository();
  _perform([repository, card] { return repository->deleteCard(card); }, card.groupId);
}

QCoro::Task<bool> FlashcardsScreen::_confirm(QString title, QString message) {
  DvConfirmOptions options;
  options.destructive = true;
  options.cancelLabel = QStringLiteral("Cancelar");
  co_return co_await showDvConfirm(this, std::move(title), std::move(message), QStringLiteral("Eliminar"),
                                   options);
}

void FlashcardsScreen::reorder(const FlashcardItem& card, int delta) {
  if (!_feature || !canEdit(card.groupId) || _controller.flashcardsHasMore || !_selection.deckId) return;
  const FlashcardDeck* deck =
      _controller.decks.find([&](const FlashcardDeck& d) { return d.id == *_selection.deckId; });
  if (!deck || !deck->revision) return;
  QStringList ids;
  for (const FlashcardItem* shown : _selection.shownCards) ids << shown->id;
  const auto at = ids.indexOf(card.id);
  if (at < 0) return;
  const auto to = at + delta;
  if (to < 0 || to >= ids.size()) return;
  ids.move(at, to);
  auto repository = _feature->repository();
  _perform([repository, deck = *deck, ids] { return repository->reorder(deck, ids); }, deck->groupId);
}

void FlashcardsScreen::start(std::vector<FlashcardItem> cards) {
  if (cards.empty() || !_controller.uncertainActions().empty()) return;
  showFlashcardReview(this, _controller, std::move(cards));
}

void FlashcardsScreen::openDeckForm(const QString& groupId, std::optional<FlashcardDeck> deck) {
  if (!_feature) return;
  showFlashcardForm(
      this, FlashcardForm::Kind::deck, _controller, *_feature,
      [this](const QString& id) { return canEdit(id); },
      FlashcardFormTarget{groupId, std::nullopt, std::move(deck), std::nullopt});
}

void FlashcardsScreen::openCardForm(const QString& groupId, std::optional<QString> deckId,
                                    std::optional<FlashcardItem> card) {
  if (!_feature) return;
  showFlashcardForm(
      this, FlashcardForm::Kind::card, _controller, *_feature,
      [this](const QString& id) { return canEdit(id); },
      FlashcardFormTarget{groupId, std::move(deckId), std::nullopt, std::move(card)});
}

}  // namespace dravel
