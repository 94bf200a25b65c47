// The document reader: one document's title (edited in place), its linked
// groups, its blocking state and reason, a menu of further actions, its notes
// and its content, read-only or in the live editor, on the paper frame. It is
// a dialog over the workspace, the page of a document tab, or a dialog over a
// task detail or another reader for a linked or mentioned document.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app/data/write_drafts.h"
#include "app/models/records/task_document.h"
#include "app/models/records/task_item.h"
#include "app/presentation/workspace/workspace_presenters.h"
#include "app/ui/overlays/dv_menu_item.h"

class QStackedLayout;

namespace dravel {

class DravelController;
class DvRoute;
class SyncScheduler;
class TextAutosaver;

struct DocumentReaderHost {
  // Moves the reader into a tab; none where tabs are off. Shows "Abrir en pestaña".
  std::function<void(const TaskDocument&)> onOpenInTab;
  // Closes the tab that holds the reader; none in a dialog. Makes the frame a full page.
  std::function<void()> onClose;
  std::shared_ptr<EntityTabGuard> guard;
  // Opens a task (every caller gives one).
  std::function<void(const TaskItem&)> onOpenTask;
};

class DocumentReader final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kNarrowWidth = 480;
  static constexpr int kMenuWidth = 240;
  static constexpr int kReasonMax = 500;

  DocumentReader(DravelController& controller, TaskDocument document, DocumentReaderHost host,
                 WorkspacePresenters presenters, QWidget* parent = nullptr);
  ~DocumentReader() override;

  // The document's id as the server knows it once it does.
  [[nodiscard]] QString id() const;
  // The controller's copy of the document; null when gone or signed out.
  [[nodiscard]] const TaskDocument* live() const;
  [[nodiscard]] bool canEditMeta() const;
  // The user may edit the content and a durable queue would keep the edits.
  [[nodiscard]] bool contentEditable() const;
  [[nodiscard]] bool editing() const { return _editing; }
  [[nodiscard]] bool contentUnpersisted() const { return _contentUnpersisted; }
  [[nodiscard]] bool focusTitle() const { return _focusTitle; }
  [[nodiscard]] TextAutosaver& reasonSaver() const { return *_reasonSaver; }
  [[nodiscard]] const DocumentReaderHost& host() const { return _host; }

  // The more-options entries for the document as it stands.
  [[nodiscard]] std::vector<DvMenuItem> moreEntries() const;
  void runMore(const QString& entry);
  void setBlocked(bool value);
  void editReason(const QString& text);
  // The content button: "Listo" leaves the editor, "Editar contenido" opens it.
  void toggleContent();
  // The live editor's report of edits not yet persisted.
  void setContentUnpersisted(bool value);
  // A mention the editor or the content opened.
  void openReference(const QString& type, const QString& id);
  void openLinkedDocument(const TaskDocument& document);
  // Closes the tab through onClose, else the dialog.
  void close();

  // Reads the controller; runs at most once per turn of the event loop.
  void sync();

  // In a dialog the reader covers the window and places its card itself.
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Panel;
  QCoro::Task<> patch(DocumentPatch patch);
  QCoro::Task<> toggleWorkflow();
  QCoro::Task<> discardFailedCreate();

  DravelController& _controller;
  TaskDocument _document;
  DocumentReaderHost _host;
  WorkspacePresenters _presenters;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  SyncScheduler* _scheduler = nullptr;
  std::unique_ptr<TextAutosaver> _reasonSaver;
  bool _editing = false;
  bool _contentUnpersisted = false;
  bool _syncing = false;
  std::optional<bool> _deferredUnpersisted;
  bool _focusTitle = false;
  Panel* _panel = nullptr;
};

// The reader as a modal dialog over `context`'s window; null without a window.
DvRoute* showDocumentReader(QWidget* context, DravelController& controller, const TaskDocument& document,
                            DocumentReaderHost host, const WorkspacePresenters& presenters);

// A linked or mentioned document in a dialog of its own, without a tab
// action; completes when the dialog closes.
QCoro::Task<> showLinkedDocument(QWidget* context, DravelController& controller, TaskDocument document,
                                 std::function<void(const TaskItem&)> onOpenTask,
                                 const WorkspacePresenters& presenters);

// The reader filling a document tab: its close closes the tab, and the tab's
// guard asks it before the tab bar closes it.
[[nodiscard]] DocumentReader* documentReaderTabView(DravelController& controller, const TaskDocument& document,
                                                    const EntityTabContext& context,
                                                    const WorkspacePresenters& presenters);

// Fills `showDocument`, `documentTabView` and `showLinkedDocument`; answers
// the set the readers open tasks, notes and further readers through, for the
// caller to refresh once the other presenters are in.
std::shared_ptr<WorkspacePresenters> installDocumentReaderPresenters(WorkspacePresenters& presenters,
                                                                    DravelController& controller);

}  // namespace dravel
