// The notes thread of a task, group, sprint or document: `showNotesThread`
// opens it as a floating panel on wide windows and a bottom sheet on narrow
// ones, both around `NotesPanel` (the notes newest first and a composer).
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace dravel {

class DravelController;
class NotesController;
class NoteRow;
class DvButton;
class DvIconButton;
class DvLabel;
class DvSpinner;
class DvTextField;
class DvToastCard;
struct WorkflowNote;
struct WorkspacePresenters;

// From this logical width the thread opens as a floating panel.
inline constexpr int kNotesPanelMinWidth = 768;

// Where the floating panel goes in a window of `screen` (logical pixels),
// under `anchor` when there is one, kept clear of a bottom inset.
[[nodiscard]] QRect notesPanelRect(QSize screen, std::optional<QRect> anchor, int bottomInset);

// Opens the thread of the resource over `context`'s window, under `anchor`
// when given; completes once the thread has closed.
QCoro::Task<> showNotesThread(QWidget* context, DravelController& controller, QString resourceType,
                              QString resourceId, QWidget* anchor = nullptr);

// Fills the presenter the workspace's views open notes threads through.
void installNotesPresenter(WorkspacePresenters& presenters, DravelController& controller);

class NotesPanel final : public QWidget {
  Q_OBJECT

 public:
  NotesPanel(NotesController* controller, std::function<void()> onClose,
             std::function<void(bool)> onCloseBlockedChanged, QWidget* parent = nullptr);
  ~NotesPanel() override;

  // Switches to another thread's controller (the caller keeps owning both).
  void setController(NotesController* controller);
  [[nodiscard]] NotesController* controller() const;
  [[nodiscard]] bool closeBlocked() const;
  [[nodiscard]] int savesInFlight() const { return _savesInFlight; }
  [[nodiscard]] QScrollArea* scrollArea() const { return _scroll; }

  void submit();
  void deleteNote(const WorkflowNote& note);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void sync();
  void rebuild();
  void onDraftChanged(const QString& text);
  void reportBlocked();
  void closeDeleteToasts();
  [[nodiscard]] bool readErrorShown() const;

  QPointer<NotesController> _controller;
  std::function<void()> _onClose;
  std::function<void(bool)> _onCloseBlockedChanged;
  int _savesInFlight = 0;
  int _generation = 0;
  bool _wasLoading = false;
  bool _readError = false;
  bool _discarded = false;
  bool _composing = false;
  QMetaObject::Connection _listening;
  std::vector<QPointer<DvToastCard>> _deleteToasts;

  DvLabel* _caption = nullptr;
  DvIconButton* _close = nullptr;
  QWidget* _band = nullptr;
  DvLabel* _bandText = nullptr;
  DvButton* _bandAction = nullptr;
  DvLabel* _elsewhere = nullptr;
  DvSpinner* _spinner = nullptr;
  DvLabel* _bodyMessage = nullptr;
  QScrollArea* _scroll = nullptr;
  QWidget* _list = nullptr;
  QVBoxLayout* _rows = nullptr;
  std::map<QString, NoteRow*> _rowsByKey;
  QWidget* _footer = nullptr;
  DvLabel* _error = nullptr;
  DvLabel* _draftError = nullptr;
  DvButton* _draftRetry = nullptr;
  DvButton* _draftDiscard = nullptr;
  DvTextField* _composer = nullptr;
  DvIconButton* _send = nullptr;
};

}  // namespace dravel
