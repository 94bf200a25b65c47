#include "app/presentation/features/documents/document_forms.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QSet>
#include <QStackedLayout>
#include <algorithm>
#include <coroutine>
#include <vector>

#include "app/presentation/features/notes/notes_panel.h"
#include "app/presentation/keyed_slot.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/autosave/text_autosaver.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_select.h"
#include "app/ui/controls/dv_status.h"
#include "app/ui/controls/dv_surface.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_motion.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_dialog.h"
#include "app/ui/overlays/dv_overlay.h"

namespace dravel {

namespace {

constexpr auto kKind = "document";
constexpr auto kTagsLabel = "Etiquetas";
constexpr auto kTasksLabel = "Tareas vinculadas";
constexpr auto kGroupsLabel = "Grupos vinculados";
constexpr auto kNoOption = "No disponible";
constexpr int kSheetRadius = 22;
constexpr int kDialogRadius = 14;

QString kindText() { return QString::fromUtf8(kKind); }

Json idList(const QStringList& ids) {
  Json list = Json::array();
  for (const QString& id : ids) list.push_back(json::toStd(id));
  return list;
}

QStringList sorted(QStringList ids) {
  std::sort(ids.begin(), ids.end());
  return ids;
}

QStringList withoutDuplicates(const QStringList& ids) {
  QStringList out;
  for (const QString& id : ids)
    if (!out.contains(id)) out << id;
  return out;
}

Json optionalText(const std::optional<QString>& text) { return text ? Json(json::toStd(*text)) : Json(nullptr); }

QString statusBaseLabel(const QString& status) {
  if (status == QLatin1String("pending")) return QStringLiteral("Pendiente");
  if (status == QLatin1String("in_progress")) return QStringLiteral("En progreso");
  if (status == QLatin1String("completed")) return QStringLiteral("Completado");
  return QStringLiteral("Sin datos");
}

QString urgencyLabel(const QString& urgency) {
  if (urgency == QLatin1String("low")) return QStringLiteral("Baja");
  if (urgency == QLatin1String("medium")) return QStringLiteral("Media");
  if (urgency == QLatin1String("high")) return QStringLiteral("Alta");
  if (urgency == QLatin1String("critical")) return QStringLiteral("Crítica");
  return QStringLiteral("Sin datos");
}

bool knownUrgency(const QString& urgency) { return urgencyLabel(urgency) != QLatin1String("Sin datos"); }

struct Option {
  QString id;
  QString label;
};

DvLabel* wrapped(const QString& text, DvTextRole role, DvColorRole color, const char* key = nullptr) {
  auto* label = new DvLabel(text, role, color);
  label->setMaxLines(0);
  if (key) label->setObjectName(QString::fromLatin1(key));
  return label;
}

// The divider between header, body and footer.
class Rule final : public QWidget {
 public:
  Rule() {
    setFixedHeight(1);
    dvFollowEnvironment(this);
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), DravelPalette::of(this).rowLine()); }
};

}  // namespace

// ---- Values, snapshots and the patch ----

DocumentFormValues DocumentFormValues::of(const TaskDocument& document) {
  DocumentFormValues values;
  values.title = document.title;
  values.status = document.status.value_or(QStringLiteral("pending"));
  values.customStatusId = document.customStatusId;
  values.urgency = document.urgency.value_or(QStringLiteral("low"));
  values.favorite = document.isFavorite.value_or(false);
  values.groupIds = withoutDuplicates(document.linkedGroupIds);
  values.taskIds = withoutDuplicates(document.linkedTaskIds.value_or(QStringList()));
  values.tagIds = withoutDuplicates(document.tagIds.value_or(QStringList()));
  return values;
}

QString documentFormSnapshot(const DocumentFormValues& values) {
  Json snapshot = Json::object();
  snapshot["title"] = json::toStd(values.title);
  snapshot["status"] = json::toStd(values.status);
  snapshot["customStatusId"] = optionalText(values.customStatusId);
  snapshot["urgency"] = json::toStd(values.urgency);
  snapshot["isFavorite"] = values.favorite;
  snapshot["linkedGroupIds"] = idList(sorted(values.groupIds));
  snapshot["linkedTaskIds"] = idList(sorted(values.taskIds));
  snapshot["tagIds"] = idList(sorted(values.tagIds));
  return json::toQString(snapshot.dump());
}

bool sameDocumentIds(const QStringList& formSet, const QStringList& documentList) {
  const QSet<QString> set(formSet.begin(), formSet.end());
  const QSet<QString> list(documentList.begin(), documentList.end());
  if (set.size() != list.size()) return false;
  return std::all_of(documentList.begin(), documentList.end(), [&](const QString& id) { return set.contains(id); });
}

DocumentPatch documentMetadataPatch(const TaskDocument& document, const std::optional<QString>& title,
                                    const DocumentFormValues& values, const QString& userId) {
  DocumentPatch patch;
  if (title && *title != document.title) patch.title = *title;
  if (document.status && *document.status != values.status) patch.status = values.status;
  if (values.customStatusId != document.customStatusId) {
    if (values.customStatusId)
      patch.customStatusId = values.customStatusId;
    else
      patch.clearCustomStatus = true;
  }
  if (document.urgency && *document.urgency != values.urgency) patch.urgency = values.urgency;
  if (document.isFavorite && *document.isFavorite != values.favorite) patch.isFavorite = values.favorite;
  if (document.userId == userId && document.linkedGroupIdsKnown &&
      !sameDocumentIds(values.groupIds, document.linkedGroupIds))
    patch.linkedGroupIds = values.groupIds;
  if (document.linkedTaskIds && !sameDocumentIds(values.taskIds, *document.linkedTaskIds))
    patch.linkedTaskIds = values.taskIds;
  if (document.tagIds && !sameDocumentIds(values.tagIds, *document.tagIds)) patch.tagIds = values.tagIds;
  return patch;
}

// ---- The state that outlives the form ----

