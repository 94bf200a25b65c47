#include "app/presentation/features/documents/document_reader.h"

#include <QHBoxLayout>
#include <QScreen>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/presentation/features/inline_fields/inline_autosave_field.h"
#include "app/presentation/features/notes/notes_panel.h"
#include "app/presentation/features/paper/paper_modal.h"
#include "app/presentation/features/paper/paper_rows.h"
#include "app/presentation/features/rich_content/rich_content_view.h"
#include "app/presentation/keyed_slot.h"
#include "app/presentation/view_support.h"
#include "app/presentation/workspace/workspace_tab_session.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/autosave/text_autosaver.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_status.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_motion.h"
#include "app/ui/overlays/dv_dialog.h"
#include "app/ui/overlays/dv_menu.h"
#include "app/ui/overlays/dv_overlay.h"

namespace dravel {

namespace {

constexpr int kTitleDebounceMs = 600;
constexpr QRgb kDanger = 0xFFD0443A;
constexpr auto kGone = "Documento no disponible";
constexpr auto kReasonFailed = "No se pudo guardar el motivo del bloqueo.";
constexpr auto kReadOnly = "Lectura; edición disponible en la web.";
constexpr auto kDocumentType = "document";

QString flags(std::initializer_list<bool> values) {
  QString key;
  for (bool value : values) key += value ? QLatin1Char('1') : QLatin1Char('0');
  return key;
}

DvLabel* mutedText(const QString& text, int maxLines = 0) {
  auto* label = new DvLabel(text, DvTextRole::body, DvColorRole::textMuted);
  label->setSize(13);
  label->setMaxLines(maxLines);
  return label;
}

// The linked groups' titles in the controller's order.
QString linkedGroupTitles(const DravelController& controller, const TaskDocument& document) {
  QStringList titles;
  for (const TaskGroup& group : controller.groups)
    if (document.linkedGroupIds.contains(group.id)) titles << group.title;
  return titles.join(QStringLiteral(" · "));
}

// The inline editor's box: 60 % of the screen height, within 320..680.
int editorBoxHeight(const QWidget* widget) {
  const QScreen* screen = widget->screen();
  const int height = screen ? screen->geometry().height() : 900;
  return std::clamp(qRound(height * 0.6), 320, 680);
}

}  // namespace

class DocumentReader::Panel final : public QWidget {
 public:
  explicit Panel(DocumentReader& reader);
  void sync(const TaskDocument& document);
  void syncTitle(const TaskDocument& document);
  void followUnpersisted();

  DocumentReader& r;
  QStackedLayout* stack = nullptr;
  QWidget* gone = nullptr;
  PaperModal* paper = nullptr;
  KeyedSlot* title = nullptr;
  DvIconButton* notes = nullptr;
  KeyedSlot* more = nullptr;
  KeyedSlot* expand = nullptr;
  DvIconButton* closeButton = nullptr;
  KeyedSlot* failed = nullptr;
  DvLabel* groups = nullptr;
  KeyedSlot* narrowMore = nullptr;
  DvSwitch* blocked = nullptr;
  DvLabel* blockedText = nullptr;
  DvAutosaveIndicator* reasonMark = nullptr;
  KeyedSlot* reason = nullptr;
  KeyedSlot* contentButton = nullptr;
  KeyedSlot* content = nullptr;
};

DocumentReader::Panel::Panel(DocumentReader& reader) : r(reader) {
  stack = new QStackedLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);

  gone = new QWidget(this);
  auto* goneBox = new QVBoxLayout(gone);
  auto* goneClose = new DvButton(QStringLiteral("Cerrar"), [this] { r.close(); }, DvButtonVariant::ghost,
                                 DvButtonSize::md);
  goneClose->setObjectName(QStringLiteral("document-gone-close"));
  auto* card = new DvDialog(QString::fromUtf8(kGone), nullptr, {goneClose}, gone);
  card->setObjectName(QStringLiteral("document-gone"));
  card->setTone(DvTone::violet);
  card->setDialogWidth(420);
  goneBox->addWidget(card, 0, Qt::AlignCenter);
  stack->addWidget(gone);

