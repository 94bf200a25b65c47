// The flashcards view: the user's decks and cards with their due state,
// filtered by group, deck and text; review sessions; and, for whoever may
// edit a group, the writes on its decks and cards through the feature
// controller. It keeps only the filters and the deck edit mode.
#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

#include "app/presentation/features/flashcards/flashcards_selection.h"
#include "app/state/flashcards/flashcards_feature_controller.h"

class QBoxLayout;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace dravel {

class CardTile;
class DeckTile;
class DravelController;
class DvButton;
class DvLabel;
class DvSelect;
class DvTextField;
class FlashcardsBox;
class FlashcardsFeatureController;
class FlashcardsSectionTitle;
class FlashcardsStat;
class SyncScheduler;
class TileWrap;

class FlashcardsScreen final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 1200;
  static constexpr int kFilterRowWidth = 600;
  static constexpr int kStatsRowWidth = 500;

  explicit FlashcardsScreen(DravelController& controller, QWidget* parent = nullptr);

  [[nodiscard]] FlashcardsFeatureController* feature() const { return _feature; }
  [[nodiscard]] const FlashcardsSelection& selection() const { return _selection; }
  [[nodiscard]] bool editingDecks() const { return _editingDecks; }
  [[nodiscard]] bool canWrite() const;
  [[nodiscard]] bool canEdit(const QString& groupId) const;
  // Whether the filter fields stand side by side and the statistics in one row.
  [[nodiscard]] bool filtersSideBySide() const { return _filtersWide; }
  [[nodiscard]] bool statsInOneRow() const { return _statsWide; }

  void setSearch(const QString& text);
  void setGroup(const QString& groupId);
  void setDeck(const std::optional<QString>& deckId);
  void setEditingDecks(bool editing);

  // Runs the update now instead of on the next turn of the event loop.
  void syncNow() { _sync(); }

  void deckAction(const QString& action, const FlashcardDeck& deck);
  void deleteCard(const FlashcardItem& card);
  void reorder(const FlashcardItem& card, int delta);
  void start(std::vector<FlashcardItem> cards);
  void openDeckForm(const QString& groupId, std::optional<FlashcardDeck> deck);
  void openCardForm(const QString& groupId, std::optional<QString> deckId, std::optional<FlashcardItem> card);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void _build();
  void _sync();
  void _syncPanels();
  void _syncDecks();
  void _syncCards();
  void _applyWidth();
  QCoro::Task<bool> _confirm(QString title, QString message);
  QCoro::Task<> _deleteDeck(FlashcardDeck deck);
  QCoro::Task<> _deleteCard(FlashcardItem card);
  void _perform(FlashcardsFeatureController::Write write, const QString& groupId);

  DravelController& _controller;
  QPointer<FlashcardsFeatureController> _feature;
  FlashcardsFilter _filter;
  bool _editingDecks = false;
  FlashcardsSelection _selection;
  SyncScheduler* _scheduler = nullptr;
  bool _filtersWide = true;
  bool _statsWide = true;

  QPointer<QWidget> _insetSource;
  QScrollArea* _scroll = nullptr;
  QHBoxLayout* _pageRow = nullptr;
  QScrollArea* _deckStrip = nullptr;
  FlashcardsBox* _featurePanel = nullptr;
  DvLabel* _featureText = nullptr;
  DvButton* _featureReview = nullptr;
  FlashcardsBox* _pendingPanel = nullptr;
  QVBoxLayout* _pendingRows = nullptr;
  DvButton* _pendingRefresh = nullptr;
  QString _pendingSignature;
  DvLabel* _otherPending = nullptr;
  FlashcardsBox* _loadPanel = nullptr;
  DvLabel* _loadText = nullptr;
  DvLabel* _partial = nullptr;
  QBoxLayout* _filterRow = nullptr;
  DvSelect* _groupSelect = nullptr;
  DvTextField* _searchField = nullptr;
  QVBoxLayout* _statsColumn = nullptr;
  QHBoxLayout* _statsTop = nullptr;
  QHBoxLayout* _statsBottom = nullptr;
  FlashcardsStat* _shownStat = nullptr;
  FlashcardsStat* _dueStat = nullptr;
  DvButton* _reviewNow = nullptr;
  DvButton* _practiceAll = nullptr;
  DvButton* _editDecks = nullptr;
  DvButton* _createDeck = nullptr;
  QHBoxLayout* _deckRow = nullptr;
  DeckTile* _mixedTile = nullptr;
  QHash<QString, DeckTile*> _deckTiles;
  FlashcardsSectionTitle* _cardsTitle = nullptr;
  DvButton* _createCard = nullptr;
  TileWrap* _cardWrap = nullptr;
  QHash<QString, CardTile*> _cardTiles;
  // The list the tiles were last pruned against.
  RowList<FlashcardItem> _tilesCards;
  DvLabel* _noCards = nullptr;
};

}  // namespace dravel