// What a save that completes after the form closed still needs: the values,
// the document they are based on and the draft writes.
struct DocumentMetadataForm::State {
  DravelController* controller = nullptr;
  QPointer<DocumentMetadataForm> form;
  TaskDocument opened;
  QString id;
  DocumentFormValues values;  // `title` holds the field's text as typed
  std::optional<TaskDocument> document;
  std::optional<Json> restoredBase;
  std::optional<QString> saveError;
  std::optional<QString> formError;
  std::map<QString, QString> sectionQueries;
  bool busy = false;
  bool loadingDraft = true;
  bool draftReadFailed = false;
  bool staleDraft = false;
  // Draft writes: the controller runs them in call order, so the ones
  // started so far are done once as many have ended.
  int draftWrites = 0;
  int draftWritesEnded = 0;
  std::vector<std::pair<int, std::coroutine_handle<>>> draftWaiters;

  [[nodiscard]] bool shown() const { return form != nullptr; }

  // The field's text trimmed, or the document's title when that is blank.
  [[nodiscard]] QString formTitle() const {
    const QString trimmed = values.title.trimmed();
    if (!trimmed.isEmpty()) return trimmed;
    return document ? document->title : QString();
  }
  [[nodiscard]] QString formSnapshot() const {
    DocumentFormValues snapshot = values;
    snapshot.title = formTitle();
    return documentFormSnapshot(snapshot);
  }
  [[nodiscard]] const TaskDocument* liveDocument() const {
    if (!controller->user) return nullptr;
    return controller->documents.byId(id);
  }

  [[nodiscard]] Json draftFields() const {
    Json fields = Json::object();
    fields["title"] = json::toStd(values.title);
    fields["status"] = json::toStd(values.status);
    fields["customStatusId"] = optionalText(values.customStatusId);
    fields["urgency"] = json::toStd(values.urgency);
    fields["isFavorite"] = values.favorite;
    fields["linkedGroupIds"] = idList(values.groupIds);
    fields["linkedTaskIds"] = idList(values.taskIds);
    fields["tagIds"] = idList(values.tagIds);
    return fields;
  }
  [[nodiscard]] Json draftBase() const {
    if (restoredBase) return *restoredBase;
    Json base = Json::object();
    base["updatedAt"] = document ? optionalText(document->updatedAt) : Json(nullptr);
    return base;
  }

  void rebuild() const {
    if (form) form->rebuild();
  }

  struct DraftWritesAwaiter {
    State* s;
    int target;
    [[nodiscard]] bool await_ready() const noexcept { return s->draftWritesEnded >= target; }
    void await_suspend(std::coroutine_handle<> handle) { s->draftWaiters.emplace_back(target, handle); }
    void await_resume() const noexcept {}
  };

  void draftWriteEnded() {
    ++draftWritesEnded;
    std::vector<std::coroutine_handle<>> ready;
    std::erase_if(draftWaiters, [&](const auto& waiter) {
      if (waiter.first > draftWritesEnded) return false;
      ready.push_back(waiter.second);
      return true;
    });
    for (const auto handle : ready) handle.resume();
  }

  static QCoro::Task<> writeDraft(std::shared_ptr<State> s, Json fields, Json base) {
    bool ok = false;
    try {
      auto saving = s->controller->saveEntityFormDraft(kindText(), s->id, std::move(fields), std::move(base));
      ok = co_await std::move(saving);
    } catch (...) {
      ok = false;
    }
    s->draftWriteEnded();
    if (!ok && s->shown()) {
      s->formError = s->controller->error.value_or(QStringLiteral("No se pudo guardar el borrador."));
      s->rebuild();
    }
  }

  static void persistDraft(const std::shared_ptr<State>& s) {
    if (s->loadingDraft || s->busy) return;
    ++s->draftWrites;
    startCaught(writeDraft(s, s->draftFields(), s->draftBase()), "document draft write");
  }

  // Waits for every draft write started so far.
  static QCoro::Task<> draftWritesDone(std::shared_ptr<State> s) {
    co_await DraftWritesAwaiter{s.get(), s->draftWrites};
  }

  static QCoro::Task<bool> save(std::shared_ptr<State> s, QString snapshot) {
    if (!s->document) co_return false;
    DravelController& c = *s->controller;
    const QString title = s->formTitle();
    const std::optional<QString> changedTitle =
        title == s->document->title ? std::nullopt : std::optional<QString>(title);
    const QString userId = c.user ? c.user->id : QString();
    DocumentPatch patch = documentMetadataPatch(*s->document, changedTitle, s->values, userId);
    bool ok = true;
    if (!(patch == DocumentPatch{})) {
      try {
        auto updating = c.updateDocumentFields(s->id, std::move(patch));
        ok = co_await std::move(updating);
      } catch (...) {
        ok = false;
      }
    }
    if (!ok) {
      if (c.offline)
        s->saveError = QStringLiteral("Sin conexión: el cambio no se guardó.");
      else
        s->saveError = c.error.value_or(QStringLiteral("No se pudo guardar el documento."));
      s->rebuild();
      co_return false;
    }
    if (const TaskDocument* live = s->liveDocument()) s->document = *live;
    s->restoredBase.reset();
    s->saveError.reset();
    s->rebuild();
    if (s->formSnapshot() == snapshot) {
      const int writes = s->draftWrites;
      co_await draftWritesDone(s);
      // An edit during the wait wrote a newer draft: it stays.
      if (s->formSnapshot() == snapshot && s->draftWrites == writes) {
        try {
          auto discarding = c.discardEntityFormDraft(kindText(), s->id);
          co_await std::move(discarding);
        } catch (...) {
        }
      } else {
        persistDraft(s);
      }
    } else if (s->shown()) {
      persistDraft(s);
    }
    co_return true;
  }
};

// ---- A collapsible choice section ----