  title = new KeyedSlot;
  std::vector<QWidget*> actions;
  notes = paperAction(QStringLiteral("message-square"), QStringLiteral("Notas del documento"));
  notes->setObjectName(QStringLiteral("document-notes"));
  actions.push_back(notes);
  more = new KeyedSlot;
  actions.push_back(more);
  expand = new KeyedSlot;
  actions.push_back(expand);
  closeButton = paperAction(QStringLiteral("x"), r._host.onClose ? QStringLiteral("Cerrar pestaña")
                                                                 : QStringLiteral("Cerrar"));
  closeButton->setObjectName(QStringLiteral("document-close"));
  actions.push_back(closeButton);

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  failed = new KeyedSlot;
  column->addWidget(failed);

  groups = mutedText(QString());
  groups->setObjectName(QStringLiteral("document-groups"));
  // The row gives its value the row's height; the text sits in its middle.
  auto* groupsValue = new QWidget;
  auto* groupsFill = new QVBoxLayout(groupsValue);
  groupsFill->setContentsMargins(0, 8, 0, 8);
  groupsFill->addWidget(groups);
  auto* groupsRow = new PaperPropRow(QStringLiteral("Grupos"), DvIconRef("folder"), groupsValue);
  column->addWidget(groupsRow);

  narrowMore = new KeyedSlot;
  column->addWidget(narrowMore);

  auto* blockedValue = new QWidget;
  auto* blockedLine = new QHBoxLayout(blockedValue);
  blockedLine->setContentsMargins(0, 0, 0, 0);
  blockedLine->setSpacing(8);
  blocked = new DvSwitch(false, {});
  blocked->setObjectName(QStringLiteral("document-blocked"));
  blockedLine->addWidget(blocked, 0, Qt::AlignVCenter);
  blockedText = mutedText(QString(), 1);
  blockedText->setObjectName(QStringLiteral("document-blocked-label"));
  blockedLine->addWidget(blockedText, 1, Qt::AlignVCenter);
  reasonMark = new DvAutosaveIndicator;
  reasonMark->setObjectName(QStringLiteral("document-reason-status"));
  reasonMark->setFailureText(QString::fromUtf8(kReasonFailed));
  reasonMark->setActions({DvRowStatusAction{QStringLiteral("Reintentar"), [this] {
                                              startCaught(
                                                  [](TextAutosaver& saver) -> QCoro::Task<> {
                                                    co_await saver.flush();
                                                  }(*r._reasonSaver),
                                                  "document reason retry");
                                            }}});
  column->addWidget(new PaperPropRow(QStringLiteral("Bloqueo"), DvIconRef("lock"), blockedValue, reasonMark));

  reason = new KeyedSlot;
  column->addWidget(reason);

  auto* divider = new QWidget;
  divider->setFixedHeight(24);
  divider->setObjectName(QStringLiteral("document-divider"));
  column->addWidget(divider);

  auto* contentHead = new QHBoxLayout;
  contentHead->setContentsMargins(0, 0, 0, 8);
  contentHead->addWidget(paperSection(QStringLiteral("Contenido")));
  contentHead->addStretch(1);
  contentButton = new KeyedSlot;
  contentHead->addWidget(contentButton);
  column->addLayout(contentHead);
  content = new KeyedSlot;
  column->addWidget(content);

  // The title is in place before the frame measures its header.
  syncTitle(r.live() ? *r.live() : r._document);
  PaperModalFields fields;
  fields.fullPage = static_cast<bool>(r._host.onClose);
  fields.kind = QStringLiteral("DOCUMENTO");
  fields.title = r._document.title;
  fields.titleView = title;
  fields.actions = actions;
  fields.body = body;
  fields.maxWidth = 760;
  paper = new PaperModal(std::move(fields), this);
  stack->addWidget(paper);
}

