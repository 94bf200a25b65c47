// One review session: the cards of a list one at a time, question first,
// turned to the answer, each graded with one of five grades saved at once
// through the main controller. A card graded "Otra vez" comes back at the
// end; the session ends when every card received a better grade.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "app/models/records/flashcard.h"

class QScrollArea;
class QVBoxLayout;

namespace dravel {

class DravelController;
class DvButton;
class DvIconButton;
class DvLabel;

class FlashcardReviewDialog final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 680;
  static constexpr int kTallFace = 400;
  static constexpr int kShortFace = 270;
  static constexpr int kTallWindow = 700;
  static constexpr int kGradeCount = 5;

  FlashcardReviewDialog(DravelController& controller, std::vector<FlashcardItem> cards,
                        std::function<void()> close, QWidget* parent = nullptr);

  // Records `value` (0 to 4) for the current card.
  QCoro::Task<> grade(int value);
  void setRevealed(bool revealed);

  [[nodiscard]] const std::vector<FlashcardItem>& queue() const { return _queue; }
  [[nodiscard]] bool revealed() const { return _revealed; }
  [[nodiscard]] bool hintShown() const { return _hintShown; }
  [[nodiscard]] int answered() const { return _answered; }
  [[nodiscard]] bool finished() const { return _finished; }
  // The main controller's copy of the queue's first card, unless gone or hidden.
  [[nodiscard]] const FlashcardItem* current() const;
  [[nodiscard]] bool gradingAllowed() const;

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Face;
  class GradeButton;

  void _sync();
  void _close();
  QCoro::Task<> _refreshBlocked();

  QPointer<DravelController> _controller;
  std::vector<FlashcardItem> _queue;
  std::function<void()> _closeRoute;
  bool _revealed = false;
  bool _hintShown = false;
  int _answered = 0;
  bool _finished = false;
  bool _closed = false;

  QScrollArea* _scroll = nullptr;
  QWidget* _content = nullptr;
  QWidget* _session = nullptr;
  QWidget* _done = nullptr;
  QWidget* _gone = nullptr;
  DvLabel* _header = nullptr;
  Face* _face = nullptr;
  DvButton* _hintButton = nullptr;
  DvLabel* _hint = nullptr;
  QWidget* _grading = nullptr;
  std::array<GradeButton*, kGradeCount> _grades{};
  DvLabel* _saving = nullptr;
  DvLabel* _error = nullptr;
  DvLabel* _held = nullptr;
  QWidget* _blocked = nullptr;
  DvButton* _blockedRefresh = nullptr;
  DvLabel* _doneCount = nullptr;
};

// Opens a session over `context`'s window with the cards as they are now (not awaited).
void showFlashcardReview(QWidget* context, DravelController& controller, std::vector<FlashcardItem> cards);

}  // namespace dravel