class DocumentMetadataForm::ChoiceSection final : public QWidget {
 public:
  ChoiceSection(DocumentMetadataForm& form, const QString& label) : _form(form), _label(label) {
    setObjectName(QStringLiteral("document-choices-") + label);
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    _search = new DvTextField;
    _search->setObjectName(QStringLiteral("document-choices-search-") + label);
    _search->setHint(hint());
    _search->setOnChanged([this](const QString& text) { _form.setSectionQuery(_label, text); });
    column->addWidget(_search);
    _list = new KeyedSlot;
    column->addWidget(_list);
    _expansion = new DvExpansion(label, inner);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(_expansion);
  }

  [[nodiscard]] QString hint() const { return QStringLiteral("Buscar ") + _label.toLower() + QStringLiteral("..."); }

  void sync(const std::vector<Option>& options, const QStringList& selected, bool enabled, const QString& query) {
    QStringList names;
    for (const QString& id : selected) {
      const auto found = std::find_if(options.begin(), options.end(), [&](const Option& o) { return o.id == id; });
      names << (found != options.end() ? found->label : QString::fromUtf8(kNoOption));
    }
    _expansion->setSubtitle(names.isEmpty() ? hint() : names.join(QStringLiteral(", ")));
    _search->setText(query);
    _search->setEnabled(enabled);
    const QString needle = query.trimmed().toLower();
    std::vector<Option> shown;
    for (const Option& option : options)
      if (option.label.toLower().contains(needle)) shown.push_back(option);
    QString key = QString::number(enabled);
    for (const Option& option : shown)
      key += QLatin1Char('|') + option.id + QLatin1Char('=') + option.label + (selected.contains(option.id) ? "1" : "0");
    _list->put(key, [&]() -> QWidget* {
      auto* box = new QWidget;
      auto* column = new QVBoxLayout(box);
      column->setContentsMargins(0, 0, 0, 0);
      column->setSpacing(2);
      if (shown.empty()) {
        column->addWidget(
            wrapped(QStringLiteral("Sin opciones disponibles"), DvTextRole::small, DvColorRole::textMuted));
        return box;
      }
      for (const Option& option : shown) {
        const QString id = option.id;
        auto* check = new DvCheckbox(selected.contains(id), {}, option.label);
        check->setObjectName(QStringLiteral("document-choice-") + id);
        if (enabled) check->setOnChanged([this, id](bool on) { _form.toggleChoice(_label, id, on); });
        column->addWidget(check);
      }
      return box;
    });
  }

  [[nodiscard]] DvExpansion* expansion() const { return _expansion; }

 private:
  DocumentMetadataForm& _form;
  QString _label;
  DvExpansion* _expansion = nullptr;
  DvTextField* _search = nullptr;
  KeyedSlot* _list = nullptr;
};

// ---- The form ----

DocumentMetadataForm::DocumentMetadataForm(DravelController& controller, TaskDocument document, QWidget* parent)
    : QWidget(parent), _s(std::make_shared<State>()) {
  setObjectName(QStringLiteral("document-metadata-form"));
  _s->controller = &controller;
  _s->form = this;
  _s->id = document.id;
  _s->values = DocumentFormValues::of(document);
  _s->opened = document;
  _s->document = document;
  const std::shared_ptr<State> s = _s;
  TextAutosaverOptions options;
  options.clock = &DvMotion::clock();
  _autosaver = std::make_unique<TextAutosaver>(
      documentFormSnapshot(DocumentFormValues::of(document)),
      [s](QString snapshot) { return State::save(s, std::move(snapshot)); }, options);
  connect(_autosaver.get(), &TextAutosaver::statusChanged, this, [this] { _scheduler->schedule(); });
  _scheduler = new SyncScheduler(this, [this] { rebuild(); });
  buildControls();
  connect(&controller, &DravelController::changed, this, [this] { controllerChanged(); });
  rebuild();
  startCaught(restoreDraft(), "document draft read");
}

DocumentMetadataForm::~DocumentMetadataForm() {
  if (QWidget* editor = _title ? _title->editor() : nullptr) editor->removeEventFilter(this);
  disconnect(_s->controller, nullptr, this, nullptr);
  _s->form = nullptr;
  // A pending snapshot gets one last save, which runs on without the form.
  if (_autosaver) startCaught(_autosaver->close(), "document form close");
}

const DocumentFormValues& DocumentMetadataForm::values() const { return _s->values; }
QString DocumentMetadataForm::formSnapshot() const { return _s->formSnapshot(); }
const std::optional<TaskDocument>& DocumentMetadataForm::document() const { return _s->document; }
bool DocumentMetadataForm::loadingDraft() const { return _s->loadingDraft; }
bool DocumentMetadataForm::draftReadFailed() const { return _s->draftReadFailed; }
bool DocumentMetadataForm::staleDraft() const { return _s->staleDraft; }
bool DocumentMetadataForm::busy() const { return _s->busy; }
std::optional<QString> DocumentMetadataForm::saveError() const { return _s->saveError; }
std::optional<QString> DocumentMetadataForm::formError() const { return _s->formError; }

bool DocumentMetadataForm::available() const {
  const DravelController& c = *_s->controller;
  return c.user.has_value() && c.canEditDocument(_s->id);
}

bool DocumentMetadataForm::remoteChanged() const {
  const TaskDocument* live = _s->liveDocument();
  return live && _s->document && live->updatedAt != _s->document->updatedAt && !_autosaver->saveInFlight();
}

bool DocumentMetadataForm::sheet() const {
  const QWidget* top = window();
  const double scale = DvEnvironment::of(this).scale();
  return top && top->width() / scale < kSheetBelow;
}

QRect DocumentMetadataForm::cardRect(QSize area) const {
  const double scale = DvEnvironment::of(this).scale();
  if (!available()) {
    const int w = std::min(qRound(420 * scale), area.width() - qRound(32 * scale));
    const int h = std::min(_gone->sizeHint().height(), area.height());
    return {(area.width() - w) / 2, (area.height() - h) / 2, w, h};
  }
  if (area.width() / scale < kSheetBelow) {
    const int top = qRound(kSheetTop * scale);
    return {0, top, area.width(), std::max(0, area.height() - top)};
  }
  const int w = std::min(qRound(kWidth * scale), area.width() - qRound(48 * scale));
  const int h = std::min(area.height() - qRound(80 * scale), qRound(kMaxHeight * scale));
  return {(area.width() - w) / 2, std::max(qRound(40 * scale), (area.height() - h) / 2), w, std::max(0, h)};
}