void DocumentReader::Panel::syncTitle(const TaskDocument& document) {
  DravelController& c = r._controller;
  const bool titleEditable = c.canEditDocumentTitle(document.id);
  title->put(flags({titleEditable}), [&]() -> QWidget* {
    if (!titleEditable) {
      auto* label = new DvLabel(document.title, DvTextRole::heading, DvColorRole::text);
      label->setSize(21);
      label->setMaxLines(0);
      return label;
    }
    auto* field = new InlineDocumentTitle(
        document.title, r._focusTitle,
        [this] {
          if (r._focusTitle && r.contentEditable() && !r._editing) {
            r._editing = true;
            r.sync();
          }
        },
        kTitleDebounceMs,
        // The field's last save may run after the reader closed.
        [c = &c, originalId = r._document.id](const QString& text) -> QCoro::Task<bool> {
          DocumentPatch p;
          p.title = text;
          return c->updateDocumentFields(c->resolveId(originalId), std::move(p));
        },
        &DvMotion::clock());
    return field;
  });
  if (auto* field = qobject_cast<InlineDocumentTitle*>(title->child())) field->setValue(document.title);
  if (auto* label = qobject_cast<DvLabel*>(title->child())) label->setText(document.title);
}

void DocumentReader::Panel::followUnpersisted() {
  const bool unpersisted = r._contentUnpersisted;
  if (auto* button = qobject_cast<DvButton*>(contentButton->child()))
    button->setOnPressed(unpersisted ? DvButton::Action() : DvButton::Action([this] { r.toggleContent(); }));
  if (auto* button = qobject_cast<DvIconButton*>(expand->child()))
    button->setOnPressed(unpersisted ? DvIconButton::Action() : DvIconButton::Action([this] {
      const TaskDocument document = r.live() ? *r.live() : r._document;
      auto open = r._host.onOpenInTab;
      r.close();
      if (open) open(document);
    }));
  const bool closable = !(r._host.onClose && unpersisted);
  closeButton->setOnPressed(closable ? DvIconButton::Action([this] { r.close(); }) : DvIconButton::Action());
}

