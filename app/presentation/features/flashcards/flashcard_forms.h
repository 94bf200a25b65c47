// The deck form (create, rename) and the card form (create, edit) of the
// flashcards view. Each follows the feature and main controllers while open
// and shows "Contenido no disponible" once the group may not be edited.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/models/records/flashcard.h"

namespace dravel {

class DravelController;
class DvButton;
class DvDialog;
class DvLabel;
class DvTextField;
class FlashcardsFeatureController;

struct FlashcardFormTarget {
  QString groupId;
  // Card form: the deck a new card goes to (none: the group's main deck).
  std::optional<QString> deckId;
  std::optional<FlashcardDeck> deck;
  std::optional<FlashcardItem> card;
};

class FlashcardForm final : public QWidget {
  Q_OBJECT

 public:
  enum class Kind { deck, card };
  static constexpr int kWidth = 520;
  static constexpr int kBodyWidth = 480;
  static constexpr int kUnavailableWidth = 420;
  static constexpr int kTitleLimit = 100;
  static constexpr int kFrontLimit = 3000;
  static constexpr int kBackLimit = 5000;
  static constexpr int kHintLimit = 1000;

  FlashcardForm(Kind kind, DravelController& controller, FlashcardsFeatureController& feature,
                std::function<bool(const QString&)> canEdit, FlashcardFormTarget target,
                std::function<void()> close, QWidget* parent = nullptr);

  [[nodiscard]] QString message() const { return _message; }
  void save();

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _sync();
  [[nodiscard]] DvDialog* _shown() const;

  Kind _kind;
  QPointer<DravelController> _controller;
  QPointer<FlashcardsFeatureController> _feature;
  std::function<bool(const QString&)> _canEdit;
  FlashcardFormTarget _target;
  std::function<void()> _close;
  bool _closed = false;
  QString _message;

  DvDialog* _form = nullptr;
  DvDialog* _unavailable = nullptr;
  DvTextField* _title = nullptr;
  DvTextField* _front = nullptr;
  DvTextField* _back = nullptr;
  DvTextField* _hint = nullptr;
  DvLabel* _messageLine = nullptr;
  DvLabel* _errorLine = nullptr;
  DvButton* _review = nullptr;
  DvButton* _cancel = nullptr;
  DvButton* _saveButton = nullptr;
};

// Opens the form over `context`'s window.
void showFlashcardForm(QWidget* context, FlashcardForm::Kind kind, DravelController& controller,
                       FlashcardsFeatureController& feature, std::function<bool(const QString&)> canEdit,
                       FlashcardFormTarget target);

}  // namespace dravel