void DocumentMetadataForm::buildControls() {
  _stack = new QStackedLayout(this);
  _stack->setContentsMargins(0, 0, 0, 0);

  // Unavailable: a small dialog.
  auto* goneClose = new DvButton(QStringLiteral("Cerrar"), [this] { closeForm(); }, DvButtonVariant::ghost,
                                 DvButtonSize::md);
  goneClose->setObjectName(QStringLiteral("document-form-gone-close"));
  auto* gone = new DvDialog(QStringLiteral("Documento no disponible"), nullptr, {goneClose});
  gone->setObjectName(QStringLiteral("document-form-gone"));
  _gone = gone;
  _stack->addWidget(_gone);

  _main = new QWidget;
  auto* column = new QVBoxLayout(_main);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  _handle = new QWidget;
  _handle->setObjectName(QStringLiteral("document-form-handle"));
  _handle->setFixedHeight(16);
  column->addWidget(_handle);

  // 1. Header.
  auto* header = new QHBoxLayout;
  header->setContentsMargins(24, 16, 16, 12);
  header->setSpacing(8);
  _title = new DvTextField;
  _title->setObjectName(QStringLiteral("document-title"));
  _title->setHint(QStringLiteral("Título del documento"));
  _title->setBare(true);
  _title->setTextStyle([](const QWidget* w) {
    return dvTextStyle(DvTextRole::heading, DravelPalette::of(w).text);
  });
  _title->setInputLimits(DvInputLimits{.maxLength = kTitleMax});
  _title->setText(_s->values.title);
  _title->setAutofocus(true);
  _title->setOnChanged([this](const QString& text) { typeTitle(text); });
  if (QWidget* editor = _title->editor()) editor->installEventFilter(this);
  header->addWidget(_title, 1);
  _favorite = new DvIconButton(DvIconRef("star"), {}, QStringLiteral("Marcar como favorito"));
  _favorite->setObjectName(QStringLiteral("document-form-favorite"));
  header->addWidget(_favorite, 0, Qt::AlignVCenter);
  _close = new DvIconButton(DvIconRef("x"), {}, QStringLiteral("Cerrar"));
  _close->setObjectName(QStringLiteral("document-form-close"));
  header->addWidget(_close, 0, Qt::AlignVCenter);
  column->addLayout(header);
  column->addWidget(new Rule);

  // 2. Body.
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("document-form-body"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  _bodyInner = new QWidget;
  auto* body = new QVBoxLayout(_bodyInner);
  body->setSpacing(16);

  auto* card = new QWidget;
  auto* cardColumn = new QVBoxLayout(card);
  cardColumn->setContentsMargins(0, 0, 0, 0);
  cardColumn->setSpacing(8);
  cardColumn->addWidget(wrapped(QStringLiteral("Organización del documento"), DvTextRole::title, DvColorRole::text));
  cardColumn->addWidget(wrapped(QStringLiteral("Clasifica el documento y conecta el contexto relacionado"),
                                DvTextRole::small, DvColorRole::textMuted));
  _tags = new ChoiceSection(*this, QString::fromUtf8(kTagsLabel));
  cardColumn->addWidget(_tags);
  _linkRow = new QBoxLayout(QBoxLayout::LeftToRight);
  _linkRow->setSpacing(12);
  _tasks = new ChoiceSection(*this, QString::fromUtf8(kTasksLabel));
  _groups = new ChoiceSection(*this, QString::fromUtf8(kGroupsLabel));
  _linkRow->addWidget(_tasks, 1, Qt::AlignTop);
  _linkRow->addWidget(_groups, 1, Qt::AlignTop);
  cardColumn->addLayout(_linkRow);
  auto* surface = new DvSurface(card);
  surface->setObjectName(QStringLiteral("document-form-organisation"));
  body->addWidget(surface);

  auto* selects = new QWidget;
  auto* selectRow = new QHBoxLayout(selects);
  selectRow->setContentsMargins(0, 0, 0, 0);
  selectRow->setSpacing(16);
  const auto selectLine = [&](const char* icon, DvSelect*& select, const char* key) {
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* mark = new DravelIcon(QString::fromLatin1(icon), 16, QColor(), line);
    dvFollowEnvironment(mark, [mark] { mark->setColor(DravelPalette::of(mark).textMuted); });
    row->addWidget(mark, 0, Qt::AlignVCenter);
    select = new DvSelect;
    select->setObjectName(QString::fromLatin1(key));
    select->setPlaceholder(DvSelect::kPlaceholder);
    row->addWidget(select, 1);
    selectRow->addWidget(line, 1);
    return line;
  };
  _statusLine = selectLine("list-checks", _status, "document-form-status");
  _urgencyLine = selectLine("flame", _urgency, "document-form-urgency");
  auto* selectSurface = new DvSurface(selects, 12);
  selectSurface->setAlt(true);
  selectSurface->setBordered(false);
  _selectBox = selectSurface;
  body->addWidget(_selectBox);
  {
    std::vector<DvMenuItem> items;
    for (const char* value : {"low", "medium", "high", "critical"}) {
      DvMenuItem item;
      item.id = QString::fromLatin1(value);
      item.label = urgencyLabel(item.id);
      items.push_back(item);
    }
    _urgency->setItems(std::move(items));
  }

  auto* notesLine = new QHBoxLayout;
  notesLine->addWidget(wrapped(QStringLiteral("Notas"), DvTextRole::label, DvColorRole::text), 0, Qt::AlignVCenter);
  notesLine->addStretch(1);
  auto* notes = new DvButton(QStringLiteral("Abrir notas"), {}, DvButtonVariant::secondary, DvButtonSize::sm);
  notes->setObjectName(QStringLiteral("document-form-notes"));
  notes->setOnPressed([this, notes] {
    startCaught(showNotesThread(this, *_s->controller, kindText(), _s->id, notes), "document form notes");
  });
  notesLine->addWidget(notes);
  body->addLayout(notesLine);
  body->addWidget(wrapped(QStringLiteral("Contenido"), DvTextRole::label, DvColorRole::text));
  body->addWidget(
      wrapped(QStringLiteral("Abre el detalle para consultar el contenido."), DvTextRole::body, DvColorRole::textMuted));

  _draftFailed = new QWidget;
  _draftFailed->setObjectName(QStringLiteral("document-form-draft-failed"));
  auto* failedLine = new QHBoxLayout(_draftFailed);
  failedLine->setContentsMargins(0, 0, 0, 0);
  failedLine->addWidget(
      wrapped(QStringLiteral("No se pudo leer el borrador local."), DvTextRole::body, DvColorRole::danger), 1);
  auto* readRetry = new DvButton(QStringLiteral("Reintentar"), [this] {
    startCaught(retryDraftRead(), "document draft read retry");
  }, DvButtonVariant::secondary, DvButtonSize::sm);
  readRetry->setObjectName(QStringLiteral("document-form-draft-retry"));
  failedLine->addWidget(readRetry);
  body->addWidget(_draftFailed);

  _comparison = new KeyedSlot;
  _comparison->setObjectName(QStringLiteral("document-form-comparison"));
  body->addWidget(_comparison);
  _formError = wrapped(QString(), DvTextRole::body, DvColorRole::danger, "document-form-error");
  body->addWidget(_formError);
  _uncertain = wrapped(QStringLiteral("Revisa las acciones pendientes en Configuración antes de continuar."),
                       DvTextRole::body, DvColorRole::warning, "document-form-uncertain");
  body->addWidget(_uncertain);
  body->addStretch(1);
  scroll->setWidget(_bodyInner);
  _bodyInner->setAutoFillBackground(false);
  column->addWidget(scroll, 1);

  // 3. Footer.
  column->addWidget(new Rule);
  auto* footer = new QHBoxLayout;
  footer->setContentsMargins(24, 12, 24, 16);
  footer->setSpacing(8);
  _indicator = new DvAutosaveIndicator;
  _indicator->setObjectName(QStringLiteral("document-form-status-mark"));
  footer->addWidget(_indicator);
  footer->addStretch(1);
  _retry = new DvButton(QStringLiteral("Reintentar"), [this] {
    startCaught([](TextAutosaver& saver) -> QCoro::Task<> { co_await saver.flush(); }(*_autosaver),
                "document form retry");
  }, DvButtonVariant::secondary, DvButtonSize::md);
  _retry->setObjectName(QStringLiteral("document-form-retry"));
  footer->addWidget(_retry);
  _discard = new DvButton(QStringLiteral("Descartar borrador"), {}, DvButtonVariant::ghost, DvButtonSize::md);
  _discard->setObjectName(QStringLiteral("document-form-discard"));
  footer->addWidget(_discard);
  _done = new DvButton(QStringLiteral("Cerrar"), {}, DvButtonVariant::primary, DvButtonSize::md);
  _done->setObjectName(QStringLiteral("document-form-done"));
  footer->addWidget(_done);
  column->addLayout(footer);
  _stack->addWidget(_main);
  dvFollowEnvironment(this, [this] { update(); });
}

void DocumentMetadataForm::rebuild() {
  DravelController& c = *_s->controller;
  const bool isAvailable = available();
  _stack->setCurrentWidget(isAvailable ? _main : _gone);
  if (isAvailable != _wasAvailable) {
    _wasAvailable = isAvailable;
    if (DvRoute* route = DvOverlayStack::routeOf(this)) route->relayout();
  }
  if (!isAvailable) return;
  const bool locked = _s->busy || _s->loadingDraft || _s->draftReadFailed;
  const std::optional<TaskDocument>& document = _s->document;
  const double scale = DvEnvironment::of(this).scale();
  const bool narrow = sheet();
  _handle->setVisible(narrow);
  const int pad = qRound((narrow ? 16 : 24) * scale);
  _bodyInner->layout()->setContentsMargins(pad, pad, pad, pad);

  // Header.
  _title->setEnabled(!locked);
  if (_title->text() != _s->values.title) _title->setText(_s->values.title);
  const bool favoriteKnown = document && document->isFavorite.has_value();
  _favorite->setVisible(favoriteKnown);
  _favorite->setTooltip(_s->values.favorite ? QStringLiteral("Quitar de favoritos")
                                            : QStringLiteral("Marcar como favorito"));
  _favorite->setTone(_s->values.favorite ? DvTone::warning : DvTone::neutral);
  _favorite->setFilled(_s->values.favorite);
  _favorite->setOnPressed(locked ? DvIconButton::Action() : DvIconButton::Action([this] { toggleFavorite(); }));
  _close->setOnPressed(_s->busy ? DvIconButton::Action() : DvIconButton::Action([this] { closeForm(); }));

  syncChoices();

  // Status and urgency.
  const bool statusKnown = document && document->status.has_value();
  const bool urgencyKnown = document && document->urgency.has_value();
  _statusLine->setVisible(statusKnown);
  _urgencyLine->setVisible(urgencyKnown);
  _selectBox->setVisible(statusKnown || urgencyKnown);
  const QString owner = document && !document->userId.isEmpty() ? document->userId : (c.user ? c.user->id : QString());
  std::vector<DvMenuItem> statusItems;
  QString statusValue = QStringLiteral("base:") + _s->values.status;
  for (const char* value : {"pending", "in_progress", "completed"}) {
    DvMenuItem item;
    item.id = QStringLiteral("base:") + QString::fromLatin1(value);
    item.label = statusBaseLabel(QString::fromLatin1(value));
    statusItems.push_back(item);
  }
  for (const CustomStatus& custom : c.statuses) {
    if (custom.userId != owner) continue;
    DvMenuItem item;
    item.id = QStringLiteral("custom:") + custom.id;
    item.label = custom.name;
    statusItems.push_back(item);
    if (_s->values.customStatusId == custom.id) statusValue = item.id;
  }
  _status->setItems(std::move(statusItems));
  _status->setValue(statusValue);
  _status->setOnChanged(locked ? std::function<void(const QString&)>()
                               : [this](const QString& value) { chooseStatus(value); });
  _urgency->setValue(knownUrgency(_s->values.urgency) ? _s->values.urgency : QStringLiteral("low"));
  _urgency->setOnChanged(locked ? std::function<void(const QString&)>()
                                : [this](const QString& value) { chooseUrgency(value); });

  _draftFailed->setVisible(_s->draftReadFailed);
  syncComparison();
  _formError->setVisible(_s->formError.has_value());
  _formError->setText(_s->formError.value_or(QString()));
  _uncertain->setVisible(!c.uncertainActions().empty());

  // Footer.
  const AutosaveStatus status = _autosaver->status();
  _indicator->setStatus(status);
  _indicator->setFailureText(_s->saveError.value_or(QStringLiteral("Sin guardar")));
  const bool comparing = _s->staleDraft || remoteChanged();
  const bool failed = status == AutosaveStatus::error;
  _retry->setVisible(failed && !comparing);
  _discard->setVisible(failed || comparing);
  _discard->setOnPressed(_s->busy || _s->loadingDraft ? DvButton::Action() : DvButton::Action([this] {
    startCaught(discardDraft(), "document draft discard");
  }));
  _done->setOnPressed(_s->busy ? DvButton::Action() : DvButton::Action([this] { closeForm(); }));
  update();
}

void DocumentMetadataForm::syncChoices() {
  DravelController& c = *_s->controller;
  const std::optional<TaskDocument>& document = _s->document;
  const QString userId = c.user ? c.user->id : QString();
  const QString owner = document && !document->userId.isEmpty() ? document->userId : userId;
  const bool locked = _s->busy || _s->loadingDraft || _s->draftReadFailed;
  const auto query = [this](const char* label) {
    const auto found = _s->sectionQueries.find(QString::fromUtf8(label));
    return found != _s->sectionQueries.end() ? found->second : QString();
  };

  std::vector<Option> tags;
  for (const FocusTag& tag : c.tags)
    if (!tag.userId || tag.userId->isEmpty() || *tag.userId == owner) tags.push_back({tag.id, tag.name});
  std::vector<Option> tasks;
  for (const TaskItem& task : c.tasks)
    if (task.userId == owner && task.status != QLatin1String("trash")) tasks.push_back({task.id, task.title});
  std::vector<Option> groups;
  for (const TaskGroup& group : c.groups)
    if (group.userId == owner) groups.push_back({group.id, group.title});

  const bool tagsShown = document && document->tagIds.has_value();
  const bool tasksShown = document && document->linkedTaskIds.has_value();
  const bool groupsShown = document && document->userId == userId && document->linkedGroupIdsKnown;
  _tags->setVisible(tagsShown);
  _tasks->setVisible(tasksShown);
  _groups->setVisible(groupsShown);
  if (tagsShown) _tags->sync(tags, _s->values.tagIds, !locked, query(kTagsLabel));
  if (tasksShown) _tasks->sync(tasks, _s->values.taskIds, !locked, query(kTasksLabel));
  if (groupsShown) _groups->sync(groups, _s->values.groupIds, !locked, query(kGroupsLabel));
  const int cardWidth = _bodyInner->width() - 2 * _bodyInner->layout()->contentsMargins().left();
  const bool sideBySide = cardWidth / DvEnvironment::of(this).scale() >= 600;
  _linkRow->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void DocumentMetadataForm::syncComparison() {
  DravelController& c = *_s->controller;
  const bool comparing = _s->staleDraft || remoteChanged();
  const TaskDocument* live = _s->liveDocument();
  if (!comparing) {
    _comparison->put(QString(), [] { return nullptr; });
    return;
  }
  const QString userId = c.user ? c.user->id : QString();
  const QString owner = live && !live->userId.isEmpty() ? live->userId : userId;
  const auto statusText = [&](const QString& status, const std::optional<QString>& customId) {
    if (customId)
      for (const CustomStatus& custom : c.statuses)
        if (custom.id == *customId && custom.userId == owner) return custom.name;
    return statusBaseLabel(status);
  };
  const auto names = [](const std::vector<Option>& options, const QStringList& ids) {
    QStringList out;
    for (const QString& id : ids) {
      const auto found = std::find_if(options.begin(), options.end(), [&](const Option& o) { return o.id == id; });
      out << (found != options.end() ? found->label : QString::fromUtf8(kNoOption));
    }
    return out.join(QStringLiteral(", "));
  };
  std::vector<Option> tags, tasks, groups;
  for (const FocusTag& tag : c.tags)
    if (!tag.userId || tag.userId->isEmpty() || *tag.userId == owner) tags.push_back({tag.id, tag.name});
  for (const TaskItem& task : c.tasks)
    if (task.userId == owner && task.status != QLatin1String("trash")) tasks.push_back({task.id, task.title});
  for (const TaskGroup& group : c.groups)
    if (group.userId == owner) groups.push_back({group.id, group.title});

  QStringList lines;
  const DocumentFormValues& v = _s->values;
  const auto line = [&](const char* label, const QString& current, const QString& draft) {
    lines << QString::fromUtf8(label) + current + QStringLiteral(" · Borrador: ") + draft;
  };
  if (live) {
    line("Título actual: ", live->title, v.title);
    line("Estado actual: ", statusText(live->status.value_or(QString()), live->customStatusId),
         statusText(v.status, v.customStatusId));
    line("Urgencia actual: ", urgencyLabel(live->urgency.value_or(QString())), urgencyLabel(v.urgency));
    if (live->isFavorite)
      line("Favorito actual: ", *live->isFavorite ? QStringLiteral("sí") : QStringLiteral("no"),
           v.favorite ? QStringLiteral("sí") : QStringLiteral("no"));
    if (live->linkedGroupIdsKnown)
      line("Grupos actuales: ", names(groups, live->linkedGroupIds), names(groups, v.groupIds));
    if (live->tagIds) line("Etiquetas actuales: ", names(tags, *live->tagIds), names(tags, v.tagIds));
    if (live->linkedTaskIds)
      line("Tareas actuales: ", names(tasks, *live->linkedTaskIds), names(tasks, v.taskIds));
  }
  const bool reviewable = !_s->busy && live;
  _comparison->put(lines.join(QLatin1Char('\n')) + QString::number(reviewable), [&]() -> QWidget* {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(wrapped(QStringLiteral("Compara los valores actuales con el borrador antes de continuar."),
                              DvTextRole::body, DvColorRole::warning));
    for (const QString& text : lines) {
      auto* label = wrapped(text, DvTextRole::small, DvColorRole::textMuted);
      label->setObjectName(QStringLiteral("document-form-compare-line"));
      column->addWidget(label);
    }
    auto* reviewed = new DvButton(QStringLiteral("He revisado los cambios"),
                                  reviewable ? DvButton::Action([this] { confirmReviewed(); }) : DvButton::Action(),
                                  DvButtonVariant::secondary, DvButtonSize::sm);
    reviewed->setObjectName(QStringLiteral("document-form-reviewed"));
    auto* row = new QHBoxLayout;
    row->addWidget(reviewed);
    row->addStretch(1);
    column->addLayout(row);
    auto* surface = new DvSurface(box, 12);
    return surface;
  });
}

// ---- Draft and saving ----

QCoro::Task<> DocumentMetadataForm::restoreDraft() {
  const std::shared_ptr<State> s = _s;
  DravelController& c = *s->controller;
  auto reading = c.getEntityFormDraft(kindText(), s->id);
  const std::optional<Json> draft = co_await std::move(reading);
  if (!s->shown()) co_return;
  s->draftReadFailed = c.entityDraftError.has_value();
  const Json* fields = draft ? json::find(*draft, "fields") : nullptr;
  if (fields != nullptr && fields->is_object()) {
    DocumentFormValues& v = s->values;
    const auto text = [&](const char* key) -> const Json* {
      const Json* member = json::find(*fields, key);
      return member != nullptr && member->is_string() ? member : nullptr;
    };
    const auto list = [&](const char* key, QStringList& into) {
      const Json* member = json::find(*fields, key);
      if (member != nullptr && member->is_array()) into = withoutDuplicates(json::stringItems(*member));
    };
    if (const Json* title = text("title")) v.title = json::toQString(title->get<std::string>());
    if (const Json* status = text("status")) v.status = json::toQString(status->get<std::string>());
    if (const Json* urgency = text("urgency")) v.urgency = json::toQString(urgency->get<std::string>());
    if (const Json* custom = json::find(*fields, "customStatusId")) {
      if (custom->is_string())
        v.customStatusId = json::toQString(custom->get<std::string>());
      else if (custom->is_null())
        v.customStatusId.reset();
    }
    if (const Json* favorite = json::find(*fields, "isFavorite"); favorite != nullptr && favorite->is_boolean())
      v.favorite = favorite->get<bool>();
    list("linkedGroupIds", v.groupIds);
    list("linkedTaskIds", v.taskIds);
    list("tagIds", v.tagIds);
    const Json* base = json::find(*draft, "base");
    if (base != nullptr && base->is_object()) s->restoredBase = *base;
    const Json* stamp = base != nullptr && base->is_object() ? json::find(*base, "updatedAt") : nullptr;
    const Json opened = optionalText(s->opened.updatedAt);
    s->staleDraft = base == nullptr || !base->is_object() || (stamp ? *stamp : Json(nullptr)) != opened;
  }
  s->loadingDraft = false;
  rebuild();
  autosave(false);
}

QCoro::Task<> DocumentMetadataForm::retryDraftRead() {
  _s->loadingDraft = true;
  _s->draftReadFailed = false;
  rebuild();
  co_await restoreDraft();
}

bool DocumentMetadataForm::canAutosave() const {
  if (!_s->document || !_autosaver) return false;
  if (_s->loadingDraft || _s->draftReadFailed || _s->staleDraft) return false;
  if (_autosaver->saveInFlight()) return true;
  const TaskDocument* live = _s->liveDocument();
  return live && live->updatedAt == _s->document->updatedAt && _s->controller->canEditDocument(live->id);
}

void DocumentMetadataForm::autosave(bool debounced) {
  if (!canAutosave()) return;
  _autosaver->edit(_s->formSnapshot());
  if (!debounced) startCaught([](TextAutosaver& saver) -> QCoro::Task<> { co_await saver.flush(); }(*_autosaver),
                              "document form save");
}

void DocumentMetadataForm::edited(bool debounced) {
  State::persistDraft(_s);
  autosave(debounced);
  rebuild();
}

void DocumentMetadataForm::typeTitle(const QString& text) {
  if (text == _s->values.title) return;
  _s->values.title = text;
  edited(true);
}

void DocumentMetadataForm::toggleFavorite() {
  if (_s->busy || _s->loadingDraft || _s->draftReadFailed) return;
  _s->values.favorite = !_s->values.favorite;
  edited();
}

void DocumentMetadataForm::chooseStatus(const QString& value) {
  if (_s->busy || _s->loadingDraft || _s->draftReadFailed) return;
  static const QString kCustom = QStringLiteral("custom:");
  static const QString kBase = QStringLiteral("base:");
  if (value.startsWith(kCustom)) {
    const QString id = value.mid(kCustom.size());
    const CustomStatus* custom = _s->controller->statuses.byId(id);
    if (!custom) return;
    _s->values.customStatusId = id;
    _s->values.status = custom->category;
  } else if (value.startsWith(kBase)) {
    _s->values.customStatusId.reset();
    _s->values.status = value.mid(kBase.size());
  } else {
    return;
  }
  edited();
}

void DocumentMetadataForm::chooseUrgency(const QString& value) {
  if (_s->busy || _s->loadingDraft || _s->draftReadFailed) return;
  _s->values.urgency = value;
  edited();
}

void DocumentMetadataForm::toggleChoice(const QString& section, const QString& id, bool on) {
  if (_s->busy || _s->loadingDraft || _s->draftReadFailed) return;
  QStringList* set = nullptr;
  if (section == QLatin1String(kTagsLabel))
    set = &_s->values.tagIds;
  else if (section == QString::fromUtf8(kTasksLabel))
    set = &_s->values.taskIds;
  else if (section == QString::fromUtf8(kGroupsLabel))
    set = &_s->values.groupIds;
  if (!set) return;
  if (on && !set->contains(id))
    set->append(id);
  else if (!on)
    set->removeAll(id);
  else
    return;
  edited();
}

void DocumentMetadataForm::setSectionQuery(const QString& section, const QString& query) {
  _s->sectionQueries[section] = query;
  syncChoices();
}

void DocumentMetadataForm::controllerChanged() {
  const std::shared_ptr<State>& s = _s;
  if (s->document && !s->loadingDraft && !s->staleDraft && !_autosaver->dirty() &&
      s->formSnapshot() == documentFormSnapshot(DocumentFormValues::of(*s->document))) {
    const TaskDocument* live = s->liveDocument();
    if (live && live->updatedAt != s->document->updatedAt) {
      // Untouched: the newer version is taken over silently.
      const TaskDocument adopted = *live;
      s->document = adopted;
      s->restoredBase.reset();
      DocumentFormValues& v = s->values;
      if (v.title != adopted.title) v.title = adopted.title;
      if (adopted.status) v.status = *adopted.status;
      if (adopted.urgency) v.urgency = *adopted.urgency;
      v.customStatusId = adopted.customStatusId;
      if (adopted.isFavorite) v.favorite = *adopted.isFavorite;
      if (adopted.linkedGroupIdsKnown) v.groupIds = withoutDuplicates(adopted.linkedGroupIds);
      v.taskIds = withoutDuplicates(adopted.linkedTaskIds.value_or(QStringList()));
      v.tagIds = withoutDuplicates(adopted.tagIds.value_or(QStringList()));
      _autosaver->acceptRemote(s->formSnapshot());
    }
  }
  _scheduler->schedule();
}

void DocumentMetadataForm::confirmReviewed() {
  const TaskDocument* live = _s->liveDocument();
  if (!live || _s->busy) return;
  const TaskDocument current = *live;
  _s->staleDraft = false;
  _s->document = current;
  _s->restoredBase.reset();
  rebuild();
  State::persistDraft(_s);
  _autosaver->setSavedText(documentFormSnapshot(DocumentFormValues::of(current)));
  autosave(false);
}

QCoro::Task<> DocumentMetadataForm::discardDraft() {
  const std::shared_ptr<State> s = _s;
  if (s->busy || s->loadingDraft) co_return;
  s->busy = true;
  rebuild();
  co_await _autosaver->suspend();
  co_await State::draftWritesDone(s);
  bool ok = false;
  try {
    auto discarding = s->controller->discardEntityFormDraft(kindText(), s->id);
    ok = co_await std::move(discarding);
  } catch (...) {
    ok = false;
  }
  if (!s->shown()) co_return;
  s->busy = false;
  if (!ok) {
    s->formError = s->controller->error.value_or(QStringLiteral("No se pudo descartar el borrador."));
    _autosaver->resume();
    rebuild();
    co_return;
  }
  closeForm();
}

void DocumentMetadataForm::closeForm() {
  if (DvRoute* route = DvOverlayStack::routeOf(this)) route->dismiss();
}

bool DocumentMetadataForm::eventFilter(QObject* watched, QEvent* event) {
  // Leaving the title saves what was typed at once.
  // Not while the draft is being discarded: disabling the field moves the focus.
  if (event->type() == QEvent::FocusOut && _title && watched == _title->editor() && _autosaver && !_s->busy)
    startCaught([](TextAutosaver& saver) -> QCoro::Task<> { co_await saver.flush(); }(*_autosaver),
                "document title focus");
  return QWidget::eventFilter(watched, event);
}

void DocumentMetadataForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _scheduler->schedule();
}

void DocumentMetadataForm::paintEvent(QPaintEvent*) {
  if (!available()) return;
  const DravelPalette& palette = DravelPalette::of(this);
  const double scale = DvEnvironment::of(this).scale();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool narrow = sheet();
  const double radius = (narrow ? kSheetRadius : kDialogRadius) * scale;
  QPainterPath shape;
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, narrow ? radius : -0.5);
  shape.addRoundedRect(box, radius, radius);
  p.fillPath(shape, palette.surface);
  p.setPen(QPen(palette.border, 1));
  p.drawPath(shape);
  if (narrow) {
    const QRectF bar((width() - 40 * scale) / 2, 8 * scale, 40 * scale, 4 * scale);
    p.setPen(Qt::NoPen);
    p.setBrush(palette.borderStrong());
    p.drawRoundedRect(bar, 2 * scale, 2 * scale);
  }
}

QCoro::Task<> showDocumentMetadataForm(QWidget* context, DravelController& controller, TaskDocument document) {
  DvRouteOptions options;
  options.placement = DvRoutePlacement::centered;
  options.margin = 0;
  auto made = std::make_shared<QPointer<DocumentMetadataForm>>();
  options.place = [made](QSize area) -> QRect {
    if (!*made) return QRect(QPoint(0, 0), area);
    return (*made)->cardRect(area);
  };
  QPointer<DvRoute> route = DvRoute::push(
      context,
      [&](DvRoute*) {
        *made = new DocumentMetadataForm(controller, std::move(document));
        return made->data();
      },
      options);
  if (!route) co_return;
  co_await route->result();
}

}  // namespace dravel