void DocumentReader::Panel::sync(const TaskDocument& document) {
  DravelController& c = r._controller;
  const QString id = document.id;
  const double scale = DvEnvironment::of(this).scale();
  const QWidget* top = r.window();
  const bool narrow = top && top->width() / scale < kNarrowWidth;
  const bool pending = c.isCreatePending(id);
  const bool canMeta = r.canEditMeta();
  const bool editable = r.contentEditable();

  const QString groupTitles = linkedGroupTitles(c, document);
  paper->setMeta(groupTitles);

  syncTitle(document);

  // Header actions.
  notes->setOnPressed(pending ? DvIconButton::Action() : DvIconButton::Action([this] {
    startCaught(showNotesThread(this, r._controller, QString::fromUtf8(kDocumentType), r.id(), notes),
                "document notes");
  }));
  const std::vector<DvMenuItem> entries = r.moreEntries();
  QString entriesKey;
  for (const DvMenuItem& item : entries) entriesKey += item.id + item.label + QLatin1Char('|');
  const auto menu = [this, &entries](bool header) {
    auto* button = new DvMenuButton([header](QWidget* parent, DvMenuButton::Open open) -> QWidget* {
      QWidget* face = nullptr;
      if (header) {
        face = paperAction(QStringLiteral("more-vertical"), QStringLiteral("Más opciones"), std::move(open));
      } else {
        face = new DvButton(QStringLiteral("Más opciones"), std::move(open), DvButtonVariant::ghost,
                            DvButtonSize::sm);
        static_cast<DvButton*>(face)->setIcon(DvIconRef("more-vertical"));
      }
      face->setParent(parent);
      return face;
    });
    button->setObjectName(QStringLiteral("document-more"));
    button->setItems(entries);
    button->setMenuWidth(kMenuWidth);
    button->setOnSelected([this](const QString& entry) { r.runMore(entry); });
    return button;
  };
  const bool moreShown = !entries.empty();
  more->put(moreShown && !narrow ? entriesKey : QString(),
            [&]() -> QWidget* { return moreShown && !narrow ? menu(true) : nullptr; });
  narrowMore->put(moreShown && narrow ? entriesKey : QString(), [&]() -> QWidget* {
    if (!moreShown || !narrow) return nullptr;
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 4, 0, 4);
    line->addWidget(menu(false));
    line->addStretch(1);
    return box;
  });
  const bool expandShown = r._host.onOpenInTab && !r._host.onClose;
  expand->put(flags({expandShown}), [&]() -> QWidget* {
    if (!expandShown) return nullptr;
    auto* button = paperAction(QStringLiteral("maximize"), QStringLiteral("Abrir en pestaña"));
    button->setObjectName(QStringLiteral("document-expand"));
    return button;
  });

  // 1. A create that failed.
  const bool createFailed = c.isCreateFailed(id);
  const QString failure = QStringLiteral("No se pudo crear: ") + c.createError(id).value_or(QStringLiteral("error"));
  failed->put(createFailed ? failure : QString(), [&]() -> QWidget* {
    if (!createFailed) return nullptr;
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("document-create-failed"));
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 12);
    line->setSpacing(8);
    auto* text = new DvLabel(failure, DvTextRole::small, DvColorRole::danger);
    text->setColor(QColor::fromRgba(kDanger));
    text->setMaxLines(0);
    line->addWidget(text, 1);
    auto* retry = new DvButton(QStringLiteral("Reintentar"), [this] {
      startCaught(r._controller.retryCreate(r.id()), "document reader retry create");
    }, DvButtonVariant::ghost, DvButtonSize::sm);
    retry->setObjectName(QStringLiteral("document-create-retry"));
    line->addWidget(retry);
    auto* discard = new DvButton(QStringLiteral("Descartar"), [this] {
      startCaught(r.discardFailedCreate(), "document reader discard create");
    }, DvButtonVariant::ghost, DvButtonSize::sm);
    discard->setObjectName(QStringLiteral("document-create-discard"));
    line->addWidget(discard);
    return box;
  });

  // 2. Groups.
  groups->setText(groupTitles.isEmpty() ? QStringLiteral("Sin grupos vinculados")
                                        : QStringLiteral("Grupos vinculados: ") + groupTitles);

  // 4. Blocking.
  const bool isBlocked = document.isBlocked.value_or(false);
  blocked->setValue(isBlocked);
  blocked->setOnChanged(canMeta ? DvToggle::OnChanged([this](bool value) { r.setBlocked(value); })
                                : DvToggle::OnChanged());
  blockedText->setText(isBlocked ? QStringLiteral("Bloqueante") : QStringLiteral("No bloqueante"));
  reasonMark->setVisible(isBlocked);
  reasonMark->setStatus(isBlocked ? r._reasonSaver->status() : AutosaveStatus::idle);

  // 5. The reason.
  const QString stored = document.blockingReason.value_or(QString());
  reason->put(isBlocked ? flags({canMeta}) + (canMeta ? QString() : stored) : QString(), [&]() -> QWidget* {
    if (!isBlocked) return nullptr;
    auto* box = new QWidget;
    auto* fill = new QVBoxLayout(box);
    fill->setContentsMargins(0, 8, 0, 0);
    if (canMeta) {
      auto* field = new DvTextField;
      field->setObjectName(QStringLiteral("document-blocking-reason"));
      field->setLabel(QStringLiteral("Motivo o impacto del bloqueo"));
      field->setHint(QStringLiteral("Ej. Esperando una definición o aprobación para continuar."));
      field->setLines(1, 3);
      field->setInputLimits(DvInputLimits{.maxLength = kReasonMax});
      field->setText(r._reasonSaver->currentText());
      field->setOnChanged([this](const QString& text) { r.editReason(text); });
      fill->addWidget(field);
    } else {
      auto* label = mutedText(stored.isEmpty() ? QStringLiteral("Sin motivo indicado") : stored);
      label->setObjectName(QStringLiteral("document-blocking-reason-text"));
      fill->addWidget(label);
    }
    return box;
  });

  // 7. The content button.
  contentButton->put(editable ? flags({r._editing}) : QString(), [&]() -> QWidget* {
    if (!editable) return nullptr;
    auto* button = new DvButton(r._editing ? QStringLiteral("Listo") : QStringLiteral("Editar contenido"), {},
                                DvButtonVariant::ghost, DvButtonSize::sm);
    button->setObjectName(QStringLiteral("document-edit-content"));
    return button;
  });

  // 8. The content: the live editor while editing, else the rendered text.
  const ContentEditorFactory& editors = r._presenters.contentEditors;
  const bool editorShown = r._editing && editable && editors.documentEditor;
  const int boxHeight = editorBoxHeight(this);
  content->put(editorShown ? QStringLiteral("editor:") + id + QString::number(boxHeight)
                           : QStringLiteral("view:") + flags({editable}),
               [&]() -> QWidget* {
                 if (editorShown) {
                   ContentEditorFields fields;
                   fields.id = id;
                   fields.onOpenReference = [this](const QString& type, const QString& target) {
                     r.openReference(type, target);
                   };
                   fields.onUnpersistedChanged = [this](bool value) { r.setContentUnpersisted(value); };
                   QWidget* editor = editors.documentEditor(c, fields, nullptr);
                   if (editor) editor->setObjectName(QStringLiteral("document-content-") + id);
                   QWidget* box = nullptr;
                   if (editors.keyboardBox) {
                     box = editors.keyboardBox(boxHeight, editor, nullptr);
                   } else {
                     box = new QWidget;
                     box->setFixedHeight(boxHeight);
                     auto* fill = new QVBoxLayout(box);
                     fill->setContentsMargins(0, 0, 0, 0);
                     if (editor) fill->addWidget(editor);
                   }
                   box->setObjectName(QStringLiteral("document-content-box"));
                   return box;
                 }
                 auto* box = new QWidget;
                 auto* col = new QVBoxLayout(box);
                 col->setContentsMargins(0, 0, 0, 0);
                 col->setSpacing(16);
                 auto* view = new DravelRichContent(
                     document.content, c,
                     [this](const TaskItem& task) {
                       if (r._host.onOpenTask) r._host.onOpenTask(task);
                     },
                     [this](const TaskDocument& linked) { r.openLinkedDocument(linked); });
                 view->setObjectName(QStringLiteral("document-rich-content"));
                 view->setTextStyle(14, 1.6);
                 view->setMaximumWidth(qRound(EditorContentCover::kMaxWidth * scale));
                 // No alignment: an aligned item loses its height for width.
                 col->addWidget(view);
                 if (!editable) {
                   auto* note = new DvLabel(QString::fromUtf8(kReadOnly), DvTextRole::caption, DvColorRole::textFaint);
                   note->setObjectName(QStringLiteral("document-read-only"));
                   note->setMaxLines(0);
                   col->addWidget(note);
                 }
                 return box;
               });
  if (auto* view = content->child() ? content->child()->findChild<DravelRichContent*>() : nullptr)
    view->setHtml(document.content);
  followUnpersisted();
}

