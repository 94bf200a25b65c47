// The metadata form of a document: title, status, urgency, favourite, tags,
// linked tasks and linked groups, saved by themselves as they change. Every
// change is first kept as an encrypted local draft of the account, so edits
// survive a failed save, a closed window or a restart; when the document
// changed elsewhere under unsaved values the form stops saving and shows both
// until the user confirms or discards.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

#include "app/data/write_drafts.h"
#include "app/models/json/json.h"
#include "app/models/records/task_document.h"

class QBoxLayout;
class QScrollArea;
class QStackedLayout;

namespace dravel {

class DravelController;
class DvAutosaveIndicator;
class DvButton;
class DvExpansion;
class DvIconButton;
class DvLabel;
class DvRoute;
class DvSelect;
class DvTextField;
class KeyedSlot;
class SyncScheduler;
class TextAutosaver;

// The values the form edits; the three id lists keep the order of the form's sets.
struct DocumentFormValues {
  QString title;
  QString status = QStringLiteral("pending");
  std::optional<QString> customStatusId;
  QString urgency = QStringLiteral("low");
  bool favorite = false;
  QStringList groupIds;
  QStringList taskIds;
  QStringList tagIds;

  // A document's own values (missing ones as the form starts them).
  [[nodiscard]] static DocumentFormValues of(const TaskDocument& document);
};

// The text the autosaver compares and saves: the values as JSON in a fixed
// key order, the three lists sorted.
[[nodiscard]] QString documentFormSnapshot(const DocumentFormValues& values);
// The same two collections of ids: as many distinct ids, and every id of the list in the set.
[[nodiscard]] bool sameDocumentIds(const QStringList& formSet, const QStringList& documentList);
// Only the fields that changed and that the document knows; `title` is none
// when it equals the document's. Linked groups go only for the owner.
[[nodiscard]] DocumentPatch documentMetadataPatch(const TaskDocument& document, const std::optional<QString>& title,
                                                  const DocumentFormValues& values, const QString& userId);

class DocumentMetadataForm final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 896;
  static constexpr int kSheetBelow = 600;
  static constexpr int kSheetTop = 72;
  static constexpr int kMaxHeight = 810;
  static constexpr int kTitleMax = 300;

  DocumentMetadataForm(DravelController& controller, TaskDocument document, QWidget* parent = nullptr);
  ~DocumentMetadataForm() override;

  // The card's place in a window of `area`: a sheet below 600, else centred.
  [[nodiscard]] QRect cardRect(QSize area) const;
  [[nodiscard]] bool available() const;
  [[nodiscard]] bool sheet() const;

  // The state, for the screen and its tests.
  [[nodiscard]] const DocumentFormValues& values() const;
  [[nodiscard]] QString formSnapshot() const;
  [[nodiscard]] const std::optional<TaskDocument>& document() const;
  [[nodiscard]] bool loadingDraft() const;
  [[nodiscard]] bool draftReadFailed() const;
  [[nodiscard]] bool staleDraft() const;
  [[nodiscard]] bool remoteChanged() const;
  [[nodiscard]] bool busy() const;
  [[nodiscard]] std::optional<QString> saveError() const;
  [[nodiscard]] std::optional<QString> formError() const;
  [[nodiscard]] TextAutosaver& autosaver() const { return *_autosaver; }

  // What the controls do.
  void typeTitle(const QString& text);
  void toggleFavorite();
  void chooseStatus(const QString& value);
  void chooseUrgency(const QString& value);
  void toggleChoice(const QString& section, const QString& id, bool on);
  void setSectionQuery(const QString& section, const QString& query);
  void confirmReviewed();
  QCoro::Task<> retryDraftRead();
  QCoro::Task<> discardDraft();
  void closeForm();

  // Reads the controller and the state into the controls.
  void rebuild();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct State;
  class ChoiceSection;
  QCoro::Task<> restoreDraft();
  void edited(bool debounced = false);
  void autosave(bool debounced);
  [[nodiscard]] bool canAutosave() const;
  void controllerChanged();
  void buildControls();
  void syncChoices();
  void syncComparison();

  std::shared_ptr<State> _s;
  std::unique_ptr<TextAutosaver> _autosaver;
  SyncScheduler* _scheduler = nullptr;

  QStackedLayout* _stack = nullptr;
  QWidget* _gone = nullptr;
  QWidget* _main = nullptr;
  QWidget* _handle = nullptr;
  DvTextField* _title = nullptr;
  DvIconButton* _favorite = nullptr;
  DvIconButton* _close = nullptr;
  QWidget* _bodyInner = nullptr;
  QBoxLayout* _linkRow = nullptr;
  ChoiceSection* _tags = nullptr;
  ChoiceSection* _tasks = nullptr;
  ChoiceSection* _groups = nullptr;
  QWidget* _selectBox = nullptr;
  QWidget* _statusLine = nullptr;
  QWidget* _urgencyLine = nullptr;
  DvSelect* _status = nullptr;
  DvSelect* _urgency = nullptr;
  QWidget* _draftFailed = nullptr;
  KeyedSlot* _comparison = nullptr;
  DvLabel* _formError = nullptr;
  DvLabel* _uncertain = nullptr;
  DvAutosaveIndicator* _indicator = nullptr;
  DvButton* _retry = nullptr;
  DvButton* _discard = nullptr;
  DvButton* _done = nullptr;
  bool _wasAvailable = true;
};

// Opens the form over `context`'s window; completes when it closes.
QCoro::Task<> showDocumentMetadataForm(QWidget* context, DravelController& controller, TaskDocument document);

}  // namespace dravel