// ---- The reader ----

DocumentReader::DocumentReader(DravelController& controller, TaskDocument document, DocumentReaderHost host,
                               WorkspacePresenters presenters, QWidget* parent)
    : QWidget(parent),
      _controller(controller),
      _document(std::move(document)),
      _host(std::move(host)),
      _presenters(std::move(presenters)) {
  setObjectName(QStringLiteral("document-reader"));
  _scheduler = new SyncScheduler(this, [this] { sync(); });
  // Start: the tab guard asks for unpersisted content, the title focus is
  // taken once, the server hears of the visit, the reason saver starts.
  if (_host.guard) {
    const std::weak_ptr<bool> alive = _alive;
    DocumentReader* self = this;
    _host.guard->canClose = [alive, self] { return alive.expired() || !self->_contentUnpersisted; };
  }
  _focusTitle = _controller.takeDocumentTitleFocus(_document.id);
  _controller.markDocumentViewed(_controller.resolveId(_document.id));
  const TaskDocument* current = live();
  const QString reason = current ? current->blockingReason.value_or(QString()) : QString();
  DravelController* c = &_controller;
  const QString originalId = _document.id;
  _reasonSaver = std::make_unique<TextAutosaver>(reason, [c, originalId](QString text) -> QCoro::Task<bool> {
    DocumentPatch p;
    p.blockingReason = std::move(text);
    return c->updateDocumentFields(c->resolveId(originalId), std::move(p));
  }, TextAutosaverOptions{.clock = &DvMotion::clock()});
  connect(_reasonSaver.get(), &TextAutosaver::statusChanged, this, [this] { _scheduler->schedule(); });
  connect(&_controller, &DravelController::changed, this, [this] { _scheduler->schedule(); });

  auto* fill = new QVBoxLayout(this);
  fill->setContentsMargins(0, 0, 0, 0);
  _panel = new Panel(*this);
  fill->addWidget(_panel);
  sync();
}

DocumentReader::~DocumentReader() {
  _alive.reset();
  // The saver's last save of a pending reason runs on without the reader.
  if (_reasonSaver) startCaught(_reasonSaver->close(), "document reason close");
}

QString DocumentReader::id() const { return _controller.resolveId(_document.id); }

const TaskDocument* DocumentReader::live() const {
  if (!_controller.user) return nullptr;
  return _controller.documents.byId(id());
}

bool DocumentReader::canEditMeta() const {
  const QString current = id();
  return live() && _controller.canEditDocument(current) && _controller.canMutateEntityMetadata() &&
         !_controller.isCreatePending(current);
}

bool DocumentReader::contentEditable() const {
  return _controller.canEditDocument(id()) && _controller.queue != nullptr && !_controller.inTaskWindow();
}

std::vector<DvMenuItem> DocumentReader::moreEntries() const {
  std::vector<DvMenuItem> entries;
  const TaskDocument* document = live();
  if (!document) return entries;
  const QString current = document->id;
  const bool meta = canEditMeta();
  auto add = [&](const char* entry, QString label, const char* icon) {
    DvMenuItem item;
    item.id = QString::fromLatin1(entry);
    item.label = std::move(label);
    item.icon = QString::fromLatin1(icon);
    entries.push_back(std::move(item));
  };
  if (meta && document->isFavorite) {
    const bool favorite = *document->isFavorite;
    add("favorite", favorite ? QStringLiteral("Quitar de favoritos") : QStringLiteral("Marcar como favorito"),
        "star");
    if (favorite) entries.back().tone = DvTone::neutral;
  }
  // A task window's workflow requests name no entry of their own: the main
  // window would apply them to the window's task, so the entry stays out.
  if (_controller.canMutateWorkflow() && !_controller.isCreatePending(current) && !_controller.inTaskWindow()) {
    const bool inFlow = _controller.workflowEntry(QString::fromUtf8(kDocumentType), current).has_value();
    add("workflow", inFlow ? QStringLiteral("Quitar del flujo") : QStringLiteral("Agregar al flujo"), "workflow");
  }
  if (meta) {
    const bool skipped = document->skipWorkflowCheck.value_or(false);
    add("skip", skipped ? QStringLiteral("Activar alerta de flujo") : QStringLiteral("Silenciar alerta de flujo"),
        "bell-off");
  }
  if (_controller.canManageDocumentAccess(current) && _presenters.showDocumentShare)
    add("share", QStringLiteral("Compartir"), "users");
  return entries;
}

void DocumentReader::runMore(const QString& entry) {
  const TaskDocument* document = live();
  if (!document) return;
  if (entry == QLatin1String("favorite")) {
    DocumentPatch p;
    p.isFavorite = !(document->isFavorite.value_or(false));
    startCaught(patch(std::move(p)), "document reader favourite");
  } else if (entry == QLatin1String("workflow")) {
    startCaught(toggleWorkflow(), "document reader workflow");
  } else if (entry == QLatin1String("skip")) {
    DocumentPatch p;
    p.skipWorkflowCheck = !(document->skipWorkflowCheck.value_or(false));
    startCaught(patch(std::move(p)), "document reader workflow alert");
  } else if (entry == QLatin1String("share")) {
    if (_presenters.showDocumentShare && _controller.canManageDocumentAccess(document->id))
      _presenters.showDocumentShare(this, *document);
  }
}

QCoro::Task<> DocumentReader::patch(DocumentPatch fields) {
  const TaskDocument* document = live();
  if (!document || !canEditMeta()) co_return;
  auto updating = _controller.updateDocumentFields(document->id, std::move(fields));
  co_await std::move(updating);
}

QCoro::Task<> DocumentReader::toggleWorkflow() {
  const QString current = id();
  const QString type = QStringLiteral("document");
  WorkflowRef ref;
  ref.type = type;
  ref.itemId = current;
  if (!_controller.workflowEntry(type, current)) {
    co_await _controller._workflowAction(QStringLiteral("add"), false, std::optional<WorkflowRef>(ref),
                                         std::vector<WorkflowRef>(), 0);
  } else {
    std::vector<WorkflowRef> refs;
    refs.push_back(ref);
    co_await _controller._workflowAction(QStringLiteral("remove"), false, std::nullopt, std::move(refs));
  }
}

QCoro::Task<> DocumentReader::discardFailedCreate() {
  const std::weak_ptr<bool> alive = _alive;
  auto discarding = _controller.discardCreate(id());
  co_await std::move(discarding);
  if (!alive.expired()) close();
}

void DocumentReader::setBlocked(bool value) {
  if (!value) {
    // Off clears the reason at once, here and on the server.
    if (auto* field = _panel->reason->findChild<DvTextField*>()) field->setText(QString());
    _reasonSaver->revertTo(QString());
  }
  DocumentPatch p;
  p.isBlocked = value;
  if (!value) p.blockingReason = QString();
  startCaught(patch(std::move(p)), "document reader blocked");
}

void DocumentReader::editReason(const QString& text) { _reasonSaver->edit(text); }

void DocumentReader::toggleContent() {
  if (_contentUnpersisted || !contentEditable()) return;
  if (_editing) {
    _editing = false;
    sync();
    return;
  }
  const auto& fullscreen = _presenters.contentEditors.usesFullscreen;
  if (fullscreen && fullscreen(this) && _presenters.contentEditors.fullscreenRoute) {
    const TaskDocument* document = live();
    if (!document) return;
    const QString current = document->id;
    const QString html = document->content;
    DravelController* c = &_controller;
    const ContentEditorFactory editors = _presenters.contentEditors;
    QPointer<DocumentReader> self(this);
    editors.fullscreenRoute(
        this, document->title,
        [self, c, current, html, editors](QWidget* page, std::function<void(bool)> onUnpersisted) -> QWidget* {
          ContentEditorFields fields;
          fields.id = current;
          fields.fullscreen = true;
          fields.cover = new EditorContentCover(html, *c, page);
          fields.onOpenReference = [self](const QString& type, const QString& target) {
            if (self) self->openReference(type, target);
          };
          fields.onUnpersistedChanged = [self, onUnpersisted](bool value) {
            if (self) self->setContentUnpersisted(value);
            if (onUnpersisted) onUnpersisted(value);
          };
          QWidget* editor = editors.documentEditor ? editors.documentEditor(*c, fields, page) : nullptr;
          if (editor) editor->setObjectName(QStringLiteral("document-content-") + current);
          return editor;
        });
    return;
  }
  _editing = true;
  sync();
}

void DocumentReader::setContentUnpersisted(bool value) {
  if (!_alive) return;
  // A report during a rebuild takes effect after it.
  if (_syncing) {
    _deferredUnpersisted = value;
    return;
  }
  if (value == _contentUnpersisted) return;
  _contentUnpersisted = value;
  _panel->followUnpersisted();
}

void DocumentReader::openReference(const QString& type, const QString& target) {
  if (type == QLatin1String("task")) {
    if (const TaskItem* task = _controller.tasks.byId(target))
      if (_host.onOpenTask) _host.onOpenTask(*task);
  } else if (type == QLatin1String("document")) {
    if (const TaskDocument* document = _controller.documents.byId(target)) openLinkedDocument(*document);
  }
}

void DocumentReader::openLinkedDocument(const TaskDocument& document) {
  startCaught(showLinkedDocument(this, _controller, document, _host.onOpenTask, _presenters),
              "linked document");
}

void DocumentReader::close() {
  if (_host.onClose) {
    _host.onClose();
    return;
  }
  if (DvRoute* route = DvOverlayStack::routeOf(this)) route->dismiss();
}

QSize DocumentReader::sizeHint() const {
  if (!_host.onClose && parentWidget()) return parentWidget()->size();
  return QWidget::sizeHint();
}

void DocumentReader::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The more-options control moves at 480.
  _scheduler->schedule();
}

void DocumentReader::sync() {
  if (!_alive) return;
  const TaskDocument* document = live();
  _syncing = true;
  if (!document) {
    _panel->stack->setCurrentWidget(_panel->gone);
  } else {
    // The reason follows the stored one while nothing typed is pending.
    const QString stored = document->blockingReason.value_or(QString());
    if (!_reasonSaver->dirty() && _reasonSaver->savedText() != stored) {
      _reasonSaver->acceptRemote(stored);
      QPointer<DocumentReader> self(this);
      QTimer::singleShot(0, this, [self, stored] {
        if (!self) return;
        if (auto* field = self->_panel->reason->findChild<DvTextField*>())
          if (field->text() != stored && !self->_reasonSaver->dirty()) field->setText(stored);
      });
    }
    _panel->stack->setCurrentWidget(_panel->paper);
    const TaskDocument copy = *document;
    _panel->sync(copy);
  }
  _syncing = false;
  if (_deferredUnpersisted) {
    const bool value = *_deferredUnpersisted;
    _deferredUnpersisted.reset();
    setContentUnpersisted(value);
  }
}

// ---- Hosts ----

DvRoute* showDocumentReader(QWidget* context, DravelController& controller, const TaskDocument& document,
                            DocumentReaderHost host, const WorkspacePresenters& presenters) {
  host.onClose = {};
  host.guard = {};
  DvRouteOptions options;
  options.placement = DvRoutePlacement::centered;
  options.margin = 0;
  return DvRoute::push(
      context, [&](DvRoute*) { return new DocumentReader(controller, document, std::move(host), presenters); },
      options);
}

QCoro::Task<> showLinkedDocument(QWidget* context, DravelController& controller, TaskDocument document,
                                 std::function<void(const TaskItem&)> onOpenTask,
                                 const WorkspacePresenters& presenters) {
  DocumentReaderHost host;
  host.onOpenTask = std::move(onOpenTask);
  QPointer<DvRoute> route = showDocumentReader(context, controller, document, std::move(host), presenters);
  if (!route) co_return;
  co_await route->result();
}

DocumentReader* documentReaderTabView(DravelController& controller, const TaskDocument& document,
                                      const EntityTabContext& context, const WorkspacePresenters& presenters) {
  DocumentReaderHost host;
  host.onClose = context.close;
  host.guard = context.guard;
  host.onOpenTask = context.openTask;
  return new DocumentReader(controller, document, std::move(host), presenters);
}

std::shared_ptr<WorkspacePresenters> installDocumentReaderPresenters(WorkspacePresenters& presenters,
                                                                    DravelController& controller) {
  // Each reader carries the presenters as they stand once all are set, so a
  // mention opens a further reader through the same set.
  auto shared = std::make_shared<WorkspacePresenters>();
  presenters.showDocument = [&controller, shared](QWidget* context, const TaskDocument& document,
                                                  std::function<void(const TaskDocument&)> openInTab) {
    DocumentReaderHost host;
    host.onOpenInTab = std::move(openInTab);
    host.onOpenTask = [shared, context = QPointer<QWidget>(context)](const TaskItem& task) {
      if (shared->showTask && context) shared->showTask(context, task, {});
    };
    showDocumentReader(context, controller, document, std::move(host), *shared);
  };
  presenters.documentTabView = [&controller, shared](const TaskDocument& document,
                                                     const EntityTabContext& context) -> QWidget* {
    return documentReaderTabView(controller, document, context, *shared);
  };
  presenters.showLinkedDocument = [&controller, shared](QWidget* context, const TaskDocument& document,
                                                        std::function<void(const TaskItem&)> onOpenTask) {
    startCaught(showLinkedDocument(context, controller, document, std::move(onOpenTask), *shared),
                "linked document");
  };
  *shared = presenters;
  return shared;
}

}  // namespace dravel
